convert -size 6x4 xc:black -depth 8 ppm:-

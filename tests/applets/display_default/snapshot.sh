convert -size 640x480 xc:black -depth 8 ppm:-

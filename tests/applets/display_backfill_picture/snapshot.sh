convert -size 16x8 xc:'rgb(255,255,0)' -depth 8 ppm:-

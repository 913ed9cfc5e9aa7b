convert -size 16x8 xc:'rgb(0,255,255)' -depth 8 ppm:-

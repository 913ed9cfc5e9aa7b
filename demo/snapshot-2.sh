# The first box of colour over the gradient.
convert -size 120x90 xc:'rgb(255,64,64)' -depth 8 ppm:-

# BGPic 3 is green and has no layers: all of the window is green.
convert -size 16x24 xc:'rgb(0,255,0)' -depth 8 ppm:-

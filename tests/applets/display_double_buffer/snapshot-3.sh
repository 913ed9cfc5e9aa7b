# Still double buffered when the run ends, nothing flipped: the window shows the fill.
convert -size 6x4 xc:'rgb(0,255,0)' -depth 8 ppm:-

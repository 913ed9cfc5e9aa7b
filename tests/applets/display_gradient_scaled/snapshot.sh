# Rows of the gradient: 255 - 255 * d / 4 red and 255 * d / 4 blue for d = 0..3 (integer
# division towards zero), each row shown twice.
convert -size 12x8 xc:black +antialias \
  -fill 'rgb(255,0,0)' -draw 'rectangle 2,0 9,1' \
  -fill 'rgb(192,0,63)' -draw 'rectangle 2,2 9,3' \
  -fill 'rgb(128,0,127)' -draw 'rectangle 2,4 9,5' \
  -fill 'rgb(64,0,191)' -draw 'rectangle 2,6 9,7' -depth 8 ppm:-

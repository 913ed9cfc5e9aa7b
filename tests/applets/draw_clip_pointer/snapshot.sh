# Red where the mask region's bits are set (2..3 x 2..5); the radius-2 diamond at 8..12 x 1..5
# cut to the box region 8..13 x 1..4; the white pixel inside that region at (13, 4); the one
# at (0, 11) lay outside and was not drawn.
convert -size 16x12 xc:black +antialias \
  -fill 'rgb(255,0,0)' -draw 'rectangle 2,2 3,5' \
  -fill 'rgb(0,255,0)' -draw 'point 10,1' -draw 'rectangle 9,2 11,2' -draw 'rectangle 8,3 12,3' \
  -draw 'rectangle 9,4 11,4' \
  -fill 'rgb(255,255,255)' -draw 'point 13,4' \
  -depth 8 ppm:-

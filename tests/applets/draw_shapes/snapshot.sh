# The shapes drawn pixel by pixel: box 1..4 x 1..3 red; the diamond of radius 2 in the box
# 8..12 x 0..4 green; the outline box 1..5 x 6..9 blue; the line's Bresenham pixels white;
# yellow at (15, 0) and red at opacity 127 over black, 0 + ((255 * 127) >> 8) = 126, at (14, 0).
convert -size 16x12 xc:black +antialias \
  -fill 'rgb(255,0,0)' -draw 'rectangle 1,1 4,3' \
  -fill 'rgb(0,255,0)' -draw 'point 10,0' -draw 'rectangle 9,1 11,1' -draw 'rectangle 8,2 12,2' \
  -draw 'rectangle 9,3 11,3' -draw 'point 10,4' \
  -fill 'rgb(0,0,255)' -draw 'rectangle 1,6 5,6' -draw 'rectangle 1,9 5,9' \
  -draw 'rectangle 1,6 1,9' -draw 'rectangle 5,6 5,9' \
  -fill 'rgb(255,255,255)' -draw 'point 8,11' -draw 'point 9,10' -draw 'point 10,10' \
  -draw 'point 11,9' -draw 'point 12,9' -draw 'point 13,8' -draw 'point 14,8' -draw 'point 15,7' \
  -fill 'rgb(255,255,0)' -draw 'point 15,0' -fill 'rgb(126,0,0)' -draw 'point 14,0' \
  -depth 8 ppm:-

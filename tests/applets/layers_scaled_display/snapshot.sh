# The scene at script size drawn by ImageMagick (brush of 3 x 2 at 0,3 with a green and a blue
# pixel, a yellow 2 x 3 box at 5,0, a white one-pixel box at 7,5), then every pixel repeated twice across
# and four times down. With factors that are powers of two the player's nearest scaling picks
# exactly these source pixels. Last the 1 x 2 brush at 1,0 stretched to 1 x 3: scaled on its
# own its two rows fill output rows 0-5 (cyan) and 6-11 (magenta) of columns 2-3. Then the
# 1 x 1 brush at 3,1 (output 6-7 x 4-7) inside its border of one script pixel, two output
# pixels on every side; and the 2 x 2 brush at 3,3 under a clip mask set at its top-left and
# bottom-right pixels: two blocks of 2 x 4, the other two show the grey under the layers.
convert -size 8x6 xc:'rgb(32,32,32)' +antialias \
  -fill 'rgb(255,0,0)' -draw 'rectangle 0,3 2,4' \
  -fill 'rgb(0,255,0)' -draw 'point 0,3' \
  -fill 'rgb(0,0,255)' -draw 'point 2,4' \
  -fill 'rgb(255,255,0)' -draw 'rectangle 5,0 6,2' \
  -fill 'rgb(255,255,255)' -draw 'point 7,5' \
  -sample 16x24! \
  -fill 'rgb(0,255,255)' -draw 'rectangle 2,0 3,5' \
  -fill 'rgb(255,0,255)' -draw 'rectangle 2,6 3,11' \
  -fill 'rgb(255,128,0)' -draw 'rectangle 4,2 9,9' \
  -fill 'rgb(128,0,255)' -draw 'rectangle 6,4 7,7' \
  -fill 'rgb(0,255,128)' -draw 'rectangle 6,12 7,15' -draw 'rectangle 8,16 9,19' \
  -depth 8 ppm:-

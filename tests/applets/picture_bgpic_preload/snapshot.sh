# Left half red, right half the blue fill; the bottom-left pixel is brush 3's magenta.
convert -size 4x4 xc:'rgb(0,0,255)' -fill 'rgb(255,0,0)' -draw 'rectangle 0,0 1,3' \
  -fill 'rgb(255,0,255)' -draw 'point 0,3' -depth 8 ppm:-

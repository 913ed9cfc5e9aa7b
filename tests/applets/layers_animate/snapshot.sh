# Dark blue; the red 8 x 8 brush at x = 299 mod 40 = 19, y = 2; the green brush at opacity
# 127 at x = 4, y = 299 mod 26 = 13 over the blue: green 0 + (255 * 127 >> 8) = 126, blue
# 64 + ((-64 * 127) >> 8) = 32. The yellow box at 30, 14; the white brush's layer and the
# magenta box are gone.
convert -size 48x32 xc:'rgb(0,0,64)' \
  -fill 'rgb(255,255,0)' -draw 'rectangle 30,14 35,17' \
  -fill 'rgb(255,0,0)' -draw 'rectangle 19,2 26,9' \
  -fill 'rgb(0,126,32)' -draw 'rectangle 4,13 9,18' \
  -depth 8 ppm:-

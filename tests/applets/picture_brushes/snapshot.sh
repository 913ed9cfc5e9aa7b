# The expected picture, worked out from the rules: the 90-degree gradient gives column j the
# grey 255 * j / 16; brush 1 covers columns 0-1 of rows 0-3 in red (its magenta half is
# masked out); brush 3 (green) sits in the bottom-right 4 x 4 corner, opaque except for its
# inner 2 x 2, whose alpha of 128 blends each channel as d + ((s - d) * 128 >> 8).
python3 - <<'PY'
import sys
w, h = 16, 8
px = [[(255 * x // 16,) * 3 for x in range(w)] for y in range(h)]
for y in range(4):
    for x in range(2):
        px[y][x] = (255, 0, 0)
for y in range(4, 8):
    for x in range(12, 16):
        inner = 13 <= x <= 14 and 5 <= y <= 6
        d = px[y][x]
        s = (0, 255, 0)
        px[y][x] = tuple(dc + (((sc - dc) * 128) >> 8) for sc, dc in zip(s, d)) if inner else s
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for row in px for p in row for c in p))
PY

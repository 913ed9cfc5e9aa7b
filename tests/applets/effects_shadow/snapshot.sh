# The expected picture from the definitions: the shadow's alpha is a zero plane of 8 x 8 with
# the opacity 191 on the source's 4 x 4 at (2, 2), blurred by the two-pass Gaussian of radius 2
# (width 5) and sigma 2/3; each pixel of the backdrop under it moves towards black by the rule.
python3 - <<'PY'
import math, sys

def byte(v):
    return 0 if not v > 0 else 255 if v >= 255 else int(v)

sigma, n = 2 / 3, 5
k = [0.0] * n
reach = 3 * n // 2
for t in range(-reach, reach + 1):
    k[(t + reach) // 3] += math.exp(-t * t / (18 * sigma * sigma)) / (sigma * math.sqrt(2 * math.pi))
total = 0.0
for v in k:
    total += v
k = [v / total for v in k]

a = [[191 if 2 <= x < 6 and 2 <= y < 6 else 0 for x in range(8)] for y in range(8)]
clamp = lambda v: max(0, min(7, v))
rows = []
for y in range(8):
    row = []
    for x in range(8):
        s = 0.0
        for i in range(n):
            s += k[i] * a[y][clamp(x + i - n // 2)]
        row.append(byte(s))
    rows.append(row)
alpha = [[0] * 8 for _ in range(8)]
for y in range(8):
    for x in range(8):
        s = 0.0
        for i in range(n):
            s += k[i] * rows[clamp(y + i - n // 2)][x]
        alpha[y][x] = byte(s)

back = (0x20, 0x80, 0xC0)
px = [[back] * 16 for _ in range(16)]
for y in range(8):
    for x in range(8):
        d = px[y + 4][x + 4]
        px[y + 4][x + 4] = tuple(c + (((0 - c) * alpha[y][x]) >> 8) for c in d)
for y in range(8, 12):
    for x in range(8, 12):
        px[y][x] = (255, 255, 255)
sys.stdout.buffer.write(b"P6\n16 16\n255\n" + bytes(c for row in px for p in row for c in p))
PY

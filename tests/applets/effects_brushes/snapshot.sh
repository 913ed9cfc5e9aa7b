# The expected picture, worked out here from the effects' definitions on the pattern that made
# pattern.bmp: each 8 x 8 block is one effect of the pattern.
python3 - <<'PY'
import math, sys

def pattern(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * x * 3 + y * 29) % 256)

src = [[pattern(x, y) for x in range(8)] for y in range(8)]

def byte(v):
    return 0 if not v > 0 else 255 if v >= 255 else int(v)

def each(f):
    return [[f(src[y][x]) for x in range(8)] for y in range(8)]

def solarize(p):
    return tuple(255 - c if c > 128 else c for c in p)

red_gamma = [byte(255 * (i / 255) ** (1 / 2) + 0.5) for i in range(256)]

def gamma(p):
    return (red_gamma[p[0]], p[1], 0)

pixelate = [[src[y // 3 * 3][x // 3 * 3] for x in range(8)] for y in range(8)]

# Gaussian of width 7, sigma 1, threefold oversampled and normalised; rows, then columns.
k = [0.0] * 7
for t in range(-10, 11):
    k[(t + 10) // 3] += math.exp(-t * t / 18.0) / (1.0 * math.sqrt(2 * math.pi))
total = 0.0
for v in k:
    total += v
k = [v / total for v in k]

def clamp(v, lo, hi):
    return max(lo, min(hi, v))

def blur_channel(c):
    rows = [[0] * 8 for _ in range(8)]
    for y in range(8):
        for x in range(8):
            s = 0.0
            for i in range(7):
                s += k[i] * src[y][clamp(x + i - 3, 0, 7)][c]
            rows[y][x] = byte(s)
    out = [[0] * 8 for _ in range(8)]
    for y in range(8):
        for x in range(8):
            s = 0.0
            for i in range(7):
                s += k[i] * rows[clamp(y + i - 3, 0, 7)][x]
            out[y][x] = byte(s)
    return out

bc = [blur_channel(c) for c in range(3)]
blur = [[tuple(bc[c][y][x] for c in range(3)) for x in range(8)] for y in range(8)]

def edge_at(x, y):
    out = []
    for c in range(3):
        s = 0.0
        for v in range(-1, 2):
            for u in range(-1, 2):
                kk = 8.0 if u == 0 and v == 0 else -1.0
                s += kk * src[clamp(y + v, 0, 7)][clamp(x + u, 0, 7)][c]
        out.append(byte(s))
    return tuple(out)

edge = [[edge_at(x, y) for x in range(8)] for y in range(8)]

sine, cosine, arg = [], [], 0.0
for _ in range(6300):
    sine.append(math.sin(arg))
    cosine.append(math.cos(arg))
    arg += 0.001

def swirl_at(x, y):
    cx = cy = 4.0
    radius = 4.0
    a = 90 * math.pi / 180
    dx, dy = 1.0 * (x - cx), 1.0 * (y - cy)
    d = dx * dx + dy * dy
    if d >= radius * radius:
        return src[y][x]
    r = math.isqrt(int(d))
    f = 1 - r / radius
    theta = a * f * f
    i = clamp(int(theta / 0.001), 0, 6299)
    sn, cs = sine[i], cosine[i]
    px = clamp(int(cx + (dx * cs - dy * sn) / 1.0), 0, 7)
    py = clamp(int(cy + (dx * sn + dy * cs) / 1.0), 0, 7)
    return src[py][px]

swirl = [[swirl_at(x, y) for x in range(8)] for y in range(8)]

def mono(p):
    g = int(0.587 * p[1] + 0.299 * p[0] + 0.114 * p[2])
    return (0, 0, 0) if g <= 128 else (255, 255, 255)

def contrast(p):
    r, g, b = p
    mx, mn = max(p), min(p)
    bright = mx / 255.0
    sat = 0.0 if mx == 0 else (mx - mn) / mx
    hue = 0.0
    if mx != mn:
        d = float(mx - mn)
        if mx == r:
            hue = (g - b) / d
        elif mx == g:
            hue = (b - r) / d + 2
        else:
            hue = (r - g) / d + 4
        hue /= 6
        if hue < 0:
            hue += 1
    bright += ((math.sin(math.pi * (bright - 0.5)) + 1) / 2 - bright) * 0.5
    bright = min(1.0, max(0.0, bright))
    if sat == 0:
        v = byte(255 * bright)
        return (v, v, v)
    f6 = (hue - math.floor(hue)) * 6
    kk = int(f6)
    f = f6 - kk
    pp, q, t = bright * (1 - sat), bright * (1 - sat * f), bright * (1 - sat * (1 - f))
    rgb = {1: (q, bright, pp), 2: (pp, bright, t), 3: (pp, q, bright), 4: (t, pp, bright),
           5: (bright, pp, q)}.get(kk, (bright, t, pp))
    return tuple(byte(c * 255) for c in rgb)

blocks = [[each(solarize), each(gamma), pixelate, blur],
          [edge, swirl, each(mono), each(contrast)]]
out = bytearray(b"P6\n32 16\n255\n")
for y in range(16):
    for x in range(32):
        out += bytes(blocks[y // 8][x // 8][y % 8][x % 8])
sys.stdout.buffer.write(bytes(out))
PY

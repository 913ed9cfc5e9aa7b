# The expected picture from the topaz glyph rows themselves: each character is its 8 x 8
# cell, set bits in the text colour, on the black display.
python3 - <<'PY'
import re, sys
rows = {}
for line in open("../../../src/text/topaz_glyphs.inc"):
    m = re.match(r"\{(.*)\},\s*//\s*(\d+)", line)
    if m:
        rows[int(m.group(2))] = [int(v, 16) for v in m.group(1).split(",")]
w, h = 48, 24
px = [[(0, 0, 0)] * w for _ in range(h)]
def put(text, x, y, colours):
    for i, ch in enumerate(text):
        for r, bits in enumerate(rows[ord(ch)]):
            for b in range(8):
                if bits & (0x80 >> b):
                    px[y + r][x + 8 * i + b] = colours[i]
white, red, green = (255, 255, 255), (255, 0, 0), (0, 255, 0)
put("Hi!", 0, 0, [white] * 3)
put("a 1", 0, 8, [red] * 3)
put("ok", 24, 16, [green, red])
put("x", 40, 16, [red])
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for row in px for p in row for c in p))
PY

# What stays on the display: each line printed where its input started, in the topaz glyph
# rows, white on black; the echo of the typed keys is gone.
python3 - <<'PY'
import re, sys
rows = {}
for line in open("../../../src/text/topaz_glyphs.inc"):
    m = re.match(r"\{(.*)\},\s*//\s*(\d+)", line)
    if m:
        rows[int(m.group(2))] = [int(v, 16) for v in m.group(1).split(",")]
w, h = 48, 24
px = [[0] * w for _ in range(h)]
for y0, text in ((0, "134"), (8, "***")):
    for i, ch in enumerate(text):
        for r, bits in enumerate(rows[ord(ch)]):
            for b in range(8):
                if bits & (0x80 >> b):
                    px[y0 + r][8 * i + b] = 255
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(v for row in px for v in row for _ in range(3)))
PY

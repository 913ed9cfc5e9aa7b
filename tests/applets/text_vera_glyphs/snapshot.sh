# FreeType itself renders the expected glyphs (glyphs.c) from Debian's Vera Sans file, the
# same face the player embeds.
set -e
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O1 -o "$out/glyphs" glyphs.c $(pkg-config --cflags --libs freetype2)
"$out/glyphs" /usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf

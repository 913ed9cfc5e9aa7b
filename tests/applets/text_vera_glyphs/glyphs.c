/* The expected picture straight from FreeType: Vera Sans sized as the player sizes a font
   of 20 pixels (the full Latin-1 extent at 100 pixels per em scaled to 20; the baseline
   halfway between the ink of "A", "À", "Ä" and "q" and the size), "g" rendered anti-aliased
   at (4, 6) and "R" in 1 bit at (36, 6), white blended onto black. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>

enum { W = 64, H = 32, SIZE = 20 };
static unsigned char px[H][W];

static int load(FT_Face f, unsigned c, int aa) {
  int flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
  if (!aa) flags |= FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
  FT_UInt i = FT_Get_Char_Index(f, c);
  return i && FT_Load_Glyph(f, i, flags) == 0;
}

static void draw(FT_Face f, unsigned c, int aa, int x, int y, int baseline) {
  if (!load(f, c, aa)) return;
  FT_Bitmap *b = &f->glyph->bitmap;
  for (unsigned r = 0; r < b->rows; ++r) {
    for (unsigned k = 0; k < b->width; ++k) {
      int a = aa ? b->buffer[r * b->pitch + k]
                 : ((b->buffer[r * b->pitch + k / 8] >> (7 - k % 8)) & 1) * 255;
      int px_x = x + f->glyph->bitmap_left + (int)k, px_y = y + baseline - f->glyph->bitmap_top + (int)r;
      if (a == 0 || px_x < 0 || px_y < 0 || px_x >= W || px_y >= H) continue;
      int d = px[px_y][px_x];
      px[px_y][px_x] = a == 255 ? 255 : d + (((255 - d) * a) >> 8);
    }
  }
}

int main(int argc, char **argv) {
  FT_Library lib;
  FT_Face f;
  if (argc < 2 || FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &f)) return 1;
  FT_Set_Char_Size(f, 0, 100 * 64, 72, 72);
  long ascent = 0, descent = 0;
  for (unsigned c = 33; c <= 255; ++c) {
    if (!load(f, c, 1)) continue;
    if (f->glyph->bitmap_top > ascent) ascent = f->glyph->bitmap_top;
    if ((long)f->glyph->bitmap.rows - f->glyph->bitmap_top > descent) descent = (long)f->glyph->bitmap.rows - f->glyph->bitmap_top;
  }
  long pixels = (long)SIZE * 100 / (ascent + descent) - 1;
  FT_Set_Pixel_Sizes(f, 0, (FT_UInt)(pixels < 1 ? 1 : pixels));
  static const unsigned probe[] = {'A', 0xC0, 0xC4, 'q'};
  int top = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    if (!load(f, probe[i], 1)) continue;
    if (f->glyph->bitmap_top > top) top = f->glyph->bitmap_top;
    if ((int)f->glyph->bitmap.rows - f->glyph->bitmap_top > bottom) bottom = (int)f->glyph->bitmap.rows - f->glyph->bitmap_top;
  }
  int baseline = (top + SIZE - bottom + 1) / 2;
  draw(f, 'g', 1, 4, 6, baseline);
  draw(f, 'R', 0, 36, 6, baseline);
  printf("P6\n%d %d\n255\n", W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) { putchar(px[y][x]); putchar(px[y][x]); putchar(px[y][x]); }
  return 0;
}

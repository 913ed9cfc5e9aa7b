// PNG through libpng. Every picture arrives as 8-bit blue, green, red and a fourth byte (alpha
// or filler) straight into the pixel buffer's rows; the alpha bytes then move to an alpha
// plane. libpng reports errors by longjmp: the frames it unwinds hold no C++ objects.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "files/file_stream.h"
#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

// libpng read callback: a short read raises png_error. That jumps back to whichever of ReadHeader
// or ReadRows set the jump buffer, so a truncated file ends as ERR_IMAGEERROR.
void ReadFromStream(png_structp png, png_bytep data, png_size_t length) {
  auto* stream = static_cast<FileStream*>(png_get_io_ptr(png));
  if (stream->Read(data, length) != length) png_error(png, "Read error!");
}

// libpng requires its error handler not to return; the message is dropped and control returns to
// the current setjmp.
void FailWithLongjmp(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Because the setjmp functions return normally, this destructor runs on every path out of
  // ReadPng, including after a libpng error.
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngShape {
  png_uint_32 width = 0, height = 0;
  bool alpha = false;
};

// Reads the header, checks the size before libpng allocates its rows, and sets the
// transforms. ERR_IMAGEERROR on any libpng error or a size past the cap.
ErrorCode ReadHeader(png_structp png, png_infop info, PngShape* shape) {
  // The setjmp sits in this small function, so a jump from libpng lands in a frame that holds no
  // C++ objects. Any libpng error from here on returns ERR_IMAGEERROR.
  if (setjmp(png_jmpbuf(png))) return ERR_IMAGEERROR;
  png_read_info(png, info);
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &shape->width, &shape->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  // This check runs before any row memory exists. It is the only size limit, since the per-side
  // limits are lifted.
  if (ErrorCode error = CheckPictureSize(shape->width, shape->height)) return error;
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  shape->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTrns) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Opaque sources get a zero fourth byte, so every pixel is four bytes. Combined with the BGR
  // order set below, a little-endian host reads the bytes B, G, R, X of each pixel as the word
  // 0xXXRRGGBB.
  if (!shape->alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // libpng writes straight into the pixel buffer's rows, so after the transforms a row must be
  // exactly width * 4 bytes. For example, width 100 needs 400.
  return png_get_rowbytes(png, info) == static_cast<size_t>(shape->width) * 4 ? ERR_NONE : ERR_IMAGEERROR;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  // The pixel data gets its own jump target, so an error mid-image returns false here instead of
  // jumping into ReadHeader's finished frame.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Moves the fourth byte of every pixel into the alpha plane (or just clears it).
void SplitAlpha(gfx::PixelBuffer& pixels, gfx::AlphaPlane* alpha) {
  const int32_t width = pixels.width;
  for (int32_t y = 0; y < pixels.height; ++y) {
    uint32_t* row = pixels.Row(y);
    if (alpha != nullptr) {
      uint8_t* a = alpha->Row(y);
      // The alpha byte is the word's top byte, as the BGRA byte order leaves it.
      for (int32_t x = 0; x < width; ++x) a[x] = static_cast<uint8_t>(row[x] >> 24);
    }
    // The top byte is cleared so the pixels are 0x00RRGGBB, whether it held alpha or filler.
    for (int32_t x = 0; x < width; ++x) row[x] &= 0xFFFFFF;
  }
}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    // An allocation failure is raised through libpng's error path, so no C++ exception passes
    // through libpng's C frames.
    png_error(png, "out of memory");
  }
}
void FlushNothing(png_structp) {}

bool WriteRows(png_structp png, png_infop info, const ExportedPicture* picture, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Without alpha each pixel takes three bytes and the argb top byte is dropped. With alpha,
  // 0x80102030 is written as 10 20 30 80.
  const int channels = picture->hasAlpha ? 4 : 3;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width), static_cast<png_uint_32>(picture->height), 8,
               picture->hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < picture->height; ++y) {
    // The row offset is computed in size_t, so y * width cannot overflow int32.
    const uint32_t* in = picture->argb.data() + static_cast<size_t>(y) * picture->width;
    png_bytep p = row;
    for (int32_t x = 0; x < picture->width; ++x, p += channels) {
      p[0] = static_cast<png_byte>(in[x] >> 16);
      p[1] = static_cast<png_byte>(in[x] >> 8);
      p[2] = static_cast<png_byte>(in[x]);
      if (channels == 4) p[3] = static_cast<png_byte>(in[x] >> 24);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

ErrorCode ReadPng(FileStream& stream, LoadedPicture& picture) {
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailWithLongjmp, IgnoreWarning);
  if (reader.png == nullptr) return ERR_MEM;
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return ERR_MEM;
  // No limit per side: the pixel count is checked as soon as the header is read, before
  // libpng allocates anything for the rows.
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // This caps any single chunk's allocation at 8 MiB.
  png_set_chunk_malloc_max(reader.png, 8u << 20);
  png_set_read_fn(reader.png, &stream, ReadFromStream);

  PngShape shape;
  if (ErrorCode error = ReadHeader(reader.png, reader.info, &shape)) return error;
  LoadedPicture result;
  // The buffer is made only after the header passed the size check.
  if (ErrorCode error = CreatePicturePixels(shape.width, shape.height, result)) return error;
  std::vector<png_bytep> rows;
  try {
    rows.resize(shape.height);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  for (png_uint_32 y = 0; y < shape.height; ++y) {
    // Each row pointer aims at a pixel buffer row, so png_read_image decodes in place, interlaced
    // passes included.
    rows[y] = reinterpret_cast<png_bytep>(result.pixels->Row(static_cast<int32_t>(y)));
  }
  if (!ReadRows(reader.png, rows.data())) return ERR_IMAGEERROR;
  if (shape.alpha) {
    // The alpha plane exists only when the source has alpha; otherwise SplitAlpha just clears the
    // filler bytes.
    if (ErrorCode error = CreatePictureAlpha(result)) return error;
  }
  SplitAlpha(*result.pixels, result.alpha.get());
  result.format = ImageFormat::Png;
  // picture is replaced only when every step succeeded.
  picture = std::move(result);
  return ERR_NONE;
}

ErrorCode WritePng(const ExportedPicture& picture, std::vector<uint8_t>& out) {
  if (picture.width < 1 || picture.height < 1) return ERR_BADDIMENSIONS;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailWithLongjmp, IgnoreWarning);
  if (writer.png == nullptr) return ERR_MEM;
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return ERR_MEM;
  // Cleared so that WriteToVector appends only this file's bytes. After a failure, out may hold a
  // partial file.
  out.clear();
  png_set_write_fn(writer.png, &out, WriteToVector, FlushNothing);
  std::vector<png_byte> row;
  try {
    // Sized for four channels, which also covers three.
    row.resize(static_cast<size_t>(picture.width) * 4);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  if (!WriteRows(writer.png, writer.info, &picture, row.data())) return ERR_SAVEIMAGE;
  return ERR_NONE;
}

}  // namespace tembrovia::formats

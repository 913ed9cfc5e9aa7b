// JPEG through libjpeg. Its error handler longjmps back to the call that failed (it never
// ends the process); the frames it unwinds hold no C++ objects. YCbCr and grey pictures are
// decoded straight into the pixel buffer as blue, green, red and a filler byte left as it is
// (the top byte of a pixel word carries nothing); CMYK and YCCK through a
// row of C, M, Y, K, inverted when an Adobe marker says the file stores them that way.
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void LongjmpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}
void IgnoreMessage(j_common_ptr) {}

// A file that ends early is corrupt: libjpeg would only warn and fill the rest with grey.
void FailOnTruncation(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) LongjmpOnError(info);
}

struct Decompressor {
  jpeg_decompress_struct info{};
  JpegError error{};
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

struct Compressor {
  jpeg_compress_struct info{};
  JpegError error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

bool HasAdobeMarker(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 14 && m->data_length >= 5 && std::memcmp(m->data, "Adobe", 5) == 0) {
      return true;
    }
  }
  return false;
}

// 0: fine, 1: libjpeg failed, 2: a colour space this reader does not take.
int ReadHeader(Decompressor* d, const uint8_t* data, size_t size) {
  if (setjmp(d->error.jump)) return 1;
  jpeg_create_decompress(&d->info);
  d->created = true;
  // Progressive files keep every coefficient in memory: bound what a header can ask for.
  d->info.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&d->info, JPEG_APP0 + 14, 256);
  jpeg_read_header(&d->info, TRUE);
  switch (d->info.jpeg_color_space) {
    case JCS_YCbCr:
    case JCS_GRAYSCALE:
    case JCS_RGB:
      d->info.out_color_space = JCS_EXT_BGRX;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      d->info.out_color_space = JCS_CMYK;
      break;
    default:
      return 2;
  }
  return 0;
}

bool StartDecoding(Decompressor* d) {
  if (setjmp(d->error.jump)) return false;
  jpeg_start_decompress(&d->info);
  return true;
}

bool ReadScanlines(Decompressor* d, gfx::PixelBuffer* pixels, uint8_t* cmykRow, bool inverted) {
  if (setjmp(d->error.jump)) return false;
  j_decompress_ptr info = &d->info;
  const int32_t width = pixels->width;
  while (info->output_scanline < info->output_height) {
    const int32_t y = static_cast<int32_t>(info->output_scanline);
    uint32_t* out = pixels->Row(y);
    JSAMPROW row = cmykRow ? cmykRow : reinterpret_cast<JSAMPROW>(out);
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    if (cmykRow == nullptr) continue;  // the filler byte stays: a pixel's top byte carries nothing
    const uint8_t* p = cmykRow;
    for (int32_t x = 0; x < width; ++x, p += 4) {
      uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
      if (!inverted) {
        c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k;
      }
      out[x] = ((c * k / 255) << 16) | ((m * k / 255) << 8) | (ye * k / 255);
    }
  }
  jpeg_finish_decompress(info);
  return true;
}

bool Compress(Compressor* c, const ExportedPicture* picture, int quality, JSAMPROW row) {
  if (setjmp(c->error.jump)) return false;
  jpeg_create_compress(&c->info);
  c->created = true;
  jpeg_mem_dest(&c->info, &c->buffer, &c->size);
  c->info.image_width = static_cast<JDIMENSION>(picture->width);
  c->info.image_height = static_cast<JDIMENSION>(picture->height);
  c->info.input_components = 3;
  c->info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, quality, TRUE);
  jpeg_start_compress(&c->info, TRUE);
  while (c->info.next_scanline < c->info.image_height) {
    const uint32_t* in = picture->argb.data() + static_cast<size_t>(c->info.next_scanline) * picture->width;
    for (int32_t x = 0; x < picture->width; ++x) {
      row[3 * x] = static_cast<JSAMPLE>(in[x] >> 16);
      row[3 * x + 1] = static_cast<JSAMPLE>(in[x] >> 8);
      row[3 * x + 2] = static_cast<JSAMPLE>(in[x]);
    }
    jpeg_write_scanlines(&c->info, &row, 1);
  }
  jpeg_finish_compress(&c->info);
  return true;
}

}  // namespace

ErrorCode ReadJpeg(const uint8_t* data, size_t size, LoadedPicture& picture) {
  Decompressor d;
  d.info.err = jpeg_std_error(&d.error.manager);
  d.error.manager.error_exit = LongjmpOnError;
  d.error.manager.output_message = IgnoreMessage;
  d.error.manager.emit_message = FailOnTruncation;
  const int header = ReadHeader(&d, data, size);
  if (header == 1) return ERR_IMAGEERROR;
  if (header == 2) return ERR_LOADPICTURE2;
  if (ErrorCode error = CheckPictureSize(d.info.image_width, d.info.image_height)) return error;
  if (!StartDecoding(&d)) return ERR_IMAGEERROR;
  LoadedPicture result;
  if (ErrorCode error = CreatePicturePixels(d.info.output_width, d.info.output_height, result)) return error;
  std::vector<uint8_t> cmykRow;
  const bool cmyk = d.info.out_color_space == JCS_CMYK;
  try {
    if (cmyk) cmykRow.resize(static_cast<size_t>(d.info.output_width) * 4);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  if (!ReadScanlines(&d, result.pixels.get(), cmyk ? cmykRow.data() : nullptr, HasAdobeMarker(&d.info))) {
    return ERR_IMAGEERROR;
  }
  result.format = ImageFormat::Jpeg;
  picture = std::move(result);
  return ERR_NONE;
}

ErrorCode WriteJpeg(const ExportedPicture& picture, const SaveSettings& settings, std::vector<uint8_t>& out) {
  if (picture.width < 1 || picture.height < 1 || picture.width > 65500 || picture.height > 65500) {
    return ERR_BADDIMENSIONS;
  }
  Compressor c;
  c.info.err = jpeg_std_error(&c.error.manager);
  c.error.manager.error_exit = LongjmpOnError;
  c.error.manager.output_message = IgnoreMessage;
  std::vector<JSAMPLE> row;
  try {
    row.resize(static_cast<size_t>(picture.width) * 3);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  if (!Compress(&c, &picture, std::clamp(settings.quality, 0, 100), row.data())) return ERR_SAVEIMAGE;
  try {
    out.assign(c.buffer, c.buffer + c.size);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::formats

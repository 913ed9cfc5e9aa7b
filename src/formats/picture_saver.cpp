/*
 * Saves a picture in three steps, run in this order by SavePicture, which stops at the first
 * error. ExportForSave flattens the pixels and an optional mask or alpha plane into one array of
 * 0xAARRGGBB words. EncodePicture turns that array into the file's bytes, using a built-in writer
 * or a saver plugin. ReplaceFile writes the bytes under a temporary name and renames it over the
 * target. The target file is therefore not touched until encoding has succeeded. NewFileMode
 * supplies the permission bits for a target that does not exist yet.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "files/file_namespace.h"
#include "files/file_stream.h"
#include "files/virtual_name.h"
#include "formats/picture_io.h"

namespace tembrovia::formats {
namespace {

// The mode a newly created file gets: 0666 less the process's umask, read without changing it
// (setting and restoring it would race with other threads creating files).
mode_t NewFileMode() {
  // This is the fallback used when /proc/self/status cannot be opened or has no Umask line.
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      // The umask is parsed as octal. For example, "Umask:\t0027" gives 027, and the mode becomes
      // 0666 & ~027 = 0640.
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

ErrorCode ExportForSave(const SaveSource& source, ExportedPicture& exported) {
  const gfx::PixelBuffer* pixels = source.pixels;
  // A null or empty picture is refused before anything is allocated.
  if (pixels == nullptr || pixels->width < 1 || pixels->height < 1) return ERR_BADDIMENSIONS;
  const uint32_t transparent = source.transparentColour & 0xFFFFFF;
  ExportedPicture result;
  result.width = pixels->width;
  result.height = pixels->height;
  result.hasAlpha = source.alpha != nullptr;
  // hasAlpha is set only for an alpha plane; hasTransparency is set for either a mask or an alpha
  // plane.
  result.hasTransparency = source.alpha != nullptr || source.mask != nullptr;
  try {
    // The count is multiplied in size_t so that two int32 sides cannot overflow. A failed
    // allocation becomes ERR_MEM instead of an exception.
    result.argb.resize(static_cast<size_t>(pixels->width) * pixels->height);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  uint32_t* out = result.argb.data();
  for (int32_t y = 0; y < pixels->height; ++y) {
    const uint32_t* row = pixels->Row(y);
    for (int32_t x = 0; x < pixels->width; ++x, ++out) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      // A mask wins when both planes are given. A clear bit yields the transparent colour with
      // alpha 0, because that colour's top byte was masked off above.
      if (source.mask != nullptr) {
        *out = source.mask->Get(x, y) ? (0xFF000000u | rgb) : transparent;
      } else if (source.alpha != nullptr) {
        const uint32_t a = source.alpha->Row(y)[x];
        *out = (a << 24) | (a == 0 ? transparent : rgb);
      } else {
        *out = 0xFF000000u | rgb;
      }
    }
  }
  // exported is assigned only on success, so a failure leaves the caller's value unchanged.
  exported = std::move(result);
  return ERR_NONE;
}

ErrorCode EncodePicture(int format, const ExportedPicture& picture, const SaveSettings& settings,
                        std::vector<uint8_t>& out, const ImagePlugins& plugins) {
  switch (format) {
    case kImgFmtBmp: return WriteBmp(picture, out);
    case kImgFmtPng: return WritePng(picture, out);
    case kImgFmtJpeg: return WriteJpeg(picture, settings, out);
    case kImgFmtGif: return WriteGif(picture, settings, out);
    case kImgFmtIlbm: return WriteIlbm(picture, out);
    default: break;
  }
  std::shared_ptr<ImageSaverPlugin> saver = plugins.SaverFor(format);
  if (saver == nullptr) return ERR_UNKNOWNIMGOUT;
  // Any failure from a plugin is reported as ERR_SAVEIMAGE. The built-in writers' codes pass
  // through unchanged.
  return saver->Save(format, picture, settings, out) == ERR_NONE ? ERR_NONE : ERR_SAVEIMAGE;
}

ErrorCode ReplaceFile(std::string_view name, const std::vector<uint8_t>& bytes, const FileNamespace& names) {
  // Empty names and virtual names have no host path to write to.
  if (name.empty() || IsVirtualName(name)) return ERR_WRITEFILE;
  const std::string target = names.ToHostPath(name);
  std::string temporary = target + ".XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file exclusively. Creating it beside the target
  // keeps the rename within one directory.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return ERR_WRITEFILE;
  close(fd);
  std::unique_ptr<FileStream> stream = FileStream::OpenHost(temporary, OpenMode::Write);
  bool written = stream != nullptr && stream->Write(bytes.data(), bytes.size()) == bytes.size();
  // Close is checked as well, because buffered bytes can still fail to reach the file when it
  // closes.
  if (stream != nullptr) written = stream->Close() && written;
  struct stat existing {};
  // An existing target keeps its permission bits, including setuid and sticky. A new file gets the
  // umask-based mode, since mkstemp creates files as 0600.
  const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
  if (!written || chmod(temporary.c_str(), mode) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
    // On any failure the temporary file is removed and the target is left as it was.
    unlink(temporary.c_str());
    return ERR_WRITEFILE;
  }
  return ERR_NONE;
}

ErrorCode SavePicture(int format, const SaveSource& source, std::string_view name, const SaveSettings& settings,
                      const FileNamespace& names, const ImagePlugins& plugins) {
  ExportedPicture exported;
  if (ErrorCode error = ExportForSave(source, exported)) return error;
  std::vector<uint8_t> bytes;
  if (ErrorCode error = EncodePicture(format, exported, settings, bytes, plugins)) return error;
  return ReplaceFile(name, bytes, names);
}

ErrorCode SavePicture(int format, const SaveSource& source, std::string_view name, const SaveSettings& settings) {
  return SavePicture(format, source, name, settings, DefaultFileNamespace(), DefaultImagePlugins());
}

}  // namespace tembrovia::formats

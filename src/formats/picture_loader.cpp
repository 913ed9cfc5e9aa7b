/*
 * Loads a picture by name or from an open stream, and tests whether a file is a picture that can
 * be loaded. The name-based calls open a stream through the file namespace and pass it to the
 * stream loader. Errors that name a file then get the file's name, plus any detail text a reader
 * left. The stream loader offers the stream to each loader plugin in turn and then falls back to
 * the built-in readers chosen by the detected format. IsPicture probes in the same order, but
 * answers for built-in formats by actually loading the picture.
 */
#include <memory>
#include <string>

#include "common/error_state.h"
#include "common/load_error.h"
#include "files/file_namespace.h"
#include "files/file_stream.h"
#include "formats/byte_cursor.h"
#include "formats/picture_io.h"

namespace tembrovia::formats {

ErrorCode LoadPicture(FileStream& stream, const LoadOptions& options, LoadedPicture& picture,
                      const ImagePlugins& plugins) {
  // Each plugin probe, and the plugin's Load, starts from this saved position, which need not be
  // 0.
  const int64_t start = stream.Position();
  for (const auto& plugin : plugins.Loaders()) {
    PictureInfo info;
    stream.Seek(start, SeekOrigin::Start);
    const bool taken = plugin->Recognises(stream, info);
    // Rewinding after the probe hands Load an unread stream. The first plugin that recognises the
    // data decides the result: even if its Load fails, the built-in readers are not tried.
    stream.Seek(start, SeekOrigin::Start);
    if (taken) return plugin->Load(stream, options, picture);
  }
  const ImageFormat format = DetectFormat(stream);
  if (!IsLoadable(format)) return ERR_LOADPICTURE2;
  // PNG is read through libpng's read callback straight from the stream, so the
  // kMaxPictureFileBytes cap below does not apply to it; its size is checked from the header
  // instead.
  if (format == ImageFormat::Png) return ReadPng(stream, picture);

  std::vector<uint8_t> bytes;
  // The other readers parse from memory, so the rest of the stream is read in, up to
  // kMaxPictureFileBytes; an error from that read is returned unchanged.
  if (ErrorCode error = ReadRestOfStream(stream, kMaxPictureFileBytes, bytes)) return error;
  switch (format) {
    case ImageFormat::Ilbm: return ReadIlbm(bytes.data(), bytes.size(), options, picture);
    case ImageFormat::Bmp: return ReadBmp(bytes.data(), bytes.size(), picture);
    case ImageFormat::Gif: return ReadGif(bytes.data(), bytes.size(), options, picture);
    case ImageFormat::Jpeg: return ReadJpeg(bytes.data(), bytes.size(), picture);
    default: return ERR_LOADPICTURE2;
  }
}

ErrorCode LoadPicture(std::string_view name, const LoadOptions& options, LoadedPicture& picture,
                      const FileNamespace& names, const ImagePlugins& plugins) {
  // A reader that refuses a picture for a limit says which in the error text; the message
  // shows it after the file's name.
  SetErrorText("");
  std::unique_ptr<FileStream> stream = FileStream::Open(name, OpenMode::Read, names);
  const ErrorCode error =
      stream == nullptr ? ERR_READFILE : LoadPicture(*stream, options, picture, plugins);
  // A code that NamesFile does not accept is returned as it stands, without the name.
  if (!NamesFile(error)) return error;
  const std::string detail = ProcessErrorState().Arguments().text;
  // With detail "x", file "a.png" is reported as "a.png (x)"; with no detail, as "a.png" alone.
  return NameFileInError(error, detail.empty() ? std::string(name) : std::string(name) + " (" + detail + ")");
}

ErrorCode LoadPicture(std::string_view name, const LoadOptions& options, LoadedPicture& picture) {
  return LoadPicture(name, options, picture, DefaultFileNamespace(), DefaultImagePlugins());
}

bool IsPicture(std::string_view name, PictureInfo& info, const FileNamespace& names,
               const ImagePlugins& plugins) {
  // Reset first, so a false result leaves no values from an earlier call.
  info = PictureInfo{};
  std::unique_ptr<FileStream> stream = FileStream::Open(name, OpenMode::Read, names);
  if (stream == nullptr) return false;
  for (const auto& plugin : plugins.Loaders()) {
    // Unlike the stream loader, probing here always starts from offset 0 of the freshly opened
    // file.
    stream->Seek(0, SeekOrigin::Start);
    PictureInfo probed;
    if (plugin->Recognises(*stream, probed)) {
      info = probed;
      return true;
    }
  }
  stream->Seek(0, SeekOrigin::Start);
  if (!IsLoadable(DetectFormat(*stream))) return false;
  // The built-in formats answer by loading: a picture that cannot be read is none.
  LoadedPicture picture;
  // Every plugin has already declined, so an empty plugin set sends the load straight to the
  // built-in readers.
  const ImagePlugins none;
  if (LoadPicture(*stream, LoadOptions{}, picture, none) != ERR_NONE) return false;
  info.width = picture.Width();
  info.height = picture.Height();
  info.alpha = picture.alpha != nullptr;
  return true;
}

bool IsPicture(std::string_view name, PictureInfo& info) {
  return IsPicture(name, info, DefaultFileNamespace(), DefaultImagePlugins());
}

}  // namespace tembrovia::formats

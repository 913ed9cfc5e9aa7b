// The seam through which image-loader and image-saver plugins join the picture readers and
// writers. The plugin loader registers adapters here; loading asks every loader plugin, in
// registration order, before the built-in readers, and saving offers formats beyond
// #IMGFMT_ILBM to the saver plugins.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "common/error_codes.h"
#include "formats/codecs.h"
#include "formats/loaded_picture.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::formats {

struct PictureInfo {
  int32_t width = 0;
  int32_t height = 0;
  bool alpha = false;
  bool vector = false;
};

class ImageLoaderPlugin {
 public:
  virtual ~ImageLoaderPlugin() = default;
  // True when the plugin takes this file (the stream is at its start; position need not be
  // restored).
  virtual bool Recognises(FileStream& stream, PictureInfo& info) = 0;
  virtual ErrorCode Load(FileStream& stream, const LoadOptions& options, LoadedPicture& picture) = 0;
};

class ImageSaverPlugin {
 public:
  virtual ~ImageSaverPlugin() = default;
  virtual bool Handles(int format) const = 0;
  // Writes the file itself; a failure becomes ERR_SAVEIMAGE.
  virtual ErrorCode Save(int format, const ExportedPicture& picture, const SaveSettings& settings,
                         std::vector<uint8_t>& out) = 0;
};

class ImagePlugins {
 public:
  void AddLoader(std::shared_ptr<ImageLoaderPlugin> plugin);
  void AddSaver(std::shared_ptr<ImageSaverPlugin> plugin);
  void Clear();
  std::vector<std::shared_ptr<ImageLoaderPlugin>> Loaders() const;
  std::shared_ptr<ImageSaverPlugin> SaverFor(int format) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<ImageLoaderPlugin>> loaders_;
  std::vector<std::shared_ptr<ImageSaverPlugin>> savers_;
};

// The player's one set.
ImagePlugins& DefaultImagePlugins();

}  // namespace tembrovia::formats

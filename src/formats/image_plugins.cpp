/*
 * Keeps the registered loader and saver plugins behind one mutex, with callers given copies or
 * single shared pointers. Anything a caller holds stays alive even if Clear runs meanwhile.
 */
#include "formats/image_plugins.h"

namespace tembrovia::formats {

void ImagePlugins::AddLoader(std::shared_ptr<ImageLoaderPlugin> plugin) {
  std::lock_guard lock(mutex_);
  loaders_.push_back(std::move(plugin));
}

void ImagePlugins::AddSaver(std::shared_ptr<ImageSaverPlugin> plugin) {
  std::lock_guard lock(mutex_);
  savers_.push_back(std::move(plugin));
}

void ImagePlugins::Clear() {
  std::lock_guard lock(mutex_);
  loaders_.clear();
  savers_.clear();
}

std::vector<std::shared_ptr<ImageLoaderPlugin>> ImagePlugins::Loaders() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can run plugins without holding the lock and without racing
  // AddLoader or Clear.
  return loaders_;
}

std::shared_ptr<ImageSaverPlugin> ImagePlugins::SaverFor(int format) const {
  std::lock_guard lock(mutex_);
  for (const auto& saver : savers_) {
    // The first registered saver that handles the code wins, so later plugins for the same format
    // are never asked.
    if (saver->Handles(format)) return saver;
  }
  return nullptr;
}

ImagePlugins& DefaultImagePlugins() {
  // Function-local static, built once on the first call.
  static ImagePlugins plugins;
  return plugins;
}

}  // namespace tembrovia::formats

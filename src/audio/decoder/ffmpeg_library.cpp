/*
 * Loads FFmpeg's four shared libraries at run time and fills an FfmpegLibrary with one pointer per
 * function named in TEMBROVIA_FFMPEG_FUNCTIONS. Each file name is built from the major version of
 * the headers the player was compiled against, so only a matching ABI is accepted. Libraries are
 * opened in dependency order, then each function is looked up in the library its list entry names.
 * LoadFfmpeg runs this once per process and keeps either the filled table or null.
 */
#include "audio/decoder/ffmpeg_library.h"

#include <dlfcn.h>

#include <iterator>
#include <string>
#include <string_view>

namespace tembrovia::audio {

namespace {

// The libraries by the major version of the headers built against, dependencies first.
struct LibraryFile {
  // Matched against the library column of TEMBROVIA_FFMPEG_FUNCTIONS to choose the handle a
  // function is looked up in.
  const char* key;
  std::string file;
};

// Builds the versioned file name, for example name "avcodec" with major 59 gives
// "libavcodec.so.59".
std::string SharedObject(const char* name, int major) {
  return "lib" + std::string(name) + ".so." + std::to_string(major);
}

// Returns false as soon as a library fails to open or any listed function is not found, leaving
// out partly filled; the caller then keeps nothing of it.
bool Load(FfmpegLibrary& out) {
  const LibraryFile files[] = {
      {"avutil", SharedObject("avutil", LIBAVUTIL_VERSION_MAJOR)},
      {"swresample", SharedObject("swresample", LIBSWRESAMPLE_VERSION_MAJOR)},
      {"avcodec", SharedObject("avcodec", LIBAVCODEC_VERSION_MAJOR)},
      {"avformat", SharedObject("avformat", LIBAVFORMAT_VERSION_MAJOR)},
  };
  // Index i holds the handle for files[i], so find can pair a key with its handle by position.
  void* handles[std::size(files)] = {};
  for (size_t i = 0; i < std::size(files); ++i) {
    // Never closed: streams may live until the process ends.
    handles[i] = dlopen(files[i].file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) return false;
  }
  // Searches only the library whose key matches, so a symbol of the same name in another library
  // is never picked up; an unknown key yields null, which fails the load.
  auto find = [&](const char* key, const char* name) -> void* {
    for (size_t i = 0; i < std::size(files); ++i) {
      if (std::string_view(files[i].key) == key) return dlsym(handles[i], name);
    }
    return nullptr;
  };
// Expands once per list entry: casts the looked-up symbol to the member's own pointer type and
// aborts the load on the first missing one.
#define TEMBROVIA_FFMPEG_RESOLVE(library, name)                                   \
  out.name = reinterpret_cast<decltype(out.name)>(find(#library, #name)); \
  if (!out.name) return false;
  TEMBROVIA_FFMPEG_FUNCTIONS(TEMBROVIA_FFMPEG_RESOLVE)
#undef TEMBROVIA_FFMPEG_RESOLVE
  return true;
}

}  // namespace

// Returns the same pointer on every call; a failed load is remembered too, so later calls return
// null without trying the libraries again.
const FfmpegLibrary* LoadFfmpeg() {
  // The static's initialiser runs exactly once even when several threads call at the same time, as
  // C++ guarantees for function-local statics.
  static const FfmpegLibrary* const library = [] {
    // Static so the returned address stays valid for the rest of the process.
    static FfmpegLibrary loaded;
    return Load(loaded) ? &loaded : nullptr;
  }();
  return library;
}

}  // namespace tembrovia::audio

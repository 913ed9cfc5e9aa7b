/*
 * Opens an applet container from a file or from bytes, reading the magic at the offset to tell
 * plain from compressed. A compressed file container is inflated into a temporary file, which then
 * becomes the source at offset 0. Compressed bytes are inflated into a memory sink instead. Every
 * path ends in ReadPlain, which requires plain magic and reads the sections after it through a
 * ContainerCursor. records.containerPath and appletOffset name the plain container that was
 * actually read.
 */
#include "app/container/applet_open.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/container/applet_inflate.h"
#include "common/byte_order.h"
#include "common/format_error.h"

namespace tembrovia {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class Magic { kNone, kPlain, kCompressed };

// Only a container with more than its four magic bytes is looked at.
Magic ReadMagic(ByteSource& source, uint64_t offset) {
  uint64_t size = source.Size();
  // offset > size is checked first so size - offset can't wrap. A failed read counts as no magic.
  if (offset > size || size - offset <= 4) return Magic::kNone;
  uint8_t b[4];
  if (!source.Read(offset, b, sizeof b)) return Magic::kNone;
  const uint32_t value = LoadBE32(b);
  if (value == kPlainContainerMagic) return Magic::kPlain;
  if (value == kCompressedContainerMagic) return Magic::kCompressed;
  return Magic::kNone;
}

AppletStatus ReadPlain(ByteSource& source, uint64_t offset, std::string_view fileName,
                       AppletRecords& records, DisplayConfig& display,
                       const SectionObserver& observer = {}) {
  // Anything else, including a compressed container inside inflated output, is ERR_NOAPPLET, named
  // by the file's last path component.
  if (ReadMagic(source, offset) != Magic::kPlain) {
    return {ERR_NOAPPLET, std::string(LastPathComponent(fileName))};
  }
  ContainerCursor cursor(source, offset);
  // Sections start right after the four magic bytes.
  cursor.Seek(4);
  return ReadAppletSections(cursor, records, display, observer);
}

std::string NormalisedPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // On failure the path is kept as given. Otherwise it is made absolute and "." and ".." are
  // folded.
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

AppletStatus OpenAppletContainer(const std::string& path, uint64_t appletOffset,
                                 TemporaryFiles& temporaries, AppletRecords& records,
                                 DisplayConfig& display) {
  std::string containerPath = NormalisedPath(path);
  std::unique_ptr<FileByteSource> source = FileByteSource::Open(containerPath);
  // The error names the path as passed, not the normalised one.
  if (!source) return {ERR_FILEEXIST, path};

  if (ReadMagic(*source, appletOffset) == Magic::kCompressed) {
    std::optional<std::string> temporaryPath = temporaries.Create(".vxa");
    if (!temporaryPath) return {ERR_WRITEFILE, {}};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporaryPath->c_str(), "wb"));
    if (!file) return {ERR_WRITEFILE, {}};
    FileInflateSink sink(file.get(), InflateLimitFor(file.get()));
    // On error, file is closed by its unique_ptr when the function returns.
    if (ErrorCode error = InflateContainer(*source, appletOffset, sink)) return {error, {}};
    // release() hands the handle over so it isn't closed twice. fclose's result catches a failure
    // to flush buffered output.
    if (std::fclose(file.release()) != 0) return {ERR_WRITE, {}};
    source = FileByteSource::Open(*temporaryPath);
    if (!source) return {ERR_READ, {}};
    containerPath = *temporaryPath;
    // The inflated output is a whole plain container, so reading restarts at offset 0 of the
    // temporary file.
    appletOffset = 0;
  }

  records.containerPath = containerPath;
  records.appletOffset = appletOffset;
  // The original path is passed only for naming errors.
  return ReadPlain(*source, appletOffset, path, records, display);
}

AppletStatus ReadContainerBytes(std::span<const uint8_t> bytes, std::string_view containerPath,
                                size_t inflateLimit, AppletRecords& records,
                                DisplayConfig& display, const SectionObserver& observer) {
  MemoryByteSource source(bytes);
  records.containerPath = std::string(containerPath);
  records.appletOffset = 0;
  // Everything that is not compressed, including input with no magic, goes to ReadPlain, which
  // reports it.
  if (ReadMagic(source, 0) != Magic::kCompressed) {
    return ReadPlain(source, 0, containerPath, records, display, observer);
  }
  MemoryInflateSink sink(inflateLimit);
  if (ErrorCode error = InflateContainer(source, 0, sink)) return {error, {}};
  MemoryByteSource inflated(sink.Data());
  // containerPath stays the caller's name, and appletOffset stays 0, even after inflating.
  return ReadPlain(inflated, 0, containerPath, records, display, observer);
}

}  // namespace tembrovia

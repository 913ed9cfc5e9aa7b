/*
 * Packs and unpacks whole files as a kVxpkHeaderSize header, beginning with a four-byte magic,
 * followed by one zlib stream. ConvertFile opens the source through the namespace, refuses a
 * virtual destination and a destination that is the source itself, writes through a
 * FileReplacement and commits only after the stream function succeeded. Any earlier return drops
 * the replacement, which removes its temporary and leaves the old destination as it was.
 * CompressStream and DecompressStream move data in kZlibBlockSize blocks, and ZlibError turns zlib
 * statuses into the program's error codes.
 */
#include "files/vxpk.h"

#include <sys/stat.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "files/file_namespace.h"
#include "files/file_replacement.h"
#include "files/file_stream.h"
#include "files/virtual_name.h"

namespace tembrovia {
namespace {

ErrorCode WriteAll(FileStream& out, const uint8_t* data, size_t count) {
  // A partial write counts as failure; nothing is retried.
  return out.Write(data, count) == count ? ERR_NONE : ERR_WRITE;
}

// A block read that comes up short before the end of the input is a read error.
ErrorCode ReadBlock(FileStream& in, std::vector<uint8_t>& block, size_t& got) {
  got = in.Read(block.data(), block.size());
  return got < block.size() && !in.AtEnd() ? ERR_READ : ERR_NONE;
}


FileError ConvertFile(std::string_view source, std::string_view dest, int64_t* destSize,
                      const FileNamespace& names, ErrorCode (*convert)(FileStream&, FileStream&, std::string_view)) {
  std::unique_ptr<FileStream> in = FileStream::Open(source, OpenMode::Read, names);
  if (!in) return {ERR_READFILE, std::string(source)};
  // Virtual names can be read as a source but are never written.
  if (IsVirtualName(dest)) return {ERR_WRITEFILE, std::string(dest)};
  std::string destPath = names.ToHostPath(dest);
  struct stat existing;
  // Device and inode are compared so that converting a file onto itself, even under another name
  // or through a link, is ERR_WRONGUSAGE with no name; when the source has no host identity or the
  // destination does not exist, the check is skipped.
  if (auto id = in->HostIdentity(); id && stat(destPath.c_str(), &existing) == 0 &&
      *id == FileIdentity{static_cast<uint64_t>(existing.st_dev), static_cast<uint64_t>(existing.st_ino)}) {
    return {ERR_WRONGUSAGE, {}};
  }
  // The old destination stays as it was until the new one is complete.
  std::unique_ptr<FileReplacement> out = FileReplacement::Create(destPath);
  if (!out) return {ERR_WRITEFILE, std::string(dest)};
  // The error comes back without a name; out is dropped here, which removes its temporary file.
  if (ErrorCode error = convert(*in, out->Stream(), kVxpkMagic)) return {error, {}};
  // The size is taken while the stream is still open, since Commit closes it.
  int64_t size = out->Stream().Size();
  if (ErrorCode error = out->Commit()) {
    // Only a failed rename names the destination; a failed close gives ERR_WRITE with no name.
    return {error, error == ERR_WRITEFILE ? std::string(dest) : std::string()};
  }
  // destSize is written only on success.
  if (destSize != nullptr) *destSize = size;
  return {};
}

}  // namespace

// Z_NEED_DICT is treated as bad data, since no dictionary is supplied here; any status not listed
// gives ERR_UNKNOWN.
ErrorCode ZlibError(int status) {
  switch (status) {
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
      return ERR_ZLIBDATA;
    case Z_STREAM_ERROR:
      return ERR_ZLIBSTREAM;
    case Z_ERRNO:
      return ERR_ZLIBIO;
    case Z_VERSION_ERROR:
      return ERR_ZLIBVERSION;
    case Z_MEM_ERROR:
      return ERR_MEM;
    default:
      return ERR_UNKNOWN;
  }
}

ErrorCode CompressStream(FileStream& in, FileStream& out, std::string_view magic) {
  uint8_t header[kVxpkHeaderSize] = {};
  // A magic longer than four bytes is cut to four; header bytes it does not fill stay zero.
  std::copy(magic.begin(), magic.begin() + std::min<size_t>(magic.size(), 4), header);
  if (ErrorCode error = WriteAll(out, header, sizeof header)) return error;

  z_stream zs{};
  if (int status = deflateInit(&zs, Z_DEFAULT_COMPRESSION); status != Z_OK) return ZlibError(status);
  // deflateEnd runs on every return once deflateInit has succeeded.
  std::unique_ptr<z_stream, int (*)(z_stream*)> cleanup(&zs, deflateEnd);
  std::vector<uint8_t> input(kZlibBlockSize), output(kZlibBlockSize);
  int flush = Z_NO_FLUSH;
  do {
    size_t got;
    if (ErrorCode error = ReadBlock(in, input, got)) return error;
    // Z_FINISH is used once the input is at its end, so an empty source still gives one pass that
    // writes a complete zlib stream.
    flush = in.AtEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = input.data();
    zs.avail_in = static_cast<uInt>(got);
    // A completely filled output buffer may mean deflate has more pending, so the same input is
    // passed again until some output space is left over.
    do {
      zs.next_out = output.data();
      zs.avail_out = static_cast<uInt>(output.size());
      int status = deflate(&zs, flush);
      // Only Z_STREAM_ERROR stops the loop; Z_BUF_ERROR only means no progress was possible with
      // these buffers.
      if (status == Z_STREAM_ERROR) return ZlibError(status);
      if (ErrorCode error = WriteAll(out, output.data(), output.size() - zs.avail_out)) return error;
    } while (zs.avail_out == 0);
  } while (flush != Z_FINISH);
  return ERR_NONE;
}

ErrorCode DecompressStream(FileStream& in, FileStream& out, std::string_view magic) {
  uint8_t header[kVxpkHeaderSize];
  // The whole header must be read, and only its first four bytes are compared with the magic.
  if (in.Read(header, sizeof header) != sizeof header ||
      std::string_view(reinterpret_cast<const char*>(header), 4) != magic.substr(0, 4)) {
    return ERR_PAKFORMAT;
  }
  z_stream zs{};
  if (int status = inflateInit(&zs); status != Z_OK) return ZlibError(status);
  std::unique_ptr<z_stream, int (*)(z_stream*)> cleanup(&zs, inflateEnd);
  std::vector<uint8_t> input(kZlibBlockSize), output(kZlibBlockSize);
  int status = Z_OK;
  // Only Z_STREAM_END ends the loop, so input bytes after the end of the zlib stream are ignored.
  while (status != Z_STREAM_END) {
    size_t got;
    if (ErrorCode error = ReadBlock(in, input, got)) return error;
    if (got == 0) return ERR_ZLIBDATA;  // the input ended inside the stream
    zs.next_in = input.data();
    zs.avail_in = static_cast<uInt>(got);
    do {
      zs.next_out = output.data();
      zs.avail_out = static_cast<uInt>(output.size());
      status = inflate(&zs, Z_NO_FLUSH);
      // Z_BUF_ERROR is accepted: it means no progress with these buffers, which the loop resolves
      // by reading the next block.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return ZlibError(status);
      if (ErrorCode error = WriteAll(out, output.data(), output.size() - zs.avail_out)) return error;
    } while (zs.avail_out == 0 && status != Z_STREAM_END);
  }
  return ERR_NONE;
}

FileError CompressFile(std::string_view source, std::string_view dest, int64_t* destSize) {
  return CompressFile(source, dest, destSize, DefaultFileNamespace());
}

FileError CompressFile(std::string_view source, std::string_view dest, int64_t* destSize,
                       const FileNamespace& names) {
  return ConvertFile(source, dest, destSize, names, CompressStream);
}

FileError DecompressFile(std::string_view source, std::string_view dest, int64_t* destSize) {
  return DecompressFile(source, dest, destSize, DefaultFileNamespace());
}

FileError DecompressFile(std::string_view source, std::string_view dest, int64_t* destSize,
                         const FileNamespace& names) {
  return ConvertFile(source, dest, destSize, names, DecompressStream);
}

}  // namespace tembrovia

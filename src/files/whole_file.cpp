/*
 * Reads a whole file into a string through FileStream, and writes one through a FileReplacement,
 * so the target changes only when Commit succeeds.
 */
#include "files/whole_file.h"

#include <memory>

#include "files/file_namespace.h"
#include "files/file_replacement.h"
#include "files/file_stream.h"
#include "files/virtual_name.h"

namespace tembrovia {

ErrorCode ReadWholeFile(std::string_view name, std::string& bytes) {
  return ReadWholeFile(name, bytes, DefaultFileNamespace());
}

ErrorCode ReadWholeFile(std::string_view name, std::string& bytes, const FileNamespace& names) {
  std::unique_ptr<FileStream> in = FileStream::Open(name, OpenMode::Read, names);
  if (!in) return ERR_READFILE;
  std::string result;
  try {
    // bytes stays unchanged on every error path, since only result is filled.
    result.resize(static_cast<size_t>(in->Size()));
  } catch (const std::exception&) {
    return ERR_MEM;
  }
  // A file shorter than its reported size gives ERR_READ; bytes added after Size was taken are not
  // read.
  if (in->Read(result.data(), result.size()) != result.size()) return ERR_READ;
  bytes = std::move(result);
  return ERR_NONE;
}

ErrorCode WriteWholeFile(std::string_view name, std::string_view bytes) {
  return WriteWholeFile(name, bytes, DefaultFileNamespace());
}

ErrorCode WriteWholeFile(std::string_view name, std::string_view bytes, const FileNamespace& names) {
  if (IsVirtualName(name)) return ERR_WRITEFILE;
  std::unique_ptr<FileReplacement> out = FileReplacement::Create(names.ToHostPath(name));
  if (!out) return ERR_WRITEFILE;
  // Returning here drops out, which removes the temporary file and leaves an existing file as it
  // was.
  if (out->Stream().Write(bytes.data(), bytes.size()) != bytes.size()) return ERR_WRITE;
  return out->Commit();
}

}  // namespace tembrovia

// The file-handle commands: opening and closing, typed reads and writes, lines, seeking.
#include <string>

#include "lib/core/arguments.h"
#include "lib/dos/dos_arguments.h"
#include "lib/dos/dos_commands.h"
#include "lib/dos/dos_objects.h"

namespace tembrovia {
namespace {

// Finds the handle of argument 1 and runs a read that yields a number.
template <class T, class Read>
int ReadNumber(VMState* state, Read read) {
  CheckArgCount(state, 1, 1);
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 1, &file)) return error;
  T value{};
  // read is a member pointer filling a T; T sets the width read, and the value is widened to
  // double on the push.
  if (ErrorCode error = (file->*read)(value)) return error;
  PushNumber(state, static_cast<double>(value));
  return 1;
}

// Finds the handle of argument 1 and writes the number of argument 2.
int WriteNumber(VMState* state, ErrorCode (FileHandle::*write)(double)) {
  CheckArgCount(state, 2, 2);
  FileHandle* file = nullptr;
  ErrorCode error = FindFileHandle(state, 1, &file);
  const double value = CheckNumber(state, 2);
  // The lookup's error is returned only after argument 2 has been read, so both arguments are
  // checked whatever the lookup gives.
  if (error != ERR_NONE) return error;
  return (file->*write)(value);
}

// A command of one handle argument and a result computed from it.
template <class Get>
int HandleQuery(VMState* state, Get get) {
  CheckArgCount(state, 1, 1);
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 1, &file)) return error;
  // The result of get is converted to double before it is pushed.
  PushNumber(state, static_cast<double>(get(*file)));
  return 1;
}

}  // namespace

int CmdOpenFile(VMState* state) {
  CheckArgCount(state, 2, 3);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string name(CheckString(state, 2));
  const int mode = OptInteger(state, 3, kModeReadConstant);
  DosData& dos = Dos(state);
  // The file this number has open is flushed before the new one is opened, so reopening the
  // same file for writing cannot receive the old handle's buffered bytes afterwards.
  if (!id.automatic) {
    // Only a fixed number can already name an open file; an automatic id is always new.
    FileObject* old = dos.files.Find(ObjectId{id.number, nullptr});
    // A failed flush is reported as unwritten bytes but does not stop the new open.
    if (old != nullptr && old->file->Flush() != ERR_NONE) old->file->ReportUnwritten();
  }
  std::unique_ptr<FileHandle> file;
  // The name is opened before PrepareNew, so a name that fails to open leaves any object already
  // under this number in place.
  if (ErrorCode error = FileHandle::Open(name, mode, file)) return Fail(error, name);
  if (ErrorCode error = dos.files.PrepareNew(state, id)) return error;
  // The list takes ownership of the new object, which takes the handle.
  FileObject& object = dos.files.Add(id, std::make_unique<FileObject>(std::move(file)));
  return PushCreated(state, object, id);
}

int CmdCloseFile(VMState* state) {
  CheckArgCount(state, 1, 1);
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 1, &file)) return error;
  // The handle goes either way; a close that could not write the last bytes is reported.
  ErrorCode closed = file->Close();
  // The object is freed by its id, read again from argument 1.
  ErrorCode freed = Dos(state).files.Free(state, ReadObjectId(state, 1));
  // A close error wins over a free error.
  return closed != ERR_NONE ? closed : freed;
}

int CmdEof(VMState* state) {
  // Eof answers as 1 or 0.
  return HandleQuery(state, [](const FileHandle& file) { return file.Eof() ? 1 : 0; });
}

int CmdFilePos(VMState* state) {
  return HandleQuery(state, [](const FileHandle& file) { return file.Position(); });
}

int CmdFileLength(VMState* state) {
  return HandleQuery(state, [](const FileHandle& file) { return file.Length(); });
}

int CmdFlushFile(VMState* state) {
  CheckArgCount(state, 1, 1);
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 1, &file)) return error;
  return file->Flush();
}

// The widths read are uint8_t, uint16_t and int32_t; ReadFloat reads a double.
int CmdReadChr(VMState* state) { return ReadNumber<uint8_t>(state, &FileHandle::ReadChr); }
int CmdReadShort(VMState* state) { return ReadNumber<uint16_t>(state, &FileHandle::ReadShort); }
int CmdReadInt(VMState* state) { return ReadNumber<int32_t>(state, &FileHandle::ReadInt); }
int CmdReadFloat(VMState* state) { return ReadNumber<double>(state, &FileHandle::ReadFloat); }

int CmdReadString(VMState* state) {
  CheckArgCount(state, 2, 2);
  FileHandle* file = nullptr;
  ErrorCode error = FindFileHandle(state, 1, &file);
  const int64_t length = CheckInt64(state, 2);
  // As with the writes, the length is read before the lookup's error is returned.
  if (error != ERR_NONE) return error;
  std::string text;
  // The text is pushed only after a successful read.
  if (ErrorCode failed = file->ReadString(length, text)) return failed;
  PushStringView(state, text);
  return 1;
}

int CmdReadLine(VMState* state) {
  CheckArgCount(state, 1, 1);
  FileHandle* file = nullptr;
  if (ErrorCode error = FindFileHandle(state, 1, &file)) return error;
  std::string line;
  // The line is pushed only after a successful read.
  if (ErrorCode error = file->ReadLine(line)) return error;
  PushStringView(state, line);
  return 1;
}

int CmdWriteChr(VMState* state) { return WriteNumber(state, &FileHandle::WriteChr); }
int CmdWriteShort(VMState* state) { return WriteNumber(state, &FileHandle::WriteShort); }
int CmdWriteInt(VMState* state) { return WriteNumber(state, &FileHandle::WriteInt); }
int CmdWriteFloat(VMState* state) { return WriteNumber(state, &FileHandle::WriteFloat); }

int CmdWriteString(VMState* state) {
  CheckArgCount(state, 2, 3);
  FileHandle* file = nullptr;
  ErrorCode error = FindFileHandle(state, 1, &file);
  const std::string_view text = CheckString(state, 2);
  // A missing length is passed to WriteString as 0.
  const int64_t length = OptInt64(state, 3, 0);
  if (error != ERR_NONE) return error;
  return file->WriteString(text, length);
}

int CmdWriteLine(VMState* state) {
  CheckArgCount(state, 2, 2);
  FileHandle* file = nullptr;
  ErrorCode error = FindFileHandle(state, 1, &file);
  const std::string_view text = CheckString(state, 2);
  if (error != ERR_NONE) return error;
  return file->WriteLine(text);
}

int CmdSeek(VMState* state) {
  CheckArgCount(state, 2, 2);
  FileHandle* file = nullptr;
  ErrorCode error = FindFileHandle(state, 1, &file);
  const int64_t position = CheckInt64(state, 2);
  // The position is read before the lookup's error is returned.
  if (error != ERR_NONE) return error;
  return file->Seek(position);
}

int CmdSetIOMode(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t mode = CheckInteger(state, 1);
  // Only the two mode constants are accepted; the mode is stored and the command returns no
  // values.
  if (mode != kIoBuffered && mode != kIoUnbuffered) return ERR_WRONGUSAGE;
  Dos(state).ioMode = mode;
  return 0;
}

}  // namespace tembrovia

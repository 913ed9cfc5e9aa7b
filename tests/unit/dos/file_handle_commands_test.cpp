// The "dos" library's table, and the file-handle commands through the VM: typed values,
// handles by number and by automatic handle, the range checks of the arguments, and the
// errors with their messages.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/latin1_case.h"
#include "dos_test.h"
#include "lib/dos/dos_objects.h"

namespace tembrovia {
namespace {

using FileHandleCommandsTest = DosTest;

// Each registered name is collected from the "dos" entry of the library list, and both lists are
// sorted, so the order of registration doesn't matter but any missing, extra or duplicated command
// shows up as a difference.
TEST_F(FileHandleCommandsTest, TheLibraryRegistersItsCommandsAndConstants) {
  std::vector<std::string> registered;
  for (const RegisteredLibrary& library : fx.runtime().commands().libraries()) {
    if (library.name != "dos") continue;
    for (const CommandEntry& entry : library.commands) registered.push_back(entry.name);
  }
  std::vector<std::string> expected = {
      "OpenFile", "CloseFile", "Eof", "ReadChr", "ReadShort", "ReadInt", "ReadFloat", "ReadString",
      "ReadLine", "WriteChr", "WriteShort", "WriteInt", "WriteFloat", "WriteString", "WriteLine",
      "Seek", "FilePos", "FileLength", "FlushFile", "SetIOMode", "FileLines", "FileToString",
      "StringToFile", "CRC32", "MD5", "CopyFile", "DeleteFile", "MatchPattern",
      "DefineVirtualFile", "DefineVirtualFileFromString", "UndefineVirtualStringFile", "FilePart",
      "PathPart", "FullPath", "Exists", "FileSize", "IsDirectory", "Rename", "MakeDirectory",
      "ChangeDirectory", "GetCurrentDirectory", "ReadDirectory", "OpenDirectory",
      "NextDirectoryEntry", "CloseDirectory", "GetFileAttributes", "SetFileAttributes",
      "GetVolumeName", "GetVolumeInfo", "GetTempFileName", "Execute", "Run", "GetEnv", "SetEnv",
      "UnsetEnv", "CompressFile", "DecompressFile", "WriteFunction", "ReadFunction", "WriteTable",
      "ReadTable", "ApplyPatch"};
  std::sort(registered.begin(), registered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(registered, expected);
  // Every command must also exist as a global of function type under its Latin-1 lowercased name.
  for (const std::string& name : expected) EXPECT_EQ(fx.Global(Latin1Lower(name)).type, TagFunction) << name;

  const std::pair<const char*, double> constants[] = {
      {"FREESPACE", 1}, {"USEDSPACE", 0}, {"EOF", -1}, {"MODE_READWRITE", 1004}, {"MODE_WRITE", 1006},
      {"MODE_READ", 1005}, {"COPYFILE_STATUS", 0}, {"COPYFILE_OVERWRITE", 1}, {"COPYFILE_UNPROTECT", 2},
      {"DELETEFILE_STATUS", 0}, {"DELETEFILE_UNPROTECT", 1}, {"IO_BUFFERED", 0}, {"IO_UNBUFFERED", 1},
      {"FILEATTR_NORMAL", 65536}, {"FILEATTR_READ_USR", 1}, {"FILEATTR_WRITE_USR", 2},
      {"FILEATTR_DELETE_USR", 4}, {"FILEATTR_EXECUTE_USR", 8}, {"FILEATTR_READ_GRP", 512},
      {"FILEATTR_WRITE_GRP", 1024}, {"FILEATTR_EXECUTE_GRP", 2048}, {"FILEATTR_READ_OTH", 4096},
      {"FILEATTR_WRITE_OTH", 8192}, {"FILEATTR_EXECUTE_OTH", 16384}, {"FILEATTR_PURE", 16},
      {"FILEATTR_ARCHIVE", 32}, {"FILEATTR_SCRIPT", 64}, {"FILEATTR_HIDDEN", 128},
      {"FILEATTR_SYSTEM", 256}, {"FILEATTR_READONLY", 32768}, {"DOSTYPE_FILE", 0}, {"DOSTYPE_DIRECTORY", 1},
      {"FILE", 44}, {"DIRECTORY", 45}};
  for (const auto& [name, value] : constants) {
    // Constants are fetched the way scripts write them, with the "#" prefix, and each must resolve
    // and equal its number.
    const CallResult r = fx.Call("GetConstant", {std::string("#") + name});
    ASSERT_TRUE(r.ok()) << name;
    EXPECT_EQ(r.number(0), value) << name;
  }
}

TEST_F(FileHandleCommandsTest, TypedValuesRoundTripBigEndian) {
  Open(1, "values.bin", kModeWriteConstant);
  Ok("WriteShort", {1, 258});
  Ok("WriteInt", {1, -2});
  // 511 doesn't fit a byte, so only its low byte 0xFF is written; ReadChr later returns it
  // unsigned as 255.
  Ok("WriteChr", {1, 511});
  Ok("WriteFloat", {1, -1.5});
  // The length 4 cuts the string after "ab\0c", so the embedded NUL is written as ordinary data.
  Ok("WriteString", {1, std::string("ab\0cd", 5), 4});
  // WriteLine stops at the embedded NUL: only "x" and CR LF reach the file.
  Ok("WriteLine", {1, std::string("x\0y", 3)});
  // 22 bytes = 2 for the short + 4 for the int + 1 for the chr + 8 for the float + 4 string bytes
  // + "x" with CR LF.
  EXPECT_EQ(Ok("FileLength", {1}).number(0), 22);
  EXPECT_EQ(fx.Call("ReadChr", {1}).error, ERR_WRITEONLY);
  Ok("CloseFile", {1});
  // Big-endian throughout: 258 is 01 02, -2 is FF FF FF FE, and -1.5 takes eight bytes as a double
  // starting BF F8.
  EXPECT_EQ(ReadBytes(dir / "values.bin"),
            std::string("\x01\x02\xFF\xFF\xFF\xFE\xFF\xBF\xF8\0\0\0\0\0\0ab\0cx\r\n", 22));

  Open(1, "values.bin", kModeReadConstant);
  EXPECT_EQ(Ok("ReadShort", {1}).number(0), 258);
  EXPECT_EQ(Ok("ReadInt", {1}).number(0), -2);
  EXPECT_EQ(Ok("ReadChr", {1}).number(0), 255);
  EXPECT_EQ(Ok("ReadFloat", {1}).number(0), -1.5);
  EXPECT_EQ(Ok("ReadString", {1, 4}).string(0), std::string("ab\0c", 4));
  // Eof stays 0 while the line's bytes are unread and turns 1 only after ReadLine has also taken
  // the CR LF.
  EXPECT_EQ(Ok("Eof", {1}).number(0), 0);
  EXPECT_EQ(Ok("ReadLine", {1}).string(0), "x");
  EXPECT_EQ(Ok("Eof", {1}).number(0), 1);
  EXPECT_EQ(Ok("FilePos", {1}).number(0), 22);
  const CallResult end = fx.Call("ReadLine", {1});
  EXPECT_EQ(end.error, ERR_READRANGE);
  EXPECT_EQ(end.message, "Cannot read beyond end of file!");
  // A write on a read-only handle is refused without moving the position.
  EXPECT_EQ(fx.Call("WriteChr", {1, 0}).error, ERR_READONLY);
  EXPECT_EQ(Ok("FilePos", {1}).number(0), 22);  // the handle stays open after errors
}

// A full disk often fails only when the buffered bytes are finally written: CloseFile
// reports it (the handle is gone all the same), and a handle dropped without CloseFile (here
// by opening its id again, or at the end of the run) says so on the debug channel.
TEST_F(FileHandleCommandsTest, AFailedCloseIsReported) {
  // Opening /dev/full and buffered writes succeed; the failure appears only once the buffer is
  // written, at CloseFile.
  ASSERT_TRUE(Ok("OpenFile", {1, "/dev/full", kModeWriteConstant}).ok());
  for (int i = 0; i < 10; ++i) Ok("WriteLine", {1, "a line that only the buffer takes"});
  const CallResult closed = fx.Call("CloseFile", {1});
  EXPECT_EQ(closed.error, ERR_WRITE);
  EXPECT_EQ(closed.message, "Error writing data!");
  // The failed close still removed the handle, so a second close cannot find it.
  EXPECT_EQ(fx.Call("CloseFile", {1}).error, ERR_FINDFILE);

  // Drains earlier debug output so the comparison below sees only the message of the dropped
  // handle.
  fx.TakeDebugOutput();
  Ok("OpenFile", {2, "/dev/full", kModeWriteConstant});
  Ok("WriteLine", {2, "lost"});
  // Opening id 2 again drops the old handle, whose failing write is reported on the debug channel
  // rather than as an error.
  Open(2, "after.txt", kModeWriteConstant);
  const std::string lost = "Error writing data to file \"/dev/full\" while closing it!\n";
  EXPECT_EQ(fx.TakeDebugOutput(), lost);
  Ok("CloseFile", {2});
  // The end of the run frees every list.
  Ok("OpenFile", {3, "/dev/full", kModeWriteConstant});
  Ok("WriteLine", {3, "lost"});
  // FreeAll stands for the end of the run: open handles are freed and the same message is
  // reported.
  Dos(fx.state()).files.FreeAll(fx.state());
  EXPECT_EQ(fx.TakeDebugOutput(), lost);
}

TEST_F(FileHandleCommandsTest, AutomaticHandlesAndMissingObjects) {
  WriteBytes(dir / "a.txt", "abc");
  // A nil id asks for an automatic handle; the call returns the handle value itself, which later
  // commands take in place of a number.
  const CallResult opened = Ok("OpenFile", {kNil, dir / "a.txt"});
  ASSERT_EQ(opened.count(), 1u);
  const ScriptValue handle = opened.value(0);
  EXPECT_EQ(Ok("GetObjectType", {handle}).number(0), kTypeFile);
  EXPECT_EQ(Ok("ReadString", {handle, 3}).string(0), "abc");
  Ok("CloseFile", {handle});
  // Once closed, the automatic handle no longer names an object, and the error differs from the
  // ERR_FINDFILE of numeric ids.
  EXPECT_EQ(fx.Call("ReadChr", {handle}).error, ERR_FINDARRAY);

  const CallResult missing = fx.Call("ReadChr", {7});
  EXPECT_EQ(missing.error, ERR_FINDFILE);
  EXPECT_EQ(missing.message, "Could not find file handle 7!");
  EXPECT_EQ(fx.Call("CloseFile", {7}).error, ERR_FINDFILE);

  const CallResult unreadable = fx.Call("OpenFile", {1, dir / "missing"});
  EXPECT_EQ(unreadable.error, ERR_READFILE);
  // The read error names only the file part, while the write error below shows the full path as
  // given.
  EXPECT_EQ(unreadable.message, "Cannot read file missing !");
  const CallResult unwritable = fx.Call("OpenFile", {1, dir / "no/dir/f", kModeWriteConstant});
  EXPECT_EQ(unwritable.error, ERR_WRITEFILE);
  EXPECT_EQ(unwritable.message, "Cannot write to file " + (dir / "no/dir/f") + " !");
  // 1003 is none of the three mode constants (1004 to 1006).
  EXPECT_EQ(fx.Call("OpenFile", {1, dir / "a.txt", 1003}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("OpenFile", {1, ""}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("OpenFile", {1}).error, ERR_MISSINGPARAMTR);
  EXPECT_EQ(fx.Call("ReadString", {1, "x"}).error, ERR_NUMEXPECTED);
}

TEST_F(FileHandleCommandsTest, RangesAreCheckedIn64BitBeforeAnythingHappens) {
  WriteBytes(dir / "five", "12345");
  Open(1, "five", kModeReadConstant);
  struct Case {
    const char* command;
    double argument;
    ErrorCode error;
  };
  // Each case is checked before any read or seek: 2^53 would be a huge allocation, and 4294967298
  // would become 2 and succeed if cut to 32 bits.
  const Case cases[] = {
      {"ReadString", -1, ERR_WRONGUSAGE},
      {"ReadString", 6, ERR_READRANGE},
      {"ReadString", 9007199254740992.0, ERR_READRANGE},  // 2^53: never allocated
      {"ReadString", 1e300, ERR_READRANGE},
      {"ReadString", 4294967296.0 + 2, ERR_READRANGE},    // not cut to 32 bits
      {"Seek", -2, ERR_SEEK},
      {"Seek", 6, ERR_SEEK},
      {"Seek", 4294967296.0 + 1, ERR_SEEK},
      {"Seek", -INFINITY, ERR_SEEK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fx.Call(c.command, {1, c.argument}).error, c.error) << c.command << " " << c.argument;
    // The position stays 0 after every rejected call, showing that nothing was read or moved.
    EXPECT_EQ(Ok("FilePos", {1}).number(0), 0);
  }
  EXPECT_EQ(fx.Call("Seek", {1, 6}).message, "Invalid seek position specified!");
  // -1 is #EOF and seeks to the end, here position 5.
  Ok("Seek", {1, -1});  // #EOF
  EXPECT_EQ(Ok("FilePos", {1}).number(0), 5);
  Ok("Seek", {1, 2});
  EXPECT_EQ(Ok("ReadString", {1, 3}).string(0), "345");

  Open(2, "out", kModeWriteConstant);
  // Asking for 4 bytes of "abc" fails and writes nothing, so the length stays 0.
  const CallResult tooLong = fx.Call("WriteString", {2, "abc", 4});
  EXPECT_EQ(tooLong.error, ERR_STRTOOSHORT);
  EXPECT_EQ(tooLong.message, "Specified length exceeds string length!");
  EXPECT_EQ(Ok("FileLength", {2}).number(0), 0);
}

TEST_F(FileHandleCommandsTest, ReadWriteHandleOnAnExistingFile) {
  WriteBytes(dir / "rw.txt", "hello");
  // Read-write mode keeps the existing contents, hence the length of 5.
  Open(1, "rw.txt", kModeReadWriteConstant);
  EXPECT_EQ(Ok("FileLength", {1}).number(0), 5);
  EXPECT_EQ(Ok("ReadString", {1, 2}).string(0), "he");
  Ok("Seek", {1, -1});
  // Seeking to the end first makes WriteLine append "!" and CR LF, giving 8 bytes.
  Ok("WriteLine", {1, "!"});
  EXPECT_EQ(Ok("FileLength", {1}).number(0), 8);
  Ok("Seek", {1, 0});
  EXPECT_EQ(Ok("ReadLine", {1}).string(0), "hello!");
  // FlushFile puts the bytes on disk while the handle stays open.
  Ok("FlushFile", {1});
  EXPECT_EQ(ReadBytes(dir / "rw.txt"), "hello!\r\n");
}

TEST_F(FileHandleCommandsTest, ReopeningANumberNeverMixesTheOldHandlesBytesIn) {
  Open(1, "same.txt", kModeWriteConstant);
  Ok("WriteString", {1, "older"});
  // The first handle is closed before the file is opened again in write mode, which truncates it,
  // so "older" never mixes with "new".
  Open(1, "same.txt", kModeWriteConstant);  // closes the first handle
  Ok("WriteString", {1, "new"});
  Ok("CloseFile", {1});
  EXPECT_EQ(ReadBytes(dir / "same.txt"), "new");

  // A failed open leaves the handle of that number as it was.
  Open(1, "same.txt", kModeReadConstant);
  // The failed open keeps handle 1 readable from where it was.
  EXPECT_EQ(fx.Call("OpenFile", {1, dir / "missing"}).error, ERR_READFILE);
  EXPECT_EQ(Ok("ReadString", {1, 3}).string(0), "new");
}

TEST_F(FileHandleCommandsTest, SetIOModeTakesTheTwoModesOnly) {
  // Only 1 and 0 (#IO_UNBUFFERED, #IO_BUFFERED) are accepted; 2 is a usage error.
  Ok("SetIOMode", {1});
  Ok("SetIOMode", {0});
  EXPECT_EQ(fx.Call("SetIOMode", {2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("SetIOMode", {}).error, ERR_MISSINGPARAMTR);
}

}  // namespace
}  // namespace tembrovia

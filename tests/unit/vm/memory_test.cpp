// Running out of memory: in a command's own containers, in the VM's allocator, under the
// default ceiling.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "vm/memory.h"
#include "vm_fixture.h"

namespace tembrovia {
namespace {

class MemoryTest : public VmTest {};

int ThrowBadAlloc(VMState* L) {
  PushNumber(L, 1);  // something half done on the stack
  throw std::bad_alloc();
}
int ThrowLengthError(VMState*) {
  std::string text;
  text.reserve(text.max_size() + 1);  // throws std::length_error
  return 0;
}
// Calls its argument (a script function) unprotected; the script calls a failing command.
int CallThrough(VMState* L) {
  PushValue(L, 1);
  Call(L, 0, 0);
  return 0;
}
int Succeed(VMState* L) {
  PushNumber(L, 5);
  return 1;
}
int LastError(VMState* L) {
  PushNumber(L, GetLastErrorCode(L));
  return 1;
}

// A command whose containers run out of memory fails with ERR_MEM at its script line, with
// its own name, instead of ending the process.
TEST_F(MemoryTest, ACommandOutOfMemoryIsAnErrorAtItsLine) {
  struct Case {
    const char* script;
    const char* name;
    int line;
  };
  const Case cases[] = {
      {".line 3\nloadconst r0, 1\n.line 4\ncall RepeatStr, r0\nreturn r0, 1", "RepeatStr", 4},
      {".line 8\ncall FullPath\nreturn r0, 1", "FullPath", 8},
      // Out of memory inside a script that a command called unprotected: the innermost
      // command fails; its error unwinds to the outer protected call.
      {R"(
        .function inner
        .line 21
          call RepeatStr
          return r0, 1
        .end
        .line 20
        makeclosure r0, inner
        call CallThrough, r0
        return r0, 1)",
       "RepeatStr", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh state each time: the failure sets the stop flag.
    CloseState(L);
    L = NewState();
    SetHost(L, &host);
    Register("RepeatStr", ThrowBadAlloc);
    Register("FullPath", ThrowLengthError);
    Register("CallThrough", CallThrough);
    EXPECT_EQ(Run(c.script), ERR_MEM);
    EXPECT_EQ(GetErrorContext(L).name, c.name);
    EXPECT_EQ(GetErrorContext(L).line, c.line);
    EXPECT_EQ(GetErrorContext(L).script, "@test.vxs");
  }
}

// With exit-on-error off the script sees ERR_MEM from GetLastError and goes on.
TEST_F(MemoryTest, ACommandOutOfMemoryLeavesItsCodeWithoutExitOnError) {
  SetExitOnError(L, false);
  Register("RepeatStr", ThrowBadAlloc);
  Register("GetLastError", LastError);
  Register("Succeed", Succeed);
  SetLastErrorReader(L, LastError);
  ASSERT_EQ(Run("call RepeatStr\ncall GetLastError => r0\ncall Succeed => r1\nreturn r0, 3"), ERR_NONE);
  EXPECT_EQ(ToNumber(L, 1), ERR_MEM);
  EXPECT_EQ(ToNumber(L, 2), 5);
}

// The VM's allocator past its ceiling raises ERR_MEM at the running line and names the
// script.
TEST_F(MemoryTest, TheCeilingIsReportedAtTheRunningLine) {
  SetMemoryLimit(L, GetBytesInUse(L) + 64 * 1024);
  EXPECT_EQ(Run(".line 5\nloadconst r0, 1\n.line 6\nmaketable r0, 0x99, 0\nreturn r0, 2"), ERR_MEM);
  EXPECT_EQ(GetErrorContext(L).line, 6);
  EXPECT_EQ(GetErrorContext(L).script, "@test.vxs");
}

// A collection near the ceiling (which shrinks the grown stack) leaves no marks behind:
// objects stay reachable and the next collections free only garbage.
TEST_F(MemoryTest, CollectionsNearTheCeilingKeepReachableObjects) {
  ASSERT_EQ(Run(std::string(kDeepFunction) + R"(
    makeclosure r0, deep
    writeglobal r0, "deep"
    loadconst r1, 2000
    call r0, 2, 1
    return r0, 1
  )"), ERR_NONE);
  NewTable(L);
  PushString(L, "kept");
  SetField(L, -2, "x");
  SetMemoryLimit(L, GetBytesInUse(L));
  for (int i = 0; i < 4; ++i) CollectGarbage(L);
  SetMemoryLimit(L, 0);
  GetField(L, -1, "x");
  EXPECT_EQ(StringAt(-1), "kept");
}

// The default ceiling is half of the address-space limit when one is set (checked in a
// child process, whose limit does not touch the test's own).
TEST(MemoryCeiling, HalfOfTheAddressSpaceLimit) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    rlim_t wanted = rlim_t{1} << 40;  // 1 TiB: below any physical memory this test sees
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    size_t ceiling = DefaultMemoryLimit();
    long pages = sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGE_SIZE);
    size_t expected = static_cast<size_t>(std::min<uint64_t>(wanted, static_cast<uint64_t>(pages)) / 2);
    _exit(ceiling == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A new state starts with it.
  VMState* L = NewState();
  EXPECT_EQ(G(L)->memoryLimit, DefaultMemoryLimit());
  EXPECT_GT(G(L)->memoryLimit, 0u);
  CloseState(L);
}

}  // namespace
}  // namespace tembrovia

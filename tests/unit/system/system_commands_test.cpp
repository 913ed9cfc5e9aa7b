// The system library's commands of this folder through the VM: timers and waiting on the
// virtual clock, dates, catalogs, program information, error control and debug output.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/format_error.h"
#include "files/file_namespace.h"
#include "lib/core/object_record.h"
#include "lib/core/quit_check.h"
#include "lib/core/runtime.h"
#include "lib/system/system_data.h"
#include "platform/headless/virtual_clock.h"
#include "string/tool_output.h"
#include "support/clock_in_place.h"
#include "support/command_fixture.h"
#include "system/scoped_environment.h"

namespace tembrovia {
namespace {

constexpr std::time_t kWednesdayMorning = 1796799909;  // 2026-12-09 07:05:09 UTC

// Each test runs commands against a VirtualClock started at kWednesdayMorning, so waits and timers
// read that clock's time.
class SystemCommandsTest : public ::testing::Test {
 protected:
  // Calls a command that should succeed and returns its first result as a number, or -1 when it
  // returned nothing; a failure is recorded with its message but the test goes on.
  double Number(const char* command, std::vector<Arg> args = {}) {
    const CallResult r = fx.Call(command, std::move(args));
    EXPECT_TRUE(r.ok()) << command << ": " << r.message;
    return r.count() > 0 ? r.number(0) : -1;
  }
  // Like Number, for calls whose results don't matter; it returns success so a caller can ASSERT
  // on it.
  bool Ok(const char* command, std::vector<Arg> args = {}) {
    const CallResult r = fx.Call(command, std::move(args));
    EXPECT_TRUE(r.ok()) << command << ": " << r.message;
    return r.ok();
  }
  int64_t ElapsedMs() const { return clock.PeekUs() / 1000; }

  // Members are built in declaration order: the clock exists before in_place takes its address and
  // before the fixture is created, and they are torn down in reverse.
  VirtualClock clock{kWednesdayMorning};
  ClockInPlace in_place{&clock};
  CommandFixture fx;
};

// ---- timers and waiting ------------------------------------------------------------------

TEST_F(SystemCommandsTest, TimersCountPauseAndReset) {
  // StartTimer with nil creates an unnumbered timer and returns it as a light userdata handle,
  // which later commands accept in place of a timer number.
  const ScriptValue t = fx.Call("StartTimer", {kNil}).value(0);
  ASSERT_EQ(t.type, TagLightUserdata);
  // At most 1 ms, because commands reading the clock may move it slightly.
  EXPECT_LE(Number("GetTimer", {t}), 1);
  // Wait's second argument is the unit: 1 means milliseconds and 0 seconds, matching #MILLISECONDS
  // and #SECONDS.
  Ok("Wait", {250, 1});
  EXPECT_EQ(Number("GetTimer", {t, "ignored"}), 250);
  Ok("PauseTimer", {t});
  // The paused reading is captured, not assumed, so the checks below depend only on it not moving.
  const double paused = Number("GetTimer", {t});
  Ok("Wait", {500, 1});
  EXPECT_EQ(Number("GetTimer", {t}), paused);
  Ok("PauseTimer", {t});  // already paused: nothing changes
  Ok("ResumeTimer", {t});
  Ok("Wait", {100, 1});
  // Resume counts on from the paused value: only the 100 ms waited since resuming are added.
  EXPECT_EQ(Number("GetTimer", {t}), paused + 100);
  Ok("ResetTimer", {t, 1500});
  EXPECT_EQ(Number("GetTimer", {t}), 1500);
  // One second on top of the 1500 base: 1500 + 1000 = 2500.
  Ok("Wait", {1, 0});
  EXPECT_EQ(Number("GetTimer", {t}), 2500);
  Ok("ResetTimer", {t});
  EXPECT_EQ(Number("GetTimer", {t}), 0);
}

TEST_F(SystemCommandsTest, WaitUnits) {
  struct Case {
    std::vector<Arg> args;
    int64_t ms;
  };
  // Each case holds Wait's arguments and the virtual milliseconds it must advance. With no unit
  // the count is in ticks, so {50} is 1000 ms. An unknown unit such as 99 counts milliseconds.
  // Zero and negative counts don't advance the clock. A numeric string is accepted, so "3" at unit
  // 2 is 3 ticks, or 60 ms.
  const Case cases[] = {
      {{50}, 1000},         {{2, 0}, 2000},   {{300, 1}, 300}, {{7, 99}, 7}, {{0}, 0},
      {{-5}, 0},            {{10, 0}, 10000}, {{"3", 2}, 60},
  };
  for (const Case& c : cases) {
    const int64_t before = ElapsedMs();
    ASSERT_TRUE(Ok("Wait", c.args));
    // Measured as a difference, so the cases run back to back on one clock.
    EXPECT_EQ(ElapsedMs() - before, c.ms);
  }
}

// 5e9 ms is above 2^32 (about 4.29e9), and 6e12 checks that ResetTimer accepts a base that large
// as well.
TEST_F(SystemCommandsTest, TimersCountBeyond32Bits) {
  const ScriptValue t = fx.Call("StartTimer", {kNil}).value(0);
  Ok("Wait", {5e9, 1});  // about two months
  EXPECT_EQ(Number("GetTimer", {t}), 5e9);
  Ok("ResetTimer", {t, 6e12});
  EXPECT_EQ(Number("GetTimer", {t}), 6e12);
}

TEST_F(SystemCommandsTest, WaitTimerKeepsAPace) {
  Ok("StartTimer", {1});
  Ok("Wait", {150, 1});
  const int64_t before = ElapsedMs();
  Ok("WaitTimer", {1, 100});  // already past: at once, and restarted
  EXPECT_EQ(ElapsedMs(), before);
  // Restarting means timer 1 reads 0 as soon as WaitTimer returns.
  EXPECT_EQ(Number("GetTimer", {1}), 0);
  // A loop body of 15 ms paced at 40 ms a round.
  const int64_t start = ElapsedMs();
  // Each round waits 15 ms, then WaitTimer sleeps until timer 1 reaches 40 ms and restarts it, so
  // three rounds take about 3 × 40 = 120 ms rather than 3 × 15.
  for (int round = 0; round < 3; ++round) {
    Ok("Wait", {15, 1});
    Ok("WaitTimer", {1, 40});
  }
  EXPECT_NEAR(ElapsedMs() - start, 120, 2);  // each reading of the clock moves it a little
  Ok("Wait", {10, 1});
  // The loop left the timer just restarted. After the 10 ms wait it reads 10, WaitTimer waits
  // until it reaches 30, and the third argument 0 leaves it at 30.
  Ok("WaitTimer", {1, 30, 0});  // without restarting
  EXPECT_EQ(Number("GetTimer", {1}), 30);
}

// A wait past the clock's horizon never ends: with no input that could ask to quit, the run
// ends at once and the clock stays where it was.
TEST_F(SystemCommandsTest, WaitsThatNeverEndEndTheRun) {
  const double inf = std::numeric_limits<double>::infinity();
  // Every case is past the clock's range: 9.3e15 ms is 9.3e18 microseconds, beyond INT64_MAX
  // (about 9.22e18), and 4.7e17 ticks at 20 ms each is larger still.
  for (const std::vector<Arg>& args : {std::vector<Arg>{inf, 1}, {1e300, 1}, {9.3e15, 1}, {4.7e17}}) {
    // A fresh fixture per case, because the aborted run leaves its stop flag set.
    CommandFixture run;
    const int64_t before = clock.PeekUs();
    EXPECT_EQ(run.Call("Wait", args).error, ERR_USERABORT);
    EXPECT_TRUE(GetStopFlag(run.state()));
    EXPECT_EQ(clock.PeekUs(), before);
  }
}

TEST_F(SystemCommandsTest, TimerErrors) {
  const CallResult missing = fx.Call("GetTimer", {99});
  EXPECT_EQ(missing.error, ERR_FINDTIMER);
  EXPECT_EQ(missing.message, "Could not find timer 99!");
  const ScriptValue t = fx.Call("StartTimer", {kNil}).value(0);
  Ok("StopTimer", {t});
  // Once stopped, the handle fails with ERR_FINDARRAY, unlike the ERR_FINDTIMER a missing timer
  // number gives.
  EXPECT_EQ(fx.Call("GetTimer", {t}).error, ERR_FINDARRAY);
  EXPECT_EQ(fx.Call("StopTimer", {3}).error, ERR_FINDTIMER);
  Ok("StartTimer", {3});
  Ok("PauseTimer", {3});
  // A paused timer never advances, so waiting on it is refused.
  EXPECT_EQ(fx.Call("WaitTimer", {3, 10}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("StartTimer", {}).error, ERR_MISSINGPARAMTR);
  EXPECT_EQ(fx.Call("Wait", {"x"}).error, ERR_NUMEXPECTED);
}

// Restarting timer 1 resets its count and drops the data attached with SetObjectData. GetObjects
// still lists it before timer 2, so it keeps its place.
TEST_F(SystemCommandsTest, StartingATimerAgainKeepsItsPlaceAndDropsItsData) {
  Ok("StartTimer", {1});
  Ok("StartTimer", {2});
  Ok("SetObjectData", {kTypeTimer, 1, "tag", "old"});
  Ok("Wait", {40, 1});
  Ok("StartTimer", {1});
  EXPECT_EQ(Number("GetTimer", {1}), 0);
  EXPECT_EQ(fx.Call("GetObjectData", {kTypeTimer, 1, "tag"}).error, ERR_FINDOBJECTDATA);
  const CallResult list = fx.Call("GetObjects", {kTypeTimer});
  EXPECT_EQ(list.value(0).Item(0)->number, 1);
  EXPECT_EQ(list.value(0).Item(1)->number, 2);
  EXPECT_EQ(fx.Call("GetConstant", {"#TIMER"}).number(0), kTypeTimer);
}

TEST_F(SystemCommandsTest, AWaitWokenForTheEndOfTheRunFails) {
  // A wake-up alone does not end the wait.
  clock.Wake();
  int64_t before = ElapsedMs();
  Ok("Wait", {100, 1});
  EXPECT_EQ(ElapsedMs() - before, 100);
  // With the quit request pending it does.
  SetQuitRequestCheck([] { return true; });
  clock.Wake();
  before = ElapsedMs();
  EXPECT_EQ(fx.Call("Wait", {100, 1}).error, ERR_USERABORT);
  Ok("StartTimer", {1});
  clock.Wake();
  EXPECT_EQ(fx.Call("WaitTimer", {1, 100}).error, ERR_USERABORT);
  SetQuitRequestCheck(nullptr);
  // Neither aborted wait, nor anything since, moved the clock.
  EXPECT_EQ(ElapsedMs(), before);
}

// ---- dates -------------------------------------------------------------------------------

TEST_F(SystemCommandsTest, DatesOfTheClock) {
  testing::ScopedEnvironment environment;
  // Pinning TZ to UTC makes the local-time strings follow the virtual clock directly.
  environment.Set("TZ", "UTC0");
  EXPECT_EQ(fx.Call("GetDate", {1}).string(0), "09-Dec-2026 07:05:09");
  EXPECT_EQ(fx.Call("GetTime", {}).string(0), "07:05");
  EXPECT_EQ(fx.Call("GetTime", {1}).string(0), "07:05:09");
  // Selector 3 packs the time as hhmmss, so 07:05:09 gives 70509; 0, 1 and 2 give year, month and
  // day, and an unknown selector gives 0.
  EXPECT_EQ(Number("GetDateNum", {3}), 70509);
  EXPECT_EQ(Number("GetDateNum", {0}), 2026);
  EXPECT_EQ(Number("GetDateNum", {1}), 12);
  EXPECT_EQ(Number("GetDateNum", {2}), 9);
  EXPECT_EQ(Number("GetDateNum", {99}), 0);
  EXPECT_FALSE(fx.Call("GetDate").string(0).empty());
  EXPECT_FALSE(fx.Call("GetWeekday").string(0).empty());
  // Waiting moves the calendar on.
  Ok("Wait", {2, 0});
  EXPECT_EQ(fx.Call("GetTime", {1}).string(0), "07:05:11");
}

TEST_F(SystemCommandsTest, CompareDates) {
  struct Case {
    std::vector<Arg> args;
    double result;
  };
  // 1 means the first date is later, 2 the second, and 0 equal. A trailing 1 compares date-only
  // strings, and there the month name matches in any case.
  const Case cases[] = {
      {{"01-Jan-2021 00:00:00", "31-Dec-2020 23:59:59"}, 1},
      {{"31-Dec-2020 23:59:59", "01-Jan-2021 00:00:00"}, 2},
      {{"01-Jan-2021 00:00:00", "01-Jan-2021 00:00:00"}, 0},
      {{"01-jan-2021", "01-JAN-2021", 1}, 0},
      {{"02-Feb-2021", "01-Mar-2021", 1}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Number("CompareDates", c.args), c.result);
  // Seconds need two digits.
  EXPECT_EQ(fx.Call("CompareDates", {"01-Jan-2021 00:00:0", "01-Jan-2021 00:00:00"}).error, ERR_INVALIDDATE);
  EXPECT_EQ(fx.Call("CompareDates", {"01-Foo-2021", "01-Jan-2021", 1}).error, ERR_INVALIDDATE);
  // With the date-only flag, a string that carries a time is rejected.
  EXPECT_EQ(fx.Call("CompareDates", {"01-Jan-2021 00:00:00", "01-Jan-2021 00:00:00", 1}).error,
            ERR_INVALIDDATE);
}

// ---- catalogs, language, country, memory ---------------------------------------------------

TEST_F(SystemCommandsTest, CatalogsForTheUsersLanguage) {
  // Catalogs are looked up under the program directory in Catalogs/<language>, so the test builds
  // that tree in a temporary directory and points the file namespace at it.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "catalog_program";
  std::filesystem::create_directories(dir / "Catalogs" / "german");
  // One entry per line; the two characters backslash-t in the file come back as a tab, as index 1
  // shows.
  std::ofstream(dir / "Catalogs" / "german" / "demo.catalog", std::ios::binary) << "A\nB\\tC";
  FileNamespace& files = DefaultFileNamespace();
  const std::string old_program_dir = files.ProgramDirectory();
  files.SetProgramDirectory(dir.string());
  testing::ScopedEnvironment environment;
  environment.Set("LANGUAGE", "de");

  // With no catalog open, the default text is returned.
  EXPECT_EQ(fx.Call("GetCatalogString", {0, "none"}).string(0), "none");
  Ok("OpenCatalog", {"demo.catalog", 2});
  EXPECT_EQ(fx.Call("GetCatalogString", {0, "x"}).string(0), "A");
  // A negative index reads entry 0, and an index past the last entry gives the default.
  EXPECT_EQ(fx.Call("GetCatalogString", {-3, "x"}).string(0), "A");
  EXPECT_EQ(fx.Call("GetCatalogString", {1, "x"}).string(0), "B\tC");
  EXPECT_EQ(fx.Call("GetCatalogString", {2, "x"}).string(0), "x");
  // A missing catalog is not an error, but it closes the one that was open.
  Ok("OpenCatalog", {"missing.catalog"});  // no error, and no catalog
  EXPECT_EQ(fx.Call("GetCatalogString", {0, "x"}).string(0), "x");
  Ok("OpenCatalog", {"demo.catalog"});
  Ok("CloseCatalog");
  EXPECT_EQ(fx.Call("GetCatalogString", {0, "x"}).string(0), "x");
  // English needs no catalog.
  environment.Set("LANGUAGE", "en");
  Ok("OpenCatalog", {"demo.catalog"});
  EXPECT_EQ(fx.Call("GetCatalogString", {0, "x"}).string(0), "x");

  // The test has no ASSERTs, so this restore and the cleanup always run.
  files.SetProgramDirectory(old_program_dir);
  std::filesystem::remove_all(dir);
}

TEST_F(SystemCommandsTest, LanguageCountryAndMemory) {
  testing::ScopedEnvironment environment;
  // LANGUAGE is cleared so LC_ALL decides; fr_CH.UTF-8 must map to language 4 and country 29, and
  // an unknown locale to the UNKNOWN constants.
  environment.Set("LANGUAGE", nullptr);
  environment.Set("LC_ALL", "fr_CH.UTF-8");
  EXPECT_EQ(Number("GetSystemLanguage"), 4);
  EXPECT_EQ(Number("GetSystemCountry"), 29);
  environment.Set("LC_ALL", "xx_YY");
  EXPECT_EQ(Number("GetSystemLanguage"), fx.Call("GetConstant", {"#LANGUAGE_UNKNOWN"}).number(0));
  EXPECT_EQ(Number("GetSystemCountry"), fx.Call("GetConstant", {"#COUNTRY_UNKNOWN"}).number(0));
  EXPECT_GT(Number("GetMemoryInfo", {1}), 0);
  EXPECT_EQ(Number("GetMemoryInfo", {0}) > 0, true);
  // GetMemoryInfo accepts only selectors 0 and 1.
  EXPECT_EQ(fx.Call("GetMemoryInfo", {2}).error, ERR_WRONGUSAGE);
}

// ---- the program -------------------------------------------------------------------------

TEST_F(SystemCommandsTest, GetVersionDescribesThePlayerAndTheHost) {
  // The version strings are fixed, while platform and cpu come from the host and are compared with
  // uname's output, which ends in a newline.
  const ScriptValue version = fx.Call("GetVersion", {}).value(0);
  EXPECT_EQ(version.Field("application")->text, "TembroviaPlayer");
  EXPECT_EQ(version.Field("version")->text, "5.2");
  EXPECT_EQ(version.Field("version_date")->text, "12.11.12");
  EXPECT_EQ(version.Field("kernel")->text, "5.2");
  EXPECT_EQ(version.Field("kernel_date")->text, "12.11.12");
  EXPECT_EQ(version.Field("beta")->number, 0);
  EXPECT_EQ(version.Field("plugins")->type, TagTable);
  std::string system, machine;
  ASSERT_TRUE(testing::RunTool("uname -s", system));
  ASSERT_TRUE(testing::RunTool("uname -m", machine));
  EXPECT_EQ(version.Field("platform")->text + "\n", system);
  EXPECT_EQ(version.Field("cpu")->text + "\n", machine);
  EXPECT_TRUE(fx.Call("GetVersion", {1}).ok());
}

TEST_F(SystemCommandsTest, TheCommandLine) {
  // Before the driver fills the settings: nothing.
  const CallResult none = fx.Call("GetCommandLine");
  // Even with no settings there are three results: an empty argument table and two zeros.
  ASSERT_EQ(none.count(), 3u);
  EXPECT_TRUE(none.value(0).keys.empty());
  EXPECT_EQ(none.number(1), 0);
  EXPECT_EQ(none.number(2), 0);
  EXPECT_EQ(fx.Call("GetFileArgument").string(0), "");

  ProgramSettings& config = fx.runtime().program_settings();
  config.userArguments = {{"level", "3", true}, {"fast", "", false}};
  config.fileArgument = "demo.vxa";
  config.appletPath = "/apps/demo.vxa";
  config.executablePath = "/bin/tembrovia";
  config.isApplet = true;

  const CallResult line = fx.Call("GetCommandLine");
  ASSERT_EQ(line.count(), 3u);
  // The second result is the argument count, and each item carries arg and param fields.
  EXPECT_EQ(line.number(1), 2);
  EXPECT_EQ(line.value(0).Item(0)->Field("arg")->text, "level");
  EXPECT_EQ(line.value(0).Item(0)->Field("param")->text, "3");
  EXPECT_EQ(line.value(0).Item(1)->Field("arg")->text, "fast");
  EXPECT_EQ(line.value(0).Item(1)->Field("param")->text, "");
  EXPECT_EQ(fx.Call("GetFileArgument").string(0), "demo.vxa");

  CallResult info = fx.Call("GetProgramInfo");
  ASSERT_EQ(info.count(), 3u);
  // GetProgramInfo gives the program kind first: 1 for an applet, followed by the applet and
  // executable paths.
  EXPECT_EQ(info.number(0), 1);
  EXPECT_EQ(info.string(1), "/apps/demo.vxa");
  EXPECT_EQ(info.string(2), "/bin/tembrovia");
  config.isApplet = false;
  EXPECT_EQ(fx.Call("GetProgramInfo").number(0), 0);
  // A nonzero appended-applet offset turns kind 0 into 2 and leaves only the executable path.
  config.appendedAppletOffset = 4096;
  info = fx.Call("GetProgramInfo");
  ASSERT_EQ(info.count(), 2u);
  EXPECT_EQ(info.number(0), 2);
  EXPECT_EQ(info.string(1), "/bin/tembrovia");
}

// End sets the stop flag: the DebugPrint is never reached, and stopping is not reported as an
// error.
TEST(SystemCommands, EndStopsTheScript) {
  CommandFixture fx;
  const CallResult r = fx.Run(R"(
        call End
        call DebugPrint, "not reached"
        return r0, 1
  )");
  EXPECT_TRUE(GetStopFlag(fx.state()));
  EXPECT_EQ(fx.TakeDebugOutput(), "");
  EXPECT_EQ(r.error, ERR_NONE);
}

// ---- errors ------------------------------------------------------------------------------

TEST_F(SystemCommandsTest, ErrorAndAssert) {
  // The text is returned unchanged; the %d shows it is not treated as a format.
  const CallResult error = fx.Call("Error", {"Disk %d is full"});
  EXPECT_EQ(error.error, ERR_ERRORCALLED);
  EXPECT_EQ(error.message, "Disk %d is full");
  // Assert fails on 0 and nil, while the string "0" and -1 pass, and a passing Assert returns its
  // argument.
  EXPECT_EQ(fx.Call("Assert", {0}).error, ERR_ASSERTFAILED);
  EXPECT_EQ(fx.Call("Assert", {kNil}).message, "Assertion failed!");
  EXPECT_EQ(fx.Call("Assert", {"0"}).string(0), "0");
  EXPECT_EQ(fx.Call("Assert", {-1}).number(0), -1);
  EXPECT_EQ(fx.Call("GetErrorName", {ERR_MEM}).string(0), FormatError(ERR_MEM));
  EXPECT_EQ(fx.Call("GetErrorName", {ERR_ASSERTFAILED}).string(0), "Assertion failed!");
}

// With ExitOnError off, the failing Chr 300 doesn't stop the script and GetLastError reports
// ERR_WRONGUSAGE; after the StrLen that succeeds, it reads 0.
TEST(SystemCommands, WithoutExitOnErrorTheLastErrorIsKept) {
  CommandFixture fx;
  const CallResult r = fx.Run(R"(
        call ExitOnError, 0
        call Chr, 300
        call GetLastError => r0
        call StrLen, "x"
        call GetLastError => r1
        call ExitOnError, 1
        return r0, 3
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.number(0), ERR_WRONGUSAGE);
  EXPECT_EQ(r.number(1), 0);
}

TEST(SystemCommands, RaiseOnErrorHandsFailuresToTheScript) {
  CommandFixture fx;
  // The closure becomes the error handler. The failing Chr calls it with code, message, command
  // name and the line set by .line, and the script then continues after the call.
  const CallResult r = fx.Run(R"(
        makeclosure r0, handler
        call RaiseOnError, r0
    .line 7
        call Chr, 300
        loadconst r1, "went on"
        return r1, 2
    .function handler
        .params 4
        writeglobal r0, "code"
        writeglobal r1, "message"
        writeglobal r2, "name"
        writeglobal r3, "line"
        return r0, 1
    .end
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.string(0), "went on");
  EXPECT_EQ(fx.Global("code").number, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Global("message").text, FormatError(ERR_WRONGUSAGE));
  EXPECT_EQ(fx.Global("name").text, "Chr");
  EXPECT_EQ(fx.Global("line").number, 7);
}

// Set by RecordCode, so the test can tell whether the native handler ran.
double g_handled_code = 0;

// A native handler that records the error code given as its first argument and returns no results.
int RecordCode(VMState* state) {
  g_handled_code = ToNumber(state, 1);
  return 0;
}

TEST_F(SystemCommandsTest, TheHandlerNeedsExitOnError) {
  Ok("RaiseOnError", {Arg::Function(RecordCode)});
  EXPECT_NE(GetErrorHandlerRef(fx.state()), kNoRef);
  // The refusal goes to the handler, which takes care of it.
  g_handled_code = 0;
  // Turning ExitOnError off while a handler is installed is refused; the refusal goes to the
  // handler, and ExitOnError stays on.
  Ok("ExitOnError", {0});
  EXPECT_EQ(g_handled_code, ERR_WRONGUSAGE);
  EXPECT_TRUE(GetExitOnError(fx.state()));
  Ok("RaiseOnError", {kNil});  // removes it
  EXPECT_EQ(GetErrorHandlerRef(fx.state()), kNoRef);
  Ok("ExitOnError", {0});
  EXPECT_FALSE(GetExitOnError(fx.state()));
  // With ExitOnError off, installing a handler is itself a usage error.
  EXPECT_EQ(fx.Call("RaiseOnError", {Arg::Function(RecordCode)}).error, ERR_WRONGUSAGE);
  Ok("ExitOnError", {1});
  EXPECT_TRUE(GetExitOnError(fx.state()));
}

// ---- debugging and the collector ---------------------------------------------------------

TEST_F(SystemCommandsTest, DebugOutputTracesCommandCalls) {
  // Tracing covers each command called while it is on, including the DebugOutput call that turns
  // it off; the second StrLen is not traced.
  Ok("DebugOutput", {1});
  Ok("StrLen", {"abc"});
  Ok("DebugOutput", {0});
  Ok("StrLen", {"abc"});
  EXPECT_EQ(fx.TakeDebugOutput(),
            "Now calling StrLen() with arguments #1=(STRING)\"abc\" \n"
            "Now calling DebugOutput() with arguments #1=(NUMBER)0 \n");
}

TEST_F(SystemCommandsTest, DebugPromptReadsALineFromTheConsole) {
  char input[] = "first answer\r\nsecond\n";
  // The string serves as the console, without its final NUL. DebugPrompt writes the prompt as
  // given, reads one line and strips CR LF or LF. At end of input it returns an empty string.
  FILE* console = fmemopen(input, sizeof input - 1, "r");
  ASSERT_NE(console, nullptr);
  SystemLibrary(fx.state()).console = console;
  EXPECT_EQ(fx.Call("DebugPrompt", {"Name? %d "}).string(0), "first answer");
  EXPECT_EQ(fx.TakeDebugOutput(), "Name? %d ");
  EXPECT_EQ(fx.Call("DebugPrompt", {""}).string(0), "second");
  EXPECT_EQ(fx.Call("DebugPrompt", {""}).string(0), "");
  EXPECT_EQ(fx.TakeDebugOutput(), "");
  // Restored before fclose, so the library is not left holding the closed stream.
  SystemLibrary(fx.state()).console = stdin;
  fclose(console);
}

TEST_F(SystemCommandsTest, CollectorFigures) {
  // GCInfo gives two figures. After CollectGarbage with 4000 the second reads 4000, and after a
  // plain collection the second is at least the first.
  const CallResult info = fx.Call("GCInfo");
  ASSERT_EQ(info.count(), 2u);
  EXPECT_GT(info.number(0), 0);
  Ok("CollectGarbage", {4000});
  EXPECT_EQ(fx.Call("GCInfo").number(1), 4000);
  Ok("CollectGarbage");
  EXPECT_GE(fx.Call("GCInfo").number(1), fx.Call("GCInfo").number(0));
}

TEST_F(SystemCommandsTest, Constants) {
  // Pairs of constant name and expected number; several share a value, such as #INTEGER, #LONG and
  // #FLOAT at 1.
  const std::pair<const char*, double> constants[] = {
      {"#SECONDS", 0},           {"#MILLISECONDS", 1},    {"#TICKS", 2},         {"#DATETIME", 3},
      {"#FASTMEMORY", 1},        {"#PRGTYPE_PROGRAM", 2}, {"#LANGUAGE_CZECH", 14},
      {"#COUNTRY_UKRAINE", 37},  {"#NIL", 0},             {"#THREAD", 10},       {"#INTEGER", 1},
      {"#LONG", 1},              {"#FLOAT", 1},           {"#WORD", 6},          {"#BYTE", 7},
      {"#ERR_MEM", ERR_MEM},
  };
  for (const auto& [name, value] : constants) {
    EXPECT_EQ(fx.Call("GetConstant", {name}).number(0), value) << name;
  }
}

}  // namespace
}  // namespace tembrovia

// The toolkit refuses what the player refuses, and says why: the verifier's rule and the
// line of the text, names that cannot be commands, unknown commands as warnings, and the
// text's own lines as line information.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "asm/assembler.h"
#include "asm/player_constants.h"

namespace tembrovia {
namespace {

struct RefusedCase {
  const char* text;
  const char* message;  // part of the error
  int line;             // the line the error names
};

TEST(ToolkitChecks, AssemblerRefusesWhatTheVerifierRefuses) {
  const RefusedCase cases[] = {
      {"call DebugPrint, \"x\"\n", "the last instruction is not a return", 1},
      {"call r1\nreturn r0, 1\n", "open results are not taken by the next instruction", 1},
      {"loadconst r0, 1\njump 5\nreturn r0, 1\n", "the jump leaves the function", 2},
      {"\nreadupvalue r0, 3\nreturn r0, 1\n", "B is not an upvalue of the function", 2},
      {"loadconst r0, 1\nifequal 0, r0, 1\nreturn r0, 1\n",
       "a test is not followed by a jump", 2},
      {".function main\n.maxstack 2\n  loadconst r0, 1\n  return r0, 4\n.end\n",
       "the returned values lie outside the frame", 4},
      {"call DebugPrint \"x\"\nreturn r0, 1\n", "is no command name (a comma missing", 1},
      {"call Debug.Print, 1\nreturn r0, 1\n", "is no command name", 1},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.text);
    AssemblyResult result = Assemble(c.text);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.chunk.empty());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    EXPECT_EQ(result.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << result.error;
  }
}

TEST(ToolkitChecks, CallsOfUnknownCommandsAreWarnedAbout) {
  AssemblyOptions options;
  options.isCommand = IsPlayerCommand;
  AssemblyResult typo = Assemble("loadconst r0, 1\ncall DebugPrnt, \"hello\"\nreturn r0, 1\n", options);
  ASSERT_TRUE(typo.ok()) << typo.error;
  ASSERT_EQ(typo.warnings.size(), 1u);
  EXPECT_EQ(typo.warnings[0], "line 2: DebugPrnt is no command of the player");

  // Commands in any case, and globals the text stores itself, are no reason to warn.
  AssemblyResult fine = Assemble(
      ".function main\n"
      "  makeclosure r0, helper\n"
      "  writeglobal r0, \"myhelper\"\n"
      "  call debugprint, \"x\"\n"
      "  call MyHelper\n"
      "  return r0, 1\n"
      "  .function helper\n"
      "    return r0, 1\n"
      "  .end\n"
      ".end\n",
      options);
  ASSERT_TRUE(fine.ok()) << fine.error;
  EXPECT_TRUE(fine.warnings.empty()) << fine.warnings[0];

  // Without a command list nothing is known and nothing is said.
  EXPECT_TRUE(Assemble("call DebugPrnt, 1\nreturn r0, 1\n").warnings.empty());
}

TEST(ToolkitChecks, WithoutLineDirectivesTheTextLinesAreTheSourceLines) {
  AssemblyResult result = Assemble("; a comment\n\nloadconst r0, 1\n\nreturn r0, 2\n");
  ASSERT_TRUE(result.ok()) << result.error;
  DisassemblyResult listing = Disassemble(result.chunk);
  ASSERT_TRUE(listing.ok()) << listing.error;
  EXPECT_NE(listing.listing.find(".line 3\n"), std::string::npos) << listing.listing;
  EXPECT_NE(listing.listing.find(".line 5\n"), std::string::npos) << listing.listing;

  // .line still decides where it is given.
  result = Assemble(".line 40\nloadconst r0, 1\nreturn r0, 2\n");
  ASSERT_TRUE(result.ok()) << result.error;
  listing = Disassemble(result.chunk);
  EXPECT_NE(listing.listing.find(".line 40\n"), std::string::npos) << listing.listing;
  EXPECT_EQ(listing.listing.find(".line 2\n"), std::string::npos) << listing.listing;
}

// A valid chunk whose last instruction (the last four bytes of a chunk without nested
// functions) becomes a move: the loader refuses it.
std::string ChunkWithoutFinalReturn() {
  AssemblyResult result = Assemble("loadconst r0, 1\nreturn r0, 2\n");
  EXPECT_TRUE(result.ok()) << result.error;
  std::string chunk = result.chunk;
  chunk.replace(chunk.size() - 4, 4, std::string(4, '\0'));
  return chunk;
}

TEST(ToolkitChecks, TheLoadersRefusalIsExplained) {
  EXPECT_EQ(ChunkProblem(Assemble("loadconst r0, 1\nreturn r0, 2\n").chunk), "");
  EXPECT_EQ(ChunkProblem("call DebugPrint, \"x\"\n"), "Bad bytecode signature!");
  EXPECT_EQ(ChunkProblem(ChunkWithoutFinalReturn()),
            "Bad bytecode! instruction 1 (line 2): the last instruction is not a return");
  DisassemblyResult listing = Disassemble(ChunkWithoutFinalReturn());
  EXPECT_EQ(listing.error,
            "cannot load the chunk: Bad bytecode! instruction 1 (line 2): the last instruction "
            "is not a return");
}

// Runs a toolkit program of the build with its standard error; false when it failed.
bool RunBuiltTool(const std::string& arguments, std::string& output) {
  const char* build = std::getenv("TEMBROVIA_BINARY_DIR");
  output.clear();
  FILE* pipe = popen((std::string(build) + "/tools/" + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  return pclose(pipe) == 0;
}

TEST(ToolkitChecks, VxpackAndVxdumpRefuseWhatThePlayerRefuses) {
  if (!std::getenv("TEMBROVIA_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
  const std::string dir = ::testing::TempDir();
  const std::string text = dir + "/toolkit_text.vxs";
  const std::string bad = dir + "/toolkit_bad.vxb";
  std::ofstream(text) << "call DebugPrint, \"hello\"\nreturn r0, 1\n";
  std::ofstream(bad, std::ios::binary) << ChunkWithoutFinalReturn();

  std::string output;
  EXPECT_FALSE(RunBuiltTool("vxpack/vxpack -c " + text + " -o " + dir + "/toolkit.vxa", output));
  EXPECT_EQ(output, "vxpack: " + text + ": the player would refuse this chunk: Bad bytecode signature!\n");
  EXPECT_FALSE(RunBuiltTool("vxpack/vxpack -c " + bad + " -o " + dir + "/toolkit.vxa", output));
  EXPECT_NE(output.find("Bad bytecode! instruction 1 (line 2): the last instruction is not a return"),
            std::string::npos) << output;
  EXPECT_FALSE(RunBuiltTool("vxdump/vxdump " + bad, output));
  EXPECT_NE(output.find("instruction 1 (line 2): the last instruction is not a return"),
            std::string::npos) << output;

  // vxasm: the error names the file and the line; a warning does not stop it.
  std::ofstream(text) << "loadconst r0, 1\ncall DebugPrnt, \"hello\"\n";
  EXPECT_FALSE(RunBuiltTool("asm/vxasm " + text + " " + dir + "/toolkit.vxb", output));
  EXPECT_NE(output.find(text + ": line 2: DebugPrnt is no command of the player (warning)"),
            std::string::npos) << output;
  EXPECT_NE(output.find(text + ": line 2: the player would refuse this chunk"), std::string::npos)
      << output;
  std::ofstream(text) << "loadconst r0, 1\ncall DebugPrnt, \"hello\"\nreturn r0, 1\n";
  EXPECT_TRUE(RunBuiltTool("asm/vxasm " + text + " " + dir + "/toolkit.vxb", output)) << output;
}

}  // namespace
}  // namespace tembrovia

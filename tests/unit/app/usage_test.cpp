// The player's words about its own use: --help and --version, the option an error is about,
// and the exit status a shell sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/config/display_config.h"
#include "app/config/player_config.h"
#include "app/options/apply_options.h"
#include "app/options/command_line.h"
#include "app/options/option_values.h"
#include "app/options/usage.h"

namespace tembrovia {
namespace {

TEST(Usage, HelpAndVersionOnlyAlone) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(InformationRequest(Args{"--version"}), "TembroviaPlayer 5.2 [Linux]\n");
  const std::optional<std::string> help = InformationRequest(Args{"--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->rfind(UsageText(), 0), 0u);
  EXPECT_NE(help->find("-SCALEWIDTH"), std::string::npos);
  EXPECT_NE(help->find("TEMBROVIA_EXIT_STATUS"), std::string::npos);
  // Beside an applet they are the script's user arguments, and one dash is an option.
  EXPECT_FALSE(InformationRequest(Args{"game.vxa", "--help"}));
  EXPECT_FALSE(InformationRequest(Args{"--help", "game.vxa"}));
  EXPECT_FALSE(InformationRequest(Args{"-help"}));
  EXPECT_FALSE(InformationRequest(Args{}));
}

struct OptionProblemCase {
  const char* line;
  const char* problem;  // "" when the command line is fine
};

TEST(Usage, AnOptionErrorNamesTheOption) {
  const OptionProblemCase cases[] = {
      {"game.vxa -SCALEWIDTH 50q", "-SCALEWIDTH 50q"},
      {"game.vxa -SCALEWIDTH", "-SCALEWIDTH without its value"},
      {"-SCALEWIDTH -FULLSCREEN game.vxa", "-SCALEWIDTH without its value"},
      {"game.vxa -FULLSCREEN -FAKEFULLSCREEN", "-FAKEFULLSCREEN"},
      {"game.vxa -AUTOSCALE -SCALEWIDTH 320", ""},
  };
  for (const OptionProblemCase& c : cases) {
    SCOPED_TRACE(c.line);
    OptionValues options;
    PlayerConfig config;
    DisplayConfig display;
    ErrorCode error = ParseCommandLine(c.line, options, config);
    if (error == ERR_NONE) error = ApplyOptions(options, config, display);
    EXPECT_EQ(options.problem, c.problem);
    EXPECT_EQ(error != ERR_NONE, *c.problem != '\0');
  }
}

TEST(Usage, ExitStatusAfterAnErrorOnlyWhenAsked) {
  unsetenv("TEMBROVIA_EXIT_STATUS");
  EXPECT_EQ(ExitStatusFor(ERR_ZERODIVISION), 0);
  setenv("TEMBROVIA_EXIT_STATUS", "1", 1);
  EXPECT_EQ(ExitStatusFor(ERR_ZERODIVISION), 1);
  EXPECT_EQ(ExitStatusFor(ERR_NONE), 0);
  EXPECT_EQ(ExitStatusFor(ERR_USERABORT), 0);
  setenv("TEMBROVIA_EXIT_STATUS", "0", 1);
  EXPECT_EQ(ExitStatusFor(ERR_ZERODIVISION), 0);
  unsetenv("TEMBROVIA_EXIT_STATUS");
}

}  // namespace
}  // namespace tembrovia

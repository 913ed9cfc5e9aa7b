// What the libraries learn of how the player was started: the driver fills it from its own
// command-line record before start-up (Runtime(state).program_settings()), so the libraries
// never look up at the driver. A state the driver did not start keeps the empty defaults: no
// arguments and no paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tembrovia {

// An unknown command-line option or settings-file key, handed to the script as is.
struct ScriptArgument {
  std::string name;
  std::string value;
  bool hasValue = false;
};

struct ProgramSettings {
  std::vector<ScriptArgument> userArguments;
  std::optional<std::string> fileArgument;  // the first plain word of the command line
  std::string appletPath;
  std::string executablePath;
  bool isApplet = false;                    // a compiled applet rather than a script
  std::optional<uint64_t> appendedAppletOffset;  // set when the applet is appended to the player
  bool noSound = false;                     // sound is off for the whole run
};

}  // namespace tembrovia

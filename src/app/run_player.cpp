#include "app/run_player.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/banner.h"
#include "app/container/applet_open.h"
#include "app/embedded_marker.h"
#include "app/executable_path.h"
#include "app/options/apply_options.h"
#include "app/options/command_line.h"
#include "app/options/option_values.h"
#include "app/options/settings_file.h"
#include "app/options/usage.h"
#include "app/run/applet_registration.h"
#include "app/run/final_report.h"
#include "app/run/information_mode.h"
#include "app/run/load_script.h"
#include "app/run/main_loop.h"
#include "app/run/preload_objects.h"
#include "app/run/protected_step.h"
#include "app/run/quit_request.h"
#include "app/run/script_thread.h"
#include "common/debug_output.h"
#include "common/error_report.h"
#include "common/format_error.h"
#include "common/messages.h"
#include "files/file_namespace.h"
#include "files/temporary_files.h"
#include "lib/core/engine_attributes.h"
#include "lib/core/program_settings.h"
#include "lib/core/registration.h"
#include "lib/display/display_data.h"
#include "lib/event/event_data.h"
#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform_windows.h"
#include "lib/core/quit_check.h"

namespace tembrovia {
namespace {

bool InformationMode(const OptionValues& options) {
  return options[kOptExportCommands].set || options[kOptExportConstants].set ||
         options[kOptExportPlugins].set;
}

// What the libraries may know of the command line (GetCommandLine, GetProgramInfo ...).
ProgramSettings ProgramSettingsOf(const PlayerConfig& config) {
  ProgramSettings settings;
  for (const UserArgument& argument : config.userArguments) {
    settings.userArguments.push_back({argument.name, argument.value, argument.hasValue});
  }
  settings.fileArgument = config.fileArgument;
  settings.appletPath = config.appletPath;
  settings.executablePath = config.executablePath;
  settings.isApplet = config.isApplet;
  settings.appendedAppletOffset = config.appendedAppletOffset;
  settings.noSound = config.noSound;
  return settings;
}

std::string AppletFileName(const PlayerConfig& config) {
  return std::string(LastPathComponent(config.appletPath));
}

// The script on its thread, the main thread in its loop until the script ends.
ErrorCode RunScript(PlayerRun& run) {
  VMState* state = run.session->state();
  QuitRequest& quit = ProcessQuitRequest();
  quit.Clear();
  // Commands that wait or search for long look at the request themselves.
  SetQuitRequestCheck([] { return ProcessQuitRequest().Pending(); });
  MainLoop loop(quit);
  // A scripted-input file that cannot be used has been reported: the script does not start.
  if (!loop.scripted_input_usable()) {
    SetQuitRequestCheck(nullptr);
    return ERR_USERABORT;
  }
  // Window input, timers and user messages reach the script through the event loop.
  events::EventLoopStart eventStart;
  eventStart.windows = StartedPlatformWindows();
  eventStart.virtualTime = dynamic_cast<VirtualClock*>(&PlatformClock()) != nullptr;
  eventStart.requestQuit = [&quit] { quit.Request(); };
  // The script's line hook takes the displays' news in before its next line.
  eventStart.displayChanged = [state] { PostHookWork(state); };
  eventStart.scriptedInput = loop.scripted_input();
  if (const char* record = std::getenv("TEMBROVIA_RECORD")) eventStart.recordPath = record;
  std::string eventsProblem;
  if (!StartEventLoop(state, std::move(eventStart), eventsProblem)) {
    DebugWriteText(eventsProblem + "\n");
    SetQuitRequestCheck(nullptr);
    return ERR_USERABORT;
  }
  loop.LeaveCloseRequestsToScript();
  ScriptThread script;
  if (ErrorCode error = script.Start(state, [&loop] { loop.NotifyScriptEnded(); })) {
    StopEventLoop(state);
    return error;
  }
  loop.Run();
  ErrorCode status = script.Join();
  StopEventLoop(state);
  SetQuitRequestCheck(nullptr);
  if (status) {
    run.location = MapThroughLineMap(LocationFromContext(GetErrorContext(state)), run.applet.lineMap);
  }
  return status;
}

// Plugins (none in this build), the applet, its script, the preload, then the run.
ErrorCode OpenLoadAndRun(PlayerRun& run) {
  VMState* state = run.session->state();
  if (ErrorCode error = OpenApplet(run)) return error;
  run.session->runtime().program_settings() = ProgramSettingsOf(run.config);  // now an applet
  ErrorCode error = RunProtected(state, [&run](VMState* s) {
    RegisterAppletRecords(s, run.applet, DefaultFileNamespace());
    return ERR_NONE;
  });
  if (error) return error;

  if ((error = LoadScript(state, run.applet.chunk, "@" + AppletFileName(run.config), run.output))) {
    return error;
  }
  run.applet.chunk = {};
  // The player compiles nothing; it says so once the applet is open and loaded.
  if (run.config.compileRequested) return ERR_PLAYERCOMP;

  PreloadOutcome preload = PreloadObjects(state, run.applet, run.display, run.config.isApplet,
                                          AppletFileName(run.config), run.output);
  if (preload.error) {
    run.location = MapThroughLineMap(preload.location, run.applet.lineMap);
    return preload.error;
  }
  SetEngineAttribute(state, kAttrScriptLoaded, 1);
  return RunScript(run);
}

// Once the run is configured: the libraries, then an information export or the applet.
ErrorCode StartAndRun(PlayerRun& run) {
  VMState* state = run.session->state();
  // The script-name buffer starts as "?" until a script frame has run.
  ProcessErrorState().SetContext(ErrorLocation{});

  run.session->runtime().program_settings() = ProgramSettingsOf(run.config);
  if (ErrorCode error = StartLibraries(state, &run.display, &run.config)) return error;
  // Without a sound library nobody takes the attribute yet.
  SetEngineAttribute(state, kAttrNoSound, run.config.noSound ? 1 : 0);

  if (IsInformationMode(run.config)) {
    return RunProtected(state, [&run](VMState* s) { return WriteInformationExports(s, run.config); });
  }
  return OpenLoadAndRun(run);
}

// The end of every run: objects and subsystems first, then the report, then the state,
// the temporary files, the catalog and the debug channel.
void ShutDown(PlayerRun& run) {
  const bool scriptLoaded = run.session->runtime().attributes().script_loaded();
  WriteDisplaySnapshots(run.session->state());
  run.session->ReleaseObjects();
  run.output.CloseLine();
  ReportFinalError(run.result, run.location, scriptLoaded);
  run.session->Close();
  DefaultTemporaryFiles().DeleteAll();
  DefaultFileNamespace().ClearLinkedFiles();
  run.catalog.Close();
  CloseDebugDevice();
}

}  // namespace

ErrorCode ConfigureRun(std::string_view commandLine, PlayerRun& run) {
  PlayerConfig& config = run.config;
  config.appendedAppletOffset = AppendedAppletOffset(CopyEmbeddedMarker());
  config.executablePath = OwnExecutablePath();

  OptionValues options;
  // A start that fails still reports on the debug device when one was asked for, so that
  // a tool reading the device learns why.
  auto fail = [&options](ErrorCode error) {
    ReportOptionProblem(options.problem);
    if (options[kOptDebugDevice].set && !DebugDeviceGiven()) {
      OpenDebugDevice(options[kOptDebugDevice].value);
    }
    return error;
  };
  ErrorCode error = ParseCommandLine(commandLine, options, config);
  if (error != ERR_NONE && error != ERR_CONFIG) return fail(error);
  if (config.appendedAppletOffset) {
    // A stand-alone program always runs its own applet; a word on its command line is
    // only the file argument for the script.
    config.appletPath = config.executablePath;
  } else if (error == ERR_CONFIG && !InformationMode(options)) {
    PrintUsageForTerminal();
    return ERR_USERABORT;
  }
  if (!config.appletPath.empty()) {
    if ((error = ReadSettingsFile(config.appletPath, options, config))) return fail(error);
  }
  if ((error = ApplyOptions(options, config, run.display))) return fail(error);
  if (config.debugDevice) {
    if ((error = OpenDebugDevice(*config.debugDevice))) return error;
  }
  ForceQuietWhereNeeded(config);
  run.output.SetQuiet(config.quiet);
  run.output.Write(BannerText());
  return ERR_NONE;
}

ErrorCode OpenApplet(PlayerRun& run) {
  PlayerConfig& config = run.config;
  std::string shownName = config.scriptAlias ? *config.scriptAlias : AppletFileName(config);
  // The path is made absolute first: files the applet names relative to itself are then
  // found from its directory, which becomes the current one.
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(config.appletPath, ignored);
  if (!absolute.empty()) config.appletPath = absolute.lexically_normal().string();
  std::filesystem::current_path(absolute.parent_path(), ignored);

  run.output.Begin(FillMessage(MessageText(kMsgOpeningScript), shownName));
  AppletStatus status = OpenAppletContainer(config.appletPath,
                                            config.appendedAppletOffset.value_or(0),
                                            DefaultTemporaryFiles(), run.applet, run.display);
  if (status) {
    SetErrorText(status.text);
    return status.code;
  }
  config.isApplet = true;
  run.output.Done();
  return ERR_NONE;
}

int RunPlayer(std::string_view commandLine) { return RunPlayer(commandLine, ScriptSession::Create()); }

int RunPlayer(std::string_view commandLine, std::unique_ptr<ScriptSession> session) {
  if (!session) {
    std::fputs("Not enough memory.\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  PlayerRun run;
  run.session = std::move(session);
  DefaultFileNamespace().SetProgramDirectory(ExecutableDirectory());
  run.catalog.Open();

  run.result = ConfigureRun(commandLine, run);
  if (run.result == ERR_NONE) run.result = StartAndRun(run);
  ShutDown(run);
  return ExitStatusFor(run.result);
}

}  // namespace tembrovia

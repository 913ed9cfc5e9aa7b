// DownloadFile and UploadFile: the options table, the progress callback into the script,
// "silentfail", and the sinks and sources of the transfer engine.
#include <optional>
#include <string>

#include "common/error_state.h"
#include "common/format_error.h"
#include "common/numeric_conversion.h"
#include "common/string_limits.h"
#include "files/file_namespace.h"
#include "files/file_stream.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/network/network_commands.h"
#include "lib/network/network_data.h"
#include "net/transfer.h"
#include "net/transfer_sinks.h"

namespace tembrovia {
namespace {

constexpr int32_t kFtpAscii = 97;
constexpr int32_t kFtpBinary = 105;
constexpr double kTransferStatus = 0;  // #DOWNLOADFILE_STATUS and #UPLOADFILE_STATUS

struct TransferArguments {
  net::TransferOptions options;
  std::optional<std::string> file;
  std::optional<std::string> data;
  bool silentFail = false;
};

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// The options table of argument 2 (absent or Nil: the defaults).
ErrorCode ReadOptions(VMState* state, TransferArguments& arguments) {
  net::TransferOptions& options = arguments.options;
  options.timeoutMs = Network(state).timeoutMs;
  if (IsNone(state, 2) || IsNil(state, 2)) return ERR_NONE;
  CheckTable(state, 2);
  int32_t mode = kFtpBinary;
  if (OptFieldInteger(state, 2, "transfermode", &mode)) {
    if (mode != kFtpAscii && mode != kFtpBinary) return ERR_WRONGUSAGE;
    options.ftpType = mode == kFtpAscii ? 'a' : 'i';
  }
  std::string text;
  if (OptFieldString(state, 2, "file", &text)) arguments.file = text;
  if (OptFieldString(state, 2, "proxy", &text)) {
    if (text.size() < 7 || text.compare(0, 7, "http://") != 0) return ERR_WRONGUSAGE;
    options.proxy = text;
  }
  OptFieldFlag(state, 2, "silentfail", &arguments.silentFail);
  OptFieldFlag(state, 2, "fail404", &options.fail404);
  OptFieldFlag(state, 2, "redirect", &options.redirect);
  if (OptFieldString(state, 2, "post", &text)) {
    if (text.empty()) return ERR_WRONGUSAGE;
    options.post = text;
  }
  OptFieldString(state, 2, "posttype", &options.postType);
  OptFieldString(state, 2, "useragent", &options.userAgent);
  // Header values end at a line break: one inside would start headers of the script's own.
  if (HasLineBreak(options.postType) || HasLineBreak(options.userAgent)) return ERR_WRONGUSAGE;
  if (OptFieldString(state, 2, "data", &text)) {
    if (text.empty() || arguments.file) return ERR_WRONGUSAGE;
    arguments.data = text;
  }
  return ERR_NONE;
}

// The script's progress callback (argument 3, userdata argument 4): {action, count, total,
// userdata}; a result of 1 stops the transfer. An error it raises ends the transfer with it.
class ProgressCallback {
 public:
  explicit ProgressCallback(VMState* state)
      : state_(state), present_(!IsNone(state, 3) && !IsNil(state, 3)),
        userdata_(!IsNone(state, 4) && !IsNil(state, 4)) {
    if (present_) CheckFunction(state, 3);
  }

  net::TransferProgress Function() {
    if (!present_) return nullptr;
    return [this](uint64_t count, uint64_t total) { return Call(count, total); };
  }

  ErrorCode error = ERR_NONE;

 private:
  bool Call(uint64_t count, uint64_t total) {
    const int base = GetTop(state_);
    PushValue(state_, 3);
    NewTable(state_);
    PushNumber(state_, kTransferStatus);
    SetField(state_, -2, "action");
    PushNumber(state_, static_cast<double>(count));
    SetField(state_, -2, "count");
    PushNumber(state_, static_cast<double>(total));
    SetField(state_, -2, "total");
    if (userdata_) {
      PushValue(state_, 4);
      SetField(state_, -2, "userdata");
    }
    error = CallbackCall(state_, 1, 1);
    const bool stop = error != ERR_NONE || TruncToInt32(ToNumber(state_, -1)) == 1;
    SetTop(state_, base);
    if (error == ERR_NONE && GetStopFlag(state_)) error = ERR_USERABORT;
    return stop || error != ERR_NONE;
  }

  VMState* state_;
  bool present_;
  bool userdata_;
};

// A failed transfer: its error raised, or with "silentfail" its message and -1.
int Failed(VMState* state, const net::TransferError& failure, bool silent) {
  if (!failure.text.empty()) SetErrorText(failure.text);
  SetErrorNumber(failure.number);
  if (!silent) return failure.code;
  PushStringView(state, FormatError(failure.code));
  PushNumber(state, -1);
  return 2;
}

// What every transfer reads: the URL, the options table and the progress callback.
struct TransferCall {
  explicit TransferCall(VMState* state, int minArguments)
      : url((CheckArgCount(state, minArguments, 4), CheckString(state, 1))),
        bad(ReadOptions(state, arguments)),
        callback(state) {}

  std::string url;
  TransferArguments arguments;
  ErrorCode bad;  // a bad option, returned once the callback was checked too
  ProgressCallback callback;
};

}  // namespace

// DownloadFile(url[, options, callback, userdata]): the data (empty with "file") and the
// number of bytes received.
int CmdDownloadFile(VMState* state) {
  TransferCall call(state, 1);
  if (call.bad) return call.bad;
  const TransferArguments& arguments = call.arguments;
  ScriptWaiter waiter(state);
  uint64_t received = 0;
  net::TransferError failure;
  net::MemorySink memory(kMaxStringLength);
  if (arguments.file) {
    std::unique_ptr<net::FileSink> sink =
        net::FileSink::Create(DefaultFileNamespace().ToHostPath(*arguments.file), *arguments.file, failure);
    if (sink) {
      failure = net::Download(call.url, arguments.options, *sink, call.callback.Function(), waiter, received);
      if (failure.ok() && call.callback.error == ERR_NONE) failure = sink->Commit();
    }
  } else {
    failure = net::Download(call.url, arguments.options, memory, call.callback.Function(), waiter, received);
  }
  if (call.callback.error != ERR_NONE) return call.callback.error;
  if (!failure.ok()) return Failed(state, failure, arguments.silentFail);
  PushStringView(state, memory.bytes());
  PushNumber(state, static_cast<double>(received));
  return 2;
}

// UploadFile(url, options[, callback, userdata]): "data" or "file" to an ftp URL.
int CmdUploadFile(VMState* state) {
  TransferCall call(state, 2);
  if (call.bad) return call.bad;
  const TransferArguments& arguments = call.arguments;
  if (!arguments.data && !arguments.file) return ERR_WRONGUSAGE;
  ScriptWaiter waiter(state);
  std::unique_ptr<net::UploadSource> source;
  net::TransferError failure;
  if (arguments.data) {
    source = std::make_unique<net::StringUploadSource>(*arguments.data);
  } else if (std::unique_ptr<FileStream> stream = FileStream::Open(*arguments.file, OpenMode::Read)) {
    source = std::make_unique<net::FileUploadSource>(std::move(stream), *arguments.file);
  } else {
    failure = net::TransferError::WithText(ERR_READFILE, *arguments.file);
  }
  if (source) failure = net::Upload(call.url, arguments.options, *source, call.callback.Function(), waiter);
  if (call.callback.error != ERR_NONE) return call.callback.error;
  if (!failure.ok()) return Failed(state, failure, arguments.silentFail);
  return 0;
}

}  // namespace tembrovia

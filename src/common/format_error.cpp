/*
 * Builds the text of an error message from a code and the error state's arguments. FormatError
 * picks the message text: the no-error text, a registered text for codes past the built-in range,
 * the built-in entry, or the unknown-code text. It then shortens the text argument through
 * DisplayedFileArgument and hands both to FillMessage. FillMessage splits the text into literal
 * pieces and argument places, shares the remaining room among the text places, and joins the
 * pieces, so no text is ever used as a printf format.
 */
#include "common/format_error.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "common/error_table.h"
#include "common/messages.h"

namespace tembrovia {
namespace {

// One byte of kErrorMessageSize is left for a terminating zero.
constexpr size_t kMaxMessageLength = kErrorMessageSize - 1;

// Codes whose file-name argument is shown without its directory.
constexpr ErrorCode kFileNameCodes[] = {
    ERR_LOADPICTURE, ERR_READFILE,   ERR_OPENSOUND,     ERR_NOALPHA,
    ERR_OPENANIM2,   ERR_OPENSOUND2, ERR_LOADPICTURE2,  ERR_IMAGEERROR,
};

constexpr std::string_view kStoredFilePrefix = ":::chunk";

std::string CutToMessage(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), kMaxMessageLength)));
}

// One piece of a message text: literal text, or a place for an argument.
struct Piece {
  // literal is filled only for kLiteral pieces; argument places leave it empty.
  enum Kind { kLiteral, kText, kNumber } kind;
  std::string_view literal;
};

// Splits a message text at its "%s", "%d", "%ld" and "%%" sequences; everything else,
// other "%" sequences included, stays literal.
std::vector<Piece> SplitMessage(std::string_view format) {
  std::vector<Piece> pieces;
  size_t start = 0;
  // Adds format[start, end) as a literal when that span is non-empty.
  auto literal_until = [&](size_t end) {
    if (end > start) pieces.push_back({Piece::kLiteral, format.substr(start, end - start)});
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::string_view rest = format.substr(i);
    size_t length = 0;
    Piece::Kind kind = Piece::kLiteral;
    if (rest.starts_with("%s")) {
      kind = Piece::kText, length = 2;
    } else if (rest.starts_with("%d")) {
      kind = Piece::kNumber, length = 2;
    } else if (rest.starts_with("%ld")) {
      kind = Piece::kNumber, length = 3;
    } else if (rest.starts_with("%%")) {
      // Example: in "100%% done" the literal runs up to and including the first "%", and start
      // skips the second.
      literal_until(i + 1);  // keeps one "%"
      start = i + 2;
      ++i;
      continue;
    } else {
      // Any other "%", such as "%x" or a trailing "%", stays inside the pending literal because
      // start does not move.
      continue;
    }
    literal_until(i);
    pieces.push_back({kind, {}});
    start = i + length;
    // Leaves i on the sequence's last character so that the loop's ++i steps past it: "%ld" at i =
    // 5 gives start 8 and i 7.
    i += length - 1;
  }
  literal_until(format.size());
  return pieces;
}

bool HasArgument(const std::vector<Piece>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const Piece& p) { return p.kind != Piece::kLiteral; });
}

std::string_view DisplayedFileArgument(ErrorCode code, std::string_view text) {
  if (text.starts_with(kStoredFilePrefix)) return StoredFileName(text);
  if (IsFileNameCode(code)) return LastPathComponent(text);
  return text;
}

}  // namespace

bool IsFileNameCode(ErrorCode code) {
  return std::find(std::begin(kFileNameCodes), std::end(kFileNameCodes), code) != std::end(kFileNameCodes);
}

std::string FillMessage(std::string_view format, std::string_view text, int64_t number) {
  const std::vector<Piece> pieces = SplitMessage(format);
  // With no argument places, the text is returned as is, so "%%" stays two characters.
  if (!HasArgument(pieces)) return CutToMessage(format);

  // The number always appears in full; only the text argument is shortened to fit.
  const std::string number_text = std::to_string(number);
  size_t fixed = 0;
  size_t text_places = 0;
  for (const Piece& piece : pieces) {
    if (piece.kind == Piece::kLiteral) fixed += piece.literal.size();
    if (piece.kind == Piece::kNumber) fixed += number_text.size();
    if (piece.kind == Piece::kText) ++text_places;
  }
  if (text_places > 0) {
    // Example: with 30 fixed bytes and two "%s" places, each place gets at most (1023 - 30) / 2 =
    // 496 bytes.
    const size_t room = fixed < kMaxMessageLength ? kMaxMessageLength - fixed : 0;
    text = text.substr(0, std::min(text.size(), room / text_places));
  }

  std::string message;
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case Piece::kLiteral: message += piece.literal; break;
      case Piece::kText: message += text; break;
      case Piece::kNumber: message += number_text; break;
    }
  }
  // The final cut catches messages whose literals and numbers alone pass the limit.
  return CutToMessage(message);
}

std::string_view LastPathComponent(std::string_view path) {
  // "dir/sub\pic.png" gives "pic.png". The colon is used only when there is no slash, so
  // "Data:pic.png" also gives "pic.png".
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return path.substr(slash + 1);
  const size_t colon = path.find(':');
  if (colon != std::string_view::npos) return path.substr(colon + 1);
  return path;
}

// Example: ":::chunk*boom.wav/rest" gives "boom.wav". A name without "*" is returned whole.
std::string_view StoredFileName(std::string_view name) {
  if (!name.starts_with(kStoredFilePrefix)) return name;
  const size_t star = name.find('*');
  if (star == std::string_view::npos) return name;
  std::string_view stored = name.substr(star + 1);
  return stored.substr(0, stored.find('/'));
}

std::string FormatError(ErrorCode code, const ErrorState& state) {
  const ErrorArguments args = state.Arguments();
  std::optional<std::string> registered;
  std::string_view format;
  if (code == ERR_NONE) {
    format = MessageText(kMsgNoError);
  } else if (code > kLastBuiltinError && (registered = state.RegisteredText(code))) {
    format = *registered;
  } else if (const BuiltinError* builtin = FindBuiltinError(code)) {
    // Free-text messages are the argument itself, cut to length but neither substituted nor
    // shortened as a file name.
    if (builtin->message_id == kFreeTextMessage) return CutToMessage(args.text);
    format = MessageText(builtin->message_id);
  } else {
    format = MessageText(kMsgUnknownErrorCode);
  }
  return FillMessage(format, DisplayedFileArgument(code, args.text), args.number);
}

std::string FormatError(ErrorCode code) { return FormatError(code, ProcessErrorState()); }

void FormatError(ErrorCode code, char* buffer, size_t size) {
  if (size == 0) return;
  const std::string message = FormatError(code);
  // Example: size 10 copies at most 9 bytes and then writes the zero.
  const size_t length = std::min(message.size(), std::min(size, kErrorMessageSize) - 1);
  std::memcpy(buffer, message.data(), length);
  buffer[length] = '\0';
}

}  // namespace tembrovia

/*
 * Implements the slicing and editing commands on byte strings. Every position and length goes
 * through Clip, which pins it to the range of the string, so out-of-range values shorten the
 * result instead of failing. Only the sign checks, the one-byte argument checks and the length
 * limits give errors. View results point into s and stay valid only as long as its bytes do.
 */
#include "lib/string/engine/string_edit.h"

#include <algorithm>

#include "common/string_limits.h"

namespace tembrovia {
namespace {

// Pins n to 0..limit; the unsigned cast is taken only for positive n.
size_t Clip(int64_t n, size_t limit) {
  if (n <= 0) return 0;
  return static_cast<uint64_t>(n) < limit ? static_cast<size_t>(n) : limit;
}

}  // namespace

std::string_view LeftStr(std::string_view s, int64_t n) { return s.substr(0, Clip(n, s.size())); }

std::string_view RightStr(std::string_view s, int64_t n) {
  // Example: "hello" with 2 clips to 2 and starts the view at 3, giving "lo".
  return s.substr(s.size() - Clip(n, s.size()));
}

ErrorCode MidStr(std::string_view s, int64_t pos, int64_t len, std::string_view& out) {
  if (pos < 0) return ERR_WRONGUSAGE;
  size_t start = Clip(pos, s.size());
  // A pos at or past the end gives an empty result.
  out = s.substr(start, Clip(len, s.size() - start));
  return ERR_NONE;
}

ErrorCode UnleftStr(std::string_view s, int64_t n, std::string_view& out) {
  if (n < 0) return ERR_WRONGUSAGE;
  out = s.substr(0, s.size() - Clip(n, s.size()));
  return ERR_NONE;
}

ErrorCode UnrightStr(std::string_view s, int64_t n, std::string_view& out) {
  if (n < 0) return ERR_WRONGUSAGE;
  out = s.substr(Clip(n, s.size()));
  return ERR_NONE;
}

ErrorCode UnmidStr(std::string_view s, int64_t pos, int64_t len, std::string& out) {
  if (pos < 0 || len < 0) return ERR_WRONGUSAGE;
  size_t start = Clip(pos, s.size());
  // Example: "abcdef" with pos 1 and len 2 gives start 1 and removed 2, so "a" followed by "def".
  size_t removed = Clip(len, s.size() - start);
  out.assign(s.substr(0, start));
  out.append(s.substr(start + removed));
  return ERR_NONE;
}

ErrorCode InsertStr(std::string_view s, std::string_view ins, int64_t pos, bool overwrite,
                    std::string& out) {
  if (pos < 0) return ERR_WRONGUSAGE;
  if (s.size() + ins.size() > kMaxStringLength) return ERR_MEM;
  size_t at = Clip(pos, s.size());
  // Overwrite resumes behind the inserted bytes, or at the end when they run past it. Example with
  // "abcdef" and "XY": at 2 gives "abXYef", at 5 gives "abcdeXY", and without overwrite at 2 gives
  // "abXYcdef".
  size_t resume = overwrite ? std::min(s.size(), at + ins.size()) : at;
  return CatchOutOfMemory([&] {
    out.assign(s.substr(0, at));
    out.append(ins);
    out.append(s.substr(resume));
    return ERR_NONE;
  });
}

ErrorCode TrimStr(std::string_view s, std::string_view ch, bool from_right, std::string_view& out) {
  if (ch.size() != 1) return ERR_WRONGUSAGE;
  if (from_right) {
    size_t end = s.find_last_not_of(ch[0]);
    // A string made only of that byte trims to empty.
    out = end == std::string_view::npos ? s.substr(0, 0) : s.substr(0, end + 1);
  } else {
    size_t start = s.find_first_not_of(ch[0]);
    out = start == std::string_view::npos ? s.substr(s.size()) : s.substr(start);
  }
  return ERR_NONE;
}

ErrorCode SplitStr(std::string_view s, std::string_view sep, std::vector<std::string_view>& pieces) {
  if (sep.size() != 1) return ERR_WRONGUSAGE;
  pieces.clear();
  size_t start = 0;
  // Example: "a,,b" gives "a", "", "b". The final piece is pushed after the loop, so an empty s
  // gives one empty piece.
  for (size_t at; (at = s.find(sep[0], start)) != std::string_view::npos; start = at + 1) {
    pieces.push_back(s.substr(start, at - start));
  }
  pieces.push_back(s.substr(start));
  return ERR_NONE;
}

ErrorCode RepeatStr(std::string_view s, int64_t count, std::string& out) {
  if (count <= 0) return ERR_WRONGUSAGE;
  // The division bounds the product without overflowing it.
  if (!s.empty() && static_cast<uint64_t>(count) > kMaxStringLength / s.size()) return ERR_MEM;
  return CatchOutOfMemory([&] {
    out.clear();
    out.reserve(s.size() * static_cast<size_t>(count));
    // An empty s gives the empty string for any positive count.
    for (int64_t i = 0; i < count && !s.empty(); ++i) out.append(s);
    return ERR_NONE;
  });
}

ErrorCode Chr(int64_t code, std::string& out) {
  if (code < 0 || code > 255) return ERR_WRONGUSAGE;
  out = code == 0 ? std::string() : std::string(1, static_cast<char>(code));
  return ERR_NONE;
}

int Asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

}  // namespace tembrovia

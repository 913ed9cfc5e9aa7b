/*
 * Searches, counts and replaces substrings in a byte string. FindSubstring tries each start
 * position in turn through MatchesAt, which compares the bytes exactly or after passing each byte
 * through Latin1ToLower. FindStr, CountStr and ReplaceStr reject a negative start, clip larger
 * starts to the string length with StartOffset, and then drive FindSubstring. CountStr and
 * ReplaceStr resume each search just past the previous match, so matches never overlap. ReplaceStr
 * first counts the matches to learn the result size, then builds the result.
 */
#include "lib/string/engine/string_search.h"

#include <algorithm>

#include "common/latin1_case.h"
#include "common/string_limits.h"

namespace tembrovia {
namespace {

// The caller must keep at + sub.size() within s; FindSubstring's loop bound does this, so the
// indexing in the case-insensitive loop stays in range.
bool MatchesAt(std::string_view s, size_t at, std::string_view sub, bool case_sensitive) {
  if (case_sensitive) return s.compare(at, sub.size(), sub) == 0;
  for (size_t k = 0; k < sub.size(); ++k) {
    if (Latin1ToLower(s[at + k]) != Latin1ToLower(sub[k])) return false;
  }
  return true;
}

// A start at or past the end is clipped to the size. For example, start 10 on a 4-byte string
// gives 4, and FindSubstring then finds nothing.
size_t StartOffset(int64_t start, size_t size) {
  return static_cast<uint64_t>(start) < size ? static_cast<size_t>(start) : size;
}

}  // namespace

int64_t FindSubstring(std::string_view s, std::string_view sub, bool case_sensitive, size_t from) {
  // An empty sub finds nothing, so CountStr gives 0 and ReplaceStr leaves s unchanged. This test
  // also keeps s.size() - sub.size() in the loop bound from wrapping around.
  if (sub.empty() || sub.size() > s.size()) return -1;
  for (size_t at = from; at <= s.size() - sub.size(); ++at) {
    if (MatchesAt(s, at, sub, case_sensitive)) return static_cast<int64_t>(at);
  }
  return -1;
}

ErrorCode FindStr(std::string_view s, std::string_view sub, bool case_sensitive, int64_t start,
                  int64_t& position) {
  // On error, position is left as the caller set it.
  if (start < 0) return ERR_WRONGUSAGE;
  position = FindSubstring(s, sub, case_sensitive, StartOffset(start, s.size()));
  return ERR_NONE;
}

ErrorCode CountStr(std::string_view s, std::string_view sub, bool case_sensitive, int64_t start,
                   int64_t& count) {
  if (start < 0) return ERR_WRONGUSAGE;
  count = 0;
  // Each later search starts at at + sub.size(). For example, counting "aa" in "aaaa" gives 2, not
  // 3.
  for (int64_t at = FindSubstring(s, sub, case_sensitive, StartOffset(start, s.size())); at >= 0;
       at = FindSubstring(s, sub, case_sensitive, static_cast<size_t>(at) + sub.size())) {
    ++count;
  }
  return ERR_NONE;
}

ErrorCode ReplaceStr(std::string_view s, std::string_view find, std::string_view repl,
                     bool case_sensitive, int64_t start, std::string& out) {
  if (start < 0) return ERR_WRONGUSAGE;
  size_t copied = StartOffset(start, s.size());
  int64_t count = 0;
  // The count starts at the clipped start, so it matches exactly what the loop below replaces.
  CountStr(s, find, case_sensitive, static_cast<int64_t>(copied), count);
  // The result size is known before anything is built: refuse it rather than run out midway.
  uint64_t matches = static_cast<uint64_t>(count);
  // Example: a 10-byte s with 2 matches of a 3-byte find and a 5-byte repl gives 10 - 6 + 10 = 14.
  uint64_t result_size = s.size() - matches * find.size() + matches * repl.size();
  if (result_size > kMaxStringLength) return ERR_MEM;
  return CatchOutOfMemory([&] {
    // The text before start is copied unchanged. From here on, copied marks the first byte of s
    // not yet in out.
    out.assign(s.substr(0, copied));
    out.reserve(result_size);
    // Each search resumes at copied, which is just past the previous match in s, so text inserted
    // from repl is never searched.
    for (int64_t at = FindSubstring(s, find, case_sensitive, copied); at >= 0;
         at = FindSubstring(s, find, case_sensitive, copied)) {
      size_t match = static_cast<size_t>(at);
      out.append(s.substr(copied, match - copied));
      out.append(repl);
      copied = match + find.size();
    }
    // This adds the rest of s after the last match, or all of s from start when nothing matched.
    out.append(s.substr(copied));
    return ERR_NONE;
  });
}

}  // namespace tembrovia

/*
 * MemorySource replays a fixed byte string with the results a connection would give. Line reads
 * drop carriage returns and stop at a line feed, long reads copy at most piece_ bytes per sink
 * call, running out of bytes reports kClosed, and the deadline is never consulted.
 */
#include "net/response_source.h"

#include <algorithm>
#include <cstring>

namespace tembrovia::net {

NetStatus MemorySource::ReadLine(std::string& line, size_t maxLength, Deadline&) {
  line.clear();
  while (at_ < bytes_.size()) {
    const char c = bytes_[at_];
    if (c == '\n') {
      ++at_;
      return {};
    }
    if (c != '\r') {
      // The limit is checked only when another byte must be stored, so a line of exactly maxLength
      // characters followed by a line feed succeeds.
      if (line.size() >= maxLength) return NetStatus::Of(NetResult::kTooLong);
      line.push_back(c);
    }
    ++at_;
  }
  return NetStatus::Of(NetResult::kClosed);
}

NetStatus MemorySource::ReadInto(ByteSink& sink, uint64_t count, Deadline&, uint64_t& got,
                                 const PieceCheck& check) {
  got = 0;
  while (got < count) {
    if (at_ >= bytes_.size()) return NetStatus::Of(NetResult::kClosed);
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>({count - got, piece_, bytes_.size() - at_}));
    size_t room = 0;
    char* into = sink.Room(wanted, room);
    if (!into) return NetStatus::Of(NetResult::kStopped);
    room = std::min(room, wanted);
    std::memcpy(into, bytes_.data() + at_, room);
    at_ += room;
    got += room;
    if (!sink.Took(room)) return NetStatus::Of(NetResult::kStopped);
    // A check returning false ends the read with an ok status, and got holds what was copied so
    // far.
    if (check && !check(got)) return {};
  }
  return {};
}

}  // namespace tembrovia::net

/*
 * Reads the applet offset stored in a marker record; kNoAppendedApplet there means no applet is
 * appended.
 */
#include "app/container/marker_record.h"

#include "common/byte_order.h"

namespace tembrovia {

std::optional<uint64_t> AppendedAppletOffset(const MarkerRecord& record) {
  const uint32_t offset = LoadBE32(record.data() + kMarkerOffsetPosition);
  if (offset == kNoAppendedApplet) return std::nullopt;
  return offset;
}

}  // namespace tembrovia

/*
 * Applies a scale to an opened font, delegating to the face and copying back the height and
 * baseline it reports.
 */
#include "text/font_record.h"

namespace tembrovia::text {

ErrorCode FontRecord::SetScale(double sx, double sy) {
  if (!scalable || !face || (sx == scaleX && sy == scaleY)) return ERR_NONE;
  // The negated comparisons also reject NaN. Accepted scales lie in (0, 1000].
  if (!(sx > 0.0) || !(sy > 0.0) || sx > 1000.0 || sy > 1000.0) return ERR_WRONGUSAGE;
  int32_t newHeight = height;
  int32_t newBaseline = baseline;
  // The record changes only after the face succeeds, so a failed scale leaves the old values
  // intact.
  if (ErrorCode err = face->SetScale(sx, sy, newHeight, newBaseline)) return err;
  scaleX = sx;
  scaleY = sy;
  height = newHeight;
  baseline = newBaseline;
  return ERR_NONE;
}

}  // namespace tembrovia::text

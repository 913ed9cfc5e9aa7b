/*
 * Orders two strings ignoring case by mapping each byte to Latin-1 upper case and comparing the
 * results as unsigned bytes.
 */
#include "lib/system/engine/sort_order.h"

#include <algorithm>

#include "common/latin1_case.h"

namespace tembrovia {

bool Latin1LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(Latin1ToUpper(x)) < static_cast<unsigned char>(Latin1ToUpper(y));
  });
}

}  // namespace tembrovia

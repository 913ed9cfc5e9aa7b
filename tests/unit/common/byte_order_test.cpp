// The one set of byte-order helpers: loads and stores agree with the bytes written out by
// hand, in both orders, and a store followed by a load gives the value back.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/byte_order.h"

namespace tembrovia {
namespace {

TEST(ByteOrder, LoadsReadTheBytesInTheirOrder) {
  const uint8_t bytes[8] = {0x41, 0x7D, 0xF5, 0xE7, 0x68, 0x93, 0x09, 0xB6};
  EXPECT_EQ(LoadBE16(bytes), 0x417Du);
  EXPECT_EQ(LoadBE32(bytes), 0x417DF5E7u);
  EXPECT_EQ(LoadBE64(bytes), 0x417DF5E7689309B6ull);
  EXPECT_EQ(static_cast<int64_t>(LoadBEDouble(bytes)), 31415926);
  EXPECT_EQ(LoadLE16(bytes), 0x7D41u);
  EXPECT_EQ(LoadLE32(bytes), 0xE7F57D41u);
  EXPECT_EQ(LoadBE32(reinterpret_cast<const char*>(bytes) + 4), 0x689309B6u);
}

TEST(ByteOrder, StoresWriteWhatLoadsRead) {
  const uint32_t values[] = {0, 1, 0x80000000u, 0xFFFFFFFFu, 0x12345678u};
  for (uint32_t value : values) {
    uint8_t big[4], little[4];
    StoreBE32(big, value);
    StoreLE32(little, value);
    EXPECT_EQ(LoadBE32(big), value);
    EXPECT_EQ(LoadLE32(little), value);
    EXPECT_EQ(big[0], little[3]);
    EXPECT_EQ(big[3], little[0]);
  }
  uint8_t number[8];
  StoreBEDouble(number, -2.5);
  EXPECT_EQ(number[0], 0xC0);
  EXPECT_EQ(LoadBEDouble(number), -2.5);
}

}  // namespace
}  // namespace tembrovia

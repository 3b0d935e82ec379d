// The records go to disk as they lie in memory; check a filled record's bytes where the
// flat-file store's readers expect them (little-endian, packed as declared).
#include <gtest/gtest.h>

#include <cstring>

#include "store.h"

namespace {

template <typename T>
T ReadAt(const void* base, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
  return value;
}

TEST(Records, AccInfoBytesLieAtTheirOffsets) {
  ACC_INFO info{};
  info.Record_Number = 0x01020304;
  info.Account_Ref = 0x0506;
  info.Trans_Num = 7;
  info.Amount = -12.5;
  std::strcpy(info.Payee, "Grocer");
  const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  EXPECT_EQ(bytes[0], 0x04);  // little-endian
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(ReadAt<USHORT>(&info, 4), 0x0506);
  EXPECT_EQ(ReadAt<USHORT>(&info, 110), 7);
  EXPECT_EQ(ReadAt<double>(&info, 112), -12.5);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 159), "Grocer");
}

}  // namespace

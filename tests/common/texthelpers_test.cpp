/*
 * Pins the edge cases of the small text helpers: empty texts, all-blank texts, missing matches and
 * fields too small for their text. Split hands back an array that the caller must free, which
 * SplitAll does for its test. Trim, TrimTrailing and CopyText change the caller's buffer, so their
 * tests work on fresh arrays or copies.
 */
#include "texthelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dosmemory.h"

namespace {

// Gives Split a writable, NUL-terminated copy of the text. The pieces are copied into strings
// before the array goes back through DosFreeMem, so the result outlives both the array and the
// buffer.
std::vector<std::string> SplitAll(std::string text, const char* separator) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  PSZ* pieces = nullptr;
  ULONG count = Split(buffer.data(), separator, &pieces);
  std::vector<std::string> result;
  for (ULONG i = 0; i < count; ++i) result.emplace_back(pieces[i]);
  DosFreeMem(pieces);
  return result;
}

using Pieces = std::vector<std::string>;

TEST(Split, CutsAtEverySeparator) {
  // The number of pieces is the number of separator occurrences plus one. "aaa" holds "aa" at
  // positions 0 and 1, which makes three pieces.
  struct {
    const char* text;
    const char* separator;
    Pieces expected;
  } cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"abc", ",", {"abc"}},
      {"", ",", {""}},
      {",a,", ",", {"", "a", ""}},
      {"line\r\n", "\r\n", {"line", ""}},
      {"one\r\ntwo\r\n", "\r\n", {"one", "two", ""}},
      {"aaa", "aa", {"", "a", ""}},  // overlapping occurrences each count
      {"aaaa", "aa", {"", "", "a", ""}},
      {"abc", "", {"abc"}},  // an empty separator occurs nowhere
      {"a", "abc", {"a"}},  // separator longer than the text
      {"Food:Fast:Lunch", ":", {"Food", "Fast", "Lunch"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitAll(c.text, c.separator), c.expected) << c.text;
}

TEST(TrimTrailing, KeepsOneBlankOfAnAllBlankText) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc   ", "abc"}, {"    ", " "}, {"abc", "abc"}, {"", ""}, {" a b ", " a b"}, {"x", "x"},
  };
  for (const auto& [in, out] : cases) {
    std::string buffer = in;
    EXPECT_EQ(TrimTrailing(buffer.data()), 0);
    // The cut only moves the NUL; the string's own size stays the same, so the comparison has to
    // go through c_str().
    EXPECT_STREQ(buffer.c_str(), out) << '"' << in << '"';
  }
}

TEST(Trim, LeavesAllBlankTextsAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"A   ", "A"}, {"   ", "   "}, {"", ""}, {"a b  ", "a b"}, {"abc", "abc"},
  };
  for (const auto& [in, out] : cases) {
    std::string buffer = in;
    EXPECT_EQ(Trim(buffer.data()), 0);
    EXPECT_STREQ(buffer.c_str(), out) << '"' << in << '"';
  }
}

TEST(IndexOf, FindsTheFirstOccurrence) {
  EXPECT_EQ(IndexOf("data.qif", ".qif"), 4);
  EXPECT_EQ(IndexOf("no comma here", ","), -1);
  EXPECT_EQ(IndexOf("data.qif", ".QIF"), -1);  // case-sensitive
  EXPECT_EQ(IndexOf("abc", ""), 0);
  // An empty search text is found at 0 in a text that has characters, but not in an empty one.
  EXPECT_EQ(IndexOf("", ""), -1);
  EXPECT_EQ(IndexOf("", "a"), -1);
  EXPECT_EQ(IndexOf("a.qif.qif", ".qif"), 1);
  std::string longText(40000, 'x');
  longText += ",";
  EXPECT_EQ(IndexOf(longText.c_str(), ","), 40000);  // beyond 16-bit positions
}

TEST(GetDosError, NamesKnownCodesOnly) {
  // The longest name checked here, ERROR_SHARING_BUFFER_EXCEEDED, has 29 characters and fills this
  // buffer exactly with its NUL.
  char message[30] = "";
  GetDosError(2, message);
  EXPECT_STREQ(message, "ERROR_FILE_NOT_FOUND");
  GetDosError(36, message);
  EXPECT_STREQ(message, "ERROR_SHARING_BUFFER_EXCEEDED");
  std::strcpy(message, "unchanged");
  GetDosError(1, message);
  EXPECT_STREQ(message, "unchanged");
  GetDosError(-2, message);
  EXPECT_STREQ(message, "unchanged");
}

TEST(CopyText, CutsToTheFieldAndEndsWithNul) {
  using namespace std::string_view_literals;
  struct {
    std::string_view text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"abcde", "abcd"},        // a field of 5 holds 4 characters
      {"abcdefgh", "abcd"},
      {"ab\0cd"sv, "ab"},      // a NUL inside the text ends the copy
  };
  for (const auto& c : cases) {
    // The array is longer than the size of 5 passed to CopyText, so the last three bytes act as a
    // guard that shows any write past the field.
    char field[8];
    std::memset(field, 'x', sizeof field);
    CopyText(field, 5, c.text);
    EXPECT_STREQ(field, c.expected) << c.text;
    EXPECT_EQ(std::string(field + 5, 3), "xxx") << "wrote past the field for " << c.text;
  }
}

TEST(CopyText, ReadsACTextNoFurtherThanTheFieldTakes) {
  // A full fixed field with no NUL of its own: only the first size - 1 bytes are read.
  const char full[4] = {'w', 'x', 'y', 'z'};
  char field[3];
  CopyText(field, full);
  EXPECT_STREQ(field, "wx");

  char name[6] = "old";
  CopyText(name, static_cast<const char*>(nullptr));
  EXPECT_STREQ(name, "");
  // Fills the field without a NUL in its first five bytes, so what the shorter copy leaves behind
  // can be seen.
  std::memcpy(name, "keep", 5);
  name[4] = 'k';
  CopyText(name, "ab");
  EXPECT_STREQ(name, "ab");
  EXPECT_EQ(name[3], 'p');  // the bytes behind the NUL stay as they were
  EXPECT_EQ(name[4], 'k');
}

TEST(CopyText, LeavesANullOrEmptyFieldAlone) {
  char field[4] = "abc";
  // A size of 0 leaves no room even for the NUL, so nothing may be written.
  CopyText(field, 0, "xyz");
  EXPECT_STREQ(field, "abc");
  CopyText(nullptr, 16, std::string_view("xyz"));  // must not write anywhere
  CopyText(nullptr, 16, "xyz");
}

}  // namespace

// The PostgreSQL edition's words for a file at its size limit on the server: the same words
// as the other editions give (with the server named, as only this edition has one).
#include <gtest/gtest.h>

#include "pgwords.h"

TEST(ServerWords, AFileAtItsSizeLimitIsNamedAsInTheOtherEditions) {
  const std::string text = pelmont::FailureWords(
      "XX000", "could not extend file \"base/16384/16390\": File too large");
  EXPECT_EQ(text.rfind("The database server's file has reached the largest size allowed: ", 0),
            0u)
      << text;
  EXPECT_EQ(pelmont::FailureWords("53100", "could not extend file: No space left on device")
                .rfind("The database server's disk is full", 0),
            0u);
}

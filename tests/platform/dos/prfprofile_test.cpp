/*
 * Checks profile queries against an INI file whose path comes from CVL_PROFILE. The fixture points
 * that variable at a file in a fresh directory and puts the old value back afterwards; tests write
 * the file, or point the variable elsewhere, and then query sizes, data, strings and numbers. File
 * and variable change between queries within one process, so an answer must follow their present
 * state and not an earlier read. The path test works without the fixture and so saves and restores
 * the environment itself.
 */
#include "prfprofile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tempdir.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before setenv, which may invalidate the pointer from getenv. had_ keeps
    // an unset variable apart from an empty one, so TearDown can restore either.
    const char* old = std::getenv("CVL_PROFILE");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("CVL_PROFILE", dir_.File("os2.ini").c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("CVL_PROFILE", old_.c_str(), 1);
    else
      unsetenv("CVL_PROFILE");
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next query.
  void Write(const std::string& text) { std::ofstream(dir_.File("os2.ini")) << text; }

  TempDir dir_;
  bool had_ = false;
  std::string old_;
};

TEST_F(ProfileTest, LogoDisplayTimeAsTheProgramReadsIt) {
  struct Case {
    const char* name;
    std::string file;  // "" = no file
    bool present;
    const char* text;
  };
  const Case cases[] = {
      {"no file", "", false, ""},
      {"set", "[PM_ControlPanel]\nLogoDisplayTime=3000\n", true, "3000"},
      {"indefinite", "[PM_ControlPanel]\r\nLogoDisplayTime = -1\r\n", true, "-1"},
      {"other application only", "[Other]\nLogoDisplayTime=5\n", false, ""},
      {"names compared without case, last one wins",
       "[pm_controlpanel]\nlogodisplaytime=1\nLogoDisplayTime=2\n", true, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the file of the one before; an empty file text skips Write and
    // leaves it missing.
    std::remove(dir_.File("os2.ini").c_str());
    if (!c.file.empty()) Write(c.file);
    // 99 is a marker: the 0 expected for an absent key must have been stored by the call.
    ULONG size = 99;
    BOOL ok = PrfQueryProfileSize(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", &size);
    EXPECT_EQ(ok != 0, c.present);
    char buf[10];
    // With no NUL in the buffer beforehand, EXPECT_STREQ below depends on the query storing the
    // terminator.
    std::memset(buf, 'x', sizeof buf);
    ULONG len = sizeof buf;
    if (c.present) {
      // The size counts the terminating NUL: "3000" gives 5.
      EXPECT_EQ(size, std::strlen(c.text) + 1);
      EXPECT_TRUE(
          PrfQueryProfileData(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", buf, &len));
      EXPECT_STREQ(buf, c.text);
      EXPECT_EQ(len, size);
    } else {
      EXPECT_EQ(size, 0u);
      EXPECT_FALSE(
          PrfQueryProfileData(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", buf, &len));
      EXPECT_EQ(len, 0u);
    }
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", 0),
              c.present ? std::atol(c.text) : 0);
  }
}

TEST_F(ProfileTest, DataIsCutToTheCallersBuffer) {
  // 15 digits and a NUL need 16 bytes, but the buffer holds 10. The call still succeeds, with no
  // NUL stored, hence the comparison by explicit length.
  Write("[PM_ControlPanel]\nLogoDisplayTime=123456789012345\n");
  char buf[10];
  ULONG len = sizeof buf;
  EXPECT_TRUE(PrfQueryProfileData(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", buf, &len));
  EXPECT_EQ(len, 10u);
  EXPECT_EQ(std::string(buf, 10), "1234567890");
  char text[6];
  EXPECT_EQ(
      PrfQueryProfileString(HINI_PROFILE, "PM_ControlPanel", "Missing", "dflt", text, sizeof text),
      5u);
  EXPECT_STREQ(text, "dflt");
}

// Only a regular file of at most 1 MiB is read: a FIFO nobody writes, an endless device, a
// directory or a huge file count as no profile, at once and without taking their size in
// memory.
TEST_F(ProfileTest, WhatIsNoRegularSmallFileCountsAsAbsent) {
  const std::string fifo = dir_.File("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir_.File("big.ini");
  {
    std::ofstream out(big);
    // The key stands before the padding, so a reader that merely stopped at 1 MiB would still find
    // 7; the file has to be refused as a whole.
    out << "[PM_ControlPanel]\nLogoDisplayTime=7\n" << std::string(1024 * 1024, ';') << "\n";
  }
  const std::string small = dir_.File("small.ini");
  std::ofstream(small) << "[PM_ControlPanel]\nLogoDisplayTime=7\n";
  struct Case {
    std::string path;
    bool present;
  } cases[] = {{fifo, false},       {"/dev/zero", false}, {"/dev/urandom", false},
               {dir_.File(""), false}, {big, false},        {small, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    setenv("CVL_PROFILE", c.path.c_str(), 1);
    ULONG size = 99;
    EXPECT_EQ(PrfQueryProfileSize(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", &size),
              c.present ? TRUE : FALSE);
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", 0),
              c.present ? 7 : 0);
  }
}

TEST(ProfilePath, FollowsTheEnvironment) {
  const char* old = std::getenv("CVL_PROFILE");
  std::string saved = old != nullptr ? old : "";
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
  unsetenv("CVL_PROFILE");
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  // XDG_CONFIG_HOME counts only while CVL_PROFILE is unset; below, both are set and CVL_PROFILE
  // wins.
  EXPECT_EQ(platform::prf::ProfilePath(), "/tmp/cfg/cvl/os2.ini");
  setenv("CVL_PROFILE", "/x/y.ini", 1);
  EXPECT_EQ(platform::prf::ProfilePath(), "/x/y.ini");
  if (old != nullptr)
    setenv("CVL_PROFILE", saved.c_str(), 1);
  else
    unsetenv("CVL_PROFILE");
  if (oldXdg != nullptr)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

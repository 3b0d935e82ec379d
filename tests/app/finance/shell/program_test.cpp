// The real CVL program started as a user would, where no window can be shown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include "shellwords.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

// A DISPLAY that names no running X server: the program says so and ends with a failure
// status before it opens the store, instead of running where nobody sees it.
TEST(Program, AStaleDisplayEndsTheProgramBeforeTheStoreIsOpened) {
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_program_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "list.txt") << "a.qif,H,A,0,0\r\n";
  const std::string command =
      "cd " + Quote(work.string()) +
      " && env -u WAYLAND_DISPLAY -u CVL_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093"
      " ASAN_OPTIONS=detect_leaks=0 timeout 60 " + Quote(CVL_PROGRAM) +
      " -IMPORT=list.txt > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "124 means it ran on until the timeout";
  std::ifstream err(work / "err.txt");
  const std::string text((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(text.find("No display could be opened"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(work / "FLATDB")) << "the store was opened";
  std::ifstream out(work / "out.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(out)), {}), "")
      << "the batch list ran";
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance

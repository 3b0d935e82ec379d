// The exit statuses of the real CVL program with a display (a virtual X server) and a user
// who dismisses the box or ends the program with F3 (real X key presses): the same as
// without one.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "shellwords.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExitStatusXvfb, TheStatusesHoldWithADisplay) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("xdotool"))
      << "run scripts/deps.sh (it installs xvfb and xdotool)";
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_exit_x_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  std::ofstream(work / "good.qif", std::ios::binary) << "!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\n";
  std::ofstream(work / "refused.qif", std::ios::binary)
      << "!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\nD1/6/2003\r\nT1e308\r\n^\r\n";
  std::ofstream(work / "good.txt", std::ios::binary) << "good.qif,H,A,0,0\r\n";
  std::ofstream(work / "refused.txt", std::ios::binary) << "refused.qif,H,A,0,0\r\n";
  // One run: the program in the background, its window waited for, then the key pressed until
  // the program has ended (a bounded poll on the child), its status written to <name>.status.
  std::ofstream(work / "runs.sh")
      << "set -u\ncd " << Quote(work.string()) << "\n"
      << "run() {\n"
         "  name=$1 key=$2; shift 2\n"
         "  CVL_PROFILE=$PWD/os2.ini ASAN_OPTIONS=detect_leaks=0 " << Quote(CVL_PROGRAM)
      << " \"$@\" > $name.out 2> $name.err &\n"
         "  pid=$!\n"
         "  timeout 60 xdotool search --sync --onlyvisible --name CvL > /dev/null\n"
         "  for i in $(seq 1 600); do\n"
         "    kill -0 $pid 2> /dev/null || break\n"
         "    xdotool key $key\n"
         "    sleep 0.1\n"
         "  done\n"
         "  kill -9 $pid 2> /dev/null\n"
         "  wait $pid\n"
         "  echo $? > $name.status\n"
         "}\n"
         "run good F3 -IMPORT=good.txt\n"
         "run refused F3 -IMPORT=refused.txt\n"
         "truncate -s 100 FLATDB/CvLDB.dat\n"
         "run damaged Escape -IMPORT=good.txt\n";
  const int rc = std::system(("xvfb-run -a -s '-screen 0 1024x768x24' bash " +
                              Quote((work / "runs.sh").string()) + " > " +
                              Quote((work / "xvfb.log").string()) + " 2>&1")
                                 .c_str());
  ASSERT_EQ(rc, 0) << ReadAll(work / "xvfb.log");
  struct Case {
    const char* name;
    const char* status;
    const char* err;  // part of standard error
  } cases[] = {
      {"good", "0\n", ""},
      {"refused", "2\n", "Batch import of refused.qif failed: imported only in part"},
      {"damaged", "1\n", "Database Error: The database FLATDB is damaged: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = ReadAll(work / (std::string(c.name) + ".err"));
    EXPECT_EQ(ReadAll(work / (std::string(c.name) + ".status")), c.status) << err;
    EXPECT_THAT(err, HasSubstr(c.err));
  }
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance

// Runs the real CVL program on a virtual X display (Xvfb): the program opens its main window
// over the boards, the About dialog on top, writes the composed desktop as PNG and ends. The
// picture stays in this test's output folder for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "pngio.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    fs::path candidate = fs::path(all.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(Xvfb, MainWindowWithAboutDialogIsDrawn) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb"))
      << "Xvfb is not installed: run scripts/deps.sh (it installs the package xvfb)";

  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "main_window_about.png";
  fs::remove(png);

  const fs::path work = fs::temp_directory_path() /
                        ("cvl_xvfb_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";

  // Leak checking is off for the child: the X and D-Bus client libraries keep allocations
  // of their own until exit.
  const std::string command =
      "cd " + Quote(work.string()) + " && env CVL_PROFILE=" + Quote((work / "os2.ini").string()) +
      " CVL_SCREENSHOT=" + Quote(png.string()) +
      " ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' " +
      Quote(CVL_PROGRAM) + " > " + Quote((out / "program_output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "see " << (out / "program_output.txt");

  ASSERT_TRUE(fs::exists(png)) << "the program wrote no picture; see "
                               << (out / "program_output.txt");
  platform::gpi::Surface picture;
  std::string error;
  ASSERT_TRUE(platform::gpi::ReadPngFile(png.string(), &picture, &error)) << error;
  EXPECT_EQ(picture.Width(), 1024);
  EXPECT_EQ(picture.Height(), 768);
  // Not blank: boards of 31 hues, the frame, the menu bar and the dialog give many colours.
  std::set<uint32_t> colours;
  for (LONG y = 0; y < picture.Height(); y += 3)
    for (LONG x = 0; x < picture.Width(); x += 3) colours.insert(picture.Pel(x, y));
  EXPECT_GT(colours.size(), 200u);
  // The About dialog sits in the middle of the desktop, in the window system's grey.
  const uint32_t centre = picture.Pel(512, 384);
  const int r = centre >> 16, g = (centre >> 8) & 0xFF, b = centre & 0xFF;
  EXPECT_TRUE(std::abs(r - g) < 16 && std::abs(g - b) < 16)
      << "expected the dialog's grey at the centre, got " << std::hex << centre;

  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

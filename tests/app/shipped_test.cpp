// The shipped programs and libPELMONT.so carry no test machinery: no symbol of the layers'
// test interfaces or their records, nothing named for testing, and not the picture hook's
// variable. The test build of CVL with the picture hook does carry them, which shows the
// check can see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every line a command printed; fails the test when the command does not succeed.
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (pipe == nullptr) return lines;
  std::string line;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return lines;
}

// The symbols (demangled) and strings of `file` that contain one of the markers.
std::vector<std::string> TestMachinery(const std::string& file) {
  static const char* const kSymbolMarkers[] = {
      "platform::pm::test::", "platform::dos::test::", "platform::gpi::test::",
      "MessageBoxRecord",     "FileDialogRecord",      "FontDialogRecord",
      "ForTesting",           "ForgetSplashTimerInterval"};
  std::vector<std::string> found;
  for (const std::string& line : Lines("nm -C '" + file + "'"))
    for (const char* marker : kSymbolMarkers)
      if (line.find(marker) != std::string::npos) {
        found.push_back(line);
        break;
      }
  for (const std::string& line : Lines("strings -a '" + file + "'"))
    if (line.find("CVL_SCREENSHOT") != std::string::npos) found.push_back(line);
  return found;
}

TEST(ShippedPrograms, CarryNoTestInterface) {
  for (const char* file : {CVL_PROGRAM, FINANCE_PROGRAM, TOVARIN_PROGRAM, PELMONT_LIBRARY}) {
    const std::vector<std::string> found = TestMachinery(file);
    std::string listed;
    for (size_t i = 0; i < found.size() && i < 10; ++i) listed += "\n  " + found[i];
    EXPECT_TRUE(found.empty()) << file << " holds test machinery (" << found.size()
                               << " lines):" << listed;
  }
}

TEST(ShippedPrograms, TheCheckSeesTheTestInterfaceWhereItIsLinked) {
  const std::vector<std::string> found = TestMachinery(CVL_HOOKED_PROGRAM);
  auto has = [&](const std::string& what) {
    for (const std::string& line : found)
      if (line.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("platform::pm::test::"));
  EXPECT_TRUE(has("CVL_SCREENSHOT"));
}

}  // namespace

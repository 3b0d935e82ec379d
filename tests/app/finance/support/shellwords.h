// Small helpers of the tests that start the real program through a shell command line.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace finance {

// s as one shell word: in single quotes, a quote inside written as '\''.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Whether an executable named `program` lies on $PATH.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::filesystem::path candidate =
        std::filesystem::path(all.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A bash script that starts Xvfb (1024 x 768) in `dir`, exports DISPLAY and runs `then`; the
// server ends with the script. The X server picks a free display itself and tells its number
// (-displayfd), so servers started at the same time by other test runs never race for one.
inline std::string XvfbScript(const std::string& dir, const std::string& then) {
  return "set -u\n"
         "cd " + Quote(dir) + "\n"
         "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> display &\n"
         "xpid=$!\n"
         "trap 'kill $xpid 2>/dev/null' EXIT\n"
         "for i in $(seq 600); do\n"
         "  [ -s display ] && break\n"
         "  kill -0 $xpid 2>/dev/null || { echo 'Xvfb did not start' >&2; exit 1; }\n"
         "  sleep 0.05\n"
         "done\n"
         "export DISPLAY=:$(head -n 1 display)\n" + then + "\n";
}

}  // namespace finance

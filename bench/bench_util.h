// What the benchmarks share: a throw-away current directory and runs of register dates.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// A fresh temporary directory, made the current directory for one run and removed after it.
struct TempDir {
  std::string path, home;
  TempDir() {
    home = std::filesystem::current_path().string();
    std::string t = std::filesystem::temp_directory_path().string() + "/cvl_bench_XXXXXX";
    if (mkdtemp(t.data()) == nullptr) std::abort();
    path = t;
    if (chdir(path.c_str()) != 0) std::abort();
  }
  ~TempDir() {
    if (chdir(home.c_str()) != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// n dates from 01-01-1990 on ("MM-DD-YYYY" with separator sep), `per_day` on each day,
// oldest first.
inline std::vector<std::string> Dates(int n, int per_day, char sep = '-') {
  std::vector<std::string> out;
  int y = 1990, m = 1, d = 1;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  while (int(out.size()) < n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", m, sep, d, sep, y);
    for (int i = 0; i < per_day && int(out.size()) < n; ++i) out.push_back(buf);
    int last = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    if (++d > last) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return out;
}

// A QIF file of one bank register: n entries, four a day from 01/01/1990 on, mostly money out
// with a deposit every seventh, payees, memos and five categories (two with a subcategory).
inline void WriteBankQif(const std::string& path, int n) {
  const std::vector<std::string> dates = Dates(n, 4, '/');
  const char* const categories[] = {"Food", "Auto:Fuel", "House:Rent", "Salary", "Leisure"};
  std::string out = "!Type:Bank\r\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    const double amount = (i % 7 == 0) ? 1234.5 + i % 100 : -(12.34 + i % 1000);
    std::snprintf(buf, sizeof buf,
                  "D%s\r\nT%.2f\r\nN%d\r\nPPayee %d\r\nMMemo of entry %d\r\nL%s\r\n^\r\n",
                  dates[size_t(i)].c_str(), amount, i, i % 500, i, categories[i % 5]);
    out += buf;
  }
  std::ofstream(path, std::ios::binary) << out;
}

// The file every writer of the program goes through, against what may already lie at its
// name: what is written, what is left alone, what is answered and how the reason reads.
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "doserror.h"
#include "dostest.h"
#include "exchange_fixture.h"
#include "outputfile.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

mode_t Mode(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Names in the folder that are neither the case's own files nor the store's.
std::vector<std::string> Leftovers(const std::set<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (!known.count(e.path().filename().string())) out.push_back(e.path().filename().string());
  return out;
}

class OutputFileTest : public ExchangeTest {
 protected:
  void TearDown() override {
    platform::dos::test::FailWritesAfter(0, 0);
    ExchangeTest::TearDown();
  }
};

TEST_F(OutputFileTest, WhatLiesAtTheNameIsReplacedWholeOrLeftAlone) {
  const std::string longName(250, 'n');      // as long as a name the system takes
  const std::string tooLong(256, 'n');       // one past it
  const std::string big(200 * 1024, 'x');    // several writes to the disk
  struct Case {
    const char* name;
    std::string file;                      // the name written
    std::function<void()> before;          // what lies there first
    std::string text;                      // what is written
    APIRET rc;                             // what Commit (or Open) answers
    std::string reason;                    // FileErrorReason, for a failure
    std::function<void()> after;           // what lies there afterwards
  } cases[] = {
      {"a new file", "new.qif", [] {}, "new", 0, "",
       [] {
         EXPECT_EQ(ReadFile("new.qif"), "new");
         EXPECT_EQ(Mode("new.qif") & 0777, 0644u) << "the umask's mode";
       }},
      {"an existing 0600 file keeps its permissions", "secret.qif",
       [] {
         WriteFile("secret.qif", "old");
         fs::permissions("secret.qif", fs::perms::owner_read | fs::perms::owner_write);
       },
       "new", 0, "",
       [] {
         EXPECT_EQ(ReadFile("secret.qif"), "new");
         EXPECT_EQ(Mode("secret.qif") & 07777, 0600u);
       }},
      {"a link to a regular file is replaced, its target never written", "link.qif",
       [] {
         WriteFile("target.txt", "target");
         fs::create_symlink("target.txt", "link.qif");
       },
       "new", 0, "",
       [] {
         EXPECT_FALSE(fs::is_symlink("link.qif"));
         EXPECT_EQ(ReadFile("link.qif"), "new");
         EXPECT_EQ(ReadFile("target.txt"), "target");
       }},
      {"a link that leads nowhere is replaced", "dangling.qif",
       [] { fs::create_symlink("nowhere", "dangling.qif"); }, "new", 0, "",
       [] {
         EXPECT_EQ(ReadFile("dangling.qif"), "new");
         EXPECT_FALSE(fs::exists("nowhere"));
       }},
      {"a pipe is refused without waiting for a reader", "fifo.qif",
       [] { ASSERT_EQ(::mkfifo("fifo.qif", 0600), 0); }, "new", ERROR_ACCESS_DENIED,
       "it is a pipe (FIFO), not a regular file; it was left as it is",
       [] { EXPECT_TRUE(fs::is_fifo("fifo.qif")); }},
      {"a link to a pipe is refused", "tofifo.qif",
       [] {
         ASSERT_EQ(::mkfifo("pipe", 0600), 0);
         fs::create_symlink("pipe", "tofifo.qif");
       },
       "new", ERROR_ACCESS_DENIED,
       "it is a link to a pipe (FIFO), not a regular file; it was left as it is",
       [] {
         EXPECT_TRUE(fs::is_symlink("tofifo.qif"));
         EXPECT_TRUE(fs::is_fifo("pipe"));
       }},
      {"a link to a device is refused", "null.qif",
       [] { fs::create_symlink("/dev/null", "null.qif"); }, "new", ERROR_ACCESS_DENIED,
       "it is a link to a device, not a regular file; it was left as it is",
       [] {
         EXPECT_TRUE(fs::is_symlink("null.qif"));
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
      {"a device is refused", "/dev/null", [] {}, "new", ERROR_ACCESS_DENIED,
       "it is a device, not a regular file; it was left as it is",
       [] { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
      {"a folder is refused", "folder.qif", [] { fs::create_directory("folder.qif"); }, "new",
       ERROR_ACCESS_DENIED, "it is a folder, not a regular file; it was left as it is",
       [] { EXPECT_TRUE(fs::is_empty("folder.qif")); }},
      {"a name as long as the system takes", longName, [] {}, "new", 0, "",
       [=] { EXPECT_EQ(ReadFile(longName), "new"); }},
      {"a name the system refuses as too long", tooLong, [] {}, "new",
       ERROR_FILENAME_EXCED_RANGE, "a name is too long (ERROR_FILENAME_EXCED_RANGE)", [] {}},
      {"a missing folder", "nodir/out.qif", [] {}, "new", ERROR_PATH_NOT_FOUND,
       "a folder is missing (ERROR_PATH_NOT_FOUND)", [] { EXPECT_FALSE(fs::exists("nodir")); }},
      {"a full disk at the first write keeps the old file whole", "full.qif",
       [] {
         WriteFile("full.qif", "the old file");
         platform::dos::test::FailWritesAfter(1, ENOSPC);
       },
       "new", ERROR_DISK_FULL, "the disk is full (ERROR_DISK_FULL)",
       [] { EXPECT_EQ(ReadFile("full.qif"), "the old file"); }},
      {"a full disk part-way keeps the old file whole", "half.qif",
       [] {
         WriteFile("half.qif", "the old file");
         platform::dos::test::FailWritesAfter(2, ENOSPC);
       },
       big, ERROR_DISK_FULL, "the disk is full (ERROR_DISK_FULL)",
       [] { EXPECT_EQ(ReadFile("half.qif"), "the old file"); }},
      {"a failing disk keeps the old file whole", "eio.qif",
       [] {
         WriteFile("eio.qif", "the old file");
         platform::dos::test::FailWritesAfter(1, EIO);
       },
       "new", ERROR_OPEN_FAILED, "a read or write failed (ERROR_OPEN_FAILED)",
       [] { EXPECT_EQ(ReadFile("eio.qif"), "the old file"); }},
  };
  ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> known;
    for (const auto& e : fs::directory_iterator(".")) known.insert(e.path().filename().string());
    c.before();
    for (const auto& e : fs::directory_iterator(".")) known.insert(e.path().filename().string());
    known.insert(c.file);
    exchange::OutputFile out;
    APIRET rc = out.Open(c.file.c_str());
    if (rc == 0) {
      for (size_t at = 0; at < c.text.size(); at += 1000)  // as the writers do, line by line
        out.Write(std::string_view(c.text).substr(at, 1000));
      rc = out.Commit();
    }
    platform::dos::test::FailWritesAfter(0, 0);
    EXPECT_EQ(rc, c.rc);
    if (c.rc != 0) EXPECT_EQ(exchange::FileErrorReason(rc, c.file.c_str()), c.reason);
    c.after();
    EXPECT_THAT(Leftovers(known), ::testing::IsEmpty()) << "a temporary file stayed behind";
  }
}

// A write that takes at most 1 MiB a call and stores nothing: it moves the file's end instead,
// so a text past 4 GiB costs neither disk nor memory (the file is left sparse). Past
// g_failFrom bytes it fails as a full disk.
unsigned long long g_calls = 0;
unsigned long long g_failFrom = ~0ull;
APIRET SparseMiB(HFILE hFile, const void*, ULONG cbWrite, PULONG pcbActual) {
  *pcbActual = 0;
  ++g_calls;
  const int fd = int(hFile);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return ERROR_INVALID_HANDLE;
  ULONG take = std::min<ULONG>(cbWrite, 1u << 20);
  if ((unsigned long long)at + take > g_failFrom)
    take = ULONG(g_failFrom > (unsigned long long)at ? g_failFrom - at : 0);
  if (take == 0) return ERROR_DISK_FULL;
  if (::ftruncate(fd, at + off_t(take)) != 0 || ::lseek(fd, take, SEEK_CUR) < 0)
    return ERROR_DISK_FULL;
  *pcbActual = take;
  return NO_ERROR;
}

// A text of 4 GiB and more (mapped, never touched: no such buffer is in memory) is written
// whole through short writes, and replaces the old file only once all of it is written; a
// write that fails past 4 GiB keeps the old file.
TEST_F(OutputFileTest, ATextPastFourGibIsWrittenWholeThroughShortWrites) {
  const size_t kFour = size_t(4) << 30;
  for (size_t size : {kFour, kFour + 3}) {
    SCOPED_TRACE(size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    const std::string_view text(static_cast<const char*>(map), size);
    WriteFile("big.dat", "old");
    std::set<std::string> known;
    for (const auto& e : fs::directory_iterator(".")) known.insert(e.path().filename().string());

    g_failFrom = kFour;  // the disk fills past 4 GiB
    {
      exchange::OutputFile out(SparseMiB);
      ASSERT_EQ(out.Open("big.dat"), 0u);
      out.Write("head");
      out.Write(text);
      EXPECT_EQ(out.Commit(), APIRET(ERROR_DISK_FULL));
    }
    struct stat st {};
    ASSERT_EQ(::stat("big.dat", &st), 0);
    ASSERT_EQ(st.st_size, 3) << "the old file was replaced";
    EXPECT_EQ(ReadFile("big.dat"), "old");
    EXPECT_THAT(Leftovers(known), ::testing::IsEmpty());

    g_failFrom = ~0ull;
    g_calls = 0;
    exchange::OutputFile out(SparseMiB);
    ASSERT_EQ(out.Open("big.dat"), 0u);
    out.Write("head");
    out.Write(text);
    ASSERT_EQ(out.Commit(), 0u);
    ASSERT_EQ(::stat("big.dat", &st), 0);
    EXPECT_EQ(size_t(st.st_size), size + 4);
    EXPECT_GE(g_calls, (size >> 20) + 1);  // no call took more than 1 MiB
    EXPECT_THAT(Leftovers(known), ::testing::IsEmpty());
    ::unlink("big.dat");
    ::munmap(map, size);
  }
}

}  // namespace

// Check and receipt images kept against register entries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.h"

namespace {

// Gives each case a directory of its own for source and output files. The helpers write a source
// file, hand it to the store with its size, and read back what the store exports, so images are
// compared as bytes.
class ImageTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A skip in the base SetUp only returns from that method, so it has to be tested here. Without
    // this, a skipped case would go on to make a directory.
    if (IsSkipped()) return;
    std::string tmpl = ::testing::TempDir() + "cvl_img_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // An empty dir means SetUp did not get as far as making one, and then there is nothing to
    // remove.
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    StoreTest::TearDown();
  }

  std::string Write(const char* name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so comparisons with expected bytes
    // fail.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  static USHORT Count(ULONG entry) {
    // 77 is more than any case stores, so a call that leaves the count unwritten cannot pass for a
    // right answer.
    USHORT n = 77;
    DBGetChkCount(entry, &n);
    return n;
  }

  LONG Insert(const std::string& path, ULONG entry) {
    struct stat st {};
    // The size is taken from the file itself; a file that cannot be examined is passed on with
    // length 0.
    ULONG len = stat(path.c_str(), &st) == 0 ? ULONG(st.st_size) : 0;
    return DBInsertChkImg(const_cast<char*>(path.c_str()), len, entry);
  }

  std::string dir;
};

TEST_F(ImageTest, StoredImageComesBackByteForByte) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -5);
  ULONG other = AddEntry(a, "01-02-2021", -6);
  // The length is given because the data contains zero bytes; without it the string would end
  // after the first two bytes. The line endings and the high bytes would show any text conversion.
  std::string bytes("\xff\xd8\x00\x01 binary\r\n\x00tail", 18);
  ASSERT_EQ(Insert(Write("0001.jpg", bytes), e), 0);
  ASSERT_EQ(Insert(Write("0002.jpg", "second image"), other), 0);
  EXPECT_EQ(Count(e), 1);
  EXPECT_EQ(Count(other), 1);
  std::string out = dir + "/out.jpg";
  ASSERT_EQ(DBGetChkImg(e, out.data()), 0);
  EXPECT_EQ(Read(out), bytes);
  // The second image has 12 bytes and the first 18, so leftovers of the longer one would show if
  // the file were not cut.
  ASSERT_EQ(DBGetChkImg(other, out.data()), 0);  // replaces the file
  EXPECT_EQ(Read(out), "second image");
  std::vector<ACC_INFO> r = LoadRegister(a);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].ChkImg, 1);
}

TEST_F(ImageTest, NoImageAnswers100AndWritesNothing) {
  std::string out = dir + "/none.jpg";
  EXPECT_EQ(DBGetChkImg(1, out.data()), 100);  // a store without any image
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -5);
  // Same account, date and amount as e, so only the entry number can tell which of them owns the
  // image.
  ULONG f = AddEntry(a, "01-01-2021", -5);
  ASSERT_EQ(Insert(Write("x.jpg", "x"), f), 0);
  EXPECT_EQ(DBGetChkImg(e, out.data()), 100);
  // Finding no image must not leave an empty output file behind.
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  EXPECT_EQ(Count(e), 0);
}

TEST_F(ImageTest, TwoImagesOfOneEntry) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -5);
  ASSERT_EQ(Insert(Write("a.jpg", "first"), e), 0);
  ASSERT_EQ(Insert(Write("b.jpg", "second"), e), 0);
  // A store that counts at most one image answers 1 even after two inserts.
  EXPECT_EQ(Count(e), traits().max_images_counted == 1 ? 1 : 2);
  std::string out = dir + "/out.jpg";
  ASSERT_EQ(DBGetChkImg(e, out.data()), 0);
  std::string got = Read(out);
  // Which of the two images is exported is left open, but it has to be one of them whole, not a
  // mixture.
  EXPECT_TRUE(got == "first" || got == "second") << got;
}

TEST_F(ImageTest, MissingSourceIsReportedNotCounted) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -5);
  std::string missing = dir + "/no such file.jpg";
  // Called directly rather than through Insert, so that a plausible length of 10 comes with a file
  // that does not exist.
  EXPECT_NE(DBInsertChkImg(missing.data(), 10, e), 0);
  EXPECT_EQ(Count(e), 0);
  std::string out = dir + "/out.jpg";
  EXPECT_EQ(DBGetChkImg(e, out.data()), 100);
}

TEST_F(ImageTest, ReadOnlySourceIsStored) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -5);
  std::string path = Write("ro.jpg", "read only bytes");
  // Without write permission, a store that opened its source for writing would normally fail here.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(Insert(path, e), 0);
  EXPECT_EQ(Count(e), 1);
  std::string out = dir + "/out.jpg";
  ASSERT_EQ(DBGetChkImg(e, out.data()), 0);
  EXPECT_EQ(Read(out), "read only bytes");
}

TEST_F(ImageTest, MirrorShowsTheImageItIsToldTo) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  // Each entry names the other, so the link takes three steps: insert e, insert m with e's number,
  // then update e with m's number. The numbers are known only after the inserts.
  ACC_INFO e = MakeEntry(a, "01-01-2021", -5);
  e.CrossAcc = b;
  char err[512] = "";
  ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
  ACC_INFO m = MakeEntry(b, "01-01-2021", 5);
  m.CrossRec = 1;
  m.CrossAcc = a;
  m.CrossNum = e.Record_Number;
  ASSERT_EQ(DBInsertAccountInfo(&m, 1, err), 0);
  e.CrossNum = m.Record_Number;
  ASSERT_EQ(DBUpdateAccountInfoCross(&e), 0);
  // The image goes to the first entry only. Whether the mirror's row in the other account shows it
  // depends on the store.
  ASSERT_EQ(Insert(Write("c.jpg", "check"), e.Record_Number), 0);
  std::vector<ACC_INFO> r = LoadRegister(b);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ChkImg, traits().mirror_shows_first_entry_images ? 1 : 0);
}

TEST_F(ImageTest, UpdateAttachesAnImageAndIgnoresAMissingOne) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG n = AddEntry(a, "01-01-2021", -5);
  ACC_INFO b;
  std::memset(&b, 0, sizeof b);
  b.Record_Number = n;
  ASSERT_EQ(DBSelectAccount_Info(&b), 0);
  // Both records are equal, so the image path is the only thing the update brings.
  ACC_INFO c = b;
  std::string missing = dir + "/missing.jpg";
  // A missing image file must not make the update fail; it only leaves the count at 0.
  EXPECT_EQ(DBUpdateAccountInfo(&b, &c, missing.data()), 0);
  EXPECT_EQ(Count(n), 0);
  std::string path = Write("att.jpg", "attached");
  ASSERT_EQ(DBUpdateAccountInfo(&b, &c, path.data()), 0);
  EXPECT_EQ(Count(n), 1);
}

// An image stored from a file the caller has open: the store reads that open file, whatever
// its name leads to by then, and refuses an open file that is not a regular one.
TEST_F(ImageTest, AnOpenFileIsStoredFromThatFileNotFromItsName) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG kept = AddEntry(a, "01-01-2021", -5);
  ULONG pipe = AddEntry(a, "01-02-2021", -6);
  const std::string path = Write("check.jpg", "the checked bytes");
  // Opened before the rename below, so the descriptor keeps referring to the first file even after
  // its name is taken over.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The name now leads elsewhere: another file took its place.
  ASSERT_EQ(rename(Write("other.jpg", "other bytes").c_str(), path.c_str()), 0);
  // 17 is the length of "the checked bytes". The name is passed without its directory, and the
  // bytes must come from fd.
  ASSERT_EQ(DBInsertChkImgFile(const_cast<char*>("check.jpg"), fd, 17, kept), 0);
  close(fd);
  std::string out = dir + "/out.jpg";
  ASSERT_EQ(DBGetChkImg(kept, out.data()), 0);
  EXPECT_EQ(Read(out), "the checked bytes");

  const std::string fifo = dir + "/fifo.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK is needed because opening a FIFO for reading otherwise waits until a writer opens
  // it, and this case has none.
  const int pfd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pfd, 0);
  EXPECT_NE(DBInsertChkImgFile(const_cast<char*>("fifo.jpg"), pfd, 10, pipe), 0);
  close(pfd);
  // The refusal must also leave the entry without a counted image.
  EXPECT_EQ(Count(pipe), 0);
}

}  // namespace

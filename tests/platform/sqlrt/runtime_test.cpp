// The runtime's contract: host-variable conversions and their errors, cursors, units of
// work, file references, the program identity, connect and CREATE DATABASE, date texts.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "sqlfunctions.h"
#include "sqlrt.h"

namespace {

// K is the primary key, so a second insert of the same key fails with SQL_RC_DUPLICATE. IF NOT
// EXISTS makes the script harmless on a database file that already holds T.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS T (K INTEGER PRIMARY KEY, S TEXT, N INTEGER, D REAL, B BLOB);";

// Tests pick a statement by the first field, so these numbers must stay in step with the calls
// below. Sections 4 and 13 have the first flag set and are the ones opened as cursors. Section 1
// has the second flag and no text, because Dynamic prepares its statement at run time. Section 11
// has neither text nor flag, so executing it must give SQL_RC_NO_STATEMENT.
const sqla_section kSections[] = {
    {1, false, true, nullptr},
    {2, false, false, "INSERT INTO T (K, S, N, D) VALUES (?, ?, ?, ?)"},
    {3, false, false, "SELECT S, N, D FROM T WHERE K = ?"},
    {4, true, false, "SELECT K FROM T ORDER BY K"},
    {5, false, false, "UPDATE T SET S = ? WHERE K = ?"},
    {6, false, false, "INSERT INTO T (K, B) VALUES (?, ?)"},
    {7, false, false, "SELECT B FROM T WHERE K = ?"},
    {8, false, false, "SELECT K FROM T"},
    {9, false, false, "SELECT SQL_USA(SQL_DATE(?))"},
    {10, false, false, "SELECT COUNT(*) FROM T"},
    {11, false, false, nullptr},
    {12, false, false, "PRAGMA max_page_count = 8"},
    {13, true, false, "SELECT K, S FROM T ORDER BY K"},
    {14, false, false, "DELETE FROM T WHERE K = ?"},
    {15, false, false, "SELECT SQL_USA(?)"},
};

const sqla_package kPackage = {"TESTER", "RTTEST", "tok00001", kSchema, kSections,
                               std::size(kSections)};
// Owner, package name and token must equal those in kPackage; a differing token alone is enough to
// have a call refused with SQL_RC_TOKEN.
const sqla_program_id kProgram = {"TESTER", "RTTEST", "tok00001"};
const sqla_runtime_info kInfo = {{'S', 'Q', 'L', 'A', 'R', 'T', 'I', 'N'}};

// Shared by all calls in the process. Each Call reports into it, so sqlerrd, sqlwarn and sqlerrmc
// must be read before the next Call.
struct sqlca g_ca;

// Runs one statement the way a precompiled program does: start, fill the input and output
// descriptors, call, stop. The entries of in follow the order of the parameter markers and those
// of out the order of the selected columns. The answer is the SQL code left in g_ca.
int32_t Call(uint16_t kind, uint16_t section, std::initializer_list<sqla_setd_list> in = {},
             std::initializer_list<sqla_setd_list> out = {},
             const sqla_program_id* pid = &kProgram) {
  sqlastrt(pid, &kInfo, &g_ca);
  if (in.size()) {
    sqlaaloc(2, uint16_t(in.size()), 1, nullptr);
    sqlasetda(2, 0, uint16_t(in.size()), in.begin(), nullptr);
  }
  if (out.size()) {
    sqlaaloc(3, uint16_t(out.size()), 1, nullptr);
    sqlasetda(3, 0, uint16_t(out.size()), out.begin(), nullptr);
  }
  // Descriptor 2 carries input and 3 output. Zero stands for no descriptor, so a number is passed
  // only if its list was filled in this same call.
  sqlacall(kind, section, in.size() ? 2 : 0, out.size() ? 3 : 0, nullptr);
  sqlastop(nullptr);
  return g_ca.sqlcode;
}

// The size is that of the whole buffer with its terminator, so a buffer of 5 takes at most 4
// characters.
sqla_setd_list Str(char* s, uint32_t size) { return {SQL_TYP_CSTR, size, s, nullptr}; }
// The indicator works both ways: -1 on input sends NULL, and on output it receives -1 for NULL or
// the full length of a text that was cut.
sqla_setd_list NStr(char* s, uint32_t size, int16_t* ind) { return {SQL_TYP_NCSTR, size, s, ind}; }
sqla_setd_list I16(int16_t* v) { return {SQL_TYP_SMALL, 2, v, nullptr}; }
sqla_setd_list I32(int32_t* v) { return {SQL_TYP_INTEGER, 4, v, nullptr}; }
sqla_setd_list F64(double* v) { return {SQL_TYP_FLOAT, 8, v, nullptr}; }

int32_t Connect(const char* name = "RTDB") {
  char db[9] = {};
  // Copying at most 8 characters into 9 zeroed bytes keeps the terminator, even for a name of
  // exactly 8 such as "bad name".
  std::strncpy(db, name, 8);
  return Call(SQLA_CONNECT, SQLA_CONNECT_TO, {Str(db, sizeof db)});
}

// Leaves the row uncommitted, so callers decide its fate with a commit, a rollback or a reset. The
// text must be shorter than 64 characters for the copy to keep its terminator.
int32_t Insert(int32_t key, const char* text, int32_t number, double d) {
  char s[64];
  std::strncpy(s, text, sizeof s);
  return Call(SQLA_EXECUTE, 2, {I32(&key), Str(s, sizeof s), I32(&number), F64(&d)});
}

int32_t Count() {
  // Starting at -1 keeps a failed select from looking like an empty table.
  int32_t n = -1;
  EXPECT_EQ(Call(SQLA_EXECUTE, 10, {}, {I32(&n)}), 0);
  return n;
}

// Gives each test its own directory, database and connection. A test may reset or reconnect as it
// likes, since TearDown does not check the result of its reset.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "cvl_sqlrt_XXXXXX";
    // mkdtemp writes the unique name over the XXXXXX in place, so tmpl holds the real path only
    // after this line.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Must come before Connect, which makes the database file in the directory this variable
    // names.
    setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
    ASSERT_EQ(sqlrt_bind_package(&kPackage), 0);
    ASSERT_EQ(Connect(), 0) << g_ca.sqlerrmc;
  }
  void TearDown() override {
    // Closes the database before its directory is removed.
    Call(SQLA_CONNECT, SQLA_CONNECT_RESET);
    // With an error code remove_all does not throw, so a failed clean-up cannot break off the test
    // run.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(RuntimeTest, ConnectCreatesTheDatabaseFileInTheDirectorySetting) {
  EXPECT_TRUE(std::filesystem::exists(Path("RTDB.db")));
  ASSERT_EQ(Insert(1, "a", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_COMMIT, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("RTDB.db-wal")));  // write-ahead log
  sqlite3* other = nullptr;  // another program on the same database is kept out
  // Opening succeeds because SQLite does not touch the file's locks until the first statement,
  // which is where the other connection is turned away.
  ASSERT_EQ(sqlite3_open(Path("RTDB.db").c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr), SQLITE_BUSY);
  sqlite3_close(other);
  Call(SQLA_CONNECT, SQLA_CONNECT_RESET);
  int32_t n = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 10, {}, {I32(&n)}), SQL_RC_NOT_CONNECTED);
  setenv("CVL_FINANCE_DIR", Path("missing").c_str(), 1);
  // A missing directory is reported, not created.
  EXPECT_EQ(Connect(), SQL_RC_NO_DIRECTORY);
  // The setting still names the missing directory here, yet the code is that of the bad name, so
  // the name is judged first.
  EXPECT_EQ(Connect("bad name"), -1001);
  setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
  EXPECT_EQ(Connect(), 0);
}

TEST_F(RuntimeTest, ProgramIdentityMustMatchTheBoundPackage) {
  sqla_program_id other_token = kProgram;
  std::memcpy(other_token.token, "tok00002", 8);
  int32_t n = 0;
  // The package name matches and only the token differs, which sets this case apart from the
  // unknown package below.
  EXPECT_EQ(Call(SQLA_EXECUTE, 10, {}, {I32(&n)}, &other_token), SQL_RC_TOKEN);
  sqla_program_id unknown = kProgram;
  std::strcpy(unknown.package, "NOPKG");
  EXPECT_EQ(Call(SQLA_EXECUTE, 10, {}, {I32(&n)}, &unknown), SQL_RC_PACKAGE);
  EXPECT_EQ(Call(SQLA_EXECUTE, 11), SQL_RC_NO_STATEMENT);  // unassigned section
  EXPECT_EQ(Call(SQLA_EXECUTE, 40), SQL_RC_NO_STATEMENT);  // no such section
  // Section 10 has a statement but is not marked as a cursor, so it can be executed but not
  // opened.
  EXPECT_EQ(Call(SQLA_OPEN, 10), SQL_RC_NOT_CURSOR);
}

TEST_F(RuntimeTest, NumbersOutsideTheHostVariableOverflow) {
  // 70000 is above 32767, the largest 16-bit value, while -32768 in the next row is the smallest
  // that still fits.
  ASSERT_EQ(Insert(1, "x", 70000, 1.0), 0);
  ASSERT_EQ(Insert(2, "y", -32768, 1.0), 0);
  int32_t key = 1;
  char s[8];
  // A marker value: if it is still 7 after the overflow, nothing was stored, not even the low 16
  // bits of 70000.
  int16_t small = 7;
  double d = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {Str(s, sizeof s), I16(&small), F64(&d)}),
            SQL_RC_OVERFLOW);
  EXPECT_EQ(small, 7);  // left as it was
  int32_t wide = 0;
  // The same row read into a 32-bit variable succeeds, so the refusal came from the variable's
  // width and not from the row.
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {Str(s, sizeof s), I32(&wide), F64(&d)}), 0);
  EXPECT_EQ(wide, 70000);
  key = 2;
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {Str(s, sizeof s), I16(&small), F64(&d)}), 0);
  EXPECT_EQ(small, -32768);
}

TEST_F(RuntimeTest, NullNeedsAnIndicator) {
  int32_t key = 1;
  // A negative indicator makes the input NULL, whatever the text buffer holds.
  int16_t null_ind = -1;
  char none[4] = "";
  int32_t n = 5;
  double d = 0;
  ASSERT_EQ(Call(SQLA_EXECUTE, 2,
                 {I32(&key), NStr(none, sizeof none, &null_ind), I32(&n), F64(&d)}),
            0);
  char s[8] = "old";
  // Column S is NULL and this variable has no indicator to say so, so the select must fail instead
  // of handing back an empty text.
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {Str(s, sizeof s), I32(&n), F64(&d)}),
            SQL_RC_NULL_NO_IND);
  int16_t ind = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {NStr(s, sizeof s, &ind), I32(&n), F64(&d)}), 0);
  EXPECT_EQ(ind, -1);
  EXPECT_STREQ(s, "");  // emptied
  EXPECT_EQ(n, 5);
}

TEST_F(RuntimeTest, TextOutputNeverPassesItsBuffer) {
  ASSERT_EQ(Insert(1, "abcdefghij", 0, 0), 0);
  // The guard lies directly behind the field, so a write past the field's 5 bytes would change a
  // '#' there.
  struct {
    char field[5];
    char guard[8];
  } buf;
  std::memset(&buf, '#', sizeof buf);
  int32_t key = 1, n = 0;
  double d = 0;
  int16_t ind = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)},
                 {NStr(buf.field, sizeof buf.field, &ind), I32(&n), F64(&d)}),
            0);
  // Of the ten characters stored, four fit beside the terminator.
  EXPECT_STREQ(buf.field, "abcd");
  EXPECT_EQ(std::string(buf.guard, 8), "########");
  // Cutting a text is a warning and not an error: the code above stays 0 and only this flag and
  // the indicator tell of it.
  EXPECT_EQ(g_ca.sqlwarn[1], 'W');
  EXPECT_EQ(ind, 10);  // the full length
}

TEST_F(RuntimeTest, CursorErrorsAndEnd) {
  int32_t k = 0;
  EXPECT_EQ(Call(SQLA_FETCH, 4, {}, {I32(&k)}), SQL_RC_CURSOR_NOT_OPEN);
  EXPECT_EQ(Call(SQLA_CLOSE, 4), SQL_RC_CURSOR_NOT_OPEN);
  // Key 2 goes in before key 1, so the order 1, 2 expected below has to come from the statement's
  // ORDER BY.
  ASSERT_EQ(Insert(2, "b", 0, 0), 0);
  ASSERT_EQ(Insert(1, "a", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_OPEN, 4), 0);
  EXPECT_EQ(Call(SQLA_OPEN, 4), SQL_RC_CURSOR_OPEN);
  ASSERT_EQ(Insert(3, "c", 0, 0), 0);  // rows were taken at OPEN
  std::vector<int32_t> keys;
  while (Call(SQLA_FETCH, 4, {}, {I32(&k)}) == 0) keys.push_back(k);
  EXPECT_EQ(g_ca.sqlcode, SQL_RC_NOT_FOUND);
  // Key 3, inserted after OPEN, is absent even though it would sort last and had not been reached.
  EXPECT_EQ(keys, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Call(SQLA_FETCH, 4, {}, {I32(&k)}), SQL_RC_NOT_FOUND);  // again at the end
  EXPECT_EQ(Call(SQLA_CLOSE, 4), 0);
  EXPECT_EQ(Call(SQLA_OPEN, 4), 0);  // reopens after a close
  EXPECT_EQ(Call(SQLA_CLOSE, 4), 0);
}

// A cursor gives the rows as they were at OPEN, whatever the program changes or undoes while
// it reads them, also after it has read some.
TEST_F(RuntimeTest, CursorKeepsTheRowsOfItsOpenThroughChangesMadeWhileItIsRead) {
  struct Case {
    const char* what;
    bool commit_first;  // the rows are committed before the cursor opens
    int32_t (*change)();
  };
  // The first three cases change rows the cursor has not reached, and key 25 would sort after the
  // last one. The last two end the unit of work itself. Lambdas without captures convert to the
  // plain function pointer in Case.
  const Case cases[] = {
      {"update ahead", true,
       [] {
         int32_t k = 3;
         char s[8] = "changed";
         return Call(SQLA_EXECUTE, 5, {Str(s, sizeof s), I32(&k)});
       }},
      {"delete ahead", true,
       [] {
         int32_t k = 3;
         return Call(SQLA_EXECUTE, 14, {I32(&k)});
       }},
      {"insert ahead", true, [] { return Insert(25, "new", 0, 0); }},
      {"rollback of the rows read", false, [] { return Call(SQLA_ROLLBACK, 0); }},
      {"commit", false, [] { return Call(SQLA_COMMIT, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t key : {1, 2, 3, 4}) {
      ASSERT_EQ(Insert(key, ("row" + std::to_string(key)).c_str(), 0, 0), 0);
    }
    // For the rollback case the rows must stay uncommitted, so that undoing the unit removes the
    // very rows being read.
    if (c.commit_first) ASSERT_EQ(Call(SQLA_COMMIT, 0), 0);
    ASSERT_EQ(Call(SQLA_OPEN, 13), 0);
    std::vector<std::string> rows;
    int32_t k = 0;
    char s[16] = "";
    // One row is read before the change, so the change always meets a cursor that is partly read.
    ASSERT_EQ(Call(SQLA_FETCH, 13, {}, {I32(&k), Str(s, sizeof s)}), 0);
    rows.push_back(std::to_string(k) + s);
    ASSERT_EQ(c.change(), 0);
    while (Call(SQLA_FETCH, 13, {}, {I32(&k), Str(s, sizeof s)}) == 0) {
      rows.push_back(std::to_string(k) + s);
      // While fetching, sqlerrd[2] counts the rows given so far: 2 after the second fetch, 4 after
      // the last.
      EXPECT_EQ(g_ca.sqlerrd[2], static_cast<int32_t>(rows.size()));
    }
    EXPECT_EQ(g_ca.sqlcode, SQL_RC_NOT_FOUND);
    EXPECT_EQ(rows, (std::vector<std::string>{"1row1", "2row2", "3row3", "4row4"}));
    EXPECT_EQ(Call(SQLA_CLOSE, 13), 0);
    // Empties the table for the next case. The codes are ignored because some keys are not there:
    // 25 exists only after the insert case, and after the rollback none do.
    for (int32_t key : {1, 2, 3, 4, 25}) Call(SQLA_EXECUTE, 14, {I32(&key)});
    ASSERT_EQ(Call(SQLA_COMMIT, 0), 0);
  }
}

TEST_F(RuntimeTest, ChangesAndSingleRowSelects) {
  ASSERT_EQ(Insert(1, "a", 0, 0), 0);
  char s[8] = "new";
  int32_t key = 9;
  // An update that matches no row answers like an empty select, not with 0.
  EXPECT_EQ(Call(SQLA_EXECUTE, 5, {Str(s, sizeof s), I32(&key)}), SQL_RC_NOT_FOUND);
  key = 1;
  EXPECT_EQ(Call(SQLA_EXECUTE, 5, {Str(s, sizeof s), I32(&key)}), 0);
  EXPECT_EQ(g_ca.sqlerrd[2], 1);

  EXPECT_EQ(Insert(1, "dup", 0, 0), SQL_RC_DUPLICATE);
  EXPECT_EQ(Count(), 1);  // the refused row left nothing

  int32_t k = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 8, {}, {I32(&k)}), 0);  // one row
  ASSERT_EQ(Insert(2, "b", 0, 0), 0);
  // The same statement passed with one row in the table. A single-row select is refused once a
  // second row qualifies.
  EXPECT_EQ(Call(SQLA_EXECUTE, 8, {}, {I32(&k)}), SQL_RC_MORE_ROWS);
  key = 7;
  int32_t n = 0;
  double d = 0;
  EXPECT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)}, {Str(s, sizeof s), I32(&n), F64(&d)}),
            SQL_RC_NOT_FOUND);
  EXPECT_STREQ(s, "new");  // untouched
  // Descriptors that do not fit the statement.
  EXPECT_EQ(Call(SQLA_EXECUTE, 5, {Str(s, sizeof s)}), SQL_RC_DESCRIPTOR);
}

// Row 1 is committed and row 2 rolled back, which leaves 1. Row 3 is never committed explicitly,
// but the reset commits it, so the count after reconnecting is 2.
TEST_F(RuntimeTest, UnitsOfWork) {
  ASSERT_EQ(Insert(1, "kept", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_COMMIT, 0), 0);
  ASSERT_EQ(Insert(2, "dropped", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_ROLLBACK, 0), 0);
  EXPECT_EQ(Count(), 1);
  ASSERT_EQ(Insert(3, "reset commits", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_CONNECT, SQLA_CONNECT_RESET), 0);
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(Count(), 2);
  ASSERT_EQ(Call(SQLA_CONNECT, SQLA_CONNECT_RESET), 0);
  EXPECT_EQ(Call(SQLA_COMMIT, 0), SQL_RC_NOT_CONNECTED);
  EXPECT_EQ(Call(SQLA_CONNECT, SQLA_CONNECT_RESET), 0);  // nothing to reset
}

// Every byte value three times over, 768 bytes in all. Zero bytes and line ends are among them, so
// handling the image as text or as a C string would show.
std::vector<char> AllBytes() {
  std::vector<char> bytes;
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // This iterator reads raw bytes without skipping white space, and the empty braces are its end
  // position. A file that cannot be opened gives an empty vector.
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The structure starts zeroed and one byte of name is held back, so the name stays terminated. The
// length is given separately and leaves the terminator out.
sqla_blob_file FileRef(const std::string& path, uint32_t option) {
  sqla_blob_file ref{};
  std::strncpy(ref.name, path.c_str(), sizeof ref.name - 1);
  ref.name_length = static_cast<uint32_t>(path.size());
  ref.file_options = option;
  return ref;
}

TEST_F(RuntimeTest, FileReferencesRoundTripABinaryImage) {
  const std::vector<char> image = AllBytes();
  WriteBytes(Path("in.jpg"), image);
  WriteBytes(Path("out.jpg"), std::vector<char>(5000, 'x'));  // longer: must be replaced
  int32_t key = 1;
  sqla_blob_file in = FileRef(Path("in.jpg"), SQL_FILE_READ);
  ASSERT_EQ(Call(SQLA_EXECUTE, 6, {I32(&key), {SQL_TYP_BLOB_FILE, 267, &in, nullptr}}), 0)
      << g_ca.sqlerrmc;
  sqla_blob_file out = FileRef(Path("out.jpg"), SQL_FILE_OVERWRITE);
  int16_t ind = 0;
  ASSERT_EQ(Call(SQLA_EXECUTE, 7, {I32(&key)}, {{SQL_TYP_NBLOB_FILE, 267, &out, &ind}}), 0);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(out.data_length, image.size());
  // The old file had 5000 bytes and the image has 768, so equality also proves that no old tail
  // was left behind.
  EXPECT_EQ(ReadBytes(Path("out.jpg")), image);

  // A row without an image: the indicator says NULL and no file is written.
  ASSERT_EQ(Insert(2, "no image", 0, 0), 0);
  key = 2;
  sqla_blob_file none = FileRef(Path("none.jpg"), SQL_FILE_OVERWRITE);
  EXPECT_EQ(Call(SQLA_EXECUTE, 7, {I32(&key)}, {{SQL_TYP_NBLOB_FILE, 267, &none, &ind}}), 0);
  EXPECT_EQ(ind, -1);
  EXPECT_FALSE(std::filesystem::exists(Path("none.jpg")));
  EXPECT_EQ(Call(SQLA_EXECUTE, 7, {I32(&key)}, {{SQL_TYP_BLOB_FILE, 267, &none, nullptr}}),
            SQL_RC_NULL_NO_IND);
}

TEST_F(RuntimeTest, FileReferenceReadsOnlyARegularFileThatExists) {
  int32_t key = 1;
  // One path does not exist, and the other exists but is a directory.
  for (const std::string& path : {Path("missing.jpg"), dir_}) {
    sqla_blob_file in = FileRef(path, SQL_FILE_READ);
    EXPECT_EQ(Call(SQLA_EXECUTE, 6, {I32(&key), {SQL_TYP_BLOB_FILE, 267, &in, nullptr}}),
              SQL_RC_FILE)
        << path;
  }
  WriteBytes(Path("in.jpg"), AllBytes());
  // The file itself is readable here; the refusal is due to the option, since an input reference
  // has to ask for SQL_FILE_READ.
  sqla_blob_file wrong_option = FileRef(Path("in.jpg"), SQL_FILE_OVERWRITE);
  EXPECT_EQ(Call(SQLA_EXECUTE, 6, {I32(&key), {SQL_TYP_BLOB_FILE, 267, &wrong_option, nullptr}}),
            SQL_RC_FILE);
  // A file error must come before any row is stored, so none of the three attempts leaves a row
  // without its image.
  EXPECT_EQ(Count(), 0);
}

TEST_F(RuntimeTest, CommitNeverReportsLostWorkAsDurable) {
  ASSERT_EQ(Insert(1, "before the failure", 0, 0), 0);
  ASSERT_EQ(Call(SQLA_EXECUTE, 12), 0);  // a tiny database: the next image fills it
  // At SQLite's default page of 4096 bytes, 8 pages hold 32768 bytes, far fewer than these 200000.
  WriteBytes(Path("big.jpg"), std::vector<char>(200000, 'x'));
  int32_t key = 2;
  sqla_blob_file in = FileRef(Path("big.jpg"), SQL_FILE_READ);
  EXPECT_EQ(Call(SQLA_EXECUTE, 6, {I32(&key), {SQL_TYP_BLOB_FILE, 267, &in, nullptr}}),
            SQL_RC_FULL);
  // When a database is full, SQLite may undo the statement alone or the whole transaction. Both
  // are accepted, provided the commit's code agrees with what the table then holds.
  int32_t commit = Call(SQLA_COMMIT, 0);
  if (commit == 0) {
    EXPECT_EQ(Count(), 1);  // the earlier row was kept and made durable
  } else {
    EXPECT_EQ(commit, SQL_RC_ROLLED_BACK);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Call(SQLA_COMMIT, 0), 0);  // reported once
  }
}

// Runs body in a child process that has the runtime's interrupt handler; answers the child's
// wait status and the SQL codes it reported with Report.
struct ChildRun {
  int status = 0;
  std::vector<int32_t> codes;
};
int g_report_fd = -1;
// Sends a code through the pipe at once, so it reaches the parent even if the child is killed
// right after. On failure _exit(4) gives a status the tests cannot take for a signal.
void Report(int32_t code) {
  if (write(g_report_fd, &code, sizeof code) != sizeof code) _exit(4);
}
template <typename Body>
ChildRun RunChild(Body body) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  // The child gets a copy of the parent's memory, so callers reset their connection first: an open
  // SQLite connection must not be carried across a fork.
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    g_report_fd = fds[1];
    // Installed in the child only, so the test process keeps its own handling of the signal.
    sqleisig_api(&g_ca);
    body();
    // _exit skips the exit handlers and output buffers inherited from the test process, which
    // would otherwise run or print twice.
    _exit(3);  // the body was to end the process by the signal
  }
  // The parent must give up its write end, or the read loop would never see the end of the pipe
  // after the child is gone.
  close(fds[1]);
  int32_t code;
  while (read(fds[0], &code, sizeof code) == sizeof code) run.codes.push_back(code);
  close(fds[0]);
  // Waiting comes after the pipe is drained, so the child cannot hang on a full pipe while the
  // parent waits for it.
  waitpid(pid, &run.status, 0);
  return run;
}

// Ctrl-C during uncommitted work: the unit is undone, every later statement fails with the
// interrupt's code (a commit too, so nothing after it is kept), and the program ends by the
// signal once CONNECT RESET has closed the database.
TEST_F(RuntimeTest, InterruptUndoesTheUnitFailsLaterStatementsAndEndsTheProgramAtReset) {
  ASSERT_EQ(Call(SQLA_CONNECT, SQLA_CONNECT_RESET), 0);
  ChildRun run = RunChild([] {
    Report(Connect());
    Report(Insert(1, "committed", 0, 0));
    Report(Call(SQLA_COMMIT, 0));
    Report(Insert(2, "undone", 0, 0));
    // raise returns only after the handler has run, so the interrupt falls exactly between the two
    // inserts.
    std::raise(SIGINT);  // between two statements of a unit of work
    Report(Insert(3, "after the interrupt", 0, 0));
    Report(Call(SQLA_COMMIT, 0));
    int32_t n = -1;
    Report(Call(SQLA_EXECUTE, 10, {}, {I32(&n)}));
    Report(Call(SQLA_CONNECT, SQLA_CONNECT_RESET));  // ends the process
  });
  ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGINT);
  // Four zeros come from connect, insert, commit and insert, then three refusals from insert,
  // commit and select. The reset's code is missing because the process ends inside that call.
  EXPECT_EQ(run.codes, (std::vector<int32_t>{0, 0, 0, 0, SQL_RC_INTERRUPTED, SQL_RC_INTERRUPTED,
                                             SQL_RC_INTERRUPTED}));
  ASSERT_EQ(Connect(), 0) << g_ca.sqlerrmc;
  EXPECT_EQ(Count(), 1);  // exactly what was committed
  char text[64] = "";
  int32_t number = 0;
  double d = 0;
  int32_t key = 1;
  ASSERT_EQ(Call(SQLA_EXECUTE, 3, {I32(&key)},
                 {Str(text, sizeof text), I32(&number), F64(&d)}), 0);
  EXPECT_STREQ(text, "committed");
}

// With nothing uncommitted the interrupt ends the program at once (nothing can be lost), and
// so does a second interrupt while the first is being taken.
TEST_F(RuntimeTest, InterruptWithNothingUncommittedOrASecondOneEndsTheProgramAtOnce) {
  ASSERT_EQ(Call(SQLA_CONNECT, SQLA_CONNECT_RESET), 0);
  ChildRun idle = RunChild([] {
    Report(Connect());
    Report(Insert(1, "committed", 0, 0));
    Report(Call(SQLA_COMMIT, 0));
    // The commit has just closed the unit, so this ends the child at once and only three codes
    // arrive.
    std::raise(SIGINT);
    Report(Insert(2, "never run", 0, 0));
  });
  ASSERT_TRUE(WIFSIGNALED(idle.status)) << "status " << idle.status;
  EXPECT_EQ(WTERMSIG(idle.status), SIGINT);
  EXPECT_EQ(idle.codes, (std::vector<int32_t>{0, 0, 0}));

  ChildRun twice = RunChild([] {
    Report(Connect());
    Report(Insert(2, "undone", 0, 0));
    // Row 2 is uncommitted, so this first signal is taken by the handler and the child runs on.
    // The insert after it is refused, and the second raise then ends the process without a reset.
    std::raise(SIGINT);
    Report(Insert(3, "refused", 0, 0));
    std::raise(SIGINT);
    Report(Insert(4, "never run", 0, 0));
  });
  ASSERT_TRUE(WIFSIGNALED(twice.status)) << "status " << twice.status;
  EXPECT_EQ(WTERMSIG(twice.status), SIGINT);
  EXPECT_EQ(twice.codes, (std::vector<int32_t>{0, 0, SQL_RC_INTERRUPTED}));

  ASSERT_EQ(Connect(), 0) << g_ca.sqlerrmc;
  // Only row 1 of the first child was committed. Row 2 is gone although the second child never
  // closed its database.
  EXPECT_EQ(Count(), 1);
}

// Prepares the text into section 1 and then executes that section as a separate call. If the
// prepare fails its code is the answer and nothing is executed.
int32_t Dynamic(const std::string& text) {
  sqlastrt(&kProgram, &kInfo, &g_ca);
  sqlastls(static_cast<uint32_t>(text.size()), text.c_str(), nullptr);
  sqlacall(SQLA_PREPARE, 1, 0, 0, nullptr);
  sqlastop(nullptr);
  if (g_ca.sqlcode != 0) return g_ca.sqlcode;
  return Call(SQLA_EXECUTE, 1);
}

TEST_F(RuntimeTest, CreateDatabaseOnADirectory) {
  std::filesystem::create_directory(Path("drive"));
  ASSERT_EQ(Dynamic("CREATE DATABASE NEWDB ON " + Path("drive")), 0) << g_ca.sqlerrmc;
  EXPECT_TRUE(std::filesystem::exists(Path("drive/NEWDB.db")));
  EXPECT_EQ(Count(), 0);  // connected to it, tables made
  EXPECT_EQ(Dynamic("CREATE DATABASE NEWDB ON " + Path("drive")), SQL_RC_DB_EXISTS);
  EXPECT_EQ(Dynamic("CREATE DATABASE NEWDB ON " + Path("nowhere")), SQL_RC_BAD_PATH);
  // This path exists but is no directory, and is refused like one that does not exist.
  WriteBytes(Path("plainfile"), {'x'});
  EXPECT_EQ(Dynamic("CREATE DATABASE NEWDB ON " + Path("plainfile")), SQL_RC_BAD_PATH);
  // A name with a path in it would put the file outside the given directory, so it is refused as a
  // bad name.
  EXPECT_EQ(Dynamic("CREATE DATABASE ../X ON " + Path("drive")), -1001);
  EXPECT_EQ(Dynamic("DROP TABLE T"), SQL_RC_SYNTAX);
  EXPECT_EQ(Call(SQLA_EXECUTE, 1), SQL_RC_NO_STATEMENT);  // nothing prepared
}

// Section 9 passes the text through SQL_DATE and then SQL_USA. Two-digit years go to both
// centuries: 99 gives 1999 and 05 gives 2005. Among the refusals, 2023 has no 29 February and
// "3-5/2024" mixes its separators.
TEST_F(RuntimeTest, DatesInEveryFormComeBackUsaStyle) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused with -181
  } cases[] = {
      {"03-05-2024", "03/05/2024"}, {"3/5/2024", "03/05/2024"},   {"2024-3-5", "03/05/2024"},
      {"12/31/99", "12/31/1999"},   {"1/2/05", "01/02/2005"},     {" 02/29/2024 ", "02/29/2024"},
      {"01/01/1111", "01/01/1111"}, {"1995-2-28", "02/28/1995"},  {" 3/ 5/2024", "03/05/2024"},
      {"02/29/2023", nullptr},
      {"13/01/2024", nullptr},      {"2024/03/05x", nullptr},     {"3-5/2024", nullptr},
      {"TODAY", nullptr},           {"00/10/2024", nullptr},
  };
  for (const Case& c : cases) {
    char in[16];
    std::strncpy(in, c.in, sizeof in);
    // Ten characters of MM/DD/YYYY and the terminator.
    char out[11] = "";
    int32_t rc = Call(SQLA_EXECUTE, 9, {Str(in, sizeof in)}, {Str(out, sizeof out)});
    if (c.out) {
      EXPECT_EQ(rc, 0) << c.in;
      EXPECT_STREQ(out, c.out) << c.in;
    } else {
      EXPECT_EQ(rc, SQL_RC_DATETIME) << c.in;
    }
  }
  // The parser is called directly here, without a statement around it.
  EXPECT_FALSE(sqlrt::ParseDate("").has_value());
}

// SQL_USA over text as a table holds it: the stored form and any other form of a valid date
// come back alike, and no text that is not a real date passes for one.
TEST_F(RuntimeTest, StoredDateTextsComeBackUsaStyleOrAreRefused) {
  struct Case {
    const char* stored;
    const char* out;  // nullptr: refused with -181
  } cases[] = {
      {"2024-03-05", "03/05/2024"}, {"2000-02-29", "02/29/2000"}, {"1980-12-31", "12/31/1980"},
      {"2024-3-5", "03/05/2024"},   {" 2024-03-05", "03/05/2024"}, {"03/05/2024", "03/05/2024"},
      {"2100-02-29", nullptr},      {"2023-02-29", nullptr},       {"2024-04-31", nullptr},
      {"2024-13-01", nullptr},      {"2024-00-10", nullptr},       {"0000-01-01", nullptr},
      {"2024x03-05", nullptr},      {"2024-03-0a", nullptr},       {"", nullptr},
  };
  for (const Case& c : cases) {
    char in[16];
    std::strncpy(in, c.stored, sizeof in);
    char out[11] = "";
    int32_t rc = Call(SQLA_EXECUTE, 15, {Str(in, sizeof in)}, {Str(out, sizeof out)});
    if (c.out) {
      EXPECT_EQ(rc, 0) << c.stored;
      EXPECT_STREQ(out, c.out) << c.stored;
    } else {
      EXPECT_EQ(rc, SQL_RC_DATETIME) << c.stored;
    }
  }
}

// A package whose sections are not listed in the order of their numbers runs each by its
// number all the same.
TEST_F(RuntimeTest, SectionsAreFoundByNumberInAnyOrder) {
  // Each statement answers ten times its number. Taking sections by position would run the first
  // entry for number 1 and give 30 instead of 10. Static storage keeps the bound package's
  // pointers valid after the test ends.
  static const sqla_section sections[] = {
      {3, false, false, "SELECT 30"}, {1, false, false, "SELECT 10"}, {2, false, false, "SELECT 20"}};
  static const sqla_package gaps = {"TESTER", "RTGAPS", "tok00002", nullptr, sections,
                                    std::size(sections)};
  static const sqla_program_id program = {"TESTER", "RTGAPS", "tok00002"};
  ASSERT_EQ(sqlrt_bind_package(&gaps), 0);
  for (int32_t n : {1, 2, 3}) {
    int32_t value = -1;
    EXPECT_EQ(Call(SQLA_EXECUTE, uint16_t(n), {}, {I32(&value)}, &program), 0) << n;
    EXPECT_EQ(value, n * 10);
  }
  int32_t value = -1;
  EXPECT_EQ(Call(SQLA_EXECUTE, 4, {}, {I32(&value)}, &program), SQL_RC_NO_STATEMENT);
}

}  // namespace

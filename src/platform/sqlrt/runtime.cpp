// The runtime calls: statement frame, connection, units of work, static and dynamic
// statements, cursors held per section.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "filecheck.h"
#include "hostvars.h"
#include "sqlfunctions.h"
#include "sqlrt.h"

namespace {

// An open cursor steps its statement at each FETCH, inside the unit of work that opened it,
// so it reads one consistent state of the database without holding its rows. Before the
// connection changes data or rolls back while a cursor is stepping, the cursor takes the
// rows it has still to give (Hold): it yields the rows as they were at OPEN whatever the
// program does in between.
struct Cursor {
  bool open = false;
  sqlite3_stmt* stmt = nullptr;  // stepping; null once held or ended
  int columns = 0;
  std::vector<sqlite3_value*> current;  // the stepped row's columns, reused for every row
  std::vector<sqlite3_value*> held;  // rows taken by Hold, columns after columns
  size_t next_held = 0;  // first value of the next held row
  int32_t fetched = 0;  // rows given so far
  int32_t failed = 0;  // the code of the failure that ended the rows, answered again

  void Release() {
    if (stmt != nullptr) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      stmt = nullptr;
    }
  }
  void Clear() {
    Release();
    for (sqlite3_value* v : held) sqlite3_value_free(v);
    held.clear();
    current.clear();
    next_held = 0;
    fetched = 0;
    failed = 0;
    open = false;
  }
};

using SectionKey = std::pair<const sqla_package*, uint16_t>;

struct Runtime {
  std::map<std::string, const sqla_package*> packages;  // by package name

  sqlite3* db = nullptr;
  std::string path;  // the database file of the connection
  std::map<SectionKey, sqlite3_stmt*> statements;  // prepared once per connection
  std::map<SectionKey, Cursor> cursors;
  sqlite3_stmt* begin = nullptr;  // BEGIN, prepared once per connection
  bool work_lost = false;  // a failed statement made the database roll the unit of work back
  bool deliver_interrupt = false;  // CONNECT RESET closed the database after an interrupt

  // The statement being run, between sqlastrt and sqlastop.
  sqlca* ca = nullptr;
  const sqla_package* package = nullptr;
  int32_t start_error = 0;  // identity or descriptor error found before sqlacall
  std::vector<sqla_setd_list> da[2];  // input, output
  std::string dynamic_text;  // from sqlastls
  std::string prepared_dynamic;  // the dynamic section's text after PREPARE

  // The whole cause of the last failure, and the sqlca it was reported in (for sqlaintp).
  std::string message;
  const sqlca* message_ca = nullptr;
};

int32_t HoldOpenCursors(Runtime& rt, sqlca& ca);

Runtime& State() {
  static Runtime rt;
  return rt;
}

}  // namespace

namespace sqlrt {

void SetMessage(sqlca& ca, const std::string& text) {
  size_t n = std::min(text.size(), sizeof ca.sqlerrmc - 1);
  std::memcpy(ca.sqlerrmc, text.data(), n);
  ca.sqlerrmc[n] = '\0';
  ca.sqlerrml = static_cast<int16_t>(n);
  Runtime& rt = State();
  try {
    rt.message = text;
    rt.message_ca = &ca;
  } catch (...) {  // short of memory: sqlerrmc holds what fits
    rt.message.clear();
    rt.message_ca = nullptr;
  }
}

}  // namespace sqlrt

namespace {

// Interrupts (SIGINT, Ctrl-C). The handler only reads and writes these flags and calls
// sqlite3_interrupt, which may be called from a signal handler.
volatile sig_atomic_t g_running = 0;  // a statement is being run (inside sqlacall)
volatile sig_atomic_t g_unit_open = 0;  // the connection holds changes not yet committed
volatile sig_atomic_t g_interrupted = 0;  // an interrupt was taken; statements fail until reset
sqlite3* volatile g_db = nullptr;  // the connection, for the handler

// An interrupt while a statement runs or while work is uncommitted is taken by the runtime:
// the running statement is cancelled and every statement after it fails with
// SQL_RC_INTERRUPTED until CONNECT RESET, which closes the database and then ends the program
// by the same signal. With nothing uncommitted and no statement running, or on a second
// interrupt, the signal takes its default course at once: nothing can be lost then.
void OnInterrupt(int sig) {
  sqlite3* db = g_db;
  if (db != nullptr && !g_interrupted && (g_running || g_unit_open)) {
    g_interrupted = 1;
    if (g_running) sqlite3_interrupt(db);
    return;
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

using sqlrt::SetMessage;

void ResetCa(sqlca& ca) {
  State().message.clear();
  State().message_ca = nullptr;
  std::memset(&ca, 0, sizeof ca);
  std::memcpy(ca.sqlcaid, "SQLCA   ", 8);
  ca.sqlcabc = sizeof ca;
  std::memcpy(ca.sqlerrp, "SQLRT   ", 8);
  std::memset(ca.sqlwarn, ' ', sizeof ca.sqlwarn);
  std::memcpy(ca.sqlstate, "00000", 5);
}

// True when a file of the database has grown to the process's file-size limit: a write that
// crosses the limit is cut short without an error of its own, which SQLite reports as a full
// disk.
bool AtFileSizeLimit(sqlite3* db) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  const char* name = sqlite3_db_filename(db, "main");
  if (name == nullptr || *name == '\0') return false;
  for (const char* suffix : {"", "-wal", "-journal"}) {
    struct stat st {};
    const std::string path = std::string(name) + suffix;
    if (stat(path.c_str(), &st) == 0 && static_cast<rlim_t>(st.st_size) >= limit.rlim_cur) {
      return true;
    }
  }
  return false;
}

// The SQL code of a failed write of the file system, told apart by the system's error:
// the file-size limit (EFBIG), a full disk (ENOSPC), or another error of the device.
int32_t FileSystemError(sqlite3* db, int rc, sqlca& ca) {
  const int err = db ? sqlite3_system_errno(db) : 0;
  if (err == EFBIG || (db != nullptr && AtFileSizeLimit(db))) {
    SetMessage(ca, "the file has reached the largest size allowed");
    return SQL_RC_FILE_LIMIT;
  }
  if (err == ENOSPC || (rc & 0xff) == SQLITE_FULL) {
    SetMessage(ca, "the disk is full");
    return SQL_RC_FULL;
  }
  return SQL_RC_IO;
}

// The SQL code of an SQLite failure. A message that starts with "SQLnnnn" (raised by the
// schema's rules or the runtime's functions) carries its own code.
int32_t MapError(sqlite3* db, int rc, sqlca& ca) {
  if ((rc & 0xff) == SQLITE_NOMEM) {
    SetMessage(ca, "not enough memory");
    return SQL_RC_NO_MEMORY;
  }
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  SetMessage(ca, msg ? msg : "");
  if (msg && std::strncmp(msg, "SQL", 3) == 0 && std::isdigit((unsigned char)msg[3]) &&
      std::isdigit((unsigned char)msg[4]) && std::isdigit((unsigned char)msg[5]) &&
      std::isdigit((unsigned char)msg[6])) {
    return -std::atoi(std::string(msg + 3, 4).c_str());
  }
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return SQL_RC_DUPLICATE;
    case SQLITE_CONSTRAINT_NOTNULL:
      return SQL_RC_NOT_NULL;
    case SQLITE_CONSTRAINT_CHECK:
      return SQL_RC_CHECK;
    case SQLITE_CONSTRAINT_TRIGGER:
      return SQL_RC_RAISED;
    default:
      break;
  }
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return SQL_RC_LOCKED;
    case SQLITE_FULL:
    case SQLITE_IOERR:
      return FileSystemError(db, rc, ca);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      SetMessage(ca, "the database file is damaged");
      return SQL_RC_DAMAGED;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
      return SQL_RC_IO;
    case SQLITE_INTERRUPT:
      return SQL_RC_INTERRUPTED;
    default:
      return SQL_RC_SYSTEM;
  }
}

void CloseConnection(Runtime& rt) {
  for (auto& [key, cursor] : rt.cursors) cursor.Clear();
  rt.cursors.clear();
  for (auto& [key, stmt] : rt.statements) sqlite3_finalize(stmt);
  rt.statements.clear();
  sqlite3_finalize(rt.begin);
  rt.begin = nullptr;
  rt.prepared_dynamic.clear();
  rt.work_lost = false;
  g_db = nullptr;
  g_unit_open = 0;
  if (rt.db != nullptr) sqlite3_close_v2(rt.db);
  rt.db = nullptr;
  rt.path.clear();
}

// MapError for a failure while connecting to the file at path: a damaged file is named.
int32_t ConnectError(sqlite3* db, int rc, const std::string& path, sqlca& ca) {
  const int32_t code = MapError(db, rc, ca);
  if (code == SQL_RC_DAMAGED) SetMessage(ca, sqlrt::DamagedWords(path, ""));
  return code;
}

// PRAGMA quick_check: every page of every table and index is read and its structure checked.
// SQL_RC_OK, SQL_RC_DAMAGED with words naming the file, or the code of a failure to run it.
int32_t QuickCheck(sqlite3* db, const std::string& path, sqlca& ca) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  int32_t code = SQL_RC_OK;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text == nullptr || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0) {
      SetMessage(ca, sqlrt::DamagedWords(path, ""));
      code = SQL_RC_DAMAGED;
    }
  } else if (rc != SQLITE_DONE) {
    code = ConnectError(db, rc, path, ca);
  }
  sqlite3_finalize(stmt);
  return code;
}

// The answer to every statement after an interrupt: the unit of work is rolled back (once;
// later calls find nothing to undo), so nothing of it is kept.
int32_t Interrupted(Runtime& rt, sqlca& ca) {
  if (rt.db != nullptr && !sqlite3_get_autocommit(rt.db)) {
    sqlite3_exec(rt.db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  rt.work_lost = false;
  SetMessage(ca, "the program was interrupted; the work since the last commit was undone");
  return SQL_RC_INTERRUPTED;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool ValidDatabaseName(const std::string& name) {
  if (name.empty() || name.size() > 8 || !std::isalpha((unsigned char)name[0])) return false;
  for (char c : name) {
    if (!std::isalnum((unsigned char)c) && c != '_') return false;
  }
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper((unsigned char)c));
  return s;
}

// "A", "A and B", "A, B and C".
std::string NameList(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// Whether the database holds each data table of the bound packages. A database that holds
// all of them, or none (a new one), takes the schemas; one that holds some and not others has
// lost tables (dropped, renamed) and is refused as damaged: making them anew empty would put
// the registers and the balances kept with the accounts out of step.
int32_t CheckTables(const Runtime& rt, sqlite3* db, sqlca& ca) {
  sqlite3_stmt* find = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
      &find, nullptr);
  if (rc != SQLITE_OK) return MapError(db, rc, ca);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(find, sqlite3_finalize);
  std::vector<std::string> missing;
  size_t wanted = 0;
  int32_t code = SQL_RC_OK;
  for (const auto& [name, package] : rt.packages) {
    for (size_t i = 0; i < package->table_count && code == SQL_RC_OK; ++i) {
      ++wanted;
      sqlite3_bind_text(find, 1, package->tables[i], -1, SQLITE_STATIC);
      rc = sqlite3_step(find);
      if (rc == SQLITE_DONE) missing.emplace_back(package->tables[i]);
      if (rc != SQLITE_DONE && rc != SQLITE_ROW) code = MapError(db, rc, ca);
      sqlite3_reset(find);
    }
  }
  if (code != SQL_RC_OK) return code;
  if (missing.empty() || missing.size() == wanted) return SQL_RC_OK;
  SetMessage(ca, std::string("the database is damaged: ") +
                     (missing.size() == 1 ? "the table " : "the tables ") + NameList(missing) +
                     (missing.size() == 1 ? " is missing" : " are missing"));
  return SQL_RC_UNDEFINED_NAME;
}

// Opens (creating when asked) the database file, sets its durability and brings the tables
// of every bound package up to date. On success the connection is the runtime's.
int32_t OpenDatabase(Runtime& rt, const std::string& path, bool create, sqlca& ca) {
  // The file is judged before SQLite opens it: a file the program closed cleanly is compared
  // with its mark, any other is checked in full below (filecheck.h).
  sqlrt::FileTrust trust = sqlrt::FileTrust::kCheck;
  if (int32_t code = sqlrt::JudgeFile(path, &trust, ca); code != SQL_RC_OK) return code;
  sqlite3* db = nullptr;
  // The runtime serves one thread (see sqlrt.h): the connection takes no lock of its own on
  // each call.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    int32_t code = MapError(db, rc, ca);
    sqlite3_close_v2(db);
    return code;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  rc = sqlrt::RegisterSqlFunctions(db);
  // Small pages keep the log written at each commit short; the exclusive lock, taken by the
  // schema update below and held until the connection closes, spares a lock call per statement
  // and keeps a second program from working on the same database at the same time. As no other
  // program changes the file meanwhile, pages read stay valid in the connection's cache: up to
  // 32 MiB of them (a register of some 300,000 entries with its index) are kept, so a register
  // opened again is read from memory rather than from the file page by page.
  // None of these writes: the file is checked before the log is set up and the schema runs.
  const char* setup =
      "PRAGMA page_size=1024; PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; "
      "PRAGMA foreign_keys=OFF; PRAGMA cache_size=-32768;";
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    int32_t code = SQL_RC_OK;
    if (trust == sqlrt::FileTrust::kCheck) code = QuickCheck(db, path, ca);
    // The mark describes the file as it was closed: it goes before the first write.
    if (code == SQL_RC_OK) code = sqlrt::DropCloseMark(path, ca);
    if (code != SQL_RC_OK) {
      sqlite3_close_v2(db);
      return code;
    }
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    int32_t code = SQL_RC_NO_MEMORY;
    try {
      code = CheckTables(rt, db, ca);
    } catch (...) {  // short of memory: the connection is not left open
      SetMessage(ca, "not enough memory");
    }
    if (code != SQL_RC_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
      return code;
    }
    for (auto& [name, package] : rt.packages) {
      if (package->schema == nullptr) continue;
      rc = sqlite3_exec(db, package->schema, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) {
      rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    } else {
      int32_t code = ConnectError(db, rc, path, ca);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
      return code;
    }
  }
  if (rc != SQLITE_OK) {
    int32_t code = ConnectError(db, rc, path, ca);
    sqlite3_close_v2(db);
    return code;
  }
  CloseConnection(rt);
  rt.db = db;
  rt.path = path;
  g_db = db;
  return SQL_RC_OK;
}

std::string DatabaseDirectory() {
  const char* dir = std::getenv("CVL_FINANCE_DIR");
  return (dir != nullptr && *dir != '\0') ? std::string(dir) : std::string(".");
}

int32_t ConnectReset(Runtime& rt, sqlca& ca);

int32_t ConnectTo(Runtime& rt, const std::vector<sqla_setd_list>& in, sqlca& ca) {
  if (in.size() != 1 || (in[0].sqltype != SQL_TYP_CSTR && in[0].sqltype != SQL_TYP_NCSTR) ||
      in[0].sqldata == nullptr) {
    return SQL_RC_DESCRIPTOR;
  }
  const char* text = static_cast<const char*>(in[0].sqldata);
  std::string name = Upper(std::string(text, strnlen(text, in[0].sqllen)));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!ValidDatabaseName(name)) {
    SetMessage(ca, "invalid database name");
    return -1001;
  }
  std::string dir = DatabaseDirectory();
  if (!IsDirectory(dir)) {
    SetMessage(ca, "database directory not found: " + dir);
    return SQL_RC_NO_DIRECTORY;
  }
  if (rt.db != nullptr) {  // a new connection ends the old one as CONNECT RESET does
    int32_t code = ConnectReset(rt, ca);
    if (code != SQL_RC_OK) return code;
  }
  return OpenDatabase(rt, dir + "/" + name + ".db", true, ca);
}

int32_t ConnectReset(Runtime& rt, sqlca& ca) {
  if (rt.db == nullptr) return SQL_RC_OK;
  int32_t code = SQL_RC_OK;
  if (g_interrupted) {  // nothing since the last commit is kept; the signal follows
    Interrupted(rt, ca);
    rt.deliver_interrupt = true;
  } else if (rt.work_lost) {
    SetMessage(ca, "the unit of work was rolled back after an error");
    code = SQL_RC_ROLLED_BACK;
  } else if (!sqlite3_get_autocommit(rt.db)) {
    int rc = sqlite3_exec(rt.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) code = MapError(rt.db, rc, ca);
  }
  // A clean close leaves the file alone, without log, in rollback-journal mode (where every
  // write of another program moves its change counter) and marks it (filecheck.h).
  bool clean = false;
  const std::string path = rt.path;
  if (!g_interrupted && sqlite3_get_autocommit(rt.db)) {
    for (auto& [key, cursor] : rt.cursors) cursor.Clear();
    std::string mode;
    auto take = [](void* out, int, char** values, char**) {
      if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
      return 0;
    };
    clean = sqlite3_exec(rt.db, "PRAGMA journal_mode=DELETE", take, &mode, nullptr) ==
                SQLITE_OK && mode == "delete";
  }
  CloseConnection(rt);
  if (clean && !path.empty()) sqlrt::WriteCloseMark(path);
  return code;
}

// A statement failure after which the database has ended the unit of work by itself (a full
// disk, an I/O error): the next COMMIT must not report the lost changes as made durable.
int32_t StatementError(Runtime& rt, int rc, sqlca& ca) {
  int32_t code = MapError(rt.db, rc, ca);
  if (sqlite3_get_autocommit(rt.db)) rt.work_lost = true;
  return code;
}

// A statement whose own working memory could not be had. The runtime allocates before it
// steps a statement that changes data, so such a statement has changed nothing; the unit of
// work stays as it was.
int32_t ShortOfMemory(sqlca& ca) {
  SetMessage(ca, "not enough memory");
  return SQL_RC_NO_MEMORY;
}

int32_t EndUnitOfWork(Runtime& rt, bool commit, sqlca& ca) {
  if (rt.db == nullptr) return SQL_RC_NOT_CONNECTED;
  if (rt.work_lost) {
    rt.work_lost = false;
    if (commit) {
      SetMessage(ca, "the unit of work was rolled back after an error");
      return SQL_RC_ROLLED_BACK;
    }
  }
  // A failure to hold a cursor's rows ends that cursor's rows; the rollback goes ahead.
  if (!commit) HoldOpenCursors(rt, ca);
  if (sqlite3_get_autocommit(rt.db)) return SQL_RC_OK;
  int rc = sqlite3_exec(rt.db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? SQL_RC_OK : MapError(rt.db, rc, ca);
}

int32_t BeginUnitOfWork(Runtime& rt, sqlca& ca) {
  if (!sqlite3_get_autocommit(rt.db)) return SQL_RC_OK;
  int rc = SQLITE_OK;
  if (rt.begin == nullptr) {
    rc = sqlite3_prepare_v3(rt.db, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &rt.begin, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(rt.begin);
    sqlite3_reset(rt.begin);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  return rc == SQLITE_OK ? SQL_RC_OK : MapError(rt.db, rc, ca);
}

const sqla_section* FindSection(const sqla_package* package, uint16_t number) {
  // Packages mostly number their sections 1, 2, 3... in order: section n is then the n-th.
  if (number >= 1 && number <= package->section_count &&
      package->sections[number - 1].number == number) {
    return &package->sections[number - 1];
  }
  for (size_t i = 0; i < package->section_count; ++i) {
    if (package->sections[i].number == number) return &package->sections[i];
  }
  return nullptr;
}

// The prepared statement of a static section, prepared on first use.
int32_t Statement(Runtime& rt, const sqla_section& section, sqlite3_stmt** out, sqlca& ca) {
  SectionKey key{rt.package, section.number};
  auto it = rt.statements.find(key);
  if (it != rt.statements.end()) {
    *out = it->second;
    return SQL_RC_OK;
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(rt.db, section.text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    int32_t code = MapError(rt.db, rc, ca);
    sqlite3_finalize(stmt);
    return code == SQL_RC_SYSTEM ? SQL_RC_SYNTAX : code;
  }
  rt.statements.emplace(key, stmt);
  *out = stmt;
  return SQL_RC_OK;
}

int32_t BindAll(sqlite3_stmt* stmt, const std::vector<sqla_setd_list>& in, sqlca& ca) {
  if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(in.size())) {
    SetMessage(ca, "input host variables do not match the statement");
    return SQL_RC_DESCRIPTOR;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    int32_t code = sqlrt::BindInput(stmt, static_cast<int>(i + 1), in[i], ca);
    if (code != SQL_RC_OK) return code;
  }
  return SQL_RC_OK;
}

int32_t StoreRow(sqlite3_value* const* values, int columns,
                 const std::vector<sqla_setd_list>& out, sqlca& ca) {
  if (static_cast<int>(out.size()) > columns) {
    SetMessage(ca, "more output host variables than result columns");
    return SQL_RC_DESCRIPTOR;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    int32_t code = sqlrt::StoreOutput(values[i], static_cast<int>(i), out[i], ca);
    if (code != SQL_RC_OK) return code;
  }
  return SQL_RC_OK;
}

// A section's statement with its inputs bound, inside the unit of work (code says whether it
// got that far); reset and unbound again when it goes out of scope.
class BoundStatement {
 public:
  BoundStatement(Runtime& rt, const sqla_section& section,
                 const std::vector<sqla_setd_list>& in, sqlca& ca) {
    sqlite3_stmt* stmt = nullptr;
    if ((code_ = Statement(rt, section, &stmt, ca)) != SQL_RC_OK) return;
    stmt_ = stmt;
    if ((code_ = BindAll(stmt_, in, ca)) != SQL_RC_OK) return;
    code_ = BeginUnitOfWork(rt, ca);
  }
  ~BoundStatement() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  BoundStatement(const BoundStatement&) = delete;
  BoundStatement& operator=(const BoundStatement&) = delete;

  int32_t code() const { return code_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int32_t code_ = SQL_RC_OK;
};

int32_t ExecuteStatic(Runtime& rt, const sqla_section& section,
                      const std::vector<sqla_setd_list>& in,
                      const std::vector<sqla_setd_list>& out, sqlca& ca) {
  BoundStatement bound(rt, section, in, ca);
  int32_t code = bound.code();
  if (code != SQL_RC_OK) return code;
  sqlite3_stmt* stmt = bound.get();
  if (!sqlite3_stmt_readonly(stmt) && (code = HoldOpenCursors(rt, ca)) != SQL_RC_OK) {
    return code;
  }
  const int columns = sqlite3_column_count(stmt);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    std::vector<sqlite3_value*> values(columns);
    for (int c = 0; c < columns; ++c) values[c] = sqlite3_column_value(stmt, c);
    code = StoreRow(values.data(), columns, out, ca);
    if (code != SQL_RC_OK) return code;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      SetMessage(ca, "a single-row select found more than one row");
      return SQL_RC_MORE_ROWS;
    }
    if (rc != SQLITE_DONE) return StatementError(rt, rc, ca);
    ca.sqlerrd[2] = 1;
    return SQL_RC_OK;
  }
  if (rc != SQLITE_DONE) return StatementError(rt, rc, ca);
  if (columns > 0) return SQL_RC_NOT_FOUND;  // a select without a row
  int changes = sqlite3_changes(rt.db);
  ca.sqlerrd[2] = changes;
  if (changes == 0 && !sqlite3_stmt_readonly(stmt)) return SQL_RC_NOT_FOUND;
  return SQL_RC_OK;
}

int32_t OpenCursor(Runtime& rt, const sqla_section& section,
                   const std::vector<sqla_setd_list>& in, sqlca& ca) {
  Cursor& cursor = rt.cursors[{rt.package, section.number}];
  if (cursor.open) return SQL_RC_CURSOR_OPEN;
  cursor.Clear();
  sqlite3_stmt* stmt = nullptr;
  int32_t code = Statement(rt, section, &stmt, ca);
  if (code != SQL_RC_OK) return code;
  if ((code = BindAll(stmt, in, ca)) == SQL_RC_OK) code = BeginUnitOfWork(rt, ca);
  if (code != SQL_RC_OK) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return code;
  }
  cursor.stmt = stmt;
  cursor.columns = sqlite3_column_count(stmt);
  cursor.open = true;
  try {
    cursor.current.resize(cursor.columns);
  } catch (...) {  // short of memory: the cursor stays closed
    cursor.Clear();
    throw;
  }
  return SQL_RC_OK;
}

// Takes the rows a stepping cursor has still to give, then lets its statement go. A failure
// while reading them ends the cursor's rows with that failure.
int32_t HoldRows(Runtime& rt, Cursor& cursor, sqlca& ca) {
  int rc;
  try {
    while ((rc = sqlite3_step(cursor.stmt)) == SQLITE_ROW) {
      for (int c = 0; c < cursor.columns; ++c) {
        cursor.held.push_back(nullptr);
        sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(cursor.stmt, c));
        if (v == nullptr) throw std::bad_alloc();
        cursor.held.back() = v;
      }
    }
  } catch (...) {
    rc = SQLITE_NOMEM;
  }
  int32_t code = SQL_RC_OK;
  if (rc != SQLITE_DONE) code = cursor.failed = StatementError(rt, rc, ca);
  cursor.Release();
  return code;
}

// Before the connection changes data or rolls back: every stepping cursor takes its rows.
int32_t HoldOpenCursors(Runtime& rt, sqlca& ca) {
  int32_t code = SQL_RC_OK;
  for (auto& [key, cursor] : rt.cursors) {
    if (cursor.open && cursor.stmt != nullptr) {
      int32_t held = HoldRows(rt, cursor, ca);
      if (code == SQL_RC_OK) code = held;
    }
  }
  return code;
}

int32_t FetchHeld(Cursor& cursor, const std::vector<sqla_setd_list>& out, sqlca& ca) {
  if (cursor.next_held >= cursor.held.size()) {
    return cursor.failed != SQL_RC_OK ? cursor.failed : SQL_RC_NOT_FOUND;
  }
  sqlite3_value* const* row = cursor.held.data() + cursor.next_held;
  cursor.next_held += cursor.columns;
  ca.sqlerrd[2] = ++cursor.fetched;
  return StoreRow(row, cursor.columns, out, ca);
}

int32_t FetchCursor(Runtime& rt, const sqla_section& section,
                    const std::vector<sqla_setd_list>& out, sqlca& ca) {
  auto it = rt.cursors.find({rt.package, section.number});
  if (it == rt.cursors.end() || !it->second.open) return SQL_RC_CURSOR_NOT_OPEN;
  Cursor& cursor = it->second;
  if (cursor.stmt == nullptr) return FetchHeld(cursor, out, ca);
  const int rc = sqlite3_step(cursor.stmt);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) cursor.failed = StatementError(rt, rc, ca);
    cursor.Release();
    return cursor.failed != SQL_RC_OK ? cursor.failed : SQL_RC_NOT_FOUND;
  }
  for (int c = 0; c < cursor.columns; ++c) {
    cursor.current[c] = sqlite3_column_value(cursor.stmt, c);
  }
  ca.sqlerrd[2] = ++cursor.fetched;
  return StoreRow(cursor.current.data(), cursor.columns, out, ca);
}

int32_t CloseCursor(Runtime& rt, const sqla_section& section) {
  auto it = rt.cursors.find({rt.package, section.number});
  if (it == rt.cursors.end() || !it->second.open) return SQL_RC_CURSOR_NOT_OPEN;
  it->second.Clear();
  return SQL_RC_OK;
}

// CREATE DATABASE <name> ON <directory>: creates <directory>/<name>.db with the tables of the
// bound packages and connects to it.
int32_t CreateDatabase(Runtime& rt, const std::smatch& m, sqlca& ca) {
  std::string name = Upper(m[1].str());
  std::string dir = m[2].str();
  if (!ValidDatabaseName(name)) {
    SetMessage(ca, "invalid database name");
    return -1001;
  }
  if (!IsDirectory(dir)) {
    SetMessage(ca, "not a directory: " + dir.substr(0, 50));
    return SQL_RC_BAD_PATH;
  }
  std::string path = dir + "/" + name + ".db";
  if (FileExists(path)) {
    SetMessage(ca, "database exists: " + name);
    return SQL_RC_DB_EXISTS;
  }
  if (rt.db != nullptr) {
    int32_t code = ConnectReset(rt, ca);
    if (code != SQL_RC_OK) return code;
  }
  return OpenDatabase(rt, path, true, ca);
}

const std::regex& CreateDatabasePattern() {
  static const std::regex re(R"(^\s*CREATE\s+DATABASE\s+(\S+)\s+ON\s+(\S.*?)\s*$)",
                             std::regex::icase);
  return re;
}

int32_t Dispatch(Runtime& rt, uint16_t kind, uint16_t section_number,
                 const std::vector<sqla_setd_list>& in, const std::vector<sqla_setd_list>& out,
                 sqlca& ca) {
  switch (kind) {
    case SQLA_CONNECT:
      if (section_number == SQLA_CONNECT_TO) return ConnectTo(rt, in, ca);
      if (section_number == SQLA_CONNECT_RESET) return ConnectReset(rt, ca);
      return SQL_RC_DESCRIPTOR;
    case SQLA_COMMIT:
      return EndUnitOfWork(rt, true, ca);
    case SQLA_ROLLBACK:
      return EndUnitOfWork(rt, false, ca);
    default:
      break;
  }
  const sqla_section* section = FindSection(rt.package, section_number);
  if (section == nullptr || (!section->dynamic && section->text == nullptr)) {
    SetMessage(ca, "section " + std::to_string(section_number) + " is not in the package");
    return SQL_RC_NO_STATEMENT;
  }
  if (section->dynamic) {
    std::smatch m;
    if (kind == SQLA_PREPARE) {
      if (!std::regex_match(rt.dynamic_text, m, CreateDatabasePattern())) {
        SetMessage(ca, "unsupported dynamic statement");
        return SQL_RC_SYNTAX;
      }
      rt.prepared_dynamic = rt.dynamic_text;
      return SQL_RC_OK;
    }
    if (kind == SQLA_EXECUTE) {
      const std::string text = rt.prepared_dynamic;  // CreateDatabase may reset the state
      if (text.empty() || !std::regex_match(text, m, CreateDatabasePattern())) {
        return SQL_RC_NO_STATEMENT;
      }
      rt.prepared_dynamic.clear();
      return CreateDatabase(rt, m, ca);
    }
    return SQL_RC_NOT_CURSOR;
  }
  if (rt.db == nullptr) {
    SetMessage(ca, "not connected");
    return SQL_RC_NOT_CONNECTED;
  }
  switch (kind) {
    case SQLA_EXECUTE:
      if (section->cursor) return SQL_RC_NO_STATEMENT;
      return ExecuteStatic(rt, *section, in, out, ca);
    case SQLA_OPEN:
    case SQLA_FETCH:
    case SQLA_CLOSE:
      if (!section->cursor) return SQL_RC_NOT_CURSOR;
      if (kind == SQLA_OPEN) return OpenCursor(rt, *section, in, ca);
      if (kind == SQLA_FETCH) return FetchCursor(rt, *section, out, ca);
      return CloseCursor(rt, *section);
    default:
      return SQL_RC_DESCRIPTOR;
  }
}

}  // namespace

extern "C" {

int32_t sqlrt_bind_package(const sqla_package* package) {
  if (package == nullptr || package->name == nullptr || package->token == nullptr) {
    return SQL_RC_PACKAGE;
  }
  State().packages[package->name] = package;
  return SQL_RC_OK;
}

int32_t sqleisig_api(struct sqlca* ca) {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  // A write past the file-size limit (ulimit -f) is answered with SQL_RC_FILE_LIMIT by the
  // statement that made it, its unit of work undone, instead of the process ending by SIGXFSZ.
  // A handler the program installed itself is left alone.
  struct sigaction xfsz {};
  if (sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && xfsz.sa_handler == SIG_DFL) {
    std::signal(SIGXFSZ, SIG_IGN);
  }
  if (ca != nullptr) ResetCa(*ca);
  return 0;
}

int32_t sqlastrt(const void* pid, const void* rtinfo, struct sqlca* ca) {
  Runtime& rt = State();
  rt.ca = ca;
  rt.package = nullptr;
  rt.start_error = 0;
  rt.da[0].clear();
  rt.da[1].clear();
  if (ca == nullptr) return -1;
  ResetCa(*ca);
  const auto* info = static_cast<const sqla_runtime_info*>(rtinfo);
  if (info == nullptr || std::memcmp(info->id, "SQLARTIN", 8) != 0) {
    rt.start_error = SQL_RC_DESCRIPTOR;
    return 0;
  }
  const auto* id = static_cast<const sqla_program_id*>(pid);
  if (id == nullptr) {
    rt.start_error = SQL_RC_PACKAGE;
    return 0;
  }
  auto it = rt.packages.find(std::string(id->package, strnlen(id->package, sizeof id->package)));
  if (it == rt.packages.end()) {
    rt.start_error = SQL_RC_PACKAGE;
    return 0;
  }
  if (std::strncmp(it->second->token, id->token, sizeof id->token) != 0) {
    rt.start_error = SQL_RC_TOKEN;
    return 0;
  }
  rt.package = it->second;
  return 0;
}

int32_t sqlaaloc(uint16_t sqldaid, uint16_t count, uint16_t, void*) {
  Runtime& rt = State();
  if (sqldaid != SQLA_INPUT_DA && sqldaid != SQLA_OUTPUT_DA) {
    rt.start_error = SQL_RC_DESCRIPTOR;
    return 0;
  }
  rt.da[sqldaid - SQLA_INPUT_DA].assign(count, sqla_setd_list{});
  return 0;
}

int32_t sqlasetda(uint16_t sqldaid, uint16_t first, uint16_t count, const sqla_setd_list* list,
                  void*) {
  Runtime& rt = State();
  if ((sqldaid != SQLA_INPUT_DA && sqldaid != SQLA_OUTPUT_DA) || list == nullptr) {
    rt.start_error = SQL_RC_DESCRIPTOR;
    return 0;
  }
  auto& da = rt.da[sqldaid - SQLA_INPUT_DA];
  if (size_t(first) + count > da.size()) {
    rt.start_error = SQL_RC_DESCRIPTOR;
    return 0;
  }
  for (uint16_t i = 0; i < count; ++i) da[first + i] = list[i];
  return 0;
}

int32_t sqlastls(uint32_t length, const char* text, void*) {
  State().dynamic_text = text ? std::string(text, strnlen(text, length)) : std::string();
  return 0;
}

int32_t sqlacall(uint16_t kind, uint16_t section, uint16_t input_da, uint16_t output_da,
                 void*) {
  Runtime& rt = State();
  if (rt.ca == nullptr) return -1;
  sqlca& ca = *rt.ca;
  int32_t code = rt.start_error;
  if (code == 0 && rt.package == nullptr) code = SQL_RC_PACKAGE;
  if (code == 0) {
    static const std::vector<sqla_setd_list> kNone;
    const auto& in = input_da == SQLA_INPUT_DA ? rt.da[0] : kNone;
    const auto& out = output_da == SQLA_OUTPUT_DA ? rt.da[1] : kNone;
    const bool reset = kind == SQLA_CONNECT && section == SQLA_CONNECT_RESET;
    if (g_interrupted && !reset) {
      code = Interrupted(rt, ca);
    } else {
      g_running = 1;
      try {
        code = Dispatch(rt, kind, section, in, out, ca);
      } catch (const std::bad_alloc&) {
        code = ShortOfMemory(ca);
      } catch (...) {  // no exception leaves the runtime
        SetMessage(ca, "internal error of the runtime");
        code = SQL_RC_SYSTEM;
      }
      g_running = 0;
      // Interrupted while it ran: a statement that ended its unit of work (a COMMIT that
      // went through) keeps its result; any other is undone with its unit of work.
      const bool ended_unit =
          code == SQL_RC_OK && (rt.db == nullptr || sqlite3_get_autocommit(rt.db));
      if (g_interrupted && !reset && !ended_unit) code = Interrupted(rt, ca);
    }
    g_unit_open = (rt.db != nullptr && !sqlite3_get_autocommit(rt.db)) ? 1 : 0;
  }
  ca.sqlcode = code;
  if (rt.deliver_interrupt) {
    // The database is closed: the program now ends as the interrupt asked.
    rt.deliver_interrupt = false;
    g_interrupted = 0;
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
  return 0;
}

int32_t sqlaintp(char* buffer, int16_t size, int16_t, const struct sqlca* ca) {
  if (buffer == nullptr || size <= 0 || ca == nullptr) return -4;
  if (ca->sqlcode == 0) {
    buffer[0] = '\0';
    return -2;
  }
  const Runtime& rt = State();
  const bool own = rt.message_ca == ca && !rt.message.empty();
  const char* text = own ? rt.message.c_str() : ca->sqlerrmc;
  size_t n = own ? rt.message.size() : strnlen(ca->sqlerrmc, sizeof ca->sqlerrmc);
  n = std::min(n, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t sqlastop(void*) {
  Runtime& rt = State();
  rt.ca = nullptr;
  rt.package = nullptr;
  rt.start_error = 0;
  rt.da[0].clear();
  rt.da[1].clear();
  return 0;
}

}  // extern "C"

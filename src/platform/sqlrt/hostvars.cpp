/*
 * Moves single values between the program's memory and SQLite, choosing the conversion by the
 * variable's sqltype. On the way in, BindInput loads a variable, or the contents of a file it
 * refers to, and binds it to a statement parameter. On the way out, StoreOutput settles NULL and
 * the indicator first, then hands the value to a helper that checks range or room before storing.
 * Failures come back as SQL codes, some with words in the sqlca. Nothing is kept between calls, so
 * the caller owns the statement, the variables and the order of steps.
 */
#include "hostvars.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace sqlrt {
namespace {

// The name may lack a terminator, so its length is bounded by name_length and by the array, then
// cut at the first zero byte: "a.bin" with name_length 10 gives five characters.
std::string FileName(const sqla_blob_file& ref) {
  size_t n = std::min<size_t>(ref.name_length, sizeof ref.name);
  return std::string(ref.name, strnlen(ref.name, n));
}

// Reads as many bytes as fstat reported: a file that shrinks meanwhile fails, and bytes appended
// meanwhile are left out.
int32_t ReadFile(const sqla_blob_file& ref, std::vector<unsigned char>* data, sqlca& ca) {
  std::string name = FileName(ref);
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, so the fstat test below
  // gets to refuse it.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetMessage(ca, "cannot open " + name + ": " + std::strerror(errno));
    return SQL_RC_FILE;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetMessage(ca, "not a regular file: " + name);
    return SQL_RC_FILE;
  }
  data->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data->size()) {
    ssize_t r = read(fd, data->data() + got, data->size() - got);
    if (r < 0 && errno == EINTR) continue;
    // End of file before the expected size also stops the loop; the comparison after the close
    // turns it into an error.
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  if (got != data->size()) {
    SetMessage(ca, "cannot read " + name);
    return SQL_RC_FILE;
  }
  return SQL_RC_OK;
}

// With size 0 the loop is not entered, so bytes may be null and an empty file results.
int32_t WriteFile(const sqla_blob_file& ref, const void* bytes, size_t size, sqlca& ca) {
  std::string name = FileName(ref);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetMessage(ca, "cannot create " + name + ": " + std::strerror(errno));
    return SQL_RC_FILE;
  }
  const char* p = static_cast<const char*>(bytes);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < size) {
    ssize_t w = write(fd, p + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  bool ok = done == size;
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(fd) != 0) ok = false;
  if (!ok) {
    SetMessage(ca, "cannot write " + name);
    return SQL_RC_FILE;
  }
  return SQL_RC_OK;
}

// Host variables inside packed records need not be aligned for their type.
template <typename T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// An odd type number marks a variable that can be NULL; callers also test that an indicator
// pointer is present.
bool IsNullable(uint16_t type) { return (type & 1) != 0; }

// A column value as a whole number, or an SQL code explaining why it is not one.
int32_t ColumnInteger(sqlite3_value* v, int type, int64_t lo, int64_t hi, int64_t* out) {
  switch (type) {
    case SQLITE_INTEGER:
      *out = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT: {
      // Fractions are dropped toward zero, so 32767.9 still fits 16 bits as 32767. The range is
      // tested before the cast, which is undefined for values int64_t cannot hold; the negated
      // form also refuses NaN.
      double d = std::trunc(sqlite3_value_double(v));
      if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) return SQL_RC_OVERFLOW;
      *out = static_cast<int64_t>(d);
      break;
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      // The length is asked after the text, because fetching the text may convert the value and
      // change its byte count.
      int n = sqlite3_value_bytes(v);
      auto r = std::from_chars(t, t + n, *out);
      if (r.ec == std::errc::result_out_of_range) return SQL_RC_OVERFLOW;
      // The whole text must be a number: "12abc", "12.5" and an empty text are refused, though a
      // floating 12.5 is stored as 12.
      if (r.ec != std::errc() || r.ptr != t + n) return SQL_RC_BAD_NUMBER;
      break;
    }
    default:
      return SQL_RC_INCOMPATIBLE;
  }
  // Applies T's range to integers and parsed text: 40000 overflows int16_t but fits uint16_t.
  return (*out < lo || *out > hi) ? SQL_RC_OVERFLOW : SQL_RC_OK;
}

// A column value into a whole-number host variable of type T; a value that is no number or
// lies outside T's range is refused with a message naming the column.
template <typename T>
int32_t StoreInteger(sqlite3_value* v, int type, int col, void* data, sqlca& ca) {
  int64_t n = 0;
  int32_t code = ColumnInteger(v, type, std::numeric_limits<T>::min(),
                               std::numeric_limits<T>::max(), &n);
  if (code != SQL_RC_OK) {
    SetMessage(ca, "column " + std::to_string(col + 1) + " does not fit a " +
                       std::to_string(sizeof(T) * 8) + "-bit variable");
    return code;
  }
  Store(data, static_cast<T>(n));
  return SQL_RC_OK;
}

// A NULL column: the indicator says so, and a null-terminated string is left empty.
int32_t StoreNull(int col, const sqla_setd_list& hv, bool nullable, sqlca& ca) {
  if (!nullable) {
    SetMessage(ca, "NULL into a host variable without indicator, column " +
                       std::to_string(col + 1));
    return SQL_RC_NULL_NO_IND;
  }
  *hv.sqlind = -1;
  // Other types keep their old contents on NULL, so the program must look at the indicator before
  // the data.
  if (hv.sqltype == SQL_TYP_NCSTR && hv.sqllen > 0) static_cast<char*>(hv.sqldata)[0] = '\0';
  return SQL_RC_OK;
}

// Text into a string variable, cut to its room: a cut sets the warning flags and the
// indicator, where there is one, to the whole length.
int32_t StoreString(sqlite3_value* v, int type, const sqla_setd_list& hv, bool nullable,
                    sqlca& ca) {
  // Without this test, sqllen - 1 below would wrap round to a huge room.
  if (hv.sqllen == 0) return SQL_RC_DESCRIPTOR;
  if (type == SQLITE_BLOB) return SQL_RC_INCOMPATIBLE;
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
  size_t n = static_cast<size_t>(sqlite3_value_bytes(v));
  size_t room = hv.sqllen - 1;
  size_t copy = std::min(n, room);
  char* dest = static_cast<char*>(hv.sqldata);
  if (copy > 0) std::memcpy(dest, t, copy);
  dest[copy] = '\0';
  // With sqllen 6, "database" is stored as "datab" and a terminator, and the indicator becomes 8.
  // The indicator has 16 bits, so a length of 40000 is given as 32767.
  if (n > room) {
    ca.sqlwarn[0] = 'W';
    ca.sqlwarn[1] = 'W';
    if (nullable) *hv.sqlind = static_cast<int16_t>(std::min<size_t>(n, INT16_MAX));
  }
  return SQL_RC_OK;
}

int32_t StoreFloat(sqlite3_value* v, int type, void* data) {
  double d = 0;
  switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      d = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      int n = sqlite3_value_bytes(v);
      auto r = std::from_chars(t, t + n, d);
      // Text too large for a double, such as "1e999", also ends here as a bad number, not as an
      // overflow.
      if (r.ec != std::errc() || r.ptr != t + n) return SQL_RC_BAD_NUMBER;
      break;
    }
    default:
      return SQL_RC_INCOMPATIBLE;
  }
  Store(data, d);
  return SQL_RC_OK;
}

int32_t StoreBlobFile(sqlite3_value* v, sqla_blob_file& ref, sqlca& ca) {
  // WriteFile truncates an existing file, so output goes ahead only when the program asked for
  // overwriting.
  if (ref.file_options != SQL_FILE_OVERWRITE) {
    SetMessage(ca, "file reference output needs the overwrite option");
    return SQL_RC_FILE;
  }
  const void* bytes = sqlite3_value_blob(v);
  size_t size = static_cast<size_t>(sqlite3_value_bytes(v));
  int32_t code = WriteFile(ref, bytes, size, ca);
  // Set only after a complete write, so a failure leaves the earlier length in place.
  if (code == SQL_RC_OK) ref.data_length = static_cast<uint32_t>(size);
  return code;
}

}  // namespace

// A negative indicator binds NULL before the type is looked at, yet sqldata must be non-null even
// then.
int32_t BindInput(sqlite3_stmt* stmt, int index, const sqla_setd_list& hv, sqlca& ca) {
  if (hv.sqldata == nullptr) return SQL_RC_DESCRIPTOR;
  if (IsNullable(hv.sqltype) && hv.sqlind != nullptr && *hv.sqlind < 0) {
    return sqlite3_bind_null(stmt, index) == SQLITE_OK ? SQL_RC_OK : SQL_RC_SYSTEM;
  }
  int rc = SQLITE_OK;
  switch (hv.sqltype) {
    case SQL_TYP_CSTR:
    case SQL_TYP_NCSTR: {
      const char* s = static_cast<const char*>(hv.sqldata);
      size_t n = strnlen(s, hv.sqllen);
      // SQLITE_TRANSIENT makes SQLite copy the bytes. A cursor is stepped at later FETCH calls,
      // when the program may have changed the variable.
      rc = sqlite3_bind_text(stmt, index, s, static_cast<int>(n), SQLITE_TRANSIENT);
      break;
    }
    case SQL_TYP_CHAR: {
      const char* s = static_cast<const char*>(hv.sqldata);
      // A zero character is bound as empty text; StoreOutput turns empty text into a blank, so it
      // does not come back as zero.
      rc = sqlite3_bind_text(stmt, index, s, *s ? 1 : 0, SQLITE_TRANSIENT);
      break;
    }
    case SQL_TYP_SMALL:
      rc = sqlite3_bind_int(stmt, index, Load<int16_t>(hv.sqldata));
      break;
    case SQL_TYP_USMALL:
      rc = sqlite3_bind_int(stmt, index, Load<uint16_t>(hv.sqldata));
      break;
    case SQL_TYP_INTEGER:
      rc = sqlite3_bind_int(stmt, index, Load<int32_t>(hv.sqldata));
      break;
    case SQL_TYP_FLOAT:
      rc = sqlite3_bind_double(stmt, index, Load<double>(hv.sqldata));
      break;
    case SQL_TYP_BLOB_FILE:
    case SQL_TYP_NBLOB_FILE: {
      const auto& ref = *static_cast<const sqla_blob_file*>(hv.sqldata);
      if (ref.file_options != SQL_FILE_READ) {
        SetMessage(ca, "file reference input needs the read option");
        return SQL_RC_FILE;
      }
      std::vector<unsigned char> data;
      int32_t code = ReadFile(ref, &data, ca);
      if (code != SQL_RC_OK) return code;
      // The copy is needed because data is destroyed on leaving this case, before the statement is
      // stepped.
      rc = sqlite3_bind_blob64(stmt, index, data.data(), data.size(), SQLITE_TRANSIENT);
      break;
    }
    default:
      SetMessage(ca, "unknown host-variable type " + std::to_string(hv.sqltype));
      return SQL_RC_DESCRIPTOR;
  }
  if (rc == SQLITE_NOMEM) {
    SetMessage(ca, "not enough memory");
    return SQL_RC_NO_MEMORY;
  }
  return rc == SQLITE_OK ? SQL_RC_OK : SQL_RC_SYSTEM;
}

int32_t StoreOutput(sqlite3_value* v, int col, const sqla_setd_list& hv, sqlca& ca) {
  if (hv.sqldata == nullptr) return SQL_RC_DESCRIPTOR;
  const bool nullable = IsNullable(hv.sqltype) && hv.sqlind != nullptr;
  const int type = sqlite3_value_type(v);  // asked once: every row of a read comes through
  if (type == SQLITE_NULL) return StoreNull(col, hv, nullable, ca);
  // Must come before the conversion, since StoreString may replace the 0 with the full length of a
  // cut text.
  if (nullable) *hv.sqlind = 0;
  switch (hv.sqltype) {
    case SQL_TYP_CSTR:
    case SQL_TYP_NCSTR:
      return StoreString(v, type, hv, nullable, ca);
    case SQL_TYP_CHAR: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      *static_cast<char*>(hv.sqldata) = (t && *t) ? *t : ' ';
      return SQL_RC_OK;
    }
    case SQL_TYP_SMALL:
      return StoreInteger<int16_t>(v, type, col, hv.sqldata, ca);
    case SQL_TYP_USMALL:
      return StoreInteger<uint16_t>(v, type, col, hv.sqldata, ca);
    case SQL_TYP_INTEGER:
      return StoreInteger<int32_t>(v, type, col, hv.sqldata, ca);
    case SQL_TYP_FLOAT:
      return StoreFloat(v, type, hv.sqldata);
    case SQL_TYP_BLOB_FILE:
    case SQL_TYP_NBLOB_FILE:
      return StoreBlobFile(v, *static_cast<sqla_blob_file*>(hv.sqldata), ca);
    default:
      SetMessage(ca, "unknown host-variable type " + std::to_string(hv.sqltype));
      return SQL_RC_DESCRIPTOR;
  }
}

}  // namespace sqlrt

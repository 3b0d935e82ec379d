/*
 * CsvLines cuts a text into views that point into the caller's buffer; CsvFields then copies one
 * such line into unquoted fields. Lines are cut before quotes are looked at, so a quoted field
 * cannot span lines. CsvField works the other way and quotes one value for writing.
 */
#include "csvtokens.h"

namespace exchange {

std::vector<std::string_view> CsvLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  auto skip = [&] {
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n' || text[pos] == ' '))
      ++pos;
  };
  skip();
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
    skip();
  }
  return lines;
}

std::vector<std::string> CsvFields(std::string_view line, bool* pbUnterminated) {
  if (pbUnterminated) *pbUnterminated = false;
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    std::string field;
    const bool quoted = i < line.size() && line[i] == '"';
    bool inside = quoted;
    if (quoted) ++i;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '\\') {
        // A backslash that ends the line is appended alone and i passes the end by one, hence the
        // >= test below.
        field.append(line.substr(i, 2));
        i += 2;
        continue;
      }
      if (quoted && c == '"') {
        if (inside && i + 1 < line.size() && line[i + 1] == '"') {
          field.push_back('"');
          i += 2;
          continue;
        }
        // Text after a closing quote still joins the field: "ab"c gives abc.
        inside = !inside;
        ++i;
        continue;
      }
      if (c == ',' && !inside) break;
      field.push_back(c);
      ++i;
    }
    if (inside && pbUnterminated) *pbUnterminated = true;
    fields.push_back(std::move(field));
    // An empty line gives one empty field, and "a," gives "a" and an empty one, so the result
    // always has a first field.
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace exchange

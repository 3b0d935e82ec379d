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

std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    const size_t start = i;
    const bool quoted = i < line.size() && line[i] == '"';
    bool inside = quoted;
    if (quoted) ++i;
    while (i < line.size()) {
      char c = line[i];
      if (c == '\\') {
        i = i + 2 < line.size() ? i + 2 : line.size();
        continue;
      }
      if (quoted && c == '"') inside = !inside;
      if (c == ',' && !inside) break;
      ++i;
    }
    std::string_view field = line.substr(start, i - start);
    if (quoted) {
      field.remove_prefix(1);
      if (!field.empty()) field.remove_suffix(1);
    }
    fields.emplace_back(field);
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

}  // namespace exchange

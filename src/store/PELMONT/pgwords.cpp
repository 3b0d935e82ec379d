#include "pgwords.h"

#include <cstring>

namespace pelmont {

namespace {

struct Words {
  const char* state;  // a whole state, or the two characters of a class
  const char* words;
};

// States whose own words say more than their class's.
const Words kStates[] = {
    {"22001", "A text is too long for its column"},
    {"22003", "A value is out of range"},
    {"22007", "A date is not valid"},
    {"22008", "A date is out of range"},
    {"22P02", "A value is not in the form its column takes"},
    {"23502", "A rule of the database refused the row (a value is missing)"},
    {"23505", "A rule of the database refused the row (the key is in use)"},
    {"40001", "The database undid the work after a conflict with another session"},
    {"40P01", "The database undid the work after a conflict with another session"},
    {"42501", "The database user may not do this"},
    {"42703", "A column is missing"},
    {"42883", "A function of the database is missing"},
    {"42P01", "A table is missing"},
    {"53100", "The database server's disk is full"},
    {"53200", "The database server is out of memory"},
    {"53300", "The database server takes no more connections"},
    {"55P03", "The data is locked by another session"},
    {"57014", "The database server cancelled the statement"},
    {"57P01", "The database server was shut down"},
    {"57P02", "The database server was shut down"},
    {"57P03", "The database server is not taking connections now"},
};

const Words kClasses[] = {
    {"08", "The connection to the database server was lost"},
    {"0A", "The database server does not support this"},
    {"21", "A statement met more rows than it allows"},
    {"22", "A value is not one the database can take"},
    {"23", "A rule of the database refused the row"},
    {"25", "The database was not in a state to do this"},
    {"28", "The database server refused the user"},
    {"3D", "The database is missing"},
    {"3F", "A schema of the database is missing"},
    {"40", "The database undid the work"},
    {"42", "The database does not hold what the statement names"},
    {"53", "The database server is short of resources"},
    {"54", "A limit of the database was reached"},
    {"55", "The database was not in a state to do this"},
    {"57", "The database server was stopped by its operator"},
    {"58", "The database server could not read or write its files"},
    {"XX", "The database server met an internal error"},
};

}  // namespace

std::string SqlStateWords(const char* sqlstate) {
  if (sqlstate && std::strlen(sqlstate) == 5) {
    for (const Words& w : kStates) {
      if (std::strcmp(w.state, sqlstate) == 0) return w.words;
    }
    for (const Words& w : kClasses) {
      if (std::strncmp(w.state, sqlstate, 2) == 0) return w.words;
    }
  }
  return "The database server refused the statement";
}

std::string FailureWords(const char* sqlstate, const char* message) {
  std::string said = message ? message : "";
  // A file of the server at its size limit (EFBIG, "File too large") is told as the other
  // editions tell it, whatever class the server gave it (usually an internal error).
  std::string text = said.find("File too large") != std::string::npos
                         ? "The database server's file has reached the largest size allowed"
                         : SqlStateWords(sqlstate);
  // One line: the server's message never carries the statement, but may carry line breaks.
  for (char& c : said) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!said.empty() && (said.back() == ' ' || said.back() == '.')) said.pop_back();
  if (!said.empty()) text += ": " + said;
  return text + ".";
}

}  // namespace pelmont

// The PostgreSQL store's failures in words for the user.
//
// A statement the server refuses is told by the class of its SQLSTATE (a value out of range,
// a table missing, a rule refused the row, the connection lost, ...) followed by the server's
// own one-line message; the statement's text, which the server's full report quotes, is never
// shown.
#pragma once

#include <string>

namespace pelmont {

// What the store says when an allocation failed; the call changed nothing.
inline constexpr char kNoMemory[] = "There is not enough memory; nothing was changed.";

// The class of failure that a five-character SQLSTATE names, in words starting with a capital
// ("A value is out of range"). An unknown or missing state gives "The database server refused
// the statement".
std::string SqlStateWords(const char* sqlstate);

// The words of the state's class, then the server's primary message: "A value is out of
// range: integer out of range." A missing or empty message leaves the words alone.
std::string FailureWords(const char* sqlstate, const char* message);

}  // namespace pelmont

// Failures in words: the class of the server's SQLSTATE, then the server's own one-line
// message, never the statement that the server's full report quotes.
#include <cstring>
#include <string>

#include "pelmont_fixture.h"
#include "pgwords.h"

namespace {

// Calls FailureWords directly, without the fixture or a database.
TEST(FailureWords, NameTheClassOfTheStateThenTheServersMessage) {
  // The expected words are a phrase chosen by the state, a colon, the message and a full stop. The
  // full state can matter, not just its first two characters: 42P01 and 42703 have phrases of
  // their own, while 42601 gets the general one for its class. A state cut to four characters,
  // "2200", falls back to the phrase for unknown states, and without a message the colon goes too.
  struct Case {
    const char* state;
    const char* message;
    const char* words;
  } cases[] = {
      {"22003", "numeric field overflow", "A value is out of range: numeric field overflow."},
      {"22001", "value too long for type character(40)",
       "A text is too long for its column: value too long for type character(40)."},
      {"22008", "date/time field value out of range: \"13/45/2024\"",
       "A date is out of range: date/time field value out of range: \"13/45/2024\"."},
      {"22P05", "character with byte sequence 0xe2 has no equivalent",
       "A value is not one the database can take: character with byte sequence 0xe2 has no "
       "equivalent."},
      {"23514", "new row violates check constraint \"positive\"",
       "A rule of the database refused the row: new row violates check constraint "
       "\"positive\"."},
      {"23502", "null value in column \"expired\"",
       "A rule of the database refused the row (a value is missing): null value in column "
       "\"expired\"."},
      {"42P01", "relation \"checkimg\" does not exist",
       "A table is missing: relation \"checkimg\" does not exist."},
      {"42703", "column \"payee\" does not exist",
       "A column is missing: column \"payee\" does not exist."},
      {"42601", "syntax error at or near \"x\"",
       "The database does not hold what the statement names: syntax error at or near \"x\"."},
      {"08006", "server closed the connection",
       "The connection to the database server was lost: server closed the connection."},
      {"57P01", "terminating connection due to administrator command",
       "The database server was shut down: terminating connection due to administrator "
       "command."},
      {"53100", "could not extend file", "The database server's disk is full: could not extend file."},
      {"55P03", "canceling statement due to lock timeout",
       "The data is locked by another session: canceling statement due to lock timeout."},
      {"40P01", "deadlock detected",
       "The database undid the work after a conflict with another session: deadlock detected."},
      {"XX000", "cache lookup failed", "The database server met an internal error: cache lookup failed."},
      // A message on several lines is told on one; a state the store does not know, or none.
      {"99999", "first line\nsecond line",
       "The database server refused the statement: first line second line."},
      {nullptr, nullptr, "The database server refused the statement."},
      {"2200", "short state", "The database server refused the statement: short state."},
  };
  for (const Case& c : cases) {
    // The state may be null, so the trace gets a label in its place.
    SCOPED_TRACE(c.state ? c.state : "(none)");
    EXPECT_EQ(pelmont::FailureWords(c.state, c.message), c.words);
  }
}

// What the server refused reaches the caller in words, without the statement's text.
TEST_F(PelmontTest, ARefusedInsertIsToldInWordsWithoutTheStatement) {
  const USHORT account = AddAccount("Holder", "Checking");
  // Ends the unit that added the account before the cases alter tables through the other
  // connection.
  ASSERT_EQ(DBCommit(), 0);
  // Damage is not repaired between cases, so their order counts. The rule added by the second case
  // still stands in the third, whose amount breaks it as well, yet the missing table is what must
  // be told.
  struct Case {
    const char* what;
    const char* damage;  // SQL of the test's own, run before the insert
    const char* date;
    const char* words;  // how the text begins
  } cases[] = {
      {"a date outside the calendar", "", "13/45/2024", "A date is out of range: "},
      {"a rule of the database",
       "ALTER TABLE ACC_INFO ADD CONSTRAINT no_big CHECK (AMOUNT < 1)", "01-05-2024",
       "A rule of the database refused the row: "},
      {"a table missing", "DROP TABLE CHECKIMG", "01-05-2024", "A table is missing: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case needs no damage, because its date alone makes the server refuse the row.
    if (*c.damage) ASSERT_TRUE(admin().Run(c.damage));
    // The amount of 5.00 is chosen to break the rule AMOUNT < 1.
    ACC_INFO e = MakeEntry(account, c.date, 5.0, "Payee");
    char error[512] = "";
    EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100);
    const std::string text = error;
    // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
    // text begins with the words. What follows is the server's own message and is not pinned down
    // here.
    EXPECT_EQ(text.rfind(c.words, 0), 0u) << text;
    // Traces of the statement or of the server's full report: SQL keywords, the LINE and ERROR:
    // labels, a parameter's placeholder and a line break. The search minds case, so lower-case
    // words in the server's message do not trip it.
    for (const char* fragment : {"INSERT", "SELECT", "LINE", "ERROR:", "$1", "\n"}) {
      EXPECT_EQ(text.find(fragment), std::string::npos) << fragment << " in: " << text;
    }
    // A refused insert must not spoil the commit, and no unit is left open when the next case
    // changes a table.
    ASSERT_EQ(DBCommit(), 0);
  }
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 0);
}

}  // namespace

// A store's failure in words, for the boxes that report it.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"

// What kind of store the edition links, fixed when a program is linked: the flat-file store
// (CVL, the default), the embedded-SQL store (FINANCE, storekind_sql.cpp) or the PostgreSQL
// store that talks to a database server (TOVARIN, storekind_server.cpp). Only the last can
// lose a connection to a server: the words of the others never name one.
enum class StoreKind { kFlatFiles = 0, kEmbeddedSql = 1, kServer = 2 };
StoreKind EditionStoreKind();
// The kind as an int, defined weakly as the flat-file kind; storekind_sql.cpp and
// storekind_server.cpp define it strongly.
extern int iEditionStoreKind;

// True when the store was opened at start-up but has lost its connection to the database
// server since (only the PostgreSQL store, when its server stopped answering or went away) and
// has not made it again; the store connects again at the next action that needs it.
bool StoreConnectionLost();

// True when a store without a server (the flat-file store after a write it could not finish,
// at a file-size limit) has closed itself: it takes no more work.
bool StoreClosedItself();

// The text of a box that reports a store's failure, with a line naming the lost connection
// added when StoreConnectionLost(): no such box blames the data for a connection that went.
std::string StoreFailureText(std::string_view text);

// What a non-zero result of DBCommit means, in words for the user, followed by the code:
// "the disk is full (store code 112)"; a lost connection is named as such. The code tells the stores apart: an operating-system
// code (above 0) from the flat-file store, an SQL code (below 0) from the embedded-SQL store,
// 100 from the PostgreSQL store, which answers every failure so.
std::string CommitFailureWords(LONG rc);

// A store function's failure code for the user: the cause in words with the code ("the disk
// is full (store code 112)") where the code names one (an operating-system code of the
// flat-file store, an SQL code of the embedded-SQL store, a lost connection), else
// "store code n".
std::string StoreCodeText(LONG rc);

// A refused DBInsertAccount or DBInsertCategory for the user: the store's own reason where it
// gives one (DBInsertRefusal: "The database holds the most accounts it can number (65,535)."),
// else the code in words as StoreCodeText gives it.
std::string InsertRefusalText(LONG rc);

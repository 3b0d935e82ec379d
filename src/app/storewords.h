// A store's failure in words, for the boxes that report it.
#pragma once

#include <string>

#include "os2types.h"

// What a non-zero result of DBCommit means, in words for the user, followed by the code:
// "the disk is full (store code 112)". The code tells the stores apart: an operating-system
// code (above 0) from the flat-file store, an SQL code (below 0) from the embedded-SQL store,
// 100 from the PostgreSQL store, which answers every failure so.
std::string CommitFailureWords(LONG rc);

// A store function's failure code for the user: the cause in words with the code ("the disk
// is full (store code 112)") where the code names one (an operating-system code of the
// flat-file store, an SQL code of the embedded-SQL store), else "store code n".
std::string StoreCodeText(LONG rc);

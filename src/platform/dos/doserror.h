// Operating-system result codes and the map from C library errors to them.
//
// Every file and memory call of the platform layer answers 0 for success or one of these
// codes. The map never yields 0 (success) or 100 (which store callers read as "not found").
#pragma once

#include "os2types.h"

#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_NOT_DOS_DISK 26
#define ERROR_SHARING_VIOLATION 32
#define ERROR_SHARING_BUFFER_EXCEEDED 36
#define ERROR_CANNOT_MAKE 82
// A store that has given out every number a record of the kind can hold.
#define ERROR_OUT_OF_STRUCTURES 84
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DEVICE_IN_USE 99
#define ERROR_DRIVE_LOCKED 108
#define ERROR_OPEN_FAILED 110
#define ERROR_DISK_FULL 112
#define ERROR_FILENAME_EXCED_RANGE 206
// A file at the largest size the system (or a store's 32-bit offsets) allows.
#define ERROR_FILE_TOO_LARGE 223
#define ERROR_PIPE_BUSY 231

// The code for a C library errno value; never NO_ERROR and never 100.
APIRET DosErrorFromErrno(int err);

// A short phrase for a code, for the user ("the disk is full", "the file is too short"):
// every code of the list above has one; another code gives "an unexpected failure (code n)".
// The text stays valid until the next call.
const char* DosErrorWords(APIRET rc);

// The phrase of a code of the list above, or nullptr for any other code.
const char* DosErrorKnownWords(APIRET rc);

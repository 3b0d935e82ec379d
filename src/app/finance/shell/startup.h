// Start-up and shutdown of every edition: the profile's logo time, the command-line options,
// the store connection, the batch import, the splash, the main window and its message loop,
// then the shutdown in order.
#pragma once

#include "os2types.h"
#include "pmtypes.h"

namespace finance {

#define OPTION_TEXT_SIZE 100  // the host: 99 characters and a NUL
#define IMPORT_PATH_SIZE 4096  // the batch list's path: as long as the system takes one

// Scans argv[1..argc-1] for "/HOST=", "-HOST=", "/IMPORT=" and "-IMPORT=" (prefixes compared
// without regard to case); the rest of the argument goes to szHost (cut to 99 characters) or
// szImport; the last of each wins; other arguments are ignored. Both start empty. Answers
// FALSE, with szImport empty, when a batch list's path is longer than the system takes
// (IMPORT_PATH_SIZE - 1 characters): it is never cut to another name.
BOOL ScanOptions(int argc, char** argv, CHAR szHost[OPTION_TEXT_SIZE],
                 CHAR szImport[IMPORT_PATH_SIZE]);

// The splash display time: "LogoDisplayTime" of "PM_ControlPanel" in the profile, as text of
// at most 10 bytes (the last one always NUL) into szLogoTime, converted with atol; 0 when
// missing or unreadable.
LONG ReadLogoTime(CHAR szLogoTime[10]);

// Loads string 0 (the title) into szTitle (60 bytes with the NUL), makes it hwnd's window text
// and adds a visible, jumpable window-list entry for hwnd with that title. Answers the
// window-list call's result.
ULONG InitTitle(HAB hab, HWND hwnd, PSZ szTitle);

// Loads string ulStringNum (at most 128 bytes with the NUL), sounds the error alarm and shows
// it in a system-modal message box of the desktop titled szAppName, with OK and the error
// icon. Answers the box's result.
ULONG DisplayMessage(HAB hab, ULONG ulStringNum);

// The whole program: what main runs. Answers the exit code: 0 only when all that was asked
// was done (a message loop ran to its end, every file of a batch list went in whole); 1 when
// the store cannot be opened (the reason also on standard error), when no display can be
// opened (checked before the store is opened), when the window system or the main window
// could not be started, or when the batch list's path is too long; 2 when a file of the batch
// list failed or went in only in part, or the store stopped during the batch.
// onMainWindow, when given, is called with the main client once the main window is up and the
// store is open, just before the message loop starts.
int RunProgram(int argc, char** argv, void (*onMainWindow)(HWND hwndClient) = nullptr);

// The program's last line of defence, for main: runs RunProgram, and when a failure nothing
// else caught ends it (not enough memory, a library's exception, also one that would end the
// program in std::terminate), says so in words on standard error, keeps what the store holds
// (the unit it cut short rolled back, no disconnect that could commit the rest of it) and
// answers an exit status instead of aborting: 2 when a file of the batch list had failed, else
// kExitFailure.
int RunProgramGuarded(int argc, char** argv);

// The exit status of a program that ended on a failure of its own (not enough memory) after
// all that was asked of the batch went in.
constexpr int kExitFailure = 3;

}  // namespace finance

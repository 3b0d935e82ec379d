// Ending the program from outside: SIGTERM (a desktop logging out, `kill`) and SIGHUP (its
// terminal gone) end it as closing its main window does.
#pragma once

namespace platform::pm {

// Installs the handlers of SIGTERM and SIGHUP. Once either arrives, WinGetMsg answers WM_QUIT
// (FALSE) at once in every message loop, those of message boxes and dialogs included, so
// modal loops end and the main loop reaches the program's shutdown. The handler only sets a
// flag and wakes a real window's wait for input (through a pipe a helper thread watches);
// the program's own work goes on to the end of what it is doing. Installing again does
// nothing more.
void EndOnTerminationSignals();

// Whether SIGTERM or SIGHUP has asked the program to end.
bool EndRequested();

}  // namespace platform::pm

// Process-wide state set at start-up and read by the main window, the import dialogs and the
// importers. One thread uses all of it.
#pragma once

#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

namespace finance {
struct _MAINWINDOWDATA;
}

extern HAB hab;  // the window system's anchor block, 0 before it starts
extern HMQ hmq;  // the message queue
extern HWND hwndSplashFrame;   // the splash frame while the splash is shown
extern HWND hwndSplashClient;  // its client
extern HWND hwndFrame;   // the main frame
extern HWND hwndClient;  // the main client
extern CHAR szAppName[61];  // the program's title, set once the main frame exists
extern LONG lDBConnected;  // result of connecting the store: 0 connected; else skip the store
extern finance::_MAINWINDOWDATA* MainWindowData;  // the main window's state while it exists

// The register's copy buffer: the register's Copy fills it, the add-entry form's Paste reads it.
// Zero at start.
extern ACC_INFO Acc_Info_Temp;

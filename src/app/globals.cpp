#include "globals.h"

HAB hab = NULLHANDLE;
HMQ hmq = NULLHANDLE;
HWND hwndSplashFrame = NULLHANDLE;
HWND hwndSplashClient = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;
HWND hwndClient = NULLHANDLE;
CHAR szAppName[61] = "";
LONG lDBConnected = -1;  // not connected until the store says so
finance::_MAINWINDOWDATA* MainWindowData = nullptr;
ACC_INFO Acc_Info_Temp = {};

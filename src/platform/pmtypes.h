// Handles and geometry shared by the window system and the graphics layer.
//
// Handles are 32-bit numbers issued by the layer's own tables (0 is never a valid handle),
// so a stale handle can be detected instead of followed. Message parameters and results
// are pointer-sized because dialogs pass record addresses through them.
#pragma once

#include "os2types.h"

typedef ULONG LHANDLE;
typedef LHANDLE HAB;  // anchor block
typedef LHANDLE HMQ;  // message queue
typedef LHANDLE HWND;  // window
typedef LHANDLE HPS;  // presentation space
typedef LHANDLE HDC;  // device context
typedef LHANDLE HBITMAP;  // bitmap
typedef LHANDLE HPOINTER;  // icon or pointer
typedef LHANDLE HACCEL;  // accelerator table
typedef LHANDLE HMODULE;  // resource module; 0 is the program itself
typedef LHANDLE HRGN;  // region

typedef PVOID MPARAM;
typedef PVOID MRESULT;

typedef LONG COLOR;  // RGB 0x00RRGGBB in an RGB colour table

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// A rectangle in pels, y upwards: xLeft/yBottom inclusive, xRight/yTop exclusive.
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

#define NULLHANDLE ((LHANDLE)0)
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

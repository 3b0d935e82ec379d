// Files through control-program calls: open, read, write, move the file pointer, close,
// query sizes and delete, answering 0 or an OS/2 result code (doserror.h).
//
// Handles are the operating system's file descriptors. Files are opened close-on-exec, so a
// started program inherits none of them. Sharing modes (OPEN_SHARE_*) are accepted and not
// enforced: one program runs at a time on its data.
#pragma once

#include "os2types.h"

typedef ULONG HFILE;
typedef HFILE* PHFILE;

// DosOpen actions (fsOpenFlags): what to do when the file exists | when it does not.
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

// DosOpen modes (fsOpenMode)
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000

// What DosOpen did (*pulAction)
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

// File attributes
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

// DosSetFilePtr methods
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// DosQueryPathInfo / DosQueryFileInfo level
#define FIL_STANDARD 1

typedef struct _FILESTATUS3 {
  ULONG cbFile;       // size in bytes (larger files report 0xFFFFFFFF)
  ULONG cbFileAlloc;  // bytes allocated
  ULONG attrFile;     // FILE_* attributes
} FILESTATUS3, *PFILESTATUS3;

// Opens pszFileName. cbFile is the initial size of a created or replaced file (0 usually);
// ulAttribute the attributes of a created file (FILE_READONLY makes it read-only).
// Answers ERROR_OPEN_FAILED when the file exists and the action is FAIL_IF_EXISTS or does
// not and the action is FAIL_IF_NEW, as the operating system did.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET DosClose(HFILE hFile);
// Reads up to cbRead bytes; *pcbActual 0 means end of file.
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
// Writes all cbWrite bytes or fails (ERROR_DISK_FULL when the disk took only part).
APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET DosSetFileSize(HFILE hFile, ULONG cbSize);
APIRET DosResetBuffer(HFILE hFile);  // flushes the file to the disk
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET DosDelete(PCSZ pszFile);
APIRET DosMove(PCSZ pszOld, PCSZ pszNew);
APIRET DosCreateDir(PCSZ pszDirName, PVOID peaop2);

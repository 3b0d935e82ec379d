// Basic scalar and pointer types shared by the whole program and its platform layer.
//
// The application and the stores are written against the fixed-width types of a 32-bit
// environment: ULONG and LONG are 32 bits wide here even though `long` is 64 bits on
// this machine, so record layouts and store results keep their widths.
#pragma once

#include <cstdint>

typedef char CHAR;
typedef unsigned char UCHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t BOOL;  // 32-bit, 0 or 1
typedef void VOID;
typedef void* PVOID;
typedef char* PSZ;  // NUL-terminated single-byte text
typedef const char* PCSZ;
typedef CHAR* PCHAR;
typedef UCHAR* PUCHAR;
typedef BOOL* PBOOL;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef ULONG APIRET;  // result of a control-program call: 0 or an error code
typedef LONG FIXED;    // 16.16 fixed point

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Build a 16.16 fixed-point value from an integer.
#define MAKEFIXED(intpart, fractpart) ((FIXED)(((LONG)(intpart) << 16) + (LONG)(fractpart)))

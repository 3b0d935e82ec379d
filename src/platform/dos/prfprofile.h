// The system profile: named values grouped by application, read with the Prf* calls.
//
// The profile is a text file of "[Application]" sections and "Key=Value" lines. Where it
// lives: the file named by the environment variable CVL_PROFILE when set, else
// $XDG_CONFIG_HOME/cvl/os2.ini, else $HOME/.config/cvl/os2.ini. A missing file or key reads
// as absent (size 0, the default value). The program only reads it; the layer never writes
// it. Values are text and are returned with a terminating NUL, as the operating system
// stored them (so "3000" has a size of 5).
#pragma once

#include <string>

#include "os2types.h"

typedef ULONG HINI;
#define HINI_PROFILE ((HINI)0)  // user and system profile together
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)

// Size in bytes (with the NUL) of the value into *pulReqLen; FALSE when there is none.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
// Copies at most *pulBufferMax bytes of the value into pBuffer and sets *pulBufferMax to the
// number copied; FALSE when there is no value.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferMax);
// The value read as a decimal number, sDefault when missing (or not a number).
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
// The value as text (at most ulBufferMax - 1 characters and a NUL), pszDefault when missing;
// answers the number of bytes written with the NUL.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG ulBufferMax);

namespace platform::prf {

// The path of the profile file as described above ("" when no location can be found).
std::string ProfilePath();

}  // namespace platform::prf

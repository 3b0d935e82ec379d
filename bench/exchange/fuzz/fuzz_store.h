// A flat-file store in a private temporary directory for the fuzz targets, started afresh
// every few hundred inputs so that it stays small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records.h"

// Makes the temporary directory current and (re)connects the store as needed.
void FuzzStoreReady();
// The account the readers import into (holder "Fuzz", name "Target"; the rest zero), as
// FuzzStoreReady inserts it.
ACCOUNT FuzzTarget();
// Writes the input into the named file of that directory.
void FuzzWriteFile(const char* name, const uint8_t* data, size_t size);

// The store a test program of the main window runs over. A view test's cases that reach the
// store are built once per store (cvl_add_view_test), its other cases once over the flat files
// (cvl_add_flat_view_test); the binary links one of the teststore_*.cpp files, which makes
// that store empty and reachable for a program started in a fresh directory.
#pragma once

#include <filesystem>
#include <string>

// "findb" (flat files), "finsql" (embedded SQL) or "pelmont" (PostgreSQL).
const char* TestStoreName();

// True for the flat-file store, the one the edge cases run on.
inline bool TestStoreIsFlatFiles() { return std::string(TestStoreName()) == "findb"; }

// Makes an empty store for a program whose current directory is dir. False with *why when the
// store cannot run here (no scratch PostgreSQL server): the test is skipped.
bool PrepareTestStore(const std::filesystem::path& dir, std::string* why);

// Gives back what PrepareTestStore made (the PostgreSQL database); the directory goes anyway.
void ReleaseTestStore();

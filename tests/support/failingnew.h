// A test program that links failingnew.cpp sends every form of the global operator new through
// TestAllocate, which the test defines: it returns memory from std::malloc, or throws
// std::bad_alloc to make that allocation fail. Every form of delete frees with std::free, so
// no form mixes with another.
#pragma once

#include <cstddef>

void* TestAllocate(std::size_t n);

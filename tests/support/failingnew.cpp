/*
 * Replaces the program-wide allocation operators, so allocations made inside the standard library
 * reach TestAllocate as well.
 */
#include "failingnew.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t n) { return TestAllocate(n); }
void* operator new[](std::size_t n) { return TestAllocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // This form is noexcept, so an exception leaving it would end the program through
  // std::terminate; a failure thrown by TestAllocate becomes the null its callers test for.
  try {
    return TestAllocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

/*
 * Checks the desktop size, settles which back-end Auto means and opens it, returning null on
 * failure.
 */
#include <cstdlib>
#include <cstring>

#include "display.h"
#include "sdldisplay.h"

namespace platform::display {

std::unique_ptr<Display> OpenDisplay(Backend backend, LONG width, LONG height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "the desktop size must be positive";
    return nullptr;
  }
  if (backend == Backend::Auto) {
    const char* env = std::getenv("CVL_DISPLAY");
    // The match is exact: an unset variable or "Headless" selects SDL2.
    backend = env && std::strcmp(env, "headless") == 0 ? Backend::Headless : Backend::Sdl2;
  }
  if (backend == Backend::Headless) return std::make_unique<HeadlessDisplay>(width, height);
  return OpenSdlDisplay(width, height, error);
}

}  // namespace platform::display

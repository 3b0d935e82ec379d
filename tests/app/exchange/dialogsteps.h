// Steps fed to a dialog running on the headless desktop: one each time its message queue runs
// dry (also inside nested modal loops), through the desktop's idle hook.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "pmtest.h"

// The steps still to be fed, first first.
inline std::deque<std::function<void()>>& IdleSteps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

// Sets the idle hook that runs the next of IdleSteps() whenever the queue runs dry.
inline void FeedIdleSteps() {
  platform::pm::test::SetIdleHook([] {
    auto& steps = IdleSteps();
    if (steps.empty()) return false;
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
  });
}

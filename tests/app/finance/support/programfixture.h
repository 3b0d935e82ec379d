// Runs the whole program (RunProgram) on a headless desktop in a fresh current directory with
// its own profile file, an empty store (teststore.h: the store the binary links), the clock
// fixed, and a test-supplied idle hook that looks at the program's state and feeds it input
// whenever its queue runs dry. A test whose store cannot run here is skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pmtypes.h"

namespace finance {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the profile with "LogoDisplayTime" set to value; null: no value at all.
  void SetLogoTime(const char* value);
  // Runs the program with the arguments after the program name. hook is called whenever
  // the queue is empty; it answers true when it queued something (input, messages).
  int Run(std::vector<std::string> args, std::function<bool()> hook);

  // Runs the program until its main window is ready, then the steps one per idle turn (each
  // step answers whether it queued something for the program), then ends it with F3.
  void RunSteps(std::vector<std::function<bool()>> steps);

  // The main window exists and its initialisation (fonts, boards, bitmaps) has run.
  static bool MainWindowReady();
  // Presses a key on the headless display (F3 ends the program).
  static void PressF3();

  // Posts a command to the main client, as the menu does.
  static void Command(USHORT id);
  // A point of the main client on the desktop; a click of mouse button 1 there; the colour
  // composed there (0xRRGGBB).
  static POINTL ToDesktop(LONG x, LONG y);
  static void ClickClient(LONG x, LONG y);
  static uint32_t ClientPel(LONG x, LONG y);

  std::filesystem::path dir_;

 private:
  std::filesystem::path oldCwd_;
};

}  // namespace finance

// The CVL program as the end-to-end tests on a virtual X display run it: the same start-up,
// main window and store as the shipped program, with the picture hook of screenshothook.h
// started once the main window is up. Built only with the tests.
#include "screenshothook.h"
#include "startup.h"

int main(int argc, char** argv) {
  return finance::RunProgram(argc, argv, finance::StartScreenshotHook);
}

// The program entry of every edition; the edition is the store it is linked with.
#include <csignal>

#include "startup.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with EFBIG, reported in words by the call that
  // made it, instead of ending the program with SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  // Nothing escapes to std::terminate: a failure no part caught ends the program in words
  // with an exit status.
  return finance::RunProgramGuarded(argc, argv);
}

// The program entry of every edition; the edition is the store it is linked with.
#include "startup.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }

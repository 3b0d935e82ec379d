// The string table: the program's title and the two start-up failures.
#include "pmresources.h"
#include "resources.h"

void RegisterProgramStrings() {
  platform::pm::RegisterStringTable({
      {0, "Corvala Finances"},
      {1, "Window class could not be registered."},
      {2, "The standard windows could not be created."},
  });
}

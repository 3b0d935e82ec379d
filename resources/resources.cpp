/*
 * Registers menus, strings, dialogs and bitmaps, one kind after another.
 */
#include "resources.h"

void RegisterProgramResources() {
  RegisterProgramMenus();
  RegisterProgramStrings();
  RegisterProgramDialogs();
  RegisterProgramBitmaps();
}

// The window classes the layer provides itself, and those other parts of the layer add.
#include <algorithm>
#include <vector>

#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {
std::vector<BOOL (*)(HAB)>& Registrars() {
  static std::vector<BOOL (*)(HAB)> list;
  return list;
}
}  // namespace

void RegisterBuiltinClasses() {
  HAB hab = S().hab;
  WinRegisterClass(hab, WC_FRAME, FrameProc, CS_FRAME | CS_CLIPCHILDREN, 8);
  WinRegisterClass(hab, WC_MENU, MenuProc, CS_SAVEBITS, 8);
  for (auto registrar : Registrars()) registrar(hab);
}

namespace platform::pm {

void AddClassRegistrar(BOOL (*registrar)(HAB)) {
  auto& list = Registrars();
  if (registrar == nullptr || std::find(list.begin(), list.end(), registrar) != list.end()) return;
  list.push_back(registrar);
  if (S().initialized) registrar(S().hab);
}

}  // namespace platform::pm

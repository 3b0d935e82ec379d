// Pop-up menu 450 of the import dialogs' account holder list.
#include "pmresources.h"
#include "resources.h"

void RegisterHolderMenu() {
  platform::pm::RegisterMenu(IDM_POPUP_HOLDER, platform::pm::MenuTemplate({{"~Add", 460}}, 460));
}

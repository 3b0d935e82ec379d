#include "edition.h"

namespace finance {

// The editions' default. editionkeepscategories.cpp, linked into an edition whose store keeps
// every category, defines it again; that definition takes the place of this weak one.
[[gnu::weak]] bool bEditionKeepsCategories = false;

BOOL EditionDeletesCategories() { return bEditionKeepsCategories ? FALSE : TRUE; }

}  // namespace finance

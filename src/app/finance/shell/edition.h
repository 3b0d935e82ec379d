// What differs between the editions besides the store calls themselves, fixed when a program
// is linked (cvl_add_edition), so that the program's code names no store.
#pragma once

#include "os2types.h"

namespace finance {

// Whether the edition's store deletes categories. An edition whose store keeps every category
// links editionkeepscategories.cpp, and this answers FALSE there.
BOOL EditionDeletesCategories();

}  // namespace finance

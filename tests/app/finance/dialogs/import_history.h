// The import history the wrapped store calls keep (import_history_wrap.cpp).
#pragma once

#include <vector>

#include "records.h"

namespace finance {

extern std::vector<IMPORTFILE> g_history;

}  // namespace finance

// Categories, budgets, accounts and entries put into the store of a running program (call
// these from the program's idle hook, after it connected), and a ProgramTest that runs the
// program through a list of steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pmwin.h"
#include "programfixture.h"
#include "records.h"

namespace finance {

// Inserts a category and answers its number (0 on failure, with a test failure recorded).
ULONG AddCategory(ULONG parent, const char* name, ULONG type = 1, const char* descrip = "");
// Stores twelve monthly budgets of year for the category (months not in `amounts` get 0).
void AddBudgets(ULONG category, SHORT year, const std::vector<std::pair<int, double>>& amounts);
USHORT AddAccount(const char* holder, const char* name);
void AddEntry(USHORT account, const char* date, double amount, ULONG category);
// The category numbered `number` as the store holds it; false when it has none.
bool ReadCategory(ULONG number, CATEGORY* out);

class CategoryProgramTest : public ProgramTest {
 protected:
  // The active window when its title is `title`, else NULLHANDLE.
  static HWND ActiveWindowTitled(const char* title);
  // A pel of the composed picture at client coordinates.
  static uint32_t ClientPel(LONG x, LONG y);
  // Posts a command to the main frame, as the menu does.
  static void PostCommand(USHORT id);
};

}  // namespace finance

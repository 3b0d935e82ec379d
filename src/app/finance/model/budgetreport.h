// The monthly budget report: budget.txt in the current directory, budget against actual
// amounts per category and month of the report years 1995 and 1996, each category indented
// by its depth and counting the amounts of its subcategories, with month and year totals.
#pragma once

#include <string>

namespace finance {

// Writes budget.txt, replacing a regular file of that name (its permissions kept) once the
// report is whole; a name taken by something else (a folder, a device, a pipe) is left alone.
// Returns empty when the file was written, else what went wrong in words ("The report file
// budget.txt could not be created: ..."), and what lay at the name stays as it was.
std::string SaveBudgetReport();

// The report's text, read from the store: empty when the store cannot count its categories.
std::string BudgetReportText();

// Days in month usMonth (1-12) of usYear in the calendar.
int BudgetMonthDays(int usYear, int usMonth);

}  // namespace finance

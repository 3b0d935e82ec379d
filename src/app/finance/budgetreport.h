// The monthly budget report: budget.txt in the current directory, budget against actual
// amounts per category and month.
#pragma once

#include "mainwindowdata.h"

// Command IDC_MONTHLY_BUDGET (Reports > Home > "Monthly Budget...").
void WriteBudgetReport(HWND hwnd, MAINWINDOWDATA* p);

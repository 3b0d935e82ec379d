/*
 * Defines WriteBudgetReport with an empty body, so calling it does nothing.
 */
#include "budgetreport.h"

void WriteBudgetReport(HWND, MAINWINDOWDATA*) {}

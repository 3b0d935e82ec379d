// SCREEN_CATEGORIES: the category tree with its drawn buttons, opened over the view shown
// before it and returning to that view when it closes.
#pragma once

#include "view.h"

extern const VIEW CategoriesView;

// Command IDC_CATEGORIES ("~Category/Transfers"): opens the categories view over the view
// shown.
void OpenCategories(HWND hwnd, MAINWINDOWDATA* p);

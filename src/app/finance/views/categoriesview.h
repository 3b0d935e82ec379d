// SCREEN_CATEGORIES: the category tree with its drawn buttons, opened over the view shown
// before it and returning to that view when it closes.
//
// The list shows every category in pre-order, indented by depth, with five drawn buttons
// ("New...", "Edit...", "Delete...", "Budget...", "Exit" posting IDC_CATEGORY_NEW ...
// IDC_CATEGORY_EXIT while the view is shown), three drawn tabs and scroll bar
// ID_SCROLL_CATEGORIES. Every change goes to the store and the tree is loaded again.
#pragma once

#include "view.h"

extern const VIEW CategoriesView;

// Command IDC_CATEGORIES ("~Category/Transfers"): opens the categories view over the view
// shown (or refreshes it in place when it is shown already).
void OpenCategories(HWND hwnd, MAINWINDOWDATA* p);

// Geometry the view uses, for its painting and for tests.
// The rectangle of list line `line` (0 the top line) inside the list area.
RECTL CategoryLineRect(const CATEGORY_STRUCT& c, ULONG line);
// The tab strip: three tabs of ulTabLen above the outer frame, 2 lines high.
RECTL CategoryTabStrip(const CATEGORY_STRUCT& c);

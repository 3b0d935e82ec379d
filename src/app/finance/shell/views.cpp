/*
 * Maps screen numbers to rows of hooks and runs those hooks when the view shown changes. The
 * number is the index into kViews, so the rows must stand in SCREEN_* order.
 */
#include "view.h"

#include "accounteditview.h"
#include "accountsview.h"
#include "categoriesview.h"
#include "editentryview.h"
#include "entryformview.h"
#include "ofxview.h"
#include "registerview.h"
#include "wizardview.h"

namespace finance {

namespace {

// SCREEN_NONE: the background boards alone.
const VIEW NoView = {.pszName = "SCREEN_NONE"};

// The views by their SCREEN_* number.
const VIEW* const kViews[] = {
    &NoView,           // SCREEN_NONE
    &AccountsView,     // SCREEN_ACCOUNTS
    &RegisterView,     // SCREEN_REGISTER
    &Wizard1View,      // SCREEN_WIZARD1
    &Wizard2View,      // SCREEN_WIZARD2
    &Wizard3View,      // SCREEN_WIZARD3
    &AddEntryView,     // SCREEN_ADDENTRY
    &EditEntryView,    // SCREEN_EDITENTRY
    &OfxView,          // SCREEN_OFX
    &CategoriesView,   // SCREEN_CATEGORIES
    &AccountEditView,  // SCREEN_EDITACCOUNT
};

// Compares only the count: a missing row stops the build, two swapped rows do not.
static_assert(sizeof kViews / sizeof kViews[0] == SCREEN_EDITACCOUNT + 1,
              "one row per SCREEN_* number");

}  // namespace

const VIEW& ViewOf(USHORT usScreen) {
  return usScreen < sizeof kViews / sizeof kViews[0] ? *kViews[usScreen] : NoView;
}

void ShowView(HWND hwnd, MAINWINDOWDATA* p, SCREEN next, SHOW_MODE mode) {
  // Leave runs while usScreen still names the old view; Enter runs after the change.
  if (mode == SHOW_LEAVING) {
    const VIEW& old = CurrentView(p);
    if (old.Leave) old.Leave(hwnd, p);
  }
  p->usScreen = next;
  const VIEW& view = CurrentView(p);
  if (mode == SHOW_LEAVING && view.Enter) view.Enter(hwnd, p);
}

void LeaveView(HWND hwnd, MAINWINDOWDATA* p) {
  const VIEW& view = CurrentView(p);
  if (view.Leave) view.Leave(hwnd, p);
  // SHOW_AS_PREPARED keeps Leave from running twice and the lower view's Enter from running again.
  if (view.Below) ShowView(hwnd, p, view.Below(p), SHOW_AS_PREPARED);
}

void ReleaseViews(MAINWINDOWDATA* p) {
  // Goes through every row, since a view not shown may still hold state.
  for (const VIEW* view : kViews)
    if (view->Release) view->Release(p);
}

}  // namespace finance

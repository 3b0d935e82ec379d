/*
 * Hands the click to the current view's optional hook, passing its default item on only with a
 * menu.
 */
#include "popupchoice.h"

#include "view.h"

namespace finance {

ULONG ChoosePopupMenu(MAINWINDOWDATA* pmwd, POINTL pt, ULONG* pulDefault) {
  ULONG item = 0;
  const VIEW& view = CurrentView(pmwd);
  const ULONG menu = view.PopupChoice ? view.PopupChoice(pmwd, pt, &item) : 0;
  if (pulDefault) *pulDefault = menu != 0 ? item : 0;
  return menu;
}

}  // namespace finance

// What the three parts of the menus share: the model (menumodel.cpp: items built from the
// resources and the MM_* messages), the painting and item layout (menupaint.cpp), and menu
// mode, the tracking of open menus with the mouse and the keyboard (menumode.cpp).
//
// Internal to src/platform/pm.
#pragma once

#include <string>

#include "winstate.h"

namespace platform::pm::detail::menus {

// The menu data of a menu window; null for any other window or a stale handle.
MenuData* Data(HWND h);

// Item text parts: the label left of the "\t", the accelerator text right of it, the text
// without its "~" marks, and the lower-case mnemonic letter (0 for none).
std::string Label(const std::string& text);
std::string AccelText(const std::string& text);
std::string WithoutTilde(const std::string& s);
char Mnemonic(const std::string& text);
bool Selectable(const MenuItem& it);

// Layout (menupaint.cpp). A pop-up lists its items top to bottom and takes the size they
// need; a bar places its items from the left.
void LayoutPopup(HWND h);
void LayoutBar(HWND h);
void PaintMenu(HWND h);
void Repaint(HWND h);

// Menu mode (menumode.cpp): ends it when a menu taking part is destroyed; opens the cascade
// of the item the pointer rests on when the rest has lasted (the menu's WM_TIMER).
void MenuDestroyed(HWND h);
void CascadeTimer(HWND h);

}  // namespace platform::pm::detail::menus

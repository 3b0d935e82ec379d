// The program's resources: menus, accelerator tables, string tables, dialog templates and
// bitmaps, declared by id as C++ tables and registered once at start-up.
//
// The program's resources/ folder builds the tables and calls the Register* functions below
// before WinInitialize; the window calls (WinLoadMenu, WinCreateStdWindow with FCF_MENU /
// FCF_ACCELTABLE, WinLoadAccelTable, WinLoadString, the dialog calls, GpiLoadBitmap) look
// them up by id. Registering an id again replaces the earlier table. Resource module handles
// are ignored: every resource belongs to the program itself (HMODULE 0).
//
// Example:
//   using namespace platform::pm;
//   RegisterMenu(256, {{Submenu("~Files", {{"~Accounts...", 110},
//                                          Separator(),
//                                          {"E~xit\tF3", 258}})}});
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pmdefs.h"

namespace platform::pm {

// One menu item. text: "~" before the mnemonic letter, "\t" before the accelerator text shown
// at the right; null for a separator. A MIS_SUBMENU item opens `submenu` and sends no command.
struct MenuItemTemplate {
  MenuItemTemplate(const char* text_ = nullptr, USHORT id_ = 0, ULONG style_ = MIS_TEXT,
                   ULONG attr_ = 0, std::vector<MenuItemTemplate> submenu_ = {})
      : text(text_), id(id_), style(style_), attr(attr_), submenu(std::move(submenu_)) {}

  const char* text;
  USHORT id;
  ULONG style;  // MIS_TEXT, MIS_SEPARATOR, MIS_SUBMENU (combinable with MIS_BREAK)
  ULONG attr;   // MIA_DISABLED, MIA_CHECKED
  std::vector<MenuItemTemplate> submenu;
};

// Shorthands for the tables: a separator, and an item that opens a submenu.
inline MenuItemTemplate Separator() { return MenuItemTemplate(nullptr, 0, MIS_SEPARATOR); }
inline MenuItemTemplate Submenu(const char* text, std::vector<MenuItemTemplate> items,
                                USHORT id = 0) {
  return MenuItemTemplate(text, id, MIS_TEXT | MIS_SUBMENU, 0, std::move(items));
}

struct MenuTemplate {
  MenuTemplate(std::vector<MenuItemTemplate> items_ = {}, USHORT defaultItem_ = 0)
      : items(std::move(items_)), defaultItem(defaultItem_) {}

  std::vector<MenuItemTemplate> items;
  USHORT defaultItem = 0;  // item selected when the menu opens without a given item, 0 first
};

// One control of a dialog template. Coordinates are pels in the dialog's client area
// (y upwards from its bottom edge).
struct DialogItemTemplate {
  const char* windowClass = nullptr;  // WC_BUTTON, WC_ENTRYFIELD, ... or a registered class
  const char* text = nullptr;         // caption ("~" marks a mnemonic)
  USHORT id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;  // WS_VISIBLE | WS_TABSTOP | WS_GROUP | the class's own style bits
  const void* controlData = nullptr;  // passed as the control's creation data
};

// A dialog: its frame and the controls in template order (which is the tab order).
struct DialogTemplate {
  const char* title = "";
  LONG x = 0, y = 0, cx = 0, cy = 0;  // frame position (relative to the parent) and size
  ULONG style = 0;                    // WS_* and FS_* of the dialog frame
  ULONG frameFlags = 0;               // FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER, ...
  std::vector<DialogItemTemplate> items;
};

void RegisterMenu(ULONG id, MenuTemplate menu);
void RegisterAccelTable(ULONG id, std::vector<ACCEL> table);
void RegisterString(ULONG id, std::string text);
void RegisterStringTable(std::vector<std::pair<ULONG, std::string>> strings);
void RegisterDialog(ULONG id, DialogTemplate dialog);
// Bitmaps go to the graphics layer's registry (GpiLoadBitmap): rgb is width * height pels
// 0x00RRGGBB, bottom row first. False for a bad size or null pels.
bool RegisterBitmap(ULONG id, LONG width, LONG height, const uint32_t* rgb);
bool RegisterBitmapPng(ULONG id, const unsigned char* data, size_t size);

// Lookups; null when the id was never registered.
const MenuTemplate* FindMenu(ULONG id);
const std::vector<ACCEL>* FindAccelTable(ULONG id);
const std::string* FindString(ULONG id);
const DialogTemplate* FindDialog(ULONG id);

// Forgets every registered resource (tests).
void ClearResources();

}  // namespace platform::pm

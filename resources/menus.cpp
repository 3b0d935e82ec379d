// The menu bar with its accelerator table, and the pop-up menus of the views and of the file
// dialogs' directory list.
#include "pmresources.h"
#include "resources.h"

using platform::pm::MenuItemTemplate;
using platform::pm::MenuTemplate;
using platform::pm::RegisterMenu;
using platform::pm::Separator;
using platform::pm::Submenu;

namespace {

// Each entry carries the id of the command it sends. The submenus here get no id, while "~Edit" is
// a plain command (130) on the bar itself and opens nothing. The "\tF3" after "E~xit" is only text
// to show: the key works through the accelerator table, which has to send the same 258. No default
// item is passed, unlike in the pop-up menus.
MenuTemplate MainMenu() {
  return MenuTemplate({
      Submenu("~Files",
              {{"~Accounts...", 110},
               {"~Reports...", 115},
               Submenu("~Import", {{"~QIF Format...", 121},
                                   {"~OFX Format...", 123},
                                   {"~QFX Format...", 131},
                                   {"~iif QuickBooks Format...", 128},
                                   {"~CSV Comma delimited Format...", 132}}),
               Submenu("~Export", {{"~QIF Format...", 125},
                                   {"~iif QuickBooks Format...", 129},
                                   {"~ICV Format...", 126},
                                   {"~CVS Format...", 127}}),
               {"E~xit\tF3", 258}}),
      {"~Edit", 130},
      Submenu("~Lists", {{"~Category/Transfers", 151},
                         {"C~lass", 152},
                         {"~Memorized Transactions", 153},
                         {"~Scheduled Transactions", 154},
                         Separator(),
                         {"~Important Addresses", 155},
                         {"In~vestments", 156},
                         Separator(),
                         {"~Online Payees", 157}}),
      Submenu("~Features",
              {{"~Banking", 161},
               {"B~ills", 162},
               {"~Reminders", 163},
               Submenu("~Planning", {{"Budgets...", 165},
                                     {"Progress Bars", 166},
                                     {"Savings Goals", 167},
                                     Separator(),
                                     {"Home Inventory", 168},
                                     Separator(),
                                     {"Forecasting", 169},
                                     {"Financial Planners", 170},
                                     Separator(),
                                     {"Free Credit Report", 171},
                                     {"Debt Reduction Planner", 172},
                                     {"Emergency Records Organizer", 173}}),
               {"In~vestments", 174},
               {"~Taxes", 175},
               Submenu("~Generating", {{"~QIF...", 177}})}),
      Submenu("~Reports", {Submenu("Home", {{"Cash Flow...", 182},
                                            {"Monthly Budget...", 183},
                                            {"Itemized Categories...", 184},
                                            {"Tax Summary...", 185},
                                            Separator(),
                                            {"Net Worth...", 186},
                                            {"Tax Schedule...", 187},
                                            {"Missing Checks...", 188},
                                            {"Comparison...", 189}}),
                           {"Investment", 200},
                           {"Business", 201},
                           {"Other", 202},
                           Separator(),
                           {"Graphs...", 203}}),
      Submenu("~Help", {{"~About CvL", 265}, Separator(), {"~No Product Information", 263}}),
  });
}

// The part shared by the heading and tabs menus, returned as a list of one submenu so that it can
// be appended to either. Both menus therefore send the same 603, 604 and 605, and the id alone
// does not tell which menu was open. The ids do not follow the order shown: Center is 605 and
// Right is 604.
std::vector<MenuItemTemplate> Justification() {
  return {Submenu("~Justification", {{"~Left", 603}, {"~Center", 605}, {"~Right", 604}})};
}

}  // namespace

// The last argument of each pop-up's template is its default item, which has to be the id of an
// entry in that same menu. Commands offered in several pop-ups keep one id, for example 402 for
// the font and 462 for the properties, so changing such an id means changing it in every menu that
// lists it.
void RegisterProgramMenus() {
  RegisterMenu(ID_MAINWINDOW, MainMenu());
  // The table shares id 256 with the menu bar; the two are different kinds of resource, so they do
  // not clash. The keys are matched as virtual keys without Shift, Ctrl or Alt. F3 repeats the
  // menu's exit command, while 262 and 100 have no entry in the menu bar and F1 arrives as an
  // ordinary command, not as a help request.
  platform::pm::RegisterAccelTable(ID_MAINWINDOW, {{AF_VIRTUALKEY, VK_F1, 262},
                                                   {AF_VIRTUALKEY, VK_F2, 100},
                                                   {AF_VIRTUALKEY, VK_F3, 258}});

  RegisterMenu(IDM_POPUP_REGISTER,
               MenuTemplate({{"~Add", 404}, {"~Delete", 405}, {"~Edit", 408}, Separator(),
                             {"~Font...", 402}, Separator(), {"~Cut", 410}, {"C~opy", 411},
                             {"~Paste", 412}, Separator(), {"~Close", 406}},
                            404));
  // Font, cut, copy and paste send the same ids as in the register menu above; only 290 and 291
  // are particular to this one.
  RegisterMenu(IDM_POPUP_REGISTER_IMAGE,
               MenuTemplate({{"~View", 290}, {"~Save As...", 291}, Separator(), {"~Font", 402},
                             Separator(), {"~Cut", 410}, {"~Copy", 411}, {"~Paste", 412}},
                            290));
  RegisterMenu(IDM_POPUP_ACCOUNT_SELECTED,
               MenuTemplate({{"~New", 460},
                             {"~Edit...", 463},
                             {"~Delete", 461},
                             Separator(),
                             {"~Move...", 465},
                             Separator(),
                             {"~Font...", 402},
                             {"P~roperties", 462},
                             Separator(),
                             Submenu("E~xport",
                                     {{"~QIF", 467}, {"~IIF", 468}, {"~OFX", 469}, {"~CSV", 470}}),
                             Separator(),
                             {"~Close", 407}},
                            463));
  // The menu above without the entries for editing, deleting, moving and exporting. Its default is
  // 460, since 463 is not among its entries.
  RegisterMenu(IDM_POPUP_ACCOUNT_NONE,
               MenuTemplate({{"~New", 460}, Separator(), {"~Font...", 402}, {"P~roperties", 462},
                             Separator(), {"~Close", 407}},
                            460));
  // Built as a list first because the shared submenu is appended to it. The temporary list that
  // Justification returns lives until the loop ends, and each item is copied out of it.
  std::vector<MenuItemTemplate> heading{{"~Font...", 601}, Separator()};
  for (auto& item : Justification()) heading.push_back(item);
  RegisterMenu(IDM_POPUP_ACCOUNT_HEADING, MenuTemplate(heading, 601));
  // The same shape as the heading menu, but the font command is 611 instead of 601, so the two
  // fonts can be told apart by id.
  std::vector<MenuItemTemplate> tabs{{"~Font...", 611}, Separator()};
  for (auto& item : Justification()) tabs.push_back(item);
  RegisterMenu(IDM_POPUP_ACCOUNT_TABS, MenuTemplate(tabs, 611));
  RegisterMenu(IDM_POPUP_WIZARD,
               MenuTemplate({{"~Font...", 402}, {"P~roperties", 462}, Separator(), {"~Close", 407}},
                            407));
  RegisterMenu(IDM_POPUP_ADD_ENTRY, MenuTemplate({{"~Paste", 412}}, 412));
  // Menu 450 is defined in its own file and is registered only through this call.
  RegisterHolderMenu();
  // The "~View" entry carries id 301, the menu's default item.
  RegisterMenu(IDM_POPUP_FILEDLG_DIR,
               MenuTemplate({Submenu("~View", {{"~Icons", 302}, {"~List", 303}, {"~Details", 304}},
                                     301),
                             Separator(),
                             {"~Refresh", 305},
                             Separator(),
                             Submenu("~New", {{"~Folder", 307}, {"~Shortcut", 308}}),
                             Separator(),
                             {"~Properties", 309}},
                            301));
}

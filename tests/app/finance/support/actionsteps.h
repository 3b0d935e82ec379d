// Steps that drive the running program through user actions (from a ProgramTest's idle hook)
// and the lookups that find their results in the store by name; shared by the tests that
// kill, fail or signal the program around an action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pmwin.h"
#include "records.h"

namespace finance {

namespace actions {

using Step = std::function<bool()>;

// A stored text without the blanks some stores pad it with.
std::string Trim(const char* text);
// The active window when its title is `title`, else NULLHANDLE.
HWND ActiveTitled(const char* title);
// Posts a command to the main client, as the menu does.
void Command(USHORT id);
// A click in the middle of a window.
void ClickWindow(HWND hwnd);
// A click at client coordinates, or in the middle of a client rectangle; the clock moves on
// first, so two clicks in a row are never a double click.
void ClickAtClient(LONG x, LONG y);
void ClickInClient(const RECTL& r);

bool FindAccount(const char* holder, const char* name, ACCOUNT* out);
// The register of account `account` as the store holds it, in register order.
std::vector<ACC_INFO> EntriesOf(USHORT account);
// The register of the account of that holder and name, in register order (none when missing).
std::vector<ACC_INFO> RegisterOf(const char* holder, const char* name);
bool FindCategory(ULONG parent, const char* name, CATEGORY* out);
// Inserts and commits an account of type 1; answers its number.
USHORT SeedAccount(const char* holder, const char* name, const char* number = "");

std::vector<Step> Join(std::vector<std::vector<Step>> parts);
// Runs `seed` and commits, opens the categories view and selects its first line.
std::vector<Step> OpenCategoriesOnFirstLine(std::function<void()> seed);

// Opens the accounts list, selects its first row and opens the account form on it.
std::vector<Step> OpenAccountFormOnFirstRow();

// The import dialog (QIF or CSV) that holds the focus.
HWND ImportDialog();
// Opens an import dialog from the menu with the file dialog answering `files` once asked, and
// opens the account names of holder 0.
std::vector<Step> OpenImportDialog(USHORT command, std::vector<std::string> files);
// In the import dialog: chooses account name 0 and the files, then presses the import button.
std::vector<Step> ImportChosenFiles();

// Opens the new-account wizard from the accounts list, chooses the first type, types holder
// "Pat", name "Wallet", date "02/03/2024" and initial balance "75.25" on page 2 and goes on to
// page 3, where Save is next.
std::vector<Step> WizardToPageThree();

// Connects to the store a program left (after DBStart); false, with a test failure, when it
// cannot.
bool ConnectAgain();

}  // namespace actions

}  // namespace finance

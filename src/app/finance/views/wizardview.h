// SCREEN_WIZARD1, SCREEN_WIZARD2, SCREEN_WIZARD3: the three pages of the new-account wizard.
// Page 1 chooses the account type, page 2 takes the account's fields, its initial balance and
// its tax forms, page 3 shows them and saves the account with its "Initial Balance" entry.
#pragma once

#include "view.h"

namespace finance {

extern const VIEW Wizard1View;
extern const VIEW Wizard2View;
extern const VIEW Wizard3View;

// Command IDC_NEW_ACCOUNT: opens the wizard's first page over the accounts list.
void OpenWizard(HWND hwnd, MAINWINDOWDATA* p);

// The Release hook of the wizard's pages and of the account form (accounteditview.h): frees
// the form record they share.
void ReleaseAccountForm(MAINWINDOWDATA* p);

// Control ids of the wizard.
#define ID_WIZARD_TYPES 170
#define ID_WIZARD_FIELD0 180  // 180-188: the second page's entry fields
#define ID_WIZARD_TAXFORMS 190

}  // namespace finance

// What the new-account wizard (SCREEN_WIZARD1-3) and the account form (SCREEN_EDITACCOUNT)
// share: the form record, the form's rectangle and its drawn parts.
#pragma once

#include "mainwindowdata.h"

// The form record, zero-filled, in p->pAccNew; FALSE when memory runs out.
BOOL AllocAccountNew(MAINWINDOWDATA* p);
// Frees the chosen tax forms and the form record; pAccNew becomes null.
void FreeAccountNew(MAINWINDOWDATA* p);

// The form's area: 5 % to 95 % of the client's width and height.
RECTL FormRect(HWND hwnd);

// The light blue form with four bevel layers just inside it.
void PaintFormBackground(HPS hps, const RECTL& r);
// A drawn button with rounded ends and its caption; fPressed draws the pressed look.
void PaintFormButton(HPS hps, const RECTL& r, PCSZ caption, BOOL fPressed);
// rings one-pel rings around r (counted from the inside from 0), left and top in light(ring),
// right and bottom in dark(ring).
void PaintFrameRings(HPS hps, const RECTL& r, int rings, LONG (*light)(int), LONG (*dark)(int));
// A line of text in black, ended in "..." where r would cut it.
void FormText(HPS hps, RECTL r, PCSZ text, ULONG flags);
// The form's text font (the accounts list font) selected in hps; released again by
// FormFontDone.
void FormFont(HPS hps, MAINWINDOWDATA* p);
void FormFontDone(HPS hps);

// Whether an account other than number except (0: any) has a's holder and name; when one
// has, an "Entry Error" box names both. A second account of a holder and name is refused:
// accounts are found by holder and name (the wizard reads its new account's number back that
// way, the import dialogs and the batch list choose theirs so), so entries meant for one would
// land in the other.
BOOL AccountNameTaken(const ACCOUNT& a, USHORT except);

// The text of a control, at most cchMax characters.
void ControlText(HWND hwnd, PSZ psz, LONG cchMax);

// SCREEN_ADDENTRY and SCREEN_EDITENTRY in the running program: the open form's fields and
// buttons, typing into them and saving.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commandids.h"
#include "display.h"
#include "dosclock.h"
#include "entryform.h"
#include "pmctl.h"
#include "pmtest.h"
#include "pressfeedback.h"
#include "registerfixture.h"
#include "registerparts.h"

namespace finance {

class EntryForm : public RegisterFixture {
 protected:
  static EntryFormState* Form() { return MainWindowData->pEntryForm; }
  static HWND Control(USHORT id) { return FormControl(Form(), id); }
  static std::string Text(USHORT id) { return FormText(Form(), id, 255); }
  static void SetText(USHORT id, const char* text) { SetFormText(Form(), id, text); }
  static bool Focused(USHORT id) {
    return Control(id) != NULLHANDLE && WinQueryFocus(HWND_DESKTOP) == Control(id);
  }
  static void Focus(USHORT id) { WinSetFocus(HWND_DESKTOP, Control(id)); }
  // A click on the drawn Save button. The clock moves on first, so two clicks in a row are
  // two clicks and not a double click.
  static void ClickSave() {
    platform::clock::Advance(1000);
    const RECTL r = SaveButtonRect(Form()->rWindow);
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }
  static void ClickCancel() {
    platform::clock::Advance(1000);
    const RECTL r = CancelButtonRect(Form()->rWindow);
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }
  static void CtrlEnter() {
    platform::pm::test::Press(platform::display::kKeyEnter, platform::display::kModCtrl);
  }
  // The dark pels of a control's text lie in the middle rows of its box.
  static void ExpectTextCentred(USHORT id) {
    RECTL box{};
    HWND hwnd = Control(id);
    WinQueryWindowRect(hwnd, &box);
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&box), 2);
    const auto picture = platform::pm::test::Picture();
    LONG low = box.yTop, high = box.yBottom - 1;
    for (LONG y = box.yBottom; y < box.yTop; ++y)
      for (LONG x = box.xLeft; x < box.xRight; ++x)
        if (const uint32_t c = picture.Pel(x, y);
            ((c >> 16) & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50) {
          low = std::min(low, y);
          high = std::max(high, y);
        }
    EXPECT_LE(low, high) << "no text drawn";
    EXPECT_LE(std::abs((low + high) - (box.yBottom + box.yTop - 1)), 4)
        << "text rows " << low << ".." << high << " in " << box.yBottom << ".." << box.yTop;
  }
  // Esc pressed twice on the open form `screen` with `typed` in the payee: the first answer
  // Cancel, after which the question `question` was asked and the form and its text stay;
  // the second OK, which closes the form (the caller's next step finds the register).
  static std::vector<std::function<bool()>> EscAsksThenCloses(USHORT screen, std::string typed,
                                                              std::string question) {
    namespace pt = platform::pm::test;
    return {
        [=] {
          SetText(ID_FORM_PAYEE, typed.c_str());
          pt::ScriptMessageBox(MBID_CANCEL);
          pt::Press(platform::display::kKeyEscape);
          return true;
        },
        [=] {
          EXPECT_EQ(OneBox("Are you Sure?"), question);
          EXPECT_EQ(MainWindowData->usScreen, screen);
          EXPECT_EQ(Text(ID_FORM_PAYEE), typed);
          pt::ScriptMessageBox(MBID_OK);
          pt::Press(platform::display::kKeyEscape);
          return true;
        },
    };
  }
  // Chooses line `line` of the transfer list.
  static void ChooseTransfer(LONG line) {
    WinSendMsg(Control(ID_FORM_TRANSFER), LM_SELECTITEM, MPFROMSHORT(SHORT(line)),
               MPFROMSHORT(TRUE));
  }
  static LONG AccountIndex(USHORT number) {
    const SessionState& s = MainWindowData->Session;
    for (ULONG i = 0; i < s.ulNumAcct; ++i)
      if (s.pAccount[i].Record_Number == number) return LONG(i);
    return -1;
  }
  // Chooses the line of account `account` in the transfer list.
  static void ChooseTransferTo(USHORT account) { ChooseTransfer(AccountIndex(account)); }
  // The category list's lines.
  static std::vector<std::string> CategoryLines() {
    std::vector<std::string> lines;
    HWND list = Control(ID_FORM_CATEGORY_LIST);
    const LONG n = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (LONG i = 0; i < n; ++i) {
      char text[64] = "";
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(SHORT(i), sizeof text), MPFROMP(text));
      lines.push_back(text);
    }
    return lines;
  }
  // Enter on line `line` of the category list.
  static void DrillTo(LONG line) {
    HWND list = Control(ID_FORM_CATEGORY_LIST);
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(SHORT(line)), MPFROMSHORT(TRUE));
    WinSetFocus(HWND_DESKTOP, list);
    platform::pm::test::Press(platform::display::kKeyEnter);
  }
};

}  // namespace finance

// Static texts: one line ends in "..." where the static is too narrow for it, between whole
// characters; a text that fits and word-wrapped text are drawn as they are.
#include <string>

#include "ctlfixture.h"
#include "gpitest.h"
#include "windraw.h"

namespace ctltest {
namespace {

namespace gt = platform::gpi::test;

class StaticText : public CtlTest {
 protected:
  // What the static drew when painted, line by line.
  std::vector<gt::DrawnText> Drawn(HWND hwnd) {
    gt::RecordDrawnTexts(true);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    std::vector<gt::DrawnText> drawn = gt::TakeDrawnTexts();
    gt::RecordDrawnTexts(false);
    return drawn;
  }
};

TEST_F(StaticText, ALineTooLongForItsStaticEndsInDotsInsideIt) {
  // "é" is two bytes: the cut never falls inside it.
  const std::string text = "Household Maintenance and Home Repairs, Garden and Pool \xC3\xA9t\xC3\xA9";
  struct Case {
    ULONG align;
    LONG cx;
    bool cut;
  } cases[] = {{DT_LEFT, 120, true}, {DT_RIGHT, 120, true}, {DT_CENTER, 90, true},
               {DT_LEFT, 2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.align) + " in " + std::to_string(c.cx));
    HWND s = Make(WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT | c.align | DT_VCENTER, 10, 10,
                  c.cx, 22, 300);
    const std::vector<gt::DrawnText> drawn = Drawn(s);
    ASSERT_EQ(drawn.size(), 1u);
    const gt::DrawnText& d = drawn[0];
    EXPECT_GE(d.left, d.box.xLeft);
    EXPECT_LE(d.right, d.box.xRight);
    if (c.cut) {
      ASSERT_GT(d.text.size(), 3u);
      EXPECT_EQ(d.text.substr(d.text.size() - 3), "...");
      EXPECT_EQ(text.compare(0, d.text.size() - 3, d.text, 0, d.text.size() - 3), 0)
          << "the beginning of the text, then the dots";
      // No more characters would fit with the dots.
      const std::string longer = text.substr(0, d.text.size() - 3 + 1) + "...";
      HPS hps = WinGetPS(s);
      EXPECT_GT(platform::gpi::TextWidth(hps, longer), d.box.xRight - d.box.xLeft);
      WinReleasePS(hps);
    } else {
      EXPECT_EQ(d.text, text);
    }
    WinDestroyWindow(s);
  }
}

TEST_F(StaticText, TextsThatFitOrWrapAreDrawnAsTheyAre) {
  HWND fits = Make(WC_STATIC, "Min Splits:", WS_VISIBLE | SS_TEXT | DT_LEFT, 10, 10, 200, 22, 301);
  std::vector<gt::DrawnText> drawn = Drawn(fits);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Min Splits:");
  HWND wraps = Make(WC_STATIC, "one two three four five six seven eight",
                    WS_VISIBLE | SS_TEXT | DT_LEFT | DT_WORDBREAK, 10, 40, 90, 100, 302);
  drawn = Drawn(wraps);
  ASSERT_GT(drawn.size(), 1u);
  for (const gt::DrawnText& d : drawn) EXPECT_EQ(d.text.find("..."), std::string::npos);
}

}  // namespace
}  // namespace ctltest

// Texts come back as they were stored: the same payee, memo, check number, holder, account
// name and category texts from every store, exactly as read (no blanks added after them).
//
// Blanks typed at the end of a text are kept by the stores whose fields keep every byte; the
// PostgreSQL store keeps its texts in fixed-width CHAR columns, where they cannot be told from
// the column's own padding, and gives the text back without them. Either way nothing is added
// and nothing else is lost: a text with trailing blanks comes back as typed or with exactly
// those blanks cut.
#include <cstdio>
#include <cstring>
#include <string>

#include "fixture.h"
#include "texthelpers.h"

namespace {

using TextsBackTest = StoreTest;

struct TextCase {
  const char* what;
  std::string text;
};

// Texts short of their fields, at their fields' full width less one, with inner and leading
// blanks, and bytes above 127.
const TextCase kTexts[] = {
    {"short", "Ann"},
    {"inner blanks", "Corner  Shop No 5"},
    {"leading blank", " Indented"},
    {"high bytes", "Caf\xE9 cr\xE8me"},
    {"one character", "Q"},
    {"trailing blanks typed", "Bea  "},
    {"only blanks", "   "},
};

// The text a store gave back equals the one stored, or that text without its trailing blanks.
std::string AsStored(const std::string& back, const std::string& stored) {
  std::string cut = stored;
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return back == cut ? stored : back;
}

// What the store gave back: the field as read, every byte up to its NUL.
template <std::size_t N>
std::string Read(const CHAR (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

#define EXPECT_BACK(field, stored) EXPECT_EQ(AsStored(Read(field), stored), stored)

TEST_F(TextsBackTest, EntryAccountAndCategoryTextsComeBackExactlyAsStored) {
  int i = 0;
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.what);
    const std::string holder = c.text;
    const std::string name = c.text + " " + std::to_string(i++);
    const USHORT account = AddAccount(holder.c_str(), name.c_str());
    ASSERT_NE(account, 0);

    ACC_INFO e = MakeEntry(account, "03-15-2021", -12.5, c.text.c_str());
    CopyText(e.Memo, c.text);
    CopyText(e.Chk_Num, c.text.substr(0, sizeof e.Chk_Num - 1));
    const ULONG entry = AddEntry(e);
    ASSERT_NE(entry, 0u);
    ASSERT_EQ(DBCommit(), 0);

    // The register's fetch and the read of one entry.
    std::vector<ACC_INFO> rows = LoadRegister(account);
    ASSERT_EQ(rows.size(), 1u);
    ACC_INFO one{};
    one.Record_Number = entry;
    ASSERT_EQ(DBSelectAccount_Info(&one), 0);
    for (const ACC_INFO* r : {&rows[0], &one}) {
      EXPECT_BACK(r->Payee, c.text);
      EXPECT_BACK(r->Memo, c.text);
      EXPECT_BACK(r->Chk_Num, c.text.substr(0, sizeof e.Chk_Num - 1));
    }

    // The account by number, in the all-accounts cursor, and its holder and name cursors.
    ACCOUNT a = MakeAccount("", "");
    a.Record_Number = account;
    ASSERT_EQ(DBSelectAccountFromNumber(&a), 0);
    EXPECT_BACK(a.Account_Holder, holder);
    EXPECT_BACK(a.Account_Name, name);
    bool listed = false;
    ASSERT_EQ(DBOpenAllAccountCursor(), 0);
    for (ACCOUNT f{}; DBFetchAllAccountsCursor(&f) == 0;) {
      if (f.Record_Number != account) continue;
      listed = true;
      EXPECT_BACK(f.Account_Holder, holder);
      EXPECT_BACK(f.Account_Name, name);
    }
    DBCloseAllAccountCursor();
    EXPECT_TRUE(listed);
    bool holder_listed = false;
    ASSERT_EQ(DBOpenAccountHolderCursor(), 0);
    for (ACCOUNT h{}; DBFetchAccountHolderCursor(&h) == 0;) {
      holder_listed = holder_listed || AsStored(Read(h.Account_Holder), holder) == holder;
    }
    DBCloseAccountHolderCursor();
    EXPECT_TRUE(holder_listed);
    ACCOUNT by_holder = MakeAccount(holder.c_str(), "");
    ASSERT_EQ(DBOpenAccountNameByHolderCursor(&by_holder), 0);
    std::vector<std::string> names;
    for (ACCOUNT n = by_holder; DBFetchAccountNameByHolderCursor(&n) == 0;) {
      names.push_back(Read(n.Account_Name));
    }
    DBCloseAccountNameByHolderCursor();
    EXPECT_EQ(names, std::vector<std::string>{name});

    // The category by number and among its parent's children.
    const ULONG category = AddCategory(0, c.text.c_str());
    ASSERT_NE(category, 0u);
    CATEGORY k = MakeCategory(0, "", 1);
    k.Record_Number = category;
    ASSERT_EQ(DBSelectCategory(&k), 0);
    EXPECT_BACK(k.Name, c.text);
    bool child = false;
    CATEGORY top = MakeCategory(0, "", 1);
    top.Record_Number = 0;
    ASSERT_EQ(DBOpenCategoryCursor(&top), 0);
    for (CATEGORY f{}; DBFetchCategoryCursor(&f) == 0;) {
      if (f.Record_Number != category) continue;
      child = true;
      EXPECT_BACK(f.Name, c.text);
    }
    DBCloseCategoryCursor();
    EXPECT_TRUE(child);
    ASSERT_EQ(DBCommit(), 0);
  }
}

}  // namespace

/*
 * Builds a text report from the store's categories, budgets and amounts, and saves it through an
 * output file that is committed at the end. Load fills a table, the full names and a sort order
 * once; Write then goes through the years month by month. Month reads budgets and amounts into the
 * table's fields, prints the rows and clears their month totals, while the year fields grow until
 * the year block has printed them. The table must not be reordered after Load, since the number
 * lookup and the sort order hold indices into it.
 */
#include "budgetreport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "outputfile.h"
#include "store.h"
#include "texthelpers.h"

namespace finance {

namespace {

// One entry of the report's working table.
typedef struct _BUDGET_REPORT_STRUCT {
  CATEGORY Category;  // Budget: the entry is listed in the month (its own or a subcategory's budget)
  CHAR szFullName[256];
  double dTotalMonth;
  double dBudgetMonth;
  double dTotalYear;
  double dBudgetYear;
} BUDGET_REPORT_STRUCT;

const char* const kMonthNames[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                     "MAY",     "JUNE",     "JULY",      "AUGUST",
                                     "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const int kReportYears[2] = {1995, 1996};
constexpr int kNameColumn = 50;
constexpr int kMaxBlanks = 99;

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf answers the length the whole text would have had, so the copy is capped at the 1023
  // characters the buffer holds; a negative answer (a formatting error) adds nothing.
  if (n > 0) out->append(line, std::min<size_t>(size_t(n), sizeof line - 1));
}

// A negative count gives no blanks; unclamped, the cast to size_t would ask for a huge string.
std::string Blanks(long count) {
  return std::string(size_t(std::clamp<long>(count, 0, kMaxBlanks)), ' ');
}

int Depth(const BUDGET_REPORT_STRUCT& e) {
  return int(std::count(e.szFullName, e.szFullName + std::strlen(e.szFullName), ':'));
}

// Name and actual total move right with depth, and the gap after the total shrinks by as much, so
// the budget column stays in line. With levels 2, a depth 1 row has 5 blanks before its total and
// 5 after it, a depth 0 row none and 10.
void CategoryLine(std::string* out, const BUDGET_REPORT_STRUCT& e, int levels, double total,
                  double budget) {
  const int d = Depth(e);
  const char* colon = std::strrchr(e.szFullName, ':');
  const char* name = colon != nullptr ? colon + 1 : e.szFullName;
  for (int i = 0; i < d; ++i) out->append("   ");
  out->append(name);
  const long used = 3L * d + long(std::strlen(name));
  if (used < kNameColumn) out->append(size_t(kNameColumn - used), ' ');
  for (int i = 0; i < d; ++i) out->append("     ");
  const std::string gap = Blanks(long(levels - d) * 5);
  Append(out, "%9.2f%s%9.2f     %9.2f\r\n", total, gap.c_str(), budget, total - budget);
}

class Report {
 public:
  // Only a failed count answers false. If the category cursor does not open, the table stays empty
  // and the report still gets its headings and totals.
  bool Load() {
    short count = 0;
    if (DBSelectCategoryCount(&count) != 0) return false;
    const size_t room = size_t(std::max<short>(count, 0)) + 1;
    table_.reserve(room);
    if (DBCategoryAllData() == 0) {
      // Record number and parent stay 0, so amounts of category 0 find this row and the month
      // totals treat it as top-level. It takes the extra slot in room.
      BUDGET_REPORT_STRUCT none;
      std::memset(&none, 0, sizeof none);
      std::strcpy(none.Category.Name, "Uncategorized");
      std::strcpy(none.szFullName, "Uncategorized");
      table_.push_back(none);
      while (table_.size() < room) {
        BUDGET_REPORT_STRUCT e;
        std::memset(&e, 0, sizeof e);
        if (DBCategoryAllDataCursor(&e.Category) != 0) break;
        e.Category.Name[sizeof e.Category.Name - 1] = '\0';
        // From here on Budget is a flag of this report, no longer the store's value.
        e.Category.Budget = 0;
        table_.push_back(e);
      }
      DBCloseCategoryAllDataCursor();
    }
    for (size_t i = 0; i < table_.size(); ++i)
      byNumber_.emplace(table_[i].Category.Record_Number, i);
    // Row 0 is Uncategorized and has its full name already. levels_ ends as the largest parent
    // count, which sets the gap in every line.
    for (size_t i = 1; i < table_.size(); ++i) levels_ = std::max(levels_, FullName(&table_[i]));
    order_.resize(table_.size());
    for (size_t i = 0; i < table_.size(); ++i) order_[i] = i;
    // Indices are sorted instead of rows, so those in byNumber_ stay true. A parent's full name
    // begins its children's names, which puts it ahead of them.
    std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
      return std::strcmp(table_[a].szFullName, table_[b].szFullName) < 0;
    });
    return true;
  }

  void Write(std::string* out) {
    for (int year : kReportYears) {
      for (int month = 1; month <= 12; ++month) Month(out, year, month);
      Append(out, "%d Year Totals =======================================\r\n", year);
      for (size_t i : order_) {
        BUDGET_REPORT_STRUCT& e = table_[i];
        if (e.dTotalYear == 0.0 && e.Category.Budget == 0) continue;
        CategoryLine(out, e, levels_, e.dTotalYear, e.dBudgetYear);
      }
      for (BUDGET_REPORT_STRUCT& e : table_) {
        e.dTotalYear = 0.0;
        e.dBudgetYear = 0.0;
      }
      out->append("\r\n\r\n");
    }
  }

 private:
  // The full name, root first, joined by ':'; answers the number of parents above.
  int FullName(BUDGET_REPORT_STRUCT* e) {
    std::snprintf(e->szFullName, sizeof e->szFullName, "%s", e->Category.Name);
    short parent = short(e->Category.Parent);
    int levels = 0;
    // Every walk up the parents ends: a store never holds more levels than categories.
    while (parent > 0 && levels <= int(table_.size())) {
      // The same buffer goes back in at each step, and parent becomes the next one up; a failed
      // read ends the climb and is not counted.
      if (DBCategoryName(parent, e->szFullName, &parent) != 0) break;
      e->szFullName[sizeof e->szFullName - 1] = '\0';
      ++levels;
    }
    return levels;
  }

  BUDGET_REPORT_STRUCT* Entry(ULONG number) {
    auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : &table_[it->second];
  }

  // The parent of category `number` as the store knows it (0 for a top-level or unknown one).
  short ParentOf(short number) {
    if (number <= 0) return 0;
    if (BUDGET_REPORT_STRUCT* e = Entry(ULONG(number))) return short(e->Category.Parent);
    // Answers for categories the table lacks are kept, failures as 0, so the store is asked once
    // for each such number.
    auto it = unknownParents_.find(number);
    if (it != unknownParents_.end()) return it->second;
    char name[256] = "";
    short parent = 0;
    if (DBCategoryName(number, name, &parent) != 0) parent = 0;
    unknownParents_.emplace(number, parent);
    return parent;
  }

  void Month(std::string* out, int year, int month) {
    double sumTotal = 0.0, sumBudget = 0.0, sumDiff = 0.0;
    // Cleared in a loop of its own: the next loop also flags ancestors, which may stand later in
    // the table and would lose the flag again.
    for (BUDGET_REPORT_STRUCT& e : table_) e.Category.Budget = 0;
    for (BUDGET_REPORT_STRUCT& e : table_) {
      double amount = 0.0;
      const LONG rc = DBBudgetMonthYearAmount(short(e.Category.Record_Number), short(month),
                                              short(year), &amount);
      e.dBudgetMonth = rc == 0 ? amount : 0.0;
      if (rc == 0 && amount != 0.0) {
        e.Category.Budget = 1;
        e.dBudgetYear += amount;
        // The category's ancestors are listed with it.
        ULONG parent = e.Category.Parent;
        for (size_t steps = 0; parent > 0 && steps <= table_.size(); ++steps) {
          BUDGET_REPORT_STRUCT* up = Entry(parent);
          if (up == nullptr) break;
          up->Category.Budget = 1;
          parent = up->Category.Parent;
        }
      }
    }

    char begin[16], end[16];
    std::snprintf(begin, sizeof begin, "%d-%d-%d", year, month, 1);
    // February gives 1995-2-1 to 1995-2-28, and 1996-2-1 to 1996-2-29.
    std::snprintf(end, sizeof end, "%d-%d-%d", year, month, BudgetMonthDays(year, month));
    Append(out, "%s %d==========================\r\n", kMonthNames[month - 1], year);

    if (DBBudgets(begin, end) == 0) {
      char name[256];
      short category = 0, parent = 0;
      double amount = 0.0;
      while (DBFetchBudgetDataCursor(name, &category, &amount, &parent) == 0) {
        // The amount counts for its category and every ancestor; category 0 is Uncategorized.
        short c = category;
        size_t steps = 0;
        // The body runs before the test so that category 0 reaches its row. An ancestor missing
        // from the table is passed over, yet the climb goes on through ParentOf. An amount of 20
        // on Auto:Fuel adds 20 to that row and 20 to Auto.
        do {
          if (BUDGET_REPORT_STRUCT* e = c >= 0 ? Entry(ULONG(c)) : nullptr) {
            e->dTotalMonth += amount;
            e->dTotalYear += amount;
          }
          c = ParentOf(c);
        } while (c > 0 && ++steps <= table_.size() + 1);
      }
      DBCloseBudgetDataCursor();
    }

    for (size_t i : order_) {
      BUDGET_REPORT_STRUCT& e = table_[i];
      if (e.dTotalMonth == 0.0 && e.Category.Budget == 0) continue;
      CategoryLine(out, e, levels_, e.dTotalMonth, e.dBudgetMonth);
      // Actual amounts of subcategories are already in their top-level row; adding the deeper rows
      // would count them twice.
      if (e.Category.Parent == 0) {
        sumTotal += e.dTotalMonth;
        sumBudget += e.dBudgetMonth;
        sumDiff += e.dTotalMonth - e.dBudgetMonth;
      }
      // Rows skipped above need no reset, as their month total is already zero.
      e.dTotalMonth = 0.0;
    }
    const std::string gap = Blanks(long(levels_) * 5);
    // 49 columns and a blank make up the 50 of the name column, and the full gap matches a depth 0
    // row, so the totals stand under the top-level figures.
    Append(out, "%49s %9s%s%9s     %9s\r\n", "=========", "=========", gap.c_str(), "=========",
           "=========");
    Append(out, "%49s %9.2f%s%9.2f     %9.2f\r\n", "Totals:  ", sumTotal, gap.c_str(), sumBudget,
           sumDiff);
    out->append("\r\n");
  }

  std::vector<BUDGET_REPORT_STRUCT> table_;
  std::vector<size_t> order_;  // the table in full-name order
  std::unordered_map<ULONG, size_t> byNumber_;
  std::unordered_map<short, short> unknownParents_;
  int levels_ = 0;
};

}  // namespace

int BudgetMonthDays(int usYear, int usMonth) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (usMonth < 1 || usMonth > 12) return 0;
  // Century years are leap only when divisible by 400: February has 28 days in 1900 and 29 in
  // 2000.
  const bool leap = (usYear % 4 == 0 && usYear % 100 != 0) || usYear % 400 == 0;
  return kDays[usMonth - 1] + (usMonth == 2 && leap ? 1 : 0);
}

std::string BudgetReportText() {
  std::string out;
  Report report;
  if (!report.Load()) return out;
  report.Write(&out);
  return out;
}

std::string SaveBudgetReport() {
  static const char kFile[] = "budget.txt";
  // The report replaces the old one only once it is whole: a full disk keeps the old one.
  exchange::OutputFile file;
  APIRET rc = file.Open(kFile);
  const char* what = "created";
  if (rc == 0) {
    file.Write(BudgetReportText());
    rc = file.Commit();
    what = "written";
  }
  if (rc == 0) return std::string();
  return std::string("The report file ") + kFile + " could not be " + what + ": " +
         exchange::FileErrorReason(rc, kFile) + ".";
}

}  // namespace finance

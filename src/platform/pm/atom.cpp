/*
 * Pairs names with numbers in one process-wide table, so that a name gives the same atom whatever
 * its letter case. Adding a name already present raises its use count, and deleting lowers the
 * count until the entry goes. The functions that use the table first check the handle, then hold
 * the lock while they read or change it.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "../textcase.h"
#include "pmatom.h"

namespace {

constexpr HATOMTBL kSystemTable = 0x00030001;
constexpr ATOM kFirstAtom = 0xC000;

struct Entry {
  std::string name;
  ULONG uses = 0;
};

struct Table {
  std::mutex lock;  // the graphics layer may file names from any thread that draws
  std::map<ATOM, Entry> atoms;
  // Only rises, so a deleted atom's number is not handed out again; 0 means 0xFFFF has been used.
  ATOM next = kFirstAtom;
};

Table& T() {
  static Table t;
  return t;
}

// The caller must already hold the table's lock, which is not recursive.
ATOM FindLocked(Table& t, const char* name) {
  for (auto& [atom, e] : t.atoms)
    if (platform::EqualIgnoringCase(e.name, name)) return atom;
  return 0;
}

}  // namespace

HATOMTBL WinQuerySystemAtomTable(VOID) { return kSystemTable; }

ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
  if (hAtomTbl != kSystemTable || pszAtomName == nullptr || *pszAtomName == '\0') return 0;
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  ATOM found = FindLocked(t, pszAtomName);
  if (found != 0) {
    ++t.atoms[found].uses;
    return found;
  }
  if (t.next == 0) return 0;  // the table is full
  ATOM atom = t.next++;
  if (t.next > 0xFFFF) t.next = 0;
  t.atoms[atom] = Entry{pszAtomName, 1};
  return atom;
}

ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
  if (hAtomTbl != kSystemTable || pszAtomName == nullptr) return 0;
  std::lock_guard<std::mutex> g(T().lock);
  return FindLocked(T(), pszAtomName);
}

// Returns 0 on success and the atom itself on failure.
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom) {
  if (hAtomTbl != kSystemTable) return atom;
  std::lock_guard<std::mutex> g(T().lock);
  auto it = T().atoms.find(atom);
  if (it == T().atoms.end()) return atom;
  if (--it->second.uses == 0) T().atoms.erase(it);
  return 0;
}

ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom) {
  if (hAtomTbl != kSystemTable) return 0;
  std::lock_guard<std::mutex> g(T().lock);
  auto it = T().atoms.find(atom);
  return it == T().atoms.end() ? 0 : static_cast<ULONG>(it->second.name.size());
}

ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax) {
  if (pchBuffer == nullptr || cchBufferMax == 0) return 0;
  pchBuffer[0] = '\0';
  if (hAtomTbl != kSystemTable) return 0;
  std::lock_guard<std::mutex> g(T().lock);
  auto it = T().atoms.find(atom);
  if (it == T().atoms.end()) return 0;
  // Leaves room for the terminator: a five-letter name in a four-byte buffer gives three letters
  // and returns 3.
  size_t n = std::min<size_t>(it->second.name.size(), cchBufferMax - 1);
  std::memcpy(pchBuffer, it->second.name.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<ULONG>(n);
}

// An import sink that answers every question yes and keeps the notes and messages it is
// given, one a line.
#pragma once

#include <string>

#include "importsink.h"

struct NoteSink : exchange::ImportSink {
  void Progress(ULONG) override {}
  void Status(const std::string&) override {}
  void Note(const std::string& text, const std::string&, exchange::NoteKind) override {
    notes += text + "\n";
  }
  bool Ask(const std::string&, const std::string&) override { return true; }
  void Tell(const std::string& text, const std::string&, exchange::NoteKind) override {
    notes += text + "\n";
  }
  std::string notes;
};

// Test fixture support: an analyser folder whose "mystem" and "porterstem"
// are the stand-in analyser, a state folder for its bookkeeping, and short
// limits for the runs; everything is restored afterwards.
#pragma once
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "prep/lemmatizer.h"
#include "test_support.h"

namespace vardex::test {

class StandinAnalysers {
public:
  explicit StandinAnalysers(bool withAnalysers = true) {
    std::filesystem::create_directories(m_dir.path() / "bin");
    std::filesystem::create_directories(m_dir.path() / "state");
    if (withAnalysers) {
      for (const char* name : {"mystem", "porterstem"})
        std::filesystem::create_symlink(STANDIN_ANALYSER, m_dir.path() / "bin" / name);
    }
    SetAnalyserDir(m_dir.path() / "bin");
    ::setenv("STANDIN_STATE", State().c_str(), 1);
    m_savedSlots = AnalyserSlotLimit();
    m_savedLimit = AnalyserTimeLimit();
  }
  ~StandinAnalysers() {
    SetAnalyserDir({});
    SetAnalyserSlotLimit(m_savedSlots);
    SetAnalyserTimeLimit(m_savedLimit);
    ::unsetenv("STANDIN_STATE");
  }
  std::string State() const { return (m_dir.path() / "state").string(); }
  std::string StateFile(const std::string& name) const { return (m_dir.path() / "state" / name).string(); }
  // Lets a document waiting with @wait=NAME@ go on.
  void Release(const std::string& name) const { WriteFile(StateFile(name), "go"); }
  int MaxRunning() const { return std::atoi(ReadFile(StateFile("max")).c_str()); }
  std::string Args() const { return ReadFile(StateFile("args.txt")); }

private:
  TempDir m_dir;
  int m_savedSlots = 2;
  std::chrono::milliseconds m_savedLimit{0};
};

}  // namespace vardex::test

/*
 * Checks how the binding loads an engine library, reports the outcome and passes calls on. Small
 * fixture libraries stand for the different load results, and the real engine is loaded as well.
 * Load sets a status that Status, IsBound and Calc then reflect: while nothing is bound, Calc
 * returns that status instead of calling the library. The warning texts are looked up from the
 * same status numbers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "models/gibbs_engine_binding.h"
#include "test_support.h"

namespace vardex {
namespace {

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(VARDEX_TEST_FIXTURE_DIR) / ("lib" + name + ".so");
}

struct BindingCase {
  const char* label;
  int expected;
};

TEST(GibbsEngineBinding, StartsUnboundWithUnknownStatus) {
  TGibbsEngineBinding b;
  EXPECT_EQ(b.Status(), -10);
  EXPECT_FALSE(b.IsBound());
}

TEST(GibbsEngineBinding, LoadStatuses) {
  test::TempDir dir;
  // The file has the engine's name but plain text inside, so the result must come from its
  // content.
  const std::string notLibrary = dir.file("libgibbsldacore.so");
  test::WriteFile(notLibrary, "This is a text file, not a shared library.\n");
  const struct {
    std::filesystem::path file;
    int expected;
  } cases[] = {
      {dir.path() / "missing" / "libgibbsldacore.so", kGibbsEngineNotFound},
      {notLibrary, kGibbsEngineBadFormat},
      {Fixture("engine_fixture_v1"), kGibbsEngineWrongVersion},         // states 1.0.0.0
      {Fixture("engine_fixture_noversion"), kGibbsEngineWrongVersion},  // states nothing
      {Fixture("engine_fixture_v2001_nocalc"), kGibbsEngineUnknown},    // 2.0.0.1, no entry
      {Fixture("engine_fixture_v2001"), kGibbsEngineBound},
      {std::filesystem::path(VARDEX_BIN_DIR) / kGibbsEngineFileName, kGibbsEngineBound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    TGibbsEngineBinding b;
    EXPECT_EQ(b.Load(c.file), c.expected);
    EXPECT_EQ(b.Status(), c.expected);
    // Zero is the one status that means bound; every load failure here has another value.
    EXPECT_EQ(b.IsBound(), c.expected == 0);
    if (c.expected != 0) {
      EXPECT_FALSE(b.LoadError().empty());
      // Not bound: the call is not made and the load status comes back.
      EXPECT_EQ(b.Calc(nullptr, nullptr, 1, 0.5, 0.1, 2, 1, 1, 100, 0, 1, nullptr, nullptr, 0, nullptr, 0, 1),
                c.expected);
      // Setting a seed needs a bound library, so it must report failure here.
      EXPECT_FALSE(b.SetSeed(1));
    }
  }
}

TEST(GibbsEngineBinding, CallGoesToTheBoundLibrary) {
  TGibbsEngineBinding b;
  ASSERT_EQ(b.Load(Fixture("engine_fixture_v2001")), 0);
  // The stand-in answers 77 whatever it is given.
  EXPECT_EQ(b.Calc(nullptr, nullptr, 1, 0.5, 0.1, 2, 1, 1, 100, 0, 1, nullptr, nullptr, 0, nullptr, 0, 1), 77);
  EXPECT_FALSE(b.SetSeed(5));  // the stand-in has no seed export
  // A later failed load leaves it unbound.
  EXPECT_EQ(b.Load(Fixture("engine_fixture_v1")), kGibbsEngineWrongVersion);
  EXPECT_FALSE(b.IsBound());
}

TEST(GibbsEngineBinding, WarningTexts) {
  // Success has no warning, so the text is empty.
  EXPECT_EQ(TGibbsEngineBinding::LoadWarningText(0), "");
  EXPECT_EQ(TGibbsEngineBinding::LoadWarningText(-1), "Error on loading GIBBS LDA DLL: file not found.");
  EXPECT_EQ(TGibbsEngineBinding::LoadWarningText(-2),
            "Error on loading GIBBS LDA DLL: DLL (or its components) is currupted. All DLL should be 64 bit).");
  EXPECT_EQ(TGibbsEngineBinding::LoadWarningText(-3), "Error on loading GIBBS LDA DLL: wrong DLL version.");
  EXPECT_EQ(TGibbsEngineBinding::LoadWarningText(-10), "Error on loading GIBBS LDA DLL: unknown error.");
}

}  // namespace
}  // namespace vardex

// Entry point of the GUI tests: one QApplication for all of them, offscreen,
// with the settings folder in a temporary place.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/shell/numeric_locale.h"
#include "models/gibbs_engine_binding.h"
#include "test_support.h"

int main(int argc, char** argv) {
  // Also during test discovery, which runs without the test environment.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vardex::test::TempDir config;
  setenv("XDG_CONFIG_HOME", (config.path() / "config").c_str(), 1);
  setenv("VARDEX_WORK_DIR", config.path().c_str(), 1);
  // The Gibbs LDA engine lives in the build's bin/, not beside the tests.
  vardex::GibbsEngine().Load(std::filesystem::path(VARDEX_BIN_DIR) / vardex::kGibbsEngineFileName);
  QApplication app(argc, argv);
  vardex::KeepCNumericLocale();
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

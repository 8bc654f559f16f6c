// Runs the real program offscreen: it starts, writes its log and settings
// folder, and closes by itself after a short delay.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <regex>
#include <string>

#include "test_support.h"

namespace vardex {
namespace {

TEST(ProgramStart, StartsWritesTheLogAndExitsNormally) {
  const std::filesystem::path exe = std::filesystem::path(VARDEX_BIN_DIR) / "vardex";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  test::TempDir work;
  // The child inherits the system environment, so it starts as usual, while its work and settings
  // folders are redirected into the temporary directory and the user's own settings stay
  // untouched.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VARDEX_WORK_DIR", QString::fromStdString(work.path().string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((work.path() / "config").string()));
  env.insert("VARDEX_QUIT_AFTER_MS", "300");
  env.insert("VARDEX_LOCALE", "ru_RU");
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(exe.string()), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  // The program is told to quit after 300 ms; the 30 seconds only bound a hang.
  ASSERT_TRUE(p.waitForFinished(30000)) << "vardex did not close by itself";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  const std::string log = test::ReadFile(work.path() / "log.txt");
  // Both patterns ask for a [hh:mm:ss] stamp and a CR LF line end, so the log must be read without
  // newline translation. The second also needs a line break before the exit line.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\[\d\d:\d\d:\d\d\]Program started\r\n)"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\r\n\[\d\d:\d\d:\d\d\]Normal exiting\r\n$)"))) << log;
  EXPECT_TRUE(std::filesystem::is_directory(work.path() / "config" / "Vardex"));
}

}  // namespace
}  // namespace vardex

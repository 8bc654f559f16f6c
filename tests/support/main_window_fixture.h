// The fixture of the GUI tests that drive the program's main window: it
// creates the TMainFrm (with the test run's settings and work folder, see
// tests/gui/gui_test_main.cpp, or a work folder of the test's own), shows it
// and waits for its first activation, finds controls by their objectName,
// fills fields, clicks buttons and reads labels as a user does, and takes the
// window and what the test changed down again.
//
//   class MyTabTest : public TMainWindowFixture {
//     void SetUp() override { OpenMainWindow(); }
//   };
//   TEST_F(MyTabTest, Runs) {
//     SetField("hdpMaxIterEd", "5");
//     Click("hdpStartBtn");
//     EXPECT_EQ(Label("hdpSBarPanel0"), "Status: ...");
//   }
#pragma once
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"

class QTimer;
class QWidget;

namespace vardex {

// A control below `root` by its objectName; a test failure and nullptr when
// there is none (also for windows and dialogs a test makes on its own).
template <class W>
W* FindChild(const QObject* root, const char* name) {
  W* w = root ? root->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_NE(w, nullptr) << name;
  return w;
}

class TMainWindowFixture : public ::testing::Test {
protected:
  // Takes the window down, then deletes the message boxes a test left open
  // and resets the folders set with UseWorkDir and UseAnalyserDir.
  void TearDown() override;

  // Creates the main window (a second call replaces the first); `show`: shows
  // it and waits for the first activation (a test failure after 5 s).
  TMainFrm& OpenMainWindow(bool show = true);
  void ShowAndActivate();
  void CloseMainWindow() { frm.reset(); }
  // Folders for this test only, reset by TearDown.
  void UseWorkDir(const std::filesystem::path& dir);
  void UseAnalyserDir(const std::filesystem::path& dir);

  // A control of the main window (or of `root`) by its objectName; a test
  // failure and nullptr when there is none.
  template <class W>
  W* Find(const char* name) const {
    return FindIn<W>(frm.get(), name);
  }
  template <class W>
  static W* FindIn(const QObject* root, const char* name) {
    return FindChild<W>(root, name);
  }
  // The text of a line edit, memo or combo box (its current item), as typed.
  void SetField(const char* name, const QString& text);
  void SetField(const char* name, const std::string& text) { SetField(name, QString::fromStdString(text)); }
  void SetField(const char* name, const char* text) { SetField(name, QString::fromUtf8(text)); }
  // A mouse click on a button (a toolbar command's button too).
  void Click(const char* name);
  // The text of a label or a status bar panel.
  QString Label(const char* name) const;
  // Makes `page` the current tab (a test failure when it cannot be).
  void ShowPage(QWidget* page);
  // The result windows of the main window.
  TResultWindows& Windows() const;
  // From now until TearDown, every modal message box named `boxName` is
  // answered with the button `answer` (a QMessageBox::StandardButton) as
  // soon as it shows; its text is added to `texts`.
  void AnswerQuestions(const char* boxName, int answer, QStringList* texts = nullptr);

  std::unique_ptr<TMainFrm> frm;

private:
  QTimer* m_answerer = nullptr;
  bool m_workDirSet = false;
  bool m_analyserDirSet = false;
};

}  // namespace vardex

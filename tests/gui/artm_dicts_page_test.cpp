/*
 * Drives the viewer side page that writes BigARTM dictionaries from chosen corpus fields, working
 * its list and combo box inside a real main window. The fixture opens the window and writes a
 * four-document corpus to a temporary folder. Tests then tick fields, open that corpus in the
 * viewer where a save needs one, and call the page's save directly with a target path. Outcomes
 * are read back from the dictionary file, the corpus copy, the status bar and the page's last
 * message.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "corpus_tools/corpus_fixture.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/viewer/artm_dicts_page.h"
#include "gui/viewer/viewer_controller.h"
#include "models/artm_dicts.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace vardex {
namespace {

// Looks up the page and its two input widgets by object name and leaves the corpus written but not
// yet opened in the viewer. The widgets belong to the window, so the raw pointers are valid just
// while it is open.
class ArtmDictsPageTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    frm->MainPageControl()->setCurrentIndex(1);
    page = ArtmDictsPage();
    ASSERT_NE(page, nullptr);
    fields = FindIn<QListWidget>(page, "dbaFieldsListLb");
    dateField = FindIn<QComboBox>(page, "dbaDateTimeFieldCb");
    ASSERT_TRUE(fields && dateField);
    std::vector<test::FixtureDoc> docs;
    for (int i = 0; i < 4; ++i) docs.push_back({"orig " + std::to_string(i), {"alpha", "beta"}, "author"});
    test::WriteCorpus(corpus, docs, {"alpha", "beta"});  // field 3 holds "f3-<n>"
  }
  // Returns the ticked fields as 1-based numbers in list order, so row 0 gives 1. The result is
  // ascending whatever the order of ticking, which lets tests compare it with a sorted list.
  std::vector<int> Checked() {
    std::vector<int> out;
    for (int i = 0; i < fields->count(); ++i)
      if (fields->item(i)->checkState() == Qt::Checked) out.push_back(i + 1);
    return out;
  }
  // Takes the 1-based number, so Check(3) ticks row 2. Changing the state through the item makes
  // the list emit its change signal, as a click would.
  void Check(int field) { fields->item(field - 1)->setCheckState(Qt::Checked); }

  test::TempDir dir;
  std::string corpus = dir.file("view.vdlda");
  TArtmDictsPage* page = nullptr;
  QListWidget* fields = nullptr;
  QComboBox* dateField = nullptr;
};

TEST_F(ArtmDictsPageTest, ControlsOfThePage) {
  auto* side = frm->findChild<QTabWidget*>(QStringLiteral("vbfSidePages"));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->tabText(side->indexOf(page)), QStringLiteral("Dicts for BigARTM"));
  ASSERT_EQ(fields->count(), 20);
  EXPECT_EQ(fields->item(0)->text(), QStringLiteral("Field 1"));
  EXPECT_EQ(fields->item(19)->text(), QStringLiteral("Field 20"));
  EXPECT_TRUE(Checked().empty());
  // "None" plus twenty fields: index 0 means no date field, and any other index equals the field
  // number.
  ASSERT_EQ(dateField->count(), 21);
  EXPECT_EQ(dateField->currentText(), QStringLiteral("None"));
  EXPECT_EQ(dateField->itemText(20), QStringLiteral("Field 20"));
  EXPECT_EQ(FindIn<QPushButton>(page, "dbaSaveDictBtn")->text(), QStringLiteral("Save dictionary..."));
}

TEST_F(ArtmDictsPageTest, ASixthCheckUnchecksTheTopmostOther) {
  for (int f : {2, 5, 9, 11, 14}) Check(f);
  EXPECT_EQ(Checked(), (std::vector<int>{2, 5, 9, 11, 14}));
  // Field 1 is now the topmost tick but also the newest, so it is spared and 2 goes. Ticking 20
  // next removes 1, although 1 was ticked last before it: position decides, not age.
  Check(1);
  EXPECT_EQ(Checked(), (std::vector<int>{1, 5, 9, 11, 14}));
  Check(20);
  EXPECT_EQ(Checked(), (std::vector<int>{5, 9, 11, 14, 20}));
  fields->item(8)->setCheckState(Qt::Unchecked);  // unchecking touches nothing else
  EXPECT_EQ(Checked(), (std::vector<int>{5, 11, 14, 20}));
}

TEST_F(ArtmDictsPageTest, SavesTheDictionariesOfTheViewersCorpus) {
  const QString dict = QString::fromStdString(dir.file("d.dwdict"));
  EXPECT_FALSE(page->SaveDictionaries(dict));  // no corpus open in the viewer: nothing happens
  EXPECT_FALSE(fs::exists(dir.file("d.dwdict")));
  ASSERT_TRUE(Viewer()->OpenCorpus(QString::fromStdString(corpus)));
  // Ticked as 3, then 1, while the file is expected to list Field 1 first: the dictionaries follow
  // field order, not the order of ticking.
  Check(3);
  Check(1);
  dateField->setCurrentIndex(5);  // "Field 5", which is not checked
  // Moves the current row to Field 11 to show that saving goes by the ticks and ignores the
  // selection.
  fields->setCurrentRow(10);      // another entry selected
  ASSERT_TRUE(page->SaveDictionaries(dict)) << page->LastMessage().toStdString();
  DwDictFile d;
  ASSERT_EQ(ReadDwDictFile(dir.file("d.dwdict"), d), DwDictReadStatus::Ok);
  EXPECT_EQ(d.dateField, 5);
  ASSERT_EQ(d.dicts.size(), 2u);
  EXPECT_EQ(d.dicts[0].name, "Field 1");
  EXPECT_EQ(d.dicts[1].name, "Field 3");
  EXPECT_EQ(d.dicts[1].words.size(), 4u);  // "f3-0" ... "f3-3": each value one token
  EXPECT_TRUE(fs::exists(dir.file("view_bigartm.vdlda")));
  EXPECT_EQ(Label("vbfStatusBarPanel0"),
            QStringLiteral("Status: 2 dictionaries saved to d.dwdict; corpus copy view_bigartm.vdlda"));
}

TEST_F(ArtmDictsPageTest, AFailureWarnsAndWritesNothing) {
  ASSERT_TRUE(Viewer()->OpenCorpus(QString::fromStdString(corpus)));
  Check(3);
  // A dictionary file in a folder that does not exist cannot be written.
  EXPECT_FALSE(page->SaveDictionaries(QString::fromStdString(dir.file("nothing/d.dwdict"))));
  EXPECT_TRUE(page->LastMessage().startsWith(QStringLiteral("Error on creating dictionary file: ")));
  // The save has already returned while its warning box still exists under the main window, so the
  // box does not block the caller and the test has to close it.
  auto* box = frm->findChild<QMessageBox*>(QStringLiteral("dbaWarningBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  box->close();
  EXPECT_FALSE(fs::exists(dir.file("nothing/d.dwdict")));
  // A successful save also leaves a corpus copy beside the corpus; after a failure neither of the
  // two outputs may exist.
  EXPECT_FALSE(fs::exists(dir.file("view_bigartm.vdlda")));
}

}  // namespace
}  // namespace vardex

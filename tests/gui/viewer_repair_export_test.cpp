// The repair pages and the tabular exports of the viewer tab, through their
// controls: defaults, the dialogs they ask, what they write and report.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "corpus_tools/meta_corpus_fixture.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/viewer/repair_pages.h"
#include "gui/viewer/table_exports.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using test::Meta;

// Drives the repair pages and table exports with their file dialogs and message boxes replaced by
// recorders. A test sets nextFile, clicks a button, then reads the written file, the status panel
// and what was collected in asked and messages.
class ViewerRepairExport : public TMainWindowFixture {
protected:
  // The corpus is written here but not opened, so a test that needs it calls OpenCorpus itself,
  // and the one about a missing corpus relies on it being closed. The Russian format settings are
  // set before the window is opened; the date expected by the repair test depends on them.
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
    OpenMainWindow();
    viewer = Viewer();
    repair = RepairPages(*frm);
    exports = TableExports(*frm);
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(repair, nullptr);
    ASSERT_NE(exports, nullptr);
    // Both tools get the same recorders. Save, pick and open all answer with nextFile as it stands
    // at the moment of the click, so it must be set before each click.
    for (ViewerToolDialogs* d : {&repair->dialogs(), &exports->dialogs()}) {
      d->save = d->pick = [this](QWidget*, const QString& title, const QStringList& filters, const QString& suffix) {
        // One entry joins title, filters and suffix with bars. A dialog without a title gives
        // "|Vardex files (*.vdlda)|vdlda".
        asked.push_back(title + "|" + filters.join(",") + "|" + suffix);
        return nextFile;
      };
      d->open = d->save;
      d->message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        messages.push_back(title + ": " + text);
      };
    }
    // The first document carries quotes, a semicolon and a tab to test CSV quoting, an id starting
    // with "spam", a full date in field 3 and a city in field 6. The second has an ordinary id and
    // "x" where a date would be.
    test::WriteMetaCorpus(
        corpus, {{{"a \"b\";\tc", {"w"}, Meta({{0, "spam1"}, {3, "2015-03-15 12:00:00"}, {6, Utf8ToCp1251("Москва")}})},
                  {"two", {"w", "w"}, Meta({{0, "good"}, {3, "x"}})}},
                 {"w"}});
  }
  // The format settings are set by a free function and not held by the fixture, so they are put
  // back to en_US for the tests that follow.
  void TearDown() override {
    TMainWindowFixture::TearDown();
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  }

  // Must stay declared before corpus, whose initializer calls dir.file(): members are initialized
  // in the order of declaration.
  test::TempDir dir;
  std::string corpus = dir.file("v.vdlda");
  TViewerController* viewer = nullptr;
  TRepairPages* repair = nullptr;
  TTableExports* exports = nullptr;
  // An empty name stands for a cancelled dialog.
  QString nextFile;
  QStringList asked, messages;
};

TEST_F(ViewerRepairExport, PagesAndButtonsWithTheirDefaults) {
  auto* side = Find<QTabWidget>("vbfSidePages");
  ASSERT_NE(side, nullptr);
  QStringList captions;
  for (int i = 0; i < side->count(); ++i) captions << side->tabText(i);
  EXPECT_TRUE(captions.contains(QStringLiteral("Data repair")));
  // Qt shows a doubled ampersand as a single one in a tab caption, and tabText() returns it still
  // doubled.
  EXPECT_TRUE(captions.contains(QStringLiteral("Moscow && SPb repair")));
  EXPECT_TRUE(captions.contains(QStringLiteral("Date/time repair")));
  // Index -1 means that no field is chosen, so a test has to pick one before it removes documents
  // by id.
  EXPECT_EQ(Find<QComboBox>("tdrBadIDsFieldCb")->currentIndex(), -1);
  EXPECT_EQ(Find<QComboBox>("tdrBadIDsFieldCb")->itemText(0), QStringLiteral("Author"));
  EXPECT_EQ(Find<QComboBox>("tdrCityFieldCb")->currentText(), QStringLiteral("Field 6"));
  EXPECT_EQ(Find<QComboBox>("tdrRegionFieldCb")->currentText(), QStringLiteral("Field 7"));
  EXPECT_EQ(Find<QComboBox>("tdrDateTimeFieldCb")->currentText(), QStringLiteral("Field 3"));
  EXPECT_EQ(Find<QPushButton>("tdrLoadBadIdsBtn")->toolTip(), QStringLiteral("Load words list from txt file"));
  EXPECT_EQ(Find<QPushButton>("tdrRepairMetaBtn")->text(), QStringLiteral("Repair metadata..."));
  for (const char* b : {"tdrRemoveBadStartBtn", "tdrRepairMSBtn", "tdrRepairDTBtn"})
    EXPECT_EQ(Find<QPushButton>(b)->text(), QStringLiteral("Save as VDLDA...")) << b;
  QToolBar* bar = frm->ViewVdldaTab()->ToolBar();
  for (auto [name, hint] : {std::pair{"buton_non_lem_csv", "Saving original documents to csv file"},
                            {"button_lem_doc_csv", "Saving lemitized documents to csv file"},
                            {"data_to_orange", "Lematized data to Orange in tab format"},
                            {"sSpeedButton13", "Matrix data (TAB)"},
                            {"sSpeedButton15", "Matrix data (csv)"}}) {
    auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->toolTip(), QString::fromLatin1(hint));
  }
}

TEST_F(ViewerRepairExport, WithoutACorpusNothingIsAskedOrWritten) {
  // A usable name is ready, so a dialog opened by mistake would lead to a file. The empty asked
  // list shows that the buttons stop before asking.
  nextFile = QString::fromStdString(dir.file("out.vdlda"));
  Click("tdrRepairDTBtn");
  Click("buton_non_lem_csv");
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_FALSE(fs::exists(dir.file("out.vdlda")));
  EXPECT_TRUE(Label("vbfStatusBarPanel0").startsWith(QStringLiteral("Status: ")));
}

TEST_F(ViewerRepairExport, RepairButtonsWriteCorrectedCopies) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  // Cancelling the dialog does nothing.
  nextFile.clear();
  Click("tdrRepairDTBtn");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QStringLiteral("|Vardex files (*.vdlda)|vdlda"));

  nextFile = QString::fromStdString(dir.file("dates.vdlda"));
  Click("tdrRepairDTBtn");
  {
    TBinaryDoc out(dir.file("dates.vdlda"), false);
    std::string orig, meta;
    ASSERT_TRUE(out.GetOrigDocument(0, orig, meta));
    // The ISO date and time 2015-03-15 12:00:00 comes out as the short Russian date, without the
    // time.
    EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 3), "15.03.2015");
  }
  // Both documents are counted: the "x" in the second one's date field does not drop it from the
  // copy.
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: 2 of 2 documents saved to dates.vdlda"));

  test::WriteFile(dir.file("bad.txt"), "spam\r\n");
  nextFile = QString::fromStdString(dir.file("bad.txt"));
  Click("tdrLoadBadIdsBtn");
  EXPECT_EQ(Find<QPlainTextEdit>("tdrBadIDsMm")->toPlainText(), QStringLiteral("spam"));
  // The prefix is compared with field 0, the author: "spam1" starts with "spam" and its document
  // goes, "good" stays. Document 0 of the copy is therefore the former second one.
  Find<QComboBox>("tdrBadIDsFieldCb")->setCurrentIndex(0);
  nextFile = QString::fromStdString(dir.file("clean.vdlda"));
  Click("tdrRemoveBadStartBtn");
  {
    TBinaryDoc out(dir.file("clean.vdlda"), false);
    ASSERT_EQ(out.GetDocumentCount(), 1);
    std::string orig, meta;
    ASSERT_TRUE(out.GetOrigDocument(0, orig, meta));
    EXPECT_EQ(orig, "two");
  }

  nextFile = QString::fromStdString(dir.file("ms.vdlda"));
  Click("tdrRepairMSBtn");
  {
    TBinaryDoc out(dir.file("ms.vdlda"), false);
    std::string orig, meta;
    ASSERT_TRUE(out.GetOrigDocument(0, orig, meta));
    // The source sets field 6 but not field 7 for this document, so equal values mean that the
    // city was copied into the region.
    EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 7),
              GetMetaField(meta.data(), static_cast<int>(meta.size()), 6));
  }
  // Nothing may have been reported up to here, or the count of one message below would prove
  // nothing.
  EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

  // The viewer's own file is refused with the warning of the Part.
  nextFile = QString::fromStdString(corpus);
  Click("tdrRepairMetaBtn");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Warning: Error on saving LDA file: ")))
      << messages[0].toStdString();
  EXPECT_TRUE(viewer->IsOpen());
}

TEST_F(ViewerRepairExport, ToolbarExportsWriteTheirTables) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  // These lines become the matrix columns W and none. W counts the corpus word w, so letter case
  // is ignored.
  Find<QPlainTextEdit>("vbfWordsMm")->setPlainText(QStringLiteral("W\nnone\n"));
  // Column 3 is metadata field 3, which then supplies the class of each matrix row.
  Find<QComboBox>("filtColumnCb")->setCurrentIndex(3);
  nextFile = QString::fromStdString(dir.file("report.csv"));
  Click("button_lem_doc_csv");
  EXPECT_TRUE(fs::exists(dir.file("report.csv.csv")));
  EXPECT_FALSE(fs::exists(dir.file("report.csv")));
  nextFile = QString::fromStdString(dir.file("docs"));
  Click("data_to_orange");
  // Three header lines, then one line per document with its words between double spaces. The name
  // "docs" has gained the .tab extension.
  EXPECT_EQ(test::ReadFile(dir.file("docs.tab")), "Lematized documents\r\ns\r\nmeta\r\n  w  \r\n  w w  \r\n");
  nextFile = QString::fromStdString(dir.file("m.tab"));
  Click("sSpeedButton13");
  const std::string matrix = test::ReadFile(dir.file("m.tab"));
  EXPECT_EQ(matrix.substr(0, matrix.find('\r')),
            "myclass\toriginal "
            "data\tW\tnone\tMeta1\tMeta2\tMeta3\tMeta4\tMeta5\tMeta6\tMeta7\tMeta8\tMeta9\tMeta10\tMeta11\tMeta12\tMeta"
            "13\tMeta14\tMeta15\tMeta16\tMeta17\tMeta18\tMeta19\tMeta20");
  // The second document's row: class "x" from field 3, its text, two occurrences of w, none of
  // "none".
  EXPECT_NE(matrix.find("\r\nx\ttwo\t2\t0\t"), std::string::npos);
  nextFile = QString::fromStdString(dir.file("orig.csv"));
  Click("buton_non_lem_csv");
  // Inner quotes are doubled, the tab turns into a space, and the semicolon can stay because the
  // field is quoted.
  EXPECT_NE(test::ReadFile(dir.file("orig.csv")).find("\"a \"\"b\"\"; c\""), std::string::npos);
  nextFile = QString::fromStdString(dir.file("plain.csv"));
  Click("sSpeedButton15");
  EXPECT_TRUE(fs::exists(dir.file("plain.csv")));
  // Five clicks, one dialog each, in click order: index 0 is the lemmatized CSV and index 4 the
  // matrix CSV.
  EXPECT_EQ(asked.size(), 5);
  // Every table may also be saved as a workbook.
  EXPECT_EQ(asked[0], QStringLiteral("Save lematized documents to csv file| (*.csv),Excel (.xlsx) (*.xlsx)|"));
  EXPECT_EQ(asked[4],
            QStringLiteral("Save matrix data for classifications|Orange files (*.csv),Excel (.xlsx) (*.xlsx)|scv"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: 2 lines saved to plain.csv"));
}

}  // namespace
}  // namespace vardex

// Settings, file history and project files through the main window: a
// restart finds the history and the settings back, the history menu reloads
// corpora, and projects reopen an analysis (also the pipeline's).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "gui/hdp/hdp_tab.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/settings_commands.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/fast_grid.h"
#include "models/lda_corpus_fixture.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_steps.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "results/sentiment_modifiers.h"
#include "shell/project_file.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Reads the file in binary mode, so the checks compare the bytes as they were written. A file that
// cannot be opened gives an empty string, and a later search for settings text then fails instead
// of throwing.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the settings and project commands on a real main window whose file choosers and message
// boxes are replaced by lambdas. The window is opened by Open() and not by SetUp(), so a test can
// place a settings file or run the pipeline first, and can open a second window after
// CloseAndDestroy() to play a restart.
class SettingsCommandsTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    // A fixed locale keeps number and date formats independent of the machine that runs the tests.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    // The two limits are reached through free functions and outlive the window, so their values
    // are kept here and put back in TearDown().
    savedSlots = AnalyserSlotLimit();
    savedLimit = AnalyserTimeLimit();
    // Every test starts without a settings file.
    std::error_code ec;
    // The overload with an error code does not throw, and a file that is not there counts as no
    // error.
    fs::remove(SettingsDir() / "local.conf", ec);
  }
  void TearDown() override {
    // The base class goes first. Closing a window writes the settings, so the file is removed only
    // at the end, and the limits are put back once no window can be reading them.
    TMainWindowFixture::TearDown();
    SetAnalyserSlotLimit(savedSlots);
    SetAnalyserTimeLimit(savedLimit);
    SetNegationWindowSetting(kDefaultNegationWindow);
    std::error_code ec;
    fs::remove(SettingsDir() / "local.conf", ec);
  }
  void Open() {
    OpenMainWindow();
    // Fetched anew on each call, since after a restart the pointers taken from the previous window
    // must not be used.
    tabs = ModelTabs(*frm);
    cmds = SettingsCommands(*frm);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(cmds, nullptr);
    auto message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      // Title and text are joined with a colon, the form in which the tests compare them, as in
      // "Error: Error on loading LDA file."
      messages.push_back(title + ": " + text);
    };
    tabs->dialogs().message = message;
    cmds->dialogs().message = message;
    // The three choosers read nextFile when they are called, so a test sets it before the click
    // that opens the dialog.
    tabs->dialogs().openCorpus = [this](QWidget*) { return nextFile; };
    cmds->dialogs().saveProject = [this](QWidget*) { return nextFile; };
    cmds->dialogs().openProject = [this](QWidget*) { return nextFile; };
  }
  // Closes the main window as the user does (the settings are written).
  void CloseAndDestroy() {
    // close() has to come before reset(), because the settings are written on closing. Widgets
    // found in this window are gone afterwards, and a test looks them up again after the next
    // Open().
    frm->close();
    frm.reset();
  }
  // Gives the texts in menu order. The placeholder of an empty history counts as an entry too, so
  // the list then has one element and not none.
  QStringList MenuTexts() {
    QStringList t;
    for (QAction* a : cmds->FileHistoryPm()->actions()) t << a->text();
    return t;
  }
  // Finds the button by object name and clicks it like a user. It returns void because the ASSERT
  // macros of GoogleTest can only be used in such a function.
  void Click(const char* name) {
    auto* b = frm->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    // The idle rules enable the commands on a timer: wait for it on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([b] { return b->isEnabled(); }, 5000)) << name << " stays disabled";
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Writes n small corpora of 8 documents as c0.vdlda, c1.vdlda and so on. Numbering starts at 0
  // on each call, so a second call in the same test would write over the files of the first.
  std::vector<std::string> Corpora(int n) {
    std::vector<std::string> files;
    test::LdaCorpusSpec spec;
    spec.documents = 8;
    for (int i = 0; i < n; ++i) {
      files.push_back(dir.file("c" + std::to_string(i) + ".vdlda"));
      test::WriteLdaCorpus(files.back(), spec);
    }
    return files;
  }

  test::TempDir dir;
  TModelTabs* tabs = nullptr;
  TSettingsCommands* cmds = nullptr;
  QString nextFile;
  std::vector<QString> messages;
  int savedSlots = 2;
  std::chrono::milliseconds savedLimit{};
};

TEST_F(SettingsCommandsTest, ARestartFindsTheHistoryAndTheSettingsBack) {
  Open();
  // First start: an empty history, its menu on the three load buttons.
  EXPECT_TRUE(frm->m_FileHistory.empty());
  EXPECT_EQ(frm->m_FileHistoryMax, 10);
  EXPECT_EQ(MenuTexts(), QStringList{"(File history is empty)"});
  cmds->FileHistoryPm()->actions().front()->trigger();  // does nothing
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(tabs->LastLoadWasOldFormat());
  for (const char* name : {"sSpeedButton9", "sSpeedButton2", "buttn_to_view_vdldaHistory"}) {
    auto* b = frm->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->menu(), cmds->FileHistoryPm()) << name;
  }

  // Two corpora opened, the first again (no duplicate), one spelled in other case.
  const auto files = Corpora(2);
  // The newest entry stands in front: after c0 the list is {c0}, after c1 it is {c1, c0}, and c0
  // again moves to the front, giving {c0, c1}.
  for (const std::string& f : {files[0], files[1], files[0]}) {
    nextFile = QString::fromStdString(f);
    Click("sSpeedButton9");
  }
  EXPECT_EQ(frm->m_FileHistory, (std::vector<std::string>{files[0], files[1]}));
  // The entry moves to the front but keeps its first spelling, c1.vdlda. No file was written under
  // the upper-case name, so adding an entry does not depend on the file being there.
  cmds->AddToFileHistory(dir.file("C1.VDLDA"));  // same name ignoring case
  EXPECT_EQ(frm->m_FileHistory, (std::vector<std::string>{files[1], files[0]}));
  EXPECT_EQ(MenuTexts(), (QStringList{QString::fromStdString(files[1]), QString::fromStdString(files[0])}));
  // The corpus-file fields of the preparation steps offer the history.
  for (const char* field : {"Filename_HTML", "Filename_extraction", "Stage3_InFileNameEd"}) {
    auto* e = frm->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(e, nullptr) << field;
    ASSERT_NE(e->completer(), nullptr) << field;
    auto* model = qobject_cast<QStringListModel*>(e->completer()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->stringList(), MenuTexts()) << field;
  }

  SetAnalyserSlotLimit(3);
  // 42.5 seconds is not a whole number of seconds, so the check after the restart also shows that
  // the fraction survives.
  SetAnalyserTimeLimit(std::chrono::milliseconds(42500));
  // The negation window, set on the preparation tab.
  auto* negation = frm->findChild<QSpinBox*>(QStringLiteral("csbdNegWindowSe"));
  ASSERT_NE(negation, nullptr);
  EXPECT_EQ(negation->value(), kDefaultNegationWindow);
  negation->setValue(6);
  CloseAndDestroy();
  const std::string conf = ReadAll((SettingsDir() / "local.conf").string());
  // One contiguous search text pins the section, the order of its keys and the order of the
  // entries, with File0 as the newest.
  EXPECT_NE(conf.find("[FileHistory]\nCount=2\nMaxCount=10\nFile0=" + files[1] + "\nFile1=" + files[0] + "\n"),
            std::string::npos)
      << conf;

  EXPECT_NE(conf.find("\nNegationWindow=6\n"), std::string::npos) << conf;

  // The restart.
  SetAnalyserSlotLimit(2);
  // The limits and the negation window are set to other values before reopening, so the 3, 42500
  // and 6 expected below can only come from the file.
  SetAnalyserTimeLimit(std::chrono::milliseconds(600000));
  SetNegationWindowSetting(kDefaultNegationWindow);
  Open();
  EXPECT_EQ(NegationWindowSetting(), 6);
  EXPECT_EQ(frm->findChild<QSpinBox*>(QStringLiteral("csbdNegWindowSe"))->value(), 6);
  EXPECT_EQ(frm->m_FileHistory, (std::vector<std::string>{files[1], files[0]}));
  EXPECT_EQ(MenuTexts(), (QStringList{QString::fromStdString(files[1]), QString::fromStdString(files[0])}));
  EXPECT_EQ(AnalyserSlotLimit(), 3);
  EXPECT_EQ(AnalyserTimeLimit(), std::chrono::milliseconds(42500));

  // A history entry loads into the model tabs and moves to the front.
  cmds->FileHistoryPm()->actions().at(1)->trigger();
  // Entry 1 was c0, as the restored list was {c1, c0}. After this load it is {c0, c1}.
  EXPECT_EQ(frm->m_CurrLDABinFile, files[0]);
  EXPECT_EQ(frm->m_FileHistory.front(), files[0]);
  EXPECT_EQ(MenuTexts().front(), QString::fromStdString(files[0]));

  // An entry whose file is gone: the message, the entry stays, now in front.
  fs::remove(files[1]);
  messages.clear();
  // Entry 1 is now c1, the corpus just deleted.
  cmds->FileHistoryPm()->actions().at(1)->trigger();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Error: Error on loading LDA file.");
  EXPECT_EQ(frm->m_FileHistory, (std::vector<std::string>{files[1], files[0]}));
}

// Starts from a handwritten file with more entries than its own maximum, then checks the limit on
// loading, on adding and on saving.
TEST_F(SettingsCommandsTest, HistoryLimitsComeFromTheSettingsFile) {
  fs::create_directories(SettingsDir());
  std::string text = "[FileHistory]\nCount=15\nMaxCount=10\n";
  // The files h0 to h14 are never created, yet ten entries are expected, so missing files are not
  // dropped when the history is read.
  for (int i = 0; i < 15; ++i) text += "File" + std::to_string(i) + "=" + dir.file("h" + std::to_string(i)) + "\n";
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before Open() reads it.
  std::ofstream((SettingsDir() / "local.conf").string()) << text;
  Open();
  ASSERT_EQ(frm->m_FileHistory.size(), 10u);
  EXPECT_EQ(MenuTexts().size(), 10);
  // An eleventh distinct corpus drops the oldest entry.
  const auto files = Corpora(1);
  nextFile = QString::fromStdString(files[0]);
  Click("sSpeedButton9");
  ASSERT_EQ(frm->m_FileHistory.size(), 10u);
  EXPECT_EQ(frm->m_FileHistory.front(), files[0]);
  // Loading keeps h0 to h9. With c0 in front h9 falls out, which leaves c0, h0 to h8.
  EXPECT_EQ(frm->m_FileHistory.back(), dir.file("h8"));
  CloseAndDestroy();
  const std::string conf = ReadAll((SettingsDir() / "local.conf").string());
  EXPECT_NE(conf.find("Count=10\nMaxCount=10\n"), std::string::npos) << conf;
}

TEST_F(SettingsCommandsTest, AProjectSavedAfterARunReopensTheSamePhiAndTheta) {
  Open();
  TDocTopicWindow* docsTopic = &Windows().DocTopic();
  TWordTopicWindow* form3 = &Windows().WordTopic();
  const std::string corpus = dir.file("run.vdlda");
  test::WriteLdaCorpus(corpus);
  nextFile = QString::fromStdString(corpus);
  Click("sSpeedButton9");
  frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  TGibbsLdaPage* page = GibbsLdaPage(*frm);
  ASSERT_NE(page, nullptr);
  Find<QLineEdit>("KEd")->setText("4");
  Find<QLineEdit>("nitersEd")->setText("20");
  Click("Run_Button");
  // The run goes on after the click returns, so the result names are read only once the engine has
  // stopped.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000));
  // Copies, because loading another corpus changes the names held by the window, and the later
  // checks need those of this run.
  const std::string phi = frm->m_TmpFilePhiName, theta = frm->m_TmpFileThetaName;
  ASSERT_TRUE(fs::exists(phi));
  ASSERT_TRUE(fs::exists(theta));

  // Saved from the Gibbs LDA tab: no BigARTM element; the status bar says where.
  const std::string project = dir.file("analysis.vdproj");
  nextFile = QString::fromStdString(project);
  Click("SaveProjectBtn");
  EXPECT_TRUE(messages.empty());
  TProject p;
  ASSERT_TRUE(ReadProjectFile(project, p));
  EXPECT_EQ(p.corpus, corpus);
  EXPECT_EQ(p.phi, phi);
  EXPECT_EQ(p.theta, theta);
  EXPECT_FALSE(p.bigArtm);

  // Another corpus replaces the model data; the project brings the analysis back.
  const auto other = Corpora(1);
  nextFile = QString::fromStdString(other[0]);
  Click("sSpeedButton9");
  // Without this change the equal names after loading the project would prove nothing.
  EXPECT_NE(frm->m_TmpFilePhiName, phi);
  // Leaves the Gibbs LDA tab, so that finding it current again is the work of the project load.
  frm->MainPageControl()->setCurrentWidget(frm->HdpTab());
  nextFile = QString::fromStdString(project);
  Click("LoadProjectBtn");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(frm->MainPageControl()->currentWidget(), frm->GibbsLdaTab());
  EXPECT_EQ(frm->m_CurrLDABinFile, corpus);
  EXPECT_EQ(frm->m_TmpFilePhiName, phi);
  EXPECT_EQ(frm->m_TmpFileThetaName, theta);
  // Opens both result views, which must show the files named by the project and not those of the
  // other corpus.
  Click("TD_view_But");
  EXPECT_EQ(FindIn<TFastGrid>(docsTopic, "fgDocsTopicDist")->DataFileName(), theta);
  Click("TW_view_But");
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->DataFileName(), phi);

  // Saved from the BigARTM tab with its dictionary fields, it loads onto the
  // BigARTM tab and puts the fields back.
  auto* words = frm->findChild<QLineEdit*>(QStringLiteral("bartm_worddictsEd"));
  auto* ethnonyms = frm->findChild<QLineEdit*>(QStringLiteral("bartm_etnonimdictEd"));
  ASSERT_NE(words, nullptr);
  ASSERT_NE(ethnonyms, nullptr);
  ethnonyms->setText(QString::fromStdString(dir.file("ethnonyms.txt")));
  const std::string artm = dir.file("artm.vdproj");
  nextFile = QString::fromStdString(artm);
  Click("sSpeedButton3");
  ASSERT_TRUE(ReadProjectFile(artm, p));
  EXPECT_TRUE(p.bigArtm);
  // Only the ethnonym field was filled, so the word dictionary is saved as an empty string.
  EXPECT_EQ(p.wordDict, "");
  EXPECT_EQ(p.etnonimDict, dir.file("ethnonyms.txt"));
  // Emptying the field and leaving the tab makes sure that both are restored from the project
  // file.
  ethnonyms->clear();
  frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  Click("sSpeedButton16");
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(frm->MainPageControl()->currentWidget(), frm->BigArtmTab());
  EXPECT_EQ(ethnonyms->text().toStdString(), dir.file("ethnonyms.txt"));

  // A project whose Phi file was moved away fails and changes no result name.
  fs::rename(phi, dir.file("moved_phi.bin"));
  nextFile = QString::fromStdString(other[0]);
  Click("sSpeedButton9");
  const std::string phiBefore = frm->m_TmpFilePhiName;
  nextFile = QString::fromStdString(project);
  Click("LoadProjectBtn");
  // The list has not been cleared since the window opened, so a size of 1 also shows that the
  // earlier steps gave no message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.back(), "Error: Error on loading project file.");
  EXPECT_EQ(frm->m_TmpFilePhiName, phiBefore);
  // The project's corpus still exists and only its Phi file is missing. The corpus must stay as it
  // was too, so a load that fails halfway may not leave a mix of two analyses.
  EXPECT_EQ(frm->m_CurrLDABinFile, other[0]);

  // A save into a folder that does not exist.
  messages.clear();
  nextFile = QString::fromStdString(dir.file("no/such/p.vdproj"));
  Click("SaveProjectBtn");
  EXPECT_EQ(messages, std::vector<QString>{"Vardex: Error while saving project file."});
}

TEST_F(SettingsCommandsTest, BrokenProjectFilesChangeNothing) {
  Open();
  const auto files = Corpora(1);
  nextFile = QString::fromStdString(files[0]);
  Click("sSpeedButton9");
  frm->MainPageControl()->setCurrentWidget(frm->HdpTab());
  const std::string phi = frm->m_TmpFilePhiName;
  // Three kinds of bad input: XML that breaks off inside an element, text that is no XML, and a
  // document with a DOCTYPE, an entity and an empty project element.
  const char* texts[] = {"<VardexProject><LDAFileName>", "plain text",
                         "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"x\">]><VardexProject/>"};
  for (const char* text : texts) {
    // Cleared on each round, so the comparison below demands exactly one message per file.
    messages.clear();
    const std::string f = dir.file("broken.vdproj");
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
    nextFile = QString::fromStdString(f);
    Click("LoadProjectBtn");
    EXPECT_EQ(messages, std::vector<QString>{"Error: Error on loading project file."}) << text;
    // A successful load switches to a model tab, so staying on the HDP tab shows that the failure
    // came before any switch.
    EXPECT_EQ(frm->MainPageControl()->currentWidget(), frm->HdpTab()) << text;
    EXPECT_EQ(frm->m_TmpFilePhiName, phi);
    EXPECT_EQ(frm->m_CurrLDABinFile, files[0]);
  }
}

// Runs the whole pipeline on the sample without a window, then opens the project it wrote. This
// ties the pipeline's file names to what the window's project loader looks for.
TEST_F(SettingsCommandsTest, ThePipelinesProjectOpensInTheGui) {
  PipelineOptions o;
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.outDir = dir.file("out");
  o.analyserDir = VARDEX_BIN_DIR;
  o.engineFile = std::string(VARDEX_BIN_DIR) + "/libgibbsldacore.so";
  o.stopWordDir = std::string(VARDEX_TEST_DATA_DIR) + "/stopwords";
  // Few iterations keep the run short; the test checks file names and the document count, not the
  // quality of the topics.
  o.iters = 20;
  o.hdpIters = 1;
  const PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  // The output folder moved elsewhere: the project finds its files beside it.
  fs::rename(dir.file("out"), dir.file("moved"));
  Open();
  // Calls the loader directly, without the chooser, to get its result as a return value.
  ASSERT_TRUE(cmds->LoadProjectFile(dir.file("moved/") + kPipelineProjectFileName));
  EXPECT_EQ(frm->m_CurrLDABinFile, dir.file("moved/corpus_clean.vdlda"));
  EXPECT_EQ(frm->m_TmpFilePhiName, dir.file("moved/corpus_clean_phi.bin"));
  EXPECT_EQ(frm->m_TmpFileThetaName, dir.file("moved/corpus_clean_theta.bin"));
  EXPECT_EQ(frm->dataset.docs.size(), 100u);
  EXPECT_EQ(frm->MainPageControl()->currentWidget(), frm->GibbsLdaTab());

  // A sentiment dictionary named by the project: kept when it is found (here
  // beside the project), dropped when it is found nowhere; the field follows.
  auto* field = frm->findChild<QLineEdit*>(QStringLiteral("ldaSentDictFe"));
  ASSERT_NE(field, nullptr);
  // A recognisable value, which shows below whether a load left the field alone or replaced it.
  field->setText(QStringLiteral("/before.bin"));
  // Writes a project whose paths all point into a folder that does not exist, so each file can
  // only be found by its name beside the project: /gone/corpus_clean.vdlda becomes
  // corpus_clean.vdlda in the moved folder. Only the dictionary varies between the calls.
  auto withDict = [&](const std::string& dict) {
    const std::string f = dir.file("moved/with_dict.vdproj");
    std::ofstream(f, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VardexProject><LDAFileName>/gone/corpus_clean.vdlda"
           "</LDAFileName><PhiFileName>/gone/corpus_clean_phi.bin</PhiFileName><ThetaFileName>"
           "/gone/corpus_clean_theta.bin</ThetaFileName><SentDicFileName>"
        << dict << "</SentDicFileName></VardexProject>\n";
    return cmds->LoadProjectFile(f);
  };
  // A dictionary that is found nowhere does not fail the load, unlike a missing Phi file, and the
  // earlier name stays in force.
  ASSERT_TRUE(withDict("/gone/none.bin"));
  EXPECT_EQ(frm->m_SentDicFileName, "/before.bin");
  EXPECT_EQ(field->text(), "/before.bin");
  // The pipeline left a dictionary of this name in its output folder, so this time it is found and
  // replaces the earlier one in both the window and the field.
  ASSERT_TRUE(withDict("/gone/sentiment_dict.bin"));
  EXPECT_EQ(frm->m_SentDicFileName, dir.file("moved/sentiment_dict.bin"));
  EXPECT_EQ(field->text().toStdString(), dir.file("moved/sentiment_dict.bin"));
}

}  // namespace
}  // namespace vardex

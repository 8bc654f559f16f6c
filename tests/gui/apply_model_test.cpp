// "Apply model to a corpus..." on the model tabs after a Gibbs LDA run: the
// other corpus gets its Theta and a copy of the model's topics under its own
// result names, is loaded with them and shown in the raw Theta window; the
// model's own corpus is refused, and a model without its description asks
// for the alpha of its run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/apply_model_commands.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/fast_grid.h"
#include "models/lda_corpus_fixture.h"
#include "platform/format_settings.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class ApplyModelTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    OpenMainWindow();
    tabs = ModelTabs(*frm);
    page = GibbsLdaPage(*frm);
    apply = frm->Parts().applyModel.data();
    ASSERT_NE(apply, nullptr);
    tabs->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    apply->dialogs().message = tabs->dialogs().message;
    apply->dialogs().ask = [this](QWidget*, const QString&, const QString& text) {
      messages.push_back("Question: " + text);
      return answer;
    };
    frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  }
  void TearDown() override {
    if (frm && frm->EngineRunning()) {
      page->stop_ButtonClick();
      (void)QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000);
    }
    TMainWindowFixture::TearDown();
  }
  void RunLda() {
    corpus = dir.file("c.vdlda");
    test::LdaCorpusSpec spec;
    test::WriteLdaCorpus(corpus, spec);
    tabs->dialogs().openCorpus = [this](QWidget*) { return QString::fromStdString(corpus); };
    QTest::mouseClick(frm->findChild<QToolButton*>(QStringLiteral("sSpeedButton9")), Qt::LeftButton);
    Find<QLineEdit>("KEd")->setText("4");
    Find<QLineEdit>("nitersEd")->setText("60");
    Find<QLineEdit>("savestepEd")->setText("0");
    QTest::mouseClick(frm->findChild<QToolButton*>(QStringLiteral("Run_Button")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000));
    ASSERT_TRUE(fs::exists(dir.file("c_phi.bin")));
    // New texts: documents of the same four topics.
    other = dir.file("n.vdlda");
    test::LdaCorpusSpec n;
    n.documents = 12;
    n.seed = 11;
    test::WriteLdaCorpus(other, n);
  }
  // The most probable topic of every document of a Theta file.
  static std::vector<int> TopTopics(const std::string& file) {
    TFGStreamData fg;
    EXPECT_TRUE(fg.OpenDataFile(file, true)) << file;
    std::vector<int> top;
    for (int row = 1; row < fg.RowCount(); ++row) {
      int best = 0;
      for (int k = 1; 23 + k < fg.ColCount(); ++k)
        if (fg.GetDataAsFloat(23 + k, row) > fg.GetDataAsFloat(23 + best, row)) best = k;
      top.push_back(best);
    }
    return top;
  }

  test::TempDir dir;
  TModelTabs* tabs = nullptr;
  TGibbsLdaPage* page = nullptr;
  TApplyModelCommands* apply = nullptr;
  std::string corpus, other;
  std::vector<QString> messages;
  bool answer = true;
};

TEST_F(ApplyModelTest, PlacesAnotherCorpusInTheTopicsAndShowsItInTheResultWindows) {
  // On both model toolbars, enabled once a run has written Phi.
  EXPECT_TRUE(frm->GibbsLdaTab()->isAncestorOf(apply->GibbsButton()));
  EXPECT_TRUE(frm->BigArtmTab()->isAncestorOf(apply->BigArtmButton()));
  EXPECT_EQ(apply->GibbsButton()->text(), QStringLiteral("Apply model to a corpus..."));
  apply->UpdateButtons();
  EXPECT_FALSE(apply->GibbsButton()->isEnabled());
  RunLda();
  apply->UpdateButtons();
  ASSERT_TRUE(apply->GibbsButton()->isEnabled());
  EXPECT_TRUE(apply->BigArtmButton()->isEnabled());
  const std::string model = test::ReadFile(dir.file("c_phi.bin"));
  const std::vector<int> trained = TopTopics(dir.file("c_theta.bin"));

  apply->dialogs().openCorpus = [this](QWidget*) { return QString::fromStdString(other); };
  QTest::mouseClick(apply->GibbsButton(), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(
      messages[0].startsWith(QStringLiteral("Vardex: 12 documents of n.vdlda placed in the 4 topics of the "
                                            "model.\n0 of 360 tokens (0.0%) are words the model does not know")))
      << messages[0].toStdString();
  // Its files under its own result names; the model's files as they were.
  EXPECT_EQ(test::ReadFile(dir.file("n_phi.bin")), model);
  EXPECT_EQ(test::ReadFile(dir.file("n_phi_model.txt")), test::ReadFile(dir.file("c_phi_model.txt")));
  EXPECT_EQ(test::ReadFile(dir.file("c_phi.bin")), model);
  // Documents of a generated topic go where the model's own documents of it went.
  const std::vector<int> placed = TopTopics(dir.file("n_theta.bin"));
  ASSERT_EQ(placed.size(), 12u);
  for (size_t d = 0; d < placed.size(); ++d) EXPECT_EQ(placed[d], trained[d % 4]) << d;
  // Loaded with them, and shown in the raw Theta window.
  EXPECT_EQ(frm->m_CurrLDABinFile, other);
  EXPECT_EQ(frm->m_TmpFilePhiName, dir.file("n_phi.bin"));
  EXPECT_EQ(frm->m_TmpFileThetaName, dir.file("n_theta.bin"));
  EXPECT_EQ(frm->dataset.docs.size(), 12u);
  TDocTopicWindow& window = frm->ResultWindows()->DocTopic();
  ASSERT_TRUE(window.isVisible());
  TFastGrid* grid = FindChild<TFastGrid>(&window, "fgDocsTopicDist");
  EXPECT_EQ(grid->ShownRowCount(), 13);
  grid->SetFocusedCell(0, 4);
  EXPECT_TRUE(FindChild<QPlainTextEdit>(&window, "OrigTextMemo")
                  ->toPlainText()
                  .startsWith(QStringLiteral("Original text of document 3 ")));

  // Again: the files are replaced only when the user agrees.
  answer = false;
  messages.clear();
  EXPECT_FALSE(apply->Apply(QString::fromStdString(corpus)));  // now the loaded corpus is n: c is another one
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Question: These files of the corpus are replaced:")))
      << messages[0].toStdString();
}

TEST_F(ApplyModelTest, RefusesTheModelsOwnCorpusAndAsksForAlphaWithoutADescription) {
  RunLda();
  EXPECT_FALSE(apply->Apply(QString::fromStdString(corpus)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(),
            "Warning: " + corpus + " is the corpus the model was fitted on: its topics are its Theta already.");

  fs::remove(dir.file("c_phi_model.txt"));
  double proposed = 0;
  apply->dialogs().askAlpha = [&](QWidget*, double p) -> std::optional<double> {
    proposed = p;
    return std::nullopt;  // cancelled
  };
  EXPECT_FALSE(apply->Apply(QString::fromStdString(other)));
  EXPECT_DOUBLE_EQ(proposed, 0.5);  // the tab's alpha
  EXPECT_FALSE(fs::exists(dir.file("n_theta.bin")));
  apply->dialogs().askAlpha = [](QWidget*, double) -> std::optional<double> { return 0.5; };
  messages.clear();
  EXPECT_TRUE(apply->Apply(QString::fromStdString(other)));
  EXPECT_TRUE(fs::exists(dir.file("n_theta.bin")));
  EXPECT_FALSE(fs::exists(dir.file("n_phi_model.txt")));  // none to copy
}

}  // namespace
}  // namespace vardex

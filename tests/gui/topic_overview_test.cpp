// The "Topic overview" window after a Gibbs LDA run, through its toolbar
// button and its own controls: the map, the relevance slider, selecting
// topics on the map and in the list, naming them (stored beside Phi and
// shown in the sorted windows' header tips) and the three exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>

#include "analysis/topic_labels.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/topic_label_tooltips.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/topic_overview/relevance_bars_view.h"
#include "gui/topic_overview/topic_map_view.h"
#include "gui/topic_overview/topic_overview_commands.h"
#include "gui/topic_overview/topic_overview_frm.h"
#include "models/lda_corpus_fixture.h"
#include "platform/format_settings.h"
#include "render/topic_map_painter.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class TopicOverviewTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    OpenMainWindow();
    tabs = ModelTabs(*frm);
    page = GibbsLdaPage(*frm);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(TopicOverviewCommands(), nullptr);
    tabs->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    saved = TopicOverviewDialogs();
    TopicOverviewDialogs().error = [this](QWidget*, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  }
  void TearDown() override {
    if (frm && frm->EngineRunning()) {
      page->stop_ButtonClick();
      (void)QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000);
    }
    delete TopicOverviewFrm();
    TMainWindowFixture::TearDown();
    TopicOverviewDialogs() = saved;
  }
  // Loads the fixture corpus (4 topics) and runs Gibbs LDA to the end.
  void RunLda() {
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
    tabs->dialogs().openCorpus = [this](QWidget*) { return QString::fromStdString(corpus); };
    QTest::mouseClick(frm->findChild<QToolButton*>(QStringLiteral("sSpeedButton9")), Qt::LeftButton);
    Find<QLineEdit>("KEd")->setText("4");
    Find<QLineEdit>("nitersEd")->setText("60");
    Find<QLineEdit>("savestepEd")->setText("0");
    QTest::mouseClick(frm->findChild<QToolButton*>(QStringLiteral("Run_Button")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000));
    ASSERT_TRUE(fs::exists(dir.file("c_phi.bin")));
  }
  TTopicOverviewFrm* OpenFromTheGibbsTab() {
    TTopicOverviewCommands* c = TopicOverviewCommands();
    c->UpdateButtons();
    EXPECT_TRUE(c->GibbsButton()->isEnabled());
    QTest::mouseClick(c->GibbsButton(), Qt::LeftButton);
    TTopicOverviewFrm* w = TopicOverviewFrm();
    EXPECT_NE(w, nullptr);
    return w;
  }

  test::TempDir dir;
  TModelTabs* tabs = nullptr;
  TGibbsLdaPage* page = nullptr;
  std::string corpus;
  std::vector<QString> messages;
  TTopicOverviewDialogs saved;
};

TEST_F(TopicOverviewTest, ButtonsWaitForPhiAndThetaOfAFinishedRun) {
  TTopicOverviewCommands* c = TopicOverviewCommands();
  // On the toolbars of the three model tabs, with the window's caption.
  EXPECT_TRUE(frm->GibbsLdaTab()->isAncestorOf(c->GibbsButton()));
  EXPECT_TRUE(frm->BigArtmTab()->isAncestorOf(c->BigArtmButton()));
  EXPECT_TRUE(frm->HdpTab()->isAncestorOf(c->HdpButton()));
  EXPECT_EQ(c->GibbsButton()->text(), QStringLiteral("Topic overview"));
  c->UpdateButtons();
  EXPECT_FALSE(c->GibbsButton()->isEnabled());
  EXPECT_FALSE(c->BigArtmButton()->isEnabled());
  EXPECT_FALSE(c->HdpButton()->isEnabled());
  // Called anyway (a shortcut, a stale click): it says why and opens nothing.
  EXPECT_FALSE(c->OpenModelOverview());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("Warning: No Phi and Theta files of a finished run to show."));
  EXPECT_EQ(TopicOverviewFrm(), nullptr);

  RunLda();
  c->UpdateButtons();
  EXPECT_TRUE(c->GibbsButton()->isEnabled());
  EXPECT_TRUE(c->BigArtmButton()->isEnabled());
  EXPECT_FALSE(c->HdpButton()->isEnabled());  // no HDP run here
}

TEST_F(TopicOverviewTest, MapSliderSelectionLabelsAndExportsAfterAnLdaRun) {
  RunLda();
  TTopicOverviewFrm* w = OpenFromTheGibbsTab();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Topic overview"));
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  ASSERT_EQ(w->Model().K, 4);
  EXPECT_NEAR(std::accumulate(w->Model().shares.begin(), w->Model().shares.end(), 0.0), 1.0, 1e-9);
  EXPECT_EQ(FindChild<QTableWidget>(w, "TopicsGrid")->rowCount(), 4);
  EXPECT_EQ(FindChild<TTopicMapView>(w, "MapView")->Data().size(), 4);
  EXPECT_EQ(w->SelectedTopic(), 0);
  EXPECT_EQ(FindChild<TRelevanceBarsView>(w, "BarsView")->Data().size(), 30);
  EXPECT_TRUE(FindChild<QLabel>(w, "SourceLbl")->text().contains(QStringLiteral("4 topics")));

  // The slider: lambda in hundredths; the bars are ranked anew.
  EXPECT_EQ(FindChild<QSlider>(w, "LambdaSlider")->value(), 60);
  FindChild<QSlider>(w, "LambdaSlider")->setFocus();
  QTest::keyClick(FindChild<QSlider>(w, "LambdaSlider"), Qt::Key_Home);  // all the way to lambda = 0
  EXPECT_EQ(w->Lambda(), 0.0);
  EXPECT_EQ(FindChild<QLabel>(w, "LambdaLbl")->text(), QStringLiteral("\u03bb = 0.00"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(FindChild<QSlider>(w, "LambdaSlider"), Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(w->Lambda(), 0.3);
  {
    const RelevanceBarsData& bars = FindChild<TRelevanceBarsView>(w, "BarsView")->Data();
    ASSERT_EQ(bars.size(), 30);
    for (int i = 0; i < bars.size(); ++i) {
      const double r = 0.3 * std::log(bars.pwk[static_cast<size_t>(i)]) +
                       0.7 * std::log(bars.pwk[static_cast<size_t>(i)] / bars.pw[static_cast<size_t>(i)]);
      EXPECT_NEAR(bars.relevance[static_cast<size_t>(i)], r, 1e-9) << i;
      if (i > 0) EXPECT_GE(bars.relevance[static_cast<size_t>(i - 1)], bars.relevance[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(bars.title.contains(QStringLiteral("0.30"))) << bars.title.toStdString();
    EXPECT_TRUE(
        FindChild<QTableWidget>(w, "TopicsGrid")->horizontalHeaderItem(4)->text().contains(QStringLiteral("0.30")));
  }

  // A click on a circle selects its topic, in the list and the bars too.
  const int target =
      FindChild<TTopicMapView>(w, "MapView")->TopicAt(FindChild<TTopicMapView>(w, "MapView")->CenterOf(2));
  ASSERT_GE(target, 0);
  QTest::mouseClick(FindChild<TTopicMapView>(w, "MapView"), Qt::LeftButton, {},
                    FindChild<TTopicMapView>(w, "MapView")->CenterOf(2));
  EXPECT_EQ(w->SelectedTopic(), target);
  EXPECT_EQ(FindChild<TTopicMapView>(w, "MapView")->Selected(), target);
  EXPECT_EQ(FindChild<QTableWidget>(w, "TopicsGrid")->currentRow(), target);
  EXPECT_TRUE(FindChild<TRelevanceBarsView>(w, "BarsView")
                  ->Data()
                  .title.startsWith(QStringLiteral("Topic %1").arg(target + 1)));
  // The bars of topic k are its own words (the fixture's words "t<k>w<i>"
  // of one generated topic come first).
  const QString first = FindChild<TRelevanceBarsView>(w, "BarsView")->Data().words[0];
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(FindChild<TRelevanceBarsView>(w, "BarsView")->Data().words[static_cast<size_t>(i)].left(2),
              first.left(2));
  EXPECT_TRUE(w->TopicToolTip(target).contains(first)) << w->TopicToolTip(target).toStdString();
  // Selecting in the list moves the map's highlight.
  const int other = (target + 1) % 4;
  FindChild<QTableWidget>(w, "TopicsGrid")->setCurrentCell(other, 0);
  EXPECT_EQ(w->SelectedTopic(), other);
  EXPECT_EQ(FindChild<TTopicMapView>(w, "MapView")->Selected(), other);

  // A label typed for the selected topic is stored beside Phi at once, shown
  // on the map and in the list, and in the sorted windows' header tips.
  FindChild<QLineEdit>(w, "LabelEd")->setFocus();
  FindChild<QLineEdit>(w, "LabelEd")->setText(QStringLiteral("Спорт"));  // typed (key clicks carry Latin-1 only)
  QTest::keyClick(FindChild<QLineEdit>(w, "LabelEd"), Qt::Key_Return);
  const std::vector<std::string> labels = ReadTopicLabelsFor(dir.file("c_phi.bin"), 4);
  EXPECT_EQ(labels[static_cast<size_t>(other)], "Спорт");
  EXPECT_EQ(FindChild<QTableWidget>(w, "TopicsGrid")->item(other, 2)->text(), QStringLiteral("Спорт"));
  EXPECT_EQ(FindChild<TTopicMapView>(w, "MapView")->Data().labels[static_cast<size_t>(other)], QStringLiteral("Спорт"));
  EXPECT_EQ(TopicHeaderToolTip(other), QStringLiteral("Topic %1: Спорт").arg(other + 1));
  EXPECT_TRUE(TopicHeaderToolTip(target).isEmpty());
  // ... and edited in the list.
  FindChild<QTableWidget>(w, "TopicsGrid")->item(target, 2)->setText(QStringLiteral("Space"));
  EXPECT_EQ(ReadTopicLabelsFor(dir.file("c_phi.bin"), 4)[static_cast<size_t>(target)], "Space");

  // The exports, through their buttons with the save dialog answered.
  QString next;
  TopicOverviewDialogs().save = [&next](QWidget*, const QString&, const QString&, const QString&) { return next; };
  next = QString::fromStdString(dir.file("map.png"));
  QTest::mouseClick(FindChild<QPushButton>(w, "SaveMapBtn"), Qt::LeftButton);
  next = QString::fromStdString(dir.file("bars.png"));
  QTest::mouseClick(FindChild<QPushButton>(w, "SaveBarsBtn"), Qt::LeftButton);
  next = QString::fromStdString(dir.file("overview.html"));
  QTest::mouseClick(FindChild<QPushButton>(w, "SaveHtmlBtn"), Qt::LeftButton);
  {
    const std::string page = test::ReadFile(dir.file("overview.html"));
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("Спорт"), std::string::npos);  // the label given above
    EXPECT_EQ(page.find("<script src"), std::string::npos);
  }
  next = QString::fromStdString(dir.file("relevance.csv"));
  QTest::mouseClick(FindChild<QPushButton>(w, "ExportCsvBtn"), Qt::LeftButton);
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_TRUE(FindChild<QLabel>(w, "StatusLbl")->text().startsWith(QStringLiteral("Wrote ") + next))
      << FindChild<QLabel>(w, "StatusLbl")->text().toStdString();
  EXPECT_FALSE(QImage(QString::fromStdString(dir.file("map.png"))).isNull());
  EXPECT_FALSE(QImage(QString::fromStdString(dir.file("bars.png"))).isNull());
  const std::string csv = test::ReadFile(dir.file("relevance.csv"));
  EXPECT_EQ(csv.rfind("topic,label,rank,word,relevance,p_word_topic,p_word,lift\r\n", 0), 0u);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 4 * 30);
  EXPECT_NE(csv.find(",\"Спорт\",1,"), std::string::npos);
  // A cancelled dialog writes nothing and says nothing.
  next.clear();
  const QString before = FindChild<QLabel>(w, "StatusLbl")->text();
  QTest::mouseClick(FindChild<QPushButton>(w, "SaveMapBtn"), Qt::LeftButton);
  EXPECT_EQ(FindChild<QLabel>(w, "StatusLbl")->text(), before);

  // A label that cannot be stored is reported and not kept.
  fs::remove(dir.file("c_phi_labels.txt"));
  fs::create_directory(dir.file("c_phi_labels.txt"));
  FindChild<QTableWidget>(w, "TopicsGrid")->item(0, 2)->setText(QStringLiteral("Lost"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error: The labels could not be saved")))
      << messages[0].toStdString();
  EXPECT_NE(FindChild<QTableWidget>(w, "TopicsGrid")->item(0, 2)->text(),
            QStringLiteral("Lost"));  // the stored label again
  EXPECT_TRUE(FindChild<QLabel>(w, "StatusLbl")->text().startsWith(QStringLiteral("The labels could not be saved")));
}

// "Topics by period and field..." of the overview: the window on the run's
// Theta file; by field 3 (one value per document of the fixture) every
// document's topics add up to 1 and all cells to the number of documents.
// HDP has no Theta file, so the button is off there (the HDP test below).
TEST_F(TopicOverviewTest, TopicsByPeriodAndFieldOfTheRunsTheta) {
  RunLda();
  TTopicOverviewFrm* w = OpenFromTheGibbsTab();
  ASSERT_NE(w, nullptr);
  auto* button = FindChild<QPushButton>(w, "CrosstabBtn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Topics by period and field..."));
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  TCrosstabWindow& table = Windows().Crosstab();
  EXPECT_TRUE(table.isVisible());
  ASSERT_TRUE(table.Table().ok) << table.StatusText().toStdString();
  EXPECT_EQ(table.Table().topics, 4);
  EXPECT_EQ(table.Table().datedDocuments, 0);  // the fixture has no dates

  FindChild<QComboBox>(&table, "PeriodCb")->setCurrentText(QStringLiteral("None"));
  FindChild<QComboBox>(&table, "FieldCb")->setCurrentText(QStringLiteral("Field 3"));
  QTest::mouseClick(FindChild<QPushButton>(&table, "UpdateBtn"), Qt::LeftButton);
  const CrosstabResult& t = table.Table();
  ASSERT_TRUE(t.ok) << table.StatusText().toStdString();
  EXPECT_EQ(t.documents, 40);
  ASSERT_EQ(t.values.size(), 40u);
  EXPECT_EQ(t.values[0], "field3-0");
  std::vector<double> perValue(t.values.size(), 0.0);
  double total = 0;
  for (const CrosstabCell& c : t.cells) {
    ASSERT_GE(c.value, 0);
    EXPECT_EQ(c.period, -1);
    EXPECT_EQ(c.documents, 1);
    perValue[static_cast<size_t>(c.value)] += c.mass;
    total += c.mass;
  }
  for (size_t v = 0; v < perValue.size(); ++v) EXPECT_NEAR(perValue[v], 1.0, 1e-4) << t.values[v];
  EXPECT_NEAR(total, 40.0, 1e-3);
  // Across the values (there are no periods), the rows named as in the overview.
  EXPECT_EQ(FindChild<QComboBox>(&table, "HeatMapAxisCb")->currentText(), QStringLiteral("Topics x field values"));
  EXPECT_EQ(table.ShownHeatMap().rows.size(), 4u);
  table.close();
}

TEST_F(TopicOverviewTest, HdpButtonShowsTheFinalSnapshotWithTheWordsOfItsList) {
  TTopicOverviewCommands* c = TopicOverviewCommands();
  const fs::path out = dir.path() / "hdp";
  fs::create_directories(out);
  THdpTab* tab = frm->HdpTab();
  FindIn<QLineEdit>(tab, "hdpInFileFne")->setText(QString::fromStdString(dir.file("in.ldac")));
  FindIn<QLineEdit>(tab, "hdpOutFolderDe")->setText(QString::fromStdString(out.string()));
  c->UpdateButtons();
  EXPECT_FALSE(c->HdpButton()->isEnabled());  // no snapshot yet
  test::WriteFile(out / "final.info",
                  "eta: 0.500000\r\ngamma: 1.000000\r\nalpha: 1.000000\r\nsize_vocab: 4\r\nnum_topics: 2\r\n");
  test::WriteFile(out / "final.counts", "7\r\n3\r\n");
  test::WriteFile(out / "final.topics", "1 4 2 0\r\n0 0 0 3\r\n");
  test::WriteFile(dir.path() / "in.lex", "cat\r\ndog\r\nhouse\r\n");
  c->UpdateButtons();
  ASSERT_TRUE(c->HdpButton()->isEnabled());
  QTest::mouseClick(c->HdpButton(), Qt::LeftButton);
  TTopicOverviewFrm* w = TopicOverviewFrm();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  ASSERT_EQ(w->Model().K, 2);
  EXPECT_DOUBLE_EQ(w->Model().shares[0], 0.7);
  EXPECT_FALSE(FindChild<QPushButton>(w, "CrosstabBtn")->isEnabled());  // HDP writes no Theta
  EXPECT_EQ(FindChild<TRelevanceBarsView>(w, "BarsView")->Data().words.front(), QStringLiteral("cat"));
  // Labels of an HDP run live beside its final snapshot.
  EXPECT_TRUE(w->SetLabel(1, QStringLiteral("Houses")));
  EXPECT_EQ(test::ReadFile(out / "final_labels.txt"), "\nHouses\n");

  // A damaged snapshot is reported and leaves the window as it was.
  test::WriteFile(out / "final.topics", "1 4 2\r\n0 0 0 3\r\n");
  EXPECT_FALSE(c->OpenHdpOverview());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error: The topic overview cannot be built: ")))
      << messages[0].toStdString();
  EXPECT_EQ(w->Model().K, 2);
}

TEST(TopicMapPainter, CircleAreasFollowTheSharesAndClicksFindTheSmallestCircle) {
  TopicMapData d;
  d.x = {-1, 1, 0, 0.05};
  d.y = {0, 0, 1, 1};
  d.shares = {0.4, 0.1, 0.3, 0.2};
  const TopicMapGeometry g(d, QRectF(0, 0, 800, 600));
  for (int k = 1; k < 4; ++k)
    EXPECT_NEAR(g.Radius(k) * g.Radius(k) / (g.Radius(0) * g.Radius(0)), d.shares[static_cast<size_t>(k)] / 0.4, 1e-9);
  // One scale on both axes, y upwards.
  EXPECT_NEAR(g.Center(1).x() - g.Center(0).x(), 2 * (g.Center(0).y() - g.Center(2).y()), 1e-6);
  EXPECT_DOUBLE_EQ(g.Center(0).y(), g.Center(1).y());
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(g.PlotRect().contains(
        QRectF(g.Center(k) - QPointF(g.Radius(k), g.Radius(k)), QSizeF(2 * g.Radius(k), 2 * g.Radius(k)))))
        << k;
  }
  // Topics 3 and 4 overlap: the smaller one (drawn on top) is hit.
  EXPECT_EQ(g.TopicAt(g.Center(3)), 3);
  EXPECT_EQ(g.TopicAt(g.Center(0)), 0);
  EXPECT_EQ(g.TopicAt(QPointF(1, 1)), -1);
  EXPECT_EQ(g.PaintOrder(), (std::vector<int>{0, 2, 3, 1}));
}

TEST_F(TopicOverviewTest, SuggestedLabelsAreAcceptedOneByOneAndFrexRanksTheWords) {
  RunLda();
  TTopicOverviewFrm* w = OpenFromTheGibbsTab();
  ASSERT_NE(w, nullptr);
  auto* grid = FindChild<QTableWidget>(w, "TopicsGrid");
  auto* label = FindChild<QLineEdit>(w, "LabelEd");
  auto* accept = FindChild<QPushButton>(w, "AcceptLabelBtn");
  const std::string labelsFile = dir.file("c_phi_labels.txt");
  // Every topic has a suggestion: two of its own words ("t<k>w<i>"), shown in
  // the list and, for the selected topic, in its empty label field.
  for (int k = 0; k < 4; ++k) {
    const std::string s = w->Suggestion(k).label;
    ASSERT_FALSE(s.empty()) << k;
    EXPECT_EQ(grid->item(k, 3)->text().toStdString(), s);
    EXPECT_EQ(s.substr(0, 1), "t");
  }
  w->SelectTopic(2);
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_EQ(label->placeholderText().toStdString(), "Suggested: " + w->Suggestion(2).label);
  // Nothing is written before a suggestion is accepted.
  EXPECT_FALSE(fs::exists(labelsFile));
  ASSERT_TRUE(accept->isEnabled());
  QTest::mouseClick(accept, Qt::LeftButton);
  EXPECT_EQ(test::ReadFile(labelsFile), "\n\n" + w->Suggestion(2).label + "\n\n");
  EXPECT_EQ(label->text().toStdString(), w->Suggestion(2).label);
  EXPECT_EQ(grid->item(2, 2)->text().toStdString(), w->Suggestion(2).label);
  EXPECT_FALSE(accept->isEnabled());  // named by it already
  // An edited label is the user's; the suggestion stays a suggestion.
  w->SelectTopic(0);
  label->setText(QStringLiteral("Мой"));
  QTest::keyClick(label, Qt::Key_Return);
  EXPECT_EQ(w->Labels()[0], "Мой");
  EXPECT_TRUE(accept->isEnabled());

  // FREX: the list's words and the bars follow, with the weight of exclusivity.
  auto* rank = FindChild<QComboBox>(w, "RankCb");
  auto* weight = FindChild<QDoubleSpinBox>(w, "FrexWeightSb");
  EXPECT_FALSE(weight->isEnabled());
  rank->setCurrentIndex(rank->findText(QStringLiteral("FREX")));
  EXPECT_EQ(w->CurrentRanking(), TTopicOverviewFrm::Ranking::Frex);
  EXPECT_TRUE(weight->isEnabled());
  EXPECT_TRUE(grid->horizontalHeaderItem(4)->text().startsWith(QStringLiteral("Words by FREX (weight 0.50)")));
  const RelevanceBarsData& bars = FindChild<TRelevanceBarsView>(w, "BarsView")->Data();
  EXPECT_EQ(bars.scoreName, QStringLiteral("FREX"));
  EXPECT_TRUE(bars.title.contains(QStringLiteral("by FREX"))) << bars.title.toStdString();
  for (int i = 1; i < bars.size(); ++i)
    EXPECT_GE(bars.relevance[static_cast<size_t>(i - 1)], bars.relevance[static_cast<size_t>(i)]);
  weight->setValue(1.0);
  EXPECT_DOUBLE_EQ(w->FrexWeight(), 1.0);
  EXPECT_TRUE(grid->horizontalHeaderItem(4)->text().startsWith(QStringLiteral("Words by FREX (weight 1.00)")));
  rank->setCurrentIndex(rank->findText(QStringLiteral("Relevance")));
  EXPECT_FALSE(weight->isEnabled());
  EXPECT_EQ(FindChild<TRelevanceBarsView>(w, "BarsView")->Data().scoreName, QStringLiteral("relevance"));
}

}  // namespace
}  // namespace vardex

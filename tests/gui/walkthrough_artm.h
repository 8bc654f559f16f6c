// The ARTM part of the GUI walk-through: the cleaned sample corpus opened in
// the viewer, its metadata dictionaries (the date in field 1 and the region
// in field 2) written by the page "Dicts for BigARTM", the "_bigartm" copy
// loaded into the BigARTM tab, a run with those dictionaries, and the extra
// Phi of the regions opened from the "Topic - Word distribution" menu.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/bigartm_page.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/viewer/artm_dicts_page.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/ratio_chart.h"
#include "models/artm_dicts.h"
#include "models/model_files.h"
#include "support/main_window_fixture.h"

namespace vardex::test {

inline void WalkThroughArtm(TMainFrm& frm, const std::string& clean, const std::string& dictFile) {
  auto show = [&frm](QWidget* page) {
    const int index = frm.MainPageControl()->indexOf(page);
    ASSERT_GE(index, 0);
    frm.MainPageControl()->setCurrentIndex(index);
    QApplication::processEvents();
    ASSERT_EQ(frm.MainPageControl()->currentIndex(), index);
  };
  auto label = [&frm](const char* name) {
    auto* l = frm.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  };

  // --- the viewer's page "Dicts for BigARTM": fields 1 (dates) and 2 (regions).
  TViewerController* viewer = Viewer();
  TArtmDictsPage* dicts = ArtmDictsPage();
  ASSERT_NE(viewer, nullptr);
  ASSERT_NE(dicts, nullptr);
  show(frm.ViewVdldaTab());
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(clean)));
  FindChild<QListWidget>(dicts, "dbaFieldsListLb")->item(0)->setCheckState(Qt::Checked);
  FindChild<QListWidget>(dicts, "dbaFieldsListLb")->item(1)->setCheckState(Qt::Checked);
  FindChild<QComboBox>(dicts, "dbaDateTimeFieldCb")->setCurrentIndex(1);  // "Field 1"
  ASSERT_TRUE(dicts->SaveDictionaries(QString::fromStdString(dictFile))) << dicts->LastMessage().toStdString();
  DwDictFile d;
  ASSERT_EQ(ReadDwDictFile(dictFile, d), DwDictReadStatus::Ok);
  ASSERT_EQ(d.dicts.size(), 2u);
  EXPECT_EQ(d.dateField, 1);
  EXPECT_GT(d.dicts[1].words.size(), 1u);  // the sample's regions
  const std::string copy = ArtmCorpusCopyName(clean);

  // --- the BigARTM tab: the copy loaded, the dictionaries named, a run.
  show(frm.BigArtmTab());
  TModelTabs* model = ModelTabs(frm);
  TBigArtmPage* artm = BigArtmPage(frm);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(artm, nullptr);
  model->dialogs().openCorpus = [&copy](QWidget*) { return QString::fromStdString(copy); };
  artm->dialogs().wordDicts = [&dictFile](QWidget*) { return QString::fromStdString(dictFile); };
  QTest::mouseClick(frm.findChild<QToolButton*>(QStringLiteral("sSpeedButton2")), Qt::LeftButton);
  EXPECT_EQ(label("sStatusBar4Panel0"), QStringLiteral("Status: Documents as bag of words are loaded"));
  QTest::mouseClick(frm.findChild<QToolButton*>(QStringLiteral("bartm_worddictsfneBtn")), Qt::LeftButton);
  FindChild<QLineEdit>(&frm, "bartm_topics")->setText(QStringLiteral("10"));
  FindChild<QLineEdit>(&frm, "bartm_iter")->setText(QStringLiteral("40"));
  FindChild<QLineEdit>(&frm, "bartm_step")->setText(QStringLiteral("10"));
  QTest::mouseClick(FindChild<QToolButton>(&frm, "bigartm_Run_Button"), Qt::LeftButton);
  EXPECT_EQ(label("sStatusBar4Panel0"), QStringLiteral("Status: Calculating in progress..."));
  ASSERT_TRUE(QTest::qWaitFor([&frm] { return !frm.EngineRunning(); }, 60000));
  EXPECT_TRUE(label("sStatusBar4Panel0").startsWith(QStringLiteral("Status: Calculation completed (")))
      << label("sStatusBar4Panel0").toStdString();
  EXPECT_EQ(FindChild<TRatioChart>(&frm, "bigartm_Chart")->Count(1), 4);  // Theta at iterations 10, 20, 30 and 40

  // --- the regions' extra Phi from the menu of "Topic - Word distribution"
  // (in the words - topics window, which the program creates at start).
  ASSERT_NE(frm.ResultWindows(), nullptr);
  TWordTopicWindow* phiWindow = &frm.ResultWindows()->WordTopic();
  QAction* regions = nullptr;
  for (QAction* a : FindChild<QMenu>(&frm, "bartmExtraPhiPm")->actions())
    if (a->text() == QStringLiteral("Field 2")) regions = a;
  ASSERT_NE(regions, nullptr);
  regions->trigger();
  EXPECT_TRUE(phiWindow->isVisible());
  EXPECT_EQ(phiWindow->windowTitle(), QStringLiteral("Words - Topics Distributions - Field 2"));
  EXPECT_EQ(FindChild<TFastGrid>(phiWindow, "fgDataGrid")->DataFileName(), ExtraPhiName(frm.m_TmpFilePhiName, 2));
  EXPECT_EQ(FindChild<TFastGrid>(phiWindow, "fgDataGrid")->ColCount(), 11);
  phiWindow->hide();
}

}  // namespace vardex::test

// The walk-through's last look: the model of its last run (the BigARTM run)
// applied to the corpus before its stop words were removed, from the BigARTM
// toolbar; the words the model lacks (the stop words) are skipped, the corpus
// is loaded with its new Theta and shown in the raw Theta window.
#pragma once
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/apply_model_commands.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/widgets/fast_grid.h"
#include "models/model_files.h"
#include "models/topic_model_info.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex::test {

inline void WalkApplyModel(TMainFrm& frm, const std::string& other, int topics) {
  TApplyModelCommands* apply = frm.Parts().applyModel.data();
  ASSERT_NE(apply, nullptr);
  std::vector<QString> messages;
  apply->dialogs().openCorpus = [&other](QWidget*) { return QString::fromStdString(other); };
  apply->dialogs().message = [&messages](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    messages.push_back(title + ": " + text);
  };
  frm.MainPageControl()->setCurrentWidget(frm.BigArtmTab());
  const std::string model = frm.m_TmpFilePhiName;
  apply->UpdateButtons();
  ASSERT_TRUE(apply->BigArtmButton()->isEnabled());
  QTest::mouseClick(apply->BigArtmButton(), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  const QString expected = QStringLiteral("Vardex: 100 documents of %1 placed in the %2 topics of the model.")
                               .arg(QString::fromStdString(std::filesystem::path(other).filename().string()))
                               .arg(topics);
  EXPECT_TRUE(messages[0].startsWith(expected)) << messages[0].toStdString();
  // The stop words are words the ARTM model does not know.
  EXPECT_FALSE(messages[0].contains(QStringLiteral("\n0 of "))) << messages[0].toStdString();
  const TModelFileNames names = ModelFileNamesFor(other);
  EXPECT_EQ(frm.m_CurrLDABinFile, other);
  EXPECT_EQ(frm.m_TmpFileThetaName, names.theta);
  EXPECT_EQ(ReadFile(names.phi), ReadFile(model));
  EXPECT_NE(ReadFile(TopicModelInfoFileFor(names.phi)).find("\nengine artm\n"), std::string::npos);
  TDocTopicWindow& window = frm.ResultWindows()->DocTopic();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(FindChild<TFastGrid>(&window, "fgDocsTopicDist")->ShownRowCount(), 101);
  window.hide();
}

}  // namespace vardex::test

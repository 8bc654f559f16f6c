// A walk-through step: the Theta matrix of the model tab shown in the
// documents-topics window, and the map export ("QQIS") of its first topic
// onto a copy of the sample map (data/sample/map), whose regions are those of
// the sample's metadata field 2. Checks the message, the written table and
// the picture the dialog shows.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "gui/result_windows/dbf_file_edit.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/qqis_dialogs.h"
#include "gui/result_windows/qqis_frm.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"
#include "results/dbf_table.h"
#include "results/map_export.h"
#include "results/map_preview.h"
#include "support/main_window_fixture.h"

namespace vardex::test {

inline void WalkMapExport(TMainFrm& frm, const std::filesystem::path& workDir) {
  namespace fs = std::filesystem;
  const fs::path mapDir = workDir / "map";
  fs::create_directories(mapDir);
  for (const auto& e : fs::directory_iterator(fs::path(VARDEX_TEST_DATA_DIR) / "sample" / "map"))
    fs::copy_file(e.path(), mapDir / e.path().filename(), fs::copy_options::overwrite_existing);

  ASSERT_NE(frm.ResultWindows(), nullptr);
  TDocTopicWindow* window = &frm.ResultWindows()->DocTopic();
  auto* td = frm.findChild<QToolButton*>(QStringLiteral("TD_view_But"));
  ASSERT_NE(td, nullptr);
  // The idle-time rules enable the result commands once the run has ended.
  ASSERT_TRUE(QTest::qWaitFor([td] { return td->isEnabled(); }, 5000));
  QTest::mouseClick(td, Qt::LeftButton);
  ASSERT_TRUE(window->isVisible()) << frm.m_TmpFileThetaName;

  const TQQISDialogs saved = QQISDialogs();
  QStringList messages;
  bool pictureShown = false;
  QQISDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString&, const QString& text) { messages << text; };
  QQISDialogs().exec = [&](TQQISFrm& dlg) {
    if (dlg.PreviewShown()) {
      pictureShown = !FindChild<QLabel>(&dlg, "MapPreviewLbl")->pixmap().isNull() &&
                     FindChild<QPushButton>(&dlg, "SavePictureBtn")->isVisibleTo(&dlg);
      return int(QDialog::Rejected);
    }
    FindChild<QComboBox>(&dlg, "RegionFieldCb")->setCurrentIndex(1);  // Field 2: the region
    FindChild<TDbfFileEdit>(&dlg, "DBFFileName")->setText(QString::fromStdString((mapDir / "regions.dbf").string()));
    FindChild<TDbfFileEdit>(&dlg, "RegMatchFileName")
        ->setText(QString::fromStdString((mapDir / "regions_match.dbf").string()));
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(FindChild<QToolButton>(window, "button_QQIS"), Qt::LeftButton);
  QQISDialogs() = saved;

  // Ten regions in the sample's metadata, all on the map (four through the
  // matching table); the map's eleventh region has no documents.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("Regions ident: 10. Regions count: 10"));
  EXPECT_TRUE(pictureShown);
  TDBFTable map((mapDir / "regions.dbf").string(), true);
  ASSERT_TRUE(map.Valid());
  EXPECT_EQ(map.RecordCount(), 11);
  std::vector<std::string> values;
  ASSERT_TRUE(map.GetColumnAsText(kMapValueField, values));
  int positive = 0;
  for (const std::string& v : values) positive += std::stod(v) > 0;
  EXPECT_EQ(positive, 10);
  // The picture colours the ten regions and leaves the eleventh grey.
  MapPreview preview;
  std::string error;
  ASSERT_TRUE(LoadMapPreview((mapDir / "regions.dbf").string(), kMapNameField, kMapValueField, preview, error))
      << error;
  int coloured = 0;
  for (const MapPreviewRegion& r : preview.regions)
    coloured += !(MapScaleColor(r, preview.maxValue) == kMapNoValueColor);
  EXPECT_EQ(coloured, 10);
}

}  // namespace vardex::test

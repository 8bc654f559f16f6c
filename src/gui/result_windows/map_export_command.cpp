/*
 * Runs the map export from the first question to the picture. The dialog collects the entries,
 * which are checked and turned into parameters only after it was accepted. The export then writes
 * the map table, and its outcome goes to the log, the status line and a message. If shapes lie
 * beside the table, the same dialog object is run a second time as the viewer of the picture.
 */
#include "gui/result_windows/map_export_command.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "gui/result_windows/qqis_dialogs.h"
#include "gui/result_windows/qqis_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/log.h"
#include "render/map_preview_painter.h"
#include "results/map_export.h"
#include "results/map_preview.h"
#include "results/result_export.h"

namespace vardex {
namespace {

std::string Path(const QString& s) { return s.trimmed().toUtf8().toStdString(); }

}  // namespace

void RunMapExportCommand(QWidget* window, TFastGrid& grid, const std::function<void(const QString&)>& setStatus) {
  auto& dialogs = QQISDialogs();
  // At least one topic column must follow the field columns, or there is no topic to export.
  if (!grid.DataPresent() || grid.ColCount() <= kThetaFirstTopicCol) {
    setStatus(QStringLiteral("No documents - topics table is shown: nothing to put on a map."));
    return;
  }
  TQQISFrm dlg(window);
  QStringList fields;
  for (int c = kThetaFirstFieldCol; c < kThetaFirstTopicCol; ++c)
    fields << QString::fromStdString(Cp1251ToUtf8(grid.GetHeaderText(c)));
  // Index 6, the seventh field, is preselected.
  dlg.SetRegionFields(fields, 6);
  if (dialogs.exec(dlg) != QDialog::Accepted) return;

  MapExportParams p;
  const std::string topicText = dlg.TopicText().toStdString();
  const std::string docsText = dlg.DocCountText().toStdString();
  // The topic is checked before the document count, and the first text that is not an integer ends
  // the command before anything is written.
  for (const auto& [text, value] : {std::pair{&topicText, &p.topic}, std::pair{&docsText, &p.docCount}})
    if (!TryParseInt(*text, *value)) {
      dialogs.message(window, QMessageBox::Critical, QStringLiteral("Error"),
                      QString::fromStdString(NotAnIntegerText(*text)));
      return;
    }
  // The list was filled from kThetaFirstFieldCol upwards, so index 0 is that column and index 6
  // lies six columns further right.
  p.regionCol = kThetaFirstFieldCol + dlg.RegionFieldIndex();
  p.mapFile = Path(dlg.MapFile());
  p.matchFile = Path(dlg.MatchFile());

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const MapExportResult r = ExportTopicToMap(grid.Data(), p);
  // The normal cursor must be back before a message box opens.
  QApplication::restoreOverrideCursor();
  if (!r.ok) {
    WriteLog("Map export failed: " + r.error);
    setStatus(QStringLiteral("Map export failed"));
    dialogs.message(window, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  const QString ident = QString::fromStdString(RegionsIdentMessage(r.identified, r.regions));
  WriteLog("Map export of topic " + std::to_string(p.topic) + " to " + p.mapFile + ": " + ident.toStdString());
  setStatus(ident + QStringLiteral(" (written to %1)").arg(QString::fromStdString(p.mapFile)));
  dialogs.message(window, QMessageBox::Information, QStringLiteral("Vardex"), ident);

  // The picture is an extra: from here on a failure only warns, since the table is already
  // written.
  if (MapShapesBeside(p.mapFile).empty()) return;
  MapPreview preview;
  std::string error;
  if (!LoadMapPreview(p.mapFile, kMapNameField, kMapValueField, preview, error)) {
    dialogs.message(window, QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("No map picture: ") + QString::fromStdString(error));
    return;
  }
  preview.title = MapPreviewTitle(p.topic, r.summed, dlg.RegionFieldText().toStdString(), p.mapFile);
  const QFileInfo map(QString::fromStdString(p.mapFile));
  // For topic 3 and a table regions.dbf this suggests regions_topic3.png in the table's folder.
  const QString suggested =
      map.absoluteDir().filePath(map.completeBaseName() + QStringLiteral("_topic%1.png").arg(p.topic));
  dlg.ShowPreview(RenderMapPreview(preview), suggested);
  dialogs.exec(dlg);
}

}  // namespace vardex

/*
 * Builds a save dialog whose default extension changes with the chosen filter. CreateSaveDialog1
 * wires that change and returns the dialog unshown; ExecSaveDialog1 owns one for a single modal
 * run and stores an accepted choice as the last folder.
 */
#include "gui/widgets/save_dialog1.h"

#include <QFileDialog>
#include <memory>

#include "gui/widgets/file_dialogs.h"
#include "shell/last_folder.h"

namespace vardex {

QString SaveDialog1DefaultSuffix(int filterIndex) {
  return filterIndex == 1 ? QStringLiteral("txt") : QStringLiteral("csv");
}

QFileDialog* CreateSaveDialog1(QWidget* parent, const QString& title, const QStringList& nameFilters,
                               const QString& fileName) {
  auto* dlg = new QFileDialog(parent, title);
  dlg->setObjectName(QStringLiteral("sSaveDialog1"));
  dlg->setAcceptMode(QFileDialog::AcceptSave);
  dlg->setFileMode(QFileDialog::AnyFile);
  dlg->setNameFilters(nameFilters);
  // The signal below comes when a filter is picked, so the first entry's suffix is set here.
  dlg->setDefaultSuffix(SaveDialog1DefaultSuffix(0));
  dlg->setDirectory(DialogStartDir(fileName));
  if (!fileName.isEmpty()) dlg->selectFile(fileName);
  // The handler outlives this call, so it holds its own copy of the list. A filter not found there
  // has index -1 and gets "csv".
  QObject::connect(dlg, &QFileDialog::filterSelected, dlg, [dlg, nameFilters](const QString& filter) {
    dlg->setDefaultSuffix(SaveDialog1DefaultSuffix(static_cast<int>(nameFilters.indexOf(filter))));
  });
  return dlg;
}

QString ExecSaveDialog1(QWidget* parent, const QString& title, const QStringList& nameFilters,
                        const QString& fileName) {
  std::unique_ptr<QFileDialog> dlg(CreateSaveDialog1(parent, title, nameFilters, fileName));
  if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return {};
  RememberLastFolder(dlg->selectedFiles().first().toStdString());
  return dlg->selectedFiles().first();
}

}  // namespace vardex

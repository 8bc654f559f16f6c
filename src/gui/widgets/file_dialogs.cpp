/*
 * Sends the Ask functions' dialogs along one path: each configures a QFileDialog, and
 * RunFileDialog sets the start folder, shows it modally, stores the first choice as the last
 * folder and returns the selection. An empty result stands for a cancelled dialog.
 * SetNextStepInput stores into the same last folder without showing a dialog.
 */
#include "gui/widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "shell/last_folder.h"

namespace vardex {

QString DialogStartDir(const QString& fieldText) {
  const QString text = fieldText.trimmed();
  if (!text.isEmpty()) {
    const QFileInfo info(text);
    // With only /data present, "/data" and "/data/new.csv" both start in /data, while
    // "/gone/a.csv" falls back to the last folder. The file itself need not exist.
    if (info.isDir()) return info.absoluteFilePath();
    if (info.absoluteDir().exists()) return info.absolutePath();
  }
  return QString::fromStdString(LastFolder());
}

QStringList RunFileDialog(QFileDialog& dlg, const QString& fieldText) {
  dlg.setDirectory(DialogStartDir(fieldText));
  const QFileInfo info(fieldText.trimmed());
  // Only the bare name is passed, so the directory has to be set first. A field naming a folder
  // has no file name to preselect.
  if (!fieldText.trimmed().isEmpty() && !info.isDir() && dlg.fileMode() != QFileDialog::Directory)
    dlg.selectFile(info.fileName());
  if (dlg.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dlg.selectedFiles();
  if (!chosen.isEmpty()) RememberLastFolder(chosen.first().toStdString());
  return chosen;
}

QString AskOpenFile(QWidget* parent, const QString& title, const QString& fieldText, const QStringList& filters) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  const QStringList chosen = RunFileDialog(dlg, fieldText);
  return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList AskOpenFiles(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
  // No field text is passed, so this dialog starts in the last folder with no name preselected.
  return RunFileDialog(dlg);
}

QString AskSaveFile(QWidget* parent, const QString& title, const QString& fieldText, const QStringList& filters,
                    const QString& suffix, bool confirmOverwrite) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
  // The Qt option is a negative one, hence the inversion.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  const QStringList chosen = RunFileDialog(dlg, fieldText);
  return chosen.isEmpty() ? QString() : chosen.first();
}

QString AskFolder(QWidget* parent, const QString& title, const QString& fieldText) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  const QStringList chosen = RunFileDialog(dlg, fieldText);
  return chosen.isEmpty() ? QString() : chosen.first();
}

void SetNextStepInput(QWidget* root, const char* fieldName, const QString& file) {
  if (file.isEmpty()) return;
  // Stored before the lookup, so the folder is kept even when no field takes the name.
  RememberLastFolder(file.toStdString());
  if (!root) return;
  if (auto* field = root->findChild<QLineEdit*>(QString::fromLatin1(fieldName))) field->setText(file);
}

}  // namespace vardex

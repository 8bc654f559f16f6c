/*
 * Runs the file dialogs and message boxes of the viewer's tools through replaceable function
 * objects, and converts memo text between Qt strings and Windows-1251 lines. Standard() fills all
 * four functions, three of them from one helper that differs only in its flags. Status texts go to
 * the current viewer controller.
 */
#include "gui/viewer/viewer_tool_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>

#include "gui/shell/tab_status_bar.h"
#include "gui/viewer/viewer_controller.h"
#include "platform/codepage.h"

namespace vardex {
namespace {

// An empty string stands for a cancelled dialog. AnyFile lets a save name a file that does not
// exist yet, while ExistingFile accepts only one that does.
QString RunFileDialog(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix,
                      bool save, bool confirmOverwrite) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  dlg.setNameFilters(filters);
  if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

}  // namespace

ViewerToolDialogs ViewerToolDialogs::Standard() {
  ViewerToolDialogs d;
  d.open = [](QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
    return RunFileDialog(parent, title, filters, suffix, false, false);
  };
  d.save = [](QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
    return RunFileDialog(parent, title, filters, suffix, true, true);
  };
  d.pick = [](QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
    return RunFileDialog(parent, title, filters, suffix, true, false);
  };
  d.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };
  return d;
}

// The last part is dropped after the split: "a\nb\n" splits into "a", "b" and "", and gives two
// lines. A memo holding a single line break gives one empty line.
std::vector<std::string> MemoLines8Bit(const QPlainTextEdit* memo) {
  std::vector<std::string> lines;
  const QString text = memo->toPlainText();
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) parts.removeLast();
  lines.reserve(static_cast<size_t>(parts.size()));
  for (const QString& line : parts) lines.push_back(Utf8ToCp1251(line.toStdString()));
  return lines;
}

// A file that cannot be opened returns false before the memo is touched. Of several final line
// breaks only one is removed.
bool LoadMemoFromFile(QPlainTextEdit* memo, const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  QString text = QString::fromStdString(Cp1251ToUtf8(TextFileTo8Bit(bytes.toStdString())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  memo->setPlainText(text);
  return true;
}

// Without a controller the text is dropped.
void SetViewerStatus(const QString& text) {
  if (TViewerController* v = Viewer()) v->SetStatus(QStringLiteral("Status: ") + text);
}

}  // namespace vardex

/*
 * Guards output files against silent replacement and keeps an output field in step with its input.
 * The state lives in the output field itself, as two dynamic properties that are compared with its
 * current text. MarkChosenInSaveDialog has to run after the chosen name is in the field and before
 * MayReplaceOutput.
 */
#include "gui/widgets/output_field.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace vardex {
namespace {

constexpr const char* kDerivedName = "vardexDerivedName";  // the name derived from the input last
constexpr const char* kChosenName = "vardexChosenName";    // the name a save dialog confirmed

}  // namespace

QString ReplaceQuestionText(const QString& file) {
  return QStringLiteral("File ") + QDir::toNativeSeparators(file) + QStringLiteral(" exists. Replace it?");
}

bool AskReplaceIfExists(QWidget* parent, const QString& file) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), ReplaceQuestionText(file),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("replaceFileBox"));
  box.setDefaultButton(QMessageBox::No);
  // Any answer but Yes, closing the box included, keeps the file.
  return box.exec() == QMessageBox::Yes;
}

void MarkChosenInSaveDialog(QLineEdit* field) {
  if (!field) return;
  field->setProperty(kChosenName, field->text());
}

bool MayReplaceOutput(QWidget* parent, QLineEdit* field, const QString& file) {
  // The mark must equal the present text, so editing the field after the dialog voids it.
  if (field && !file.isEmpty() && !field->text().isEmpty() &&
      field->property(kChosenName).toString() == field->text() &&
      QFileInfo(field->text()).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
    field->setProperty(kChosenName, QVariant());
    return true;
  }
  return AskReplaceIfExists(parent, file);
}

void FollowInput(QLineEdit* input, QLineEdit* output, std::function<QString(const QString&)> derive) {
  // A name other than the one derived last is the user's own (typed, chosen
  // or given by the step before); an empty field follows again.
  QObject::connect(input, &QLineEdit::textChanged, output, [output, derive](const QString& text) {
    const QString current = output->text();
    if (!current.isEmpty() && current != output->property(kDerivedName).toString()) return;
    const QString derived = text.trimmed().isEmpty() ? QString() : derive(text.trimmed());
    // Without this record the next input change would take the derived name for the user's own and
    // stop following.
    output->setProperty(kDerivedName, derived);
    output->setText(derived);
  });
}

QString DerivedFileName(const QString& input, const QString& suffix) {
  QString in = input.trimmed();
  if (in.isEmpty()) return {};
  while (in.size() > 1 && (in.endsWith(QLatin1Char('/')) || in.endsWith(QLatin1Char('\\')))) in.chop(1);
  const QFileInfo info(in);
  // Only the last extension goes: "/d/a.b.txt" with "_x.csv" gives "/d/a.b_x.csv". An existing
  // folder "/d/v1.2/" keeps its dots and gives "/d/v1.2_x.csv"; its trailing slash had to go
  // first, as fileName() would be empty.
  const QString base = info.isDir() ? info.fileName() : info.completeBaseName();
  return QDir(info.path()).filePath(base + suffix);
}

}  // namespace vardex

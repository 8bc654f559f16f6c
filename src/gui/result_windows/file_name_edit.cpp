/*
 * Builds the edit and its browse button and lets a picked file name replace the text, which can
 * equally be typed.
 */
#include "gui/result_windows/file_name_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "gui/result_windows/result_dialogs.h"

namespace vardex {

TFileNameEdit::TFileNameEdit(const QString& name, const QString& dialogTitle, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(name + QStringLiteral("Edit"));
  m_browse = new QToolButton(this);
  m_browse->setText(QStringLiteral("..."));
  row->addWidget(m_edit, 1);
  row->addWidget(m_browse);
  // The title is captured by copy, because the constructor's reference may be gone when the button
  // is clicked.
  connect(m_browse, &QToolButton::clicked, this, [this, dialogTitle] {
    const QString f = ResultDialogs().open(window(), dialogTitle);
    // A cancelled dialog returns an empty name, and the text entered before stays.
    if (!f.isEmpty()) m_edit->setText(f);
  });
}

QString TFileNameEdit::text() const { return m_edit->text(); }
void TFileNameEdit::setText(const QString& text) { m_edit->setText(text); }

}  // namespace vardex

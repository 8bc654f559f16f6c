/*
 * Lays out a line edit beside a browse button and copies the chosen file name into the edit, which
 * is the only place the name is kept, so typed and browsed names are read back alike.
 */
#include "gui/result_windows/dbf_file_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "gui/result_windows/qqis_dialogs.h"

namespace vardex {

TDbfFileEdit::TDbfFileEdit(const QString& name, const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(name + QStringLiteral("Edit"));
  m_edit->setMinimumWidth(320);
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  row->addWidget(m_edit, 1);
  row->addWidget(browse);
  connect(browse, &QToolButton::clicked, this, [this, title] {
    const QString f = QQISDialogs().openDbf(window(), title);
    // An empty answer leaves the present name in place.
    if (!f.isEmpty()) m_edit->setText(f);
  });
}

QString TDbfFileEdit::text() const { return m_edit->text(); }
void TDbfFileEdit::setText(const QString& text) { m_edit->setText(text); }

}  // namespace vardex

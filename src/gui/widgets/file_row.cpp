/*
 * Lays out a line edit and its browse button in a new parentless row, which the caller must place.
 */
#include "gui/widgets/file_row.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vardex {

QWidget* FileRow(QLineEdit* edit, QObject* owner, std::function<void()> browse) {
  auto* row = new QWidget;
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(edit, 1);
  auto* btn = new QPushButton(QStringLiteral("..."));
  // The name is read once, so the edit must be named before the call.
  btn->setObjectName(edit->objectName() + QStringLiteral("Btn"));
  btn->setMaximumWidth(32);
  lay->addWidget(btn);
  QObject::connect(btn, &QPushButton::clicked, owner, std::move(browse));
  return row;
}

}  // namespace vardex

/*
 * Builds an empty documents window whose global pointer follows the newest instance and never
 * outlives that one.
 */
#include "gui/documents_frm.h"

namespace vardex {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Documents"));
  resize(900, 600);
  Form4 = this;
}

TForm4::~TForm4() {
  if (Form4 == this) Form4 = nullptr;
}

}  // namespace vardex

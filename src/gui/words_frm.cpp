/*
 * Creates a top-level window reachable through a global pointer during its lifetime.
 */
#include "gui/words_frm.h"

namespace vardex {

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Words"));
  resize(900, 600);
  Form5 = this;
}

TForm5::~TForm5() {
  // Leaves the pointer of a newer instance alone.
  if (Form5 == this) Form5 = nullptr;
}

}  // namespace vardex

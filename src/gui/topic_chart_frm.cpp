/*
 * Keeps Form1 pointing at the latest chart window; a destructor clears it only if it still points
 * there.
 */
#include "gui/topic_chart_frm.h"

namespace vardex {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Topic chart"));
  resize(900, 600);
  Form1 = this;
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

}  // namespace vardex

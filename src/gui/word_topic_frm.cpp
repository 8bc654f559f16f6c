/*
 * Creates a top-level window that publishes itself in a global pointer while it lives.
 */
#include "gui/word_topic_frm.h"

namespace vardex {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Topic - Word distribution"));
  resize(900, 600);
  Form3 = this;
}

TForm3::~TForm3() {
  // A newer instance's pointer is left alone.
  if (Form3 == this) Form3 = nullptr;
}

}  // namespace vardex

// Names a new control for the settings, the idle rules and the tests, which
// find it by its objectName:  auto* e = Named(new QLineEdit, "KEd");
#pragma once
#include <QString>

namespace vardex {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace vardex

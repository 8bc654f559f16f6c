// A file field in a row with its "..." button (named <field>Btn, at most 32
// pixels wide), which runs `browse`; the row takes the field.
#pragma once
#include <functional>

class QLineEdit;
class QObject;
class QWidget;

namespace vardex {

QWidget* FileRow(QLineEdit* edit, QObject* owner, std::function<void()> browse);

}  // namespace vardex

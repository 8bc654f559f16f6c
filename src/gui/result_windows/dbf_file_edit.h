// A line edit with a browse button for an existing dBASE table (the map
// export's fields): the widget carries the objectName, the edit (named
// <name>Edit) holds the file name; the button asks through
// QQISDialogs().openDbf.
#pragma once
#include <QWidget>

class QLineEdit;

namespace vardex {

class TDbfFileEdit : public QWidget {
  Q_OBJECT
public:
  TDbfFileEdit(const QString& name, const QString& title, QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);
  QLineEdit* Edit() const { return m_edit; }

private:
  QLineEdit* m_edit = nullptr;
};

}  // namespace vardex

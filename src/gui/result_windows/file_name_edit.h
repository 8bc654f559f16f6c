// A line edit with a browse button for a text file (the word and topic lists
// of the sorted-documents window): the widget carries the objectName, the
// edit (named <name>Edit) holds the text; the button asks through
// ResultDialogs().open.
#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vardex {

class TFileNameEdit : public QWidget {
  Q_OBJECT
public:
  TFileNameEdit(const QString& name, const QString& dialogTitle, QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);
  QLineEdit* Edit() const { return m_edit; }

private:
  QLineEdit* m_edit = nullptr;
  QToolButton* m_browse = nullptr;
};

}  // namespace vardex

/*
 * Adds a labelled file field to the calculation parameters of the Gibbs LDA tab and keeps
 * m_SentDicFileName equal to its trimmed text. Typing and browsing take the same path: the browse
 * callback just sets the text, and textChanged stores the name. The group box and its grid layout
 * must exist before the call.
 */
#include "gui/topic_models/sent_dict_field.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/file_row.h"
#include "gui/widgets/named.h"

namespace vardex {

void AddSentDictField(TMainFrm& frm) {
  auto* label = Named(new QLabel(QStringLiteral("Sentiment dict:")), "ldaSentDictLb");
  auto* edit = Named(new QLineEdit, "ldaSentDictFe");
  label->setBuddy(edit);
  QWidget* row = FileRow(edit, &frm, [edit, &frm] {
    const QString f =
        AskOpenFile(&frm, QStringLiteral("Sentiment dict"), edit->text(), {QStringLiteral("Binary files (*.bin)")});
    if (!f.isEmpty()) edit->setText(f);  // ldaSentDictFeAfterDialog: the name follows below
  });
  // The name the sentiment views use follows the field.
  QObject::connect(edit, &QLineEdit::textChanged, &frm,
                   [&frm](const QString& text) { frm.m_SentDicFileName = text.trimmed().toUtf8().toStdString(); });
  // Below the last row of the calculation parameters; the spare height stays below it.
  auto* calc = frm.GibbsLdaTab()->findChild<QGroupBox*>(QStringLiteral("gldaCalcParamsGb"));
  auto* grid = qobject_cast<QGridLayout*>(calc->layout());
  int r = 0;
  // The free row is the largest row plus span: an item at row 5 spanning 2 rows gives 7. rowCount
  // would also count rows that hold nothing but a stretch.
  for (int i = 0; i < grid->count(); ++i) {
    int row0 = 0, col = 0, rows = 0, cols = 0;
    grid->getItemPosition(i, &row0, &col, &rows, &cols);
    r = std::max(r, row0 + rows);
  }
  // Clears earlier stretches so that the row below the new field takes all the spare height.
  for (int i = 0; i < grid->rowCount(); ++i) grid->setRowStretch(i, 0);
  grid->addWidget(label, r, 0);
  grid->addWidget(row, r, 1, 1, 3);
  grid->setRowStretch(r + 1, 1);
}

}  // namespace vardex

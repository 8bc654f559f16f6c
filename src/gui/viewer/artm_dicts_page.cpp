/*
 * Builds the side page that turns selected metadata fields of the viewer's corpus into dictionary
 * files. The viewer renames the entries when a corpus opens, a check handler limits the selection,
 * and saving reads the choice straight from the widgets, so no second copy of it has to be kept in
 * step. Field numbers are 1-based: list row i stands for field i + 1, while combo index k stands
 * for field k, because index 0 is "None".
 */
#include "gui/viewer/artm_dicts_page.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "corpus/field_captions.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "models/artm_dicts.h"

namespace vardex {
namespace {

QString FieldText(int k) { return QString::fromStdString(FieldCaption({}, k)); }

}  // namespace

TArtmDictsPage* ArtmDictsPage() {
  TMainFrm* frm = MainFrm();
  return frm ? frm->Parts().artmDicts.data() : nullptr;
}

TArtmDictsPage::TArtmDictsPage(TMainFrm& frm, QWidget* parent) : QWidget(parent), m_frm(frm) {
  setObjectName(QStringLiteral("dbaPage"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Select field names (max 5):")));
  dbaFieldsListLb = new QListWidget;
  dbaFieldsListLb->setObjectName(QStringLiteral("dbaFieldsListLb"));
  for (int k = 1; k <= 20; ++k) {
    auto* item = new QListWidgetItem(FieldText(k), dbaFieldsListLb);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Connected only after the entries are filled, so the flags and check states set above do not
  // run the limit handler.
  connect(dbaFieldsListLb, &QListWidget::itemChanged, this, &TArtmDictsPage::dbaFieldsListLbClickCheck);
  lay->addWidget(dbaFieldsListLb, 1);
  lay->addWidget(new QLabel(QStringLiteral("Column with Date/Time:")));
  dbaDateTimeFieldCb = new QComboBox;
  dbaDateTimeFieldCb->setObjectName(QStringLiteral("dbaDateTimeFieldCb"));
  dbaDateTimeFieldCb->addItem(QStringLiteral("None"));
  for (int k = 1; k <= 20; ++k) dbaDateTimeFieldCb->addItem(FieldText(k));
  lay->addWidget(dbaDateTimeFieldCb);
  dbaSaveDictBtn = new QPushButton(QStringLiteral("Save dictionary..."));
  dbaSaveDictBtn->setObjectName(QStringLiteral("dbaSaveDictBtn"));
  connect(dbaSaveDictBtn, &QPushButton::clicked, this, &TArtmDictsPage::dbaSaveDictBtnClick);
  lay->addWidget(dbaSaveDictBtn);
}

// Acts only when the changed entry ends up checked. With rows 0 to 4 checked and row 7 newly
// checked, n is 6, so row 0, the topmost other checked entry, is unchecked and n returns to 5.
void TArtmDictsPage::dbaFieldsListLbClickCheck(QListWidgetItem* item) {
  if (!item || item->checkState() != Qt::Checked) return;
  int n = 0;
  for (int i = 0; i < dbaFieldsListLb->count(); ++i) n += dbaFieldsListLb->item(i)->checkState() == Qt::Checked;
  // Unchecking entries below would emit itemChanged again and re-enter this handler.
  QSignalBlocker block(dbaFieldsListLb);
  for (int i = 0; i < dbaFieldsListLb->count() && n > kMaxChecked; ++i) {
    QListWidgetItem* other = dbaFieldsListLb->item(i);
    if (other == item || other->checkState() != Qt::Checked) continue;
    other->setCheckState(Qt::Unchecked);
    --n;
  }
}

void TArtmDictsPage::dbaSaveDictBtnClick() {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) return;
  QFileDialog dbaSaveDlg(&m_frm, QString(), QString(),
                         QStringLiteral("Difital word dictionary (*.dwdict);;All files (*.*)"));
  dbaSaveDlg.setObjectName(QStringLiteral("dbaSaveDlg"));
  dbaSaveDlg.setAcceptMode(QFileDialog::AcceptSave);
  dbaSaveDlg.setDefaultSuffix(QStringLiteral("dwdict"));
  if (dbaSaveDlg.exec() != QDialog::Accepted || dbaSaveDlg.selectedFiles().isEmpty()) return;
  SaveDictionaries(dbaSaveDlg.selectedFiles().first());
}

void TArtmDictsPage::ShowFieldCaptions(const std::vector<std::string>& captions) {
  // Renaming an entry also emits itemChanged, which would run the limit handler for each checked
  // entry.
  const QSignalBlocker block(dbaFieldsListLb);
  for (int k = 1; k <= 20; ++k) {
    const QString text = QString::fromStdString(FieldCaption(captions, k));
    dbaFieldsListLb->item(k - 1)->setText(text);
    dbaDateTimeFieldCb->setItemText(k, text);
  }
}

bool TArtmDictsPage::SaveDictionaries(const QString& dictFile) {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) return false;
  ArtmDictOptions options;
  // The size test repeats the limit at the point of use. Fields go in list order, not in the order
  // of checking: checked rows 0 and 3 give fields 1 and 4.
  for (int i = 0; i < dbaFieldsListLb->count() && options.fields.size() < static_cast<size_t>(kMaxChecked); ++i)
    if (dbaFieldsListLb->item(i)->checkState() == Qt::Checked) options.fields.push_back(i + 1);
  // Both "None" (index 0) and an empty selection (index -1) become 0; otherwise the combo index
  // already is the field number.
  options.dateField = dbaDateTimeFieldCb->currentIndex() > 0 ? dbaDateTimeFieldCb->currentIndex() : 0;
  ArtmDictResult r;
  {
    // The inner block ends the wait dialog's scope before a warning or the final status is shown,
    // which is why r is declared outside it.
    WaitDialogScope wait(QStringLiteral("Creating dictionary file..."));
    WaitDialogProgress progress;
    r = BuildArtmDictionaries(viewer->m_vbfbindocfn(), dictFile.toUtf8().toStdString(), options, progress);
  }
  if (!r.ok) {
    m_lastMessage = QStringLiteral("Error on creating dictionary file: ") + QString::fromUtf8(r.error);
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), m_lastMessage, QMessageBox::Ok, &m_frm);
    box->setObjectName(QStringLiteral("dbaWarningBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so this method returns false while the box may still be on screen;
    // WA_DeleteOnClose then frees it.
    box->open();
    viewer->SetStatus(QStringLiteral("Status: dictionary file not written"));
    return false;
  }
  // Both file names go in through one arg call, so a name that itself contains "%3" is not taken
  // for a placeholder.
  m_lastMessage = QStringLiteral("Status: %1 dictionaries saved to %2; corpus copy %3")
                      .arg(r.dictSizes.size())
                      .arg(QFileInfo(dictFile).fileName(), QFileInfo(QString::fromUtf8(r.corpusCopy)).fileName());
  viewer->SetStatus(m_lastMessage);
  return true;
}

}  // namespace vardex

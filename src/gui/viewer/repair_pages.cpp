/*
 * Adds three repair pages to the viewer's side tabs and runs the four corpus repairs behind them.
 * A button handler passes a member function to AskAndRun, which asks for the output name and calls
 * that command; the command reads its selectors and hands a lambda to Run. Run does what the
 * repairs have in common: it checks for an open corpus, shows the wait dialog, calls the repair
 * and reports the outcome. The commands can also be called directly with a file name, without any
 * save dialog.
 */
#include "gui/viewer/repair_pages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"

namespace vardex {
namespace {

const QStringList kVardexFilter = {QStringLiteral("Vardex files (*.vdlda)")};

QPushButton* Button(const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

// A selector of metadata fields: "Author" (when asked) and "Field 1".."Field 20".
QComboBox* FieldSelector(const char* name, bool withAuthor, int current) {
  auto* cb = new QComboBox;
  cb->setObjectName(QString::fromLatin1(name));
  if (withAuthor) cb->addItem(QStringLiteral("Author"));
  for (int k = 1; k <= 20; ++k) cb->addItem(QStringLiteral("Field %1").arg(k));
  // With "Author" at index 0, index k means field k; without it, index k means field k + 1, and
  // the commands add the 1. An index of -1 leaves nothing selected.
  cb->setCurrentIndex(current);
  return cb;
}

// Adding the label and the field to the layout makes them children of the row, so they are deleted
// with it.
QWidget* LabelledRow(const QString& label, QWidget* field) {
  auto* row = new QWidget;
  auto* l = new QVBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(label));
  l->addWidget(field);
  return row;
}

}  // namespace

TRepairPages* RepairPages(TMainFrm& frm) { return frm.Parts().repair; }

// The main window is the QObject parent and deletes this object. The viewer's controls have to
// exist already, because BuildPages looks up their side tabs by object name.
TRepairPages::TRepairPages(TMainFrm& frm) : QObject(&frm), m_frm(frm), m_dialogs(ViewerToolDialogs::Standard()) {
  setObjectName(QStringLiteral("tdrRepairPages"));
  BuildPages();
}

void TRepairPages::BuildPages() {
  auto* side = m_frm.ViewVdldaTab()->findChild<QTabWidget*>(QStringLiteral("vbfSidePages"));
  // Without the side tabs no page is built and the selectors stay null, so the commands that read
  // them depend on this lookup having succeeded.
  if (!side) return;

  auto* data = new QWidget;
  data->setObjectName(QStringLiteral("tdrDataRepairPage"));
  auto* d = new QVBoxLayout(data);
  d->addWidget(new QLabel(QStringLiteral("List with bad string:")));
  tdrBadIDsMm = new QPlainTextEdit;
  tdrBadIDsMm->setObjectName(QStringLiteral("tdrBadIDsMm"));
  d->addWidget(tdrBadIDsMm, 1);
  auto* load = Button("tdrLoadBadIdsBtn", QStringLiteral("Load..."), QStringLiteral("Load words list from txt file"));
  connect(load, &QPushButton::clicked, this, &TRepairPages::tdrLoadBadIdsBtnClick);
  d->addWidget(load);
  // Starts with no selection, so an ID column has to be chosen deliberately before anything can be
  // removed.
  tdrBadIDsFieldCb = FieldSelector("tdrBadIDsFieldCb", true, -1);
  d->addWidget(LabelledRow(QStringLiteral("Column with ID:"), tdrBadIDsFieldCb));
  auto* removeBad = Button("tdrRemoveBadStartBtn", QStringLiteral("Save as VDLDA..."));
  connect(removeBad, &QPushButton::clicked, this, &TRepairPages::tdrRemoveBadStartBtnClick);
  d->addWidget(removeBad);
  auto* meta = Button("tdrRepairMetaBtn", QStringLiteral("Repair metadata..."));
  connect(meta, &QPushButton::clicked, this, &TRepairPages::tdrRepairMetaBtnClick);
  d->addWidget(meta);
  side->addTab(data, QStringLiteral("Data repair"));

  auto* ms = new QWidget;
  ms->setObjectName(QStringLiteral("tdrMoscowSpbPage"));
  auto* m = new QVBoxLayout(ms);
  tdrCityFieldCb = FieldSelector("tdrCityFieldCb", false, 5);
  m->addWidget(LabelledRow(QStringLiteral("Column with City:"), tdrCityFieldCb));
  tdrRegionFieldCb = FieldSelector("tdrRegionFieldCb", false, 6);
  m->addWidget(LabelledRow(QStringLiteral("Column with Region:"), tdrRegionFieldCb));
  auto* msBtn = Button("tdrRepairMSBtn", QStringLiteral("Save as VDLDA..."));
  connect(msBtn, &QPushButton::clicked, this, &TRepairPages::tdrRepairMSBtnClick);
  m->addWidget(msBtn);
  m->addStretch(1);
  // A tab caption shows a doubled ampersand as one.
  side->addTab(ms, QStringLiteral("Moscow && SPb repair"));

  auto* dt = new QWidget;
  dt->setObjectName(QStringLiteral("tdrDateTimePage"));
  auto* t = new QVBoxLayout(dt);
  tdrDateTimeFieldCb = FieldSelector("tdrDateTimeFieldCb", false, 2);
  t->addWidget(LabelledRow(QStringLiteral("Column with Date/Time:"), tdrDateTimeFieldCb));
  auto* dtBtn = Button("tdrRepairDTBtn", QStringLiteral("Save as VDLDA..."));
  connect(dtBtn, &QPushButton::clicked, this, &TRepairPages::tdrRepairDTBtnClick);
  t->addWidget(dtBtn);
  t->addStretch(1);
  side->addTab(dt, QStringLiteral("Date/time repair"));
}

// Calls the repair synchronously, so the commands' lambdas may capture their locals by reference.
// Returns true only when the repair reports success.
bool TRepairPages::Run(const QString& waitText, const QString& outFile, const Repair& repair) {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) {
    SetViewerStatus(QStringLiteral("load a VDLDA file to view first"));
    return false;
  }
  // Declared outside the block so that the result outlives the wait dialog's scope and is reported
  // after it has ended.
  CorpusRepairResult r;
  {
    WaitDialogScope wait(waitText);
    WaitDialogProgress progress;
    r = repair(viewer->m_vbfbindocfn(), outFile.toStdString(), progress);
  }
  if (!r.ok) {
    m_lastMessage = QStringLiteral("Error on saving LDA file: ") + QString::fromStdString(r.error);
    // The text is stored before the message callback is tested, so LastMessage gives the reason
    // even when no callback is set.
    if (m_dialogs.message) m_dialogs.message(&m_frm, QMessageBox::Warning, QStringLiteral("Warning"), m_lastMessage);
    return false;
  }
  // Clearing on success keeps an earlier failure from being read as the result of this run.
  m_lastMessage.clear();
  // The file name is inserted last, so a percent sequence inside it cannot take the place of one
  // of the counts.
  SetViewerStatus(QStringLiteral("%1 of %2 documents saved to %3")
                      .arg(r.keptDocuments)
                      .arg(r.sourceRecords)
                      .arg(QFileInfo(outFile).fileName()));
  return true;
}

bool TRepairPages::RemoveBadIds(const QString& outFile) {
  // The list and the column are read before Run opens the wait dialog, so the repair works on the
  // values as they were when the command started.
  const std::vector<std::string> lines = MemoLines8Bit(tdrBadIDsMm);
  const int field = tdrBadIDsFieldCb->currentIndex();  // -1: none chosen, nothing is removed
  return Run(QStringLiteral("Repairing VDLDA by bad IDs..."), outFile,
             [&](const std::string& src, const std::string& out, IProgress& p) {
               // The vardex:: prefix selects the free function; the bare name would find this
               // member function instead.
               return vardex::RemoveBadIds(src, out, lines, field, p);
             });
}

bool TRepairPages::RepairMetadata(const QString& outFile) {
  return Run(
      QStringLiteral("Repairing metadata..."), outFile,
      [](const std::string& src, const std::string& out, IProgress& p) { return vardex::RepairMetadata(src, out, p); });
}

bool TRepairPages::RepairMoscowSpb(const QString& outFile) {
  // These selectors have no "Author" entry, so the preset indexes 5 and 6 become fields 6 and 7.
  // With nothing selected, -1 becomes 0.
  const int city = tdrCityFieldCb->currentIndex() + 1, region = tdrRegionFieldCb->currentIndex() + 1;
  // The wait label shows the text as it stands (no ampersand doubling there).
  return Run(QStringLiteral("Repairing Moscow & Spb regions..."), outFile,
             [&](const std::string& src, const std::string& out, IProgress& p) {
               return vardex::RepairMoscowSpb(src, out, city, region, p);
             });
}

bool TRepairPages::RepairDates(const QString& outFile) {
  // The preset index 2 becomes field 3, as this selector starts at "Field 1".
  const int field = tdrDateTimeFieldCb->currentIndex() + 1;
  return Run(QStringLiteral("Repairing Date and Time..."), outFile,
             [&](const std::string& src, const std::string& out, IProgress& p) {
               return vardex::RepairDates(src, out, field, p);
             });
}

// Needs no open corpus: it only fills the memo that RemoveBadIds reads later. A failed read stores
// its message and returns false.
bool TRepairPages::LoadBadIds(const QString& file) {
  if (LoadMemoFromFile(tdrBadIDsMm, file)) return true;
  m_lastMessage = QStringLiteral("Cannot read ") + file;
  if (m_dialogs.message) m_dialogs.message(&m_frm, QMessageBox::Warning, QStringLiteral("Warning"), m_lastMessage);
  return false;
}

// Tests for a corpus before the dialog opens, so nobody picks a file name for a command that
// cannot run. Run repeats the test because the commands are public and can be called without
// coming through here.
void TRepairPages::AskAndRun(bool (TRepairPages::*command)(const QString&)) {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) {
    SetViewerStatus(QStringLiteral("load a VDLDA file to view first"));
    return;
  }
  const QString out = m_dialogs.save(&m_frm, QString(), kVardexFilter, QStringLiteral("vdlda"));
  // An empty name means the dialog was cancelled; the command is not run and the status stays as
  // it was.
  if (out.isEmpty()) return;
  (this->*command)(out);
}

void TRepairPages::tdrLoadBadIdsBtnClick() {
  const QString f = m_dialogs.open(&m_frm, QStringLiteral("Load list of bad IDs from text file"),
                                   {QStringLiteral("Text files (*.txt)")}, QStringLiteral("txt"));
  if (!f.isEmpty()) LoadBadIds(f);
}

// The four handlers differ only in the member function they pass, so a new repair needs a command
// taking the file name and one such line.
void TRepairPages::tdrRemoveBadStartBtnClick() { AskAndRun(&TRepairPages::RemoveBadIds); }
void TRepairPages::tdrRepairMetaBtnClick() { AskAndRun(&TRepairPages::RepairMetadata); }
void TRepairPages::tdrRepairMSBtnClick() { AskAndRun(&TRepairPages::RepairMoscowSpb); }
void TRepairPages::tdrRepairDTBtnClick() { AskAndRun(&TRepairPages::RepairDates); }

}  // namespace vardex

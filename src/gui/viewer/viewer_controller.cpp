/*
 * Shows a corpus in a grid that holds one page of rows and runs the word filter, the
 * short-document filter and the bag-of-words exports on it. Opening a corpus sets the scroll
 * range; from then on each scroll position change reads one page and refills the same cells.
 * Filters and exports work from the stored file name and word map, not from the grid. Each of them
 * registers a running job with a shared stop flag, so closing the program can end it, and reports
 * once its wait dialog is gone.
 */
#include "gui/viewer/viewer_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "corpus/field_captions.h"
#include "corpus_tools/bow_export.h"
#include "corpus_tools/corpus_filters.h"
#include "corpus_tools/corpus_viewer.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/viewer/artm_dicts_page.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_tool_dialogs.h"
#include "gui/widgets/file_dialogs.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "shell/last_folder.h"

#include <algorithm>
#include <atomic>

namespace vardex {
namespace {

// Corpus text is Windows-1251 and Qt text is UTF-16, so both directions pass through UTF-8.
QString FromCp1251(const std::string& s) { return QString::fromUtf8(Cp1251ToUtf8(s)); }
std::string ToCp1251(const QString& s) { return Utf8ToCp1251(s.toUtf8().toStdString()); }
std::string ToPath(const QString& s) { return s.toUtf8().toStdString(); }

// The wait dialog's progress, stopped also by the program's close.
class StoppableProgress final : public IProgress {
public:
  // The flag is shared with the job's stop callback, so it stays valid whichever of the two is
  // destroyed first.
  explicit StoppableProgress(std::shared_ptr<std::atomic<bool>> stop) : m_stop(std::move(stop)) {}
  void SetText(const std::string& text) override { m_wait.SetText(text); }
  void SetMaximum(long long maximum) override { m_wait.SetMaximum(maximum); }
  void SetPosition(long long position) override { m_wait.SetPosition(position); }
  void Pump() override { m_wait.Pump(); }
  // Either source ends the work, but only the program's close sets the shared flag, which lets the
  // caller tell the two apart afterwards.
  bool StopRequested() const override { return m_stop->load() || m_wait.StopRequested(); }

private:
  WaitDialogProgress m_wait;
  std::shared_ptr<std::atomic<bool>> m_stop;
};

// Longest text a cell's tool tip shows; the double-click window shows all.
constexpr int kToolTipChars = 2000;

// The text is cut before it is escaped, so the limit counts the cell's own characters and cannot
// split an HTML entity. A text of 5000 characters shows its first 2000 and a note giving 5000; one
// of exactly 2000 gets no note.
QString CellToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  QString shown = text.left(kToolTipChars);
  // Rich text, so that long lines wrap instead of running off the screen.
  QString tip = QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
  if (text.size() > kToolTipChars)
    tip += QStringLiteral("<p><i>... (") + QString::number(text.size()) +
           QStringLiteral(" characters; double-click the cell to read all of it)</i></p>");
  return tip;
}

QPushButton* Button(const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

}  // namespace

TViewerController* Viewer() {
  TMainFrm* frm = MainFrm();
  return frm ? frm->Parts().viewer.data() : nullptr;
}

// The controls are built before the close hook is registered, because CloseCorpus works on the
// grid and the status bar. The tab is the QObject parent and owns this controller.
TViewerController::TViewerController(TMainFrm& frm)
    : QObject(frm.ViewVdldaTab()), m_frm(frm), m_viewer(std::make_unique<CorpusViewer>()) {
  BuildControls();
  frm.SetViewerCloseHook([this] { CloseCorpus(); });
}

// Defined here because deleting the CorpusViewer held by the unique_ptr needs its complete type.
TViewerController::~TViewerController() = default;

void TViewerController::BuildControls() {
  auto* page = m_frm.ViewVdldaTab();

  auto* top = new QWidget;
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(0, 0, 0, 0);
  auto* load = Button("buttn_to_view_vdlda", QStringLiteral("Load data to view"));
  connect(load, &QPushButton::clicked, this, &TViewerController::buttn_to_view_vdldaClick);
  topRow->addWidget(load);
  topRow->addStretch(1);
  page->AddGroup(top);

  auto* body = new QWidget;
  auto* bodyRow = new QHBoxLayout(body);
  bodyRow->setContentsMargins(0, 0, 0, 0);

  // The document grid and its scroll bar.
  QStringList headers{QStringLiteral("Document ID"), QStringLiteral("Original document"),
                      QStringLiteral("Lematized document"), QStringLiteral("Author")};
  for (int f = 1; f <= 20; ++f) headers << QStringLiteral("Field %1").arg(f);
  // The row count is fixed at one page; scrolling replaces the contents of these rows and never
  // adds rows.
  vbfGrid = new QTableWidget(kGridRows, headers.size());
  vbfGrid->setObjectName(QStringLiteral("vbfGrid"));
  vbfGrid->setHorizontalHeaderLabels(headers);
  vbfGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vbfGrid->setWordWrap(true);
  // The table's own bar could only move within the page, so the separate bar beside it is the one
  // that moves through the corpus.
  vbfGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vbfGrid->verticalHeader()->setVisible(false);
  vbfGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  vbfGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  vbfGrid->setColumnWidth(0, 90);
  vbfGrid->setColumnWidth(1, 320);
  vbfGrid->setColumnWidth(2, 320);
  vbfGridScroll = new QScrollBar(Qt::Vertical);
  vbfGridScroll->setObjectName(QStringLiteral("vbfGridScroll"));
  // An empty range keeps the bar still until OpenCorpus sets the real one.
  vbfGridScroll->setRange(0, 0);
  vbfGridScroll->setPageStep(0);
  connect(vbfGridScroll, &QScrollBar::valueChanged, this, &TViewerController::vbfGridScrollChange);
  bodyRow->addWidget(vbfGrid, 1);
  bodyRow->addWidget(vbfGridScroll);

  // Side pages; "Filters" is the viewer's own.
  auto* side = m_sidePages = new QTabWidget;
  // TRepairPages finds these tabs by this object name, so the two have to be changed together.
  side->setObjectName(QStringLiteral("vbfSidePages"));
  auto* filters = new QWidget;
  filters->setObjectName(QStringLiteral("vbfFiltersPage"));
  auto* f = new QVBoxLayout(filters);
  f->addWidget(new QLabel(QStringLiteral("List of words:")));
  vbfWordsMm = new QPlainTextEdit;
  vbfWordsMm->setObjectName(QStringLiteral("vbfWordsMm"));
  f->addWidget(vbfWordsMm, 1);
  auto* loadList =
      Button("load_word_list_button", QStringLiteral("Load..."), QStringLiteral("Load words list from txt file"));
  connect(loadList, &QPushButton::clicked, this, &TViewerController::load_word_list_buttonClick);
  f->addWidget(loadList);
  auto* colRow = new QHBoxLayout;
  colRow->addWidget(new QLabel(QStringLiteral("Column:")));
  filtColumnCb = new QComboBox;
  filtColumnCb->setObjectName(QStringLiteral("filtColumnCb"));
  filtColumnCb->addItem(QStringLiteral("Author"));
  // Index 0 is "Author" and index k is field k; ShowFieldCaptions and ChosenField rely on this.
  for (int i = 1; i <= 20; ++i) filtColumnCb->addItem(QStringLiteral("Field %1").arg(i));
  colRow->addWidget(filtColumnCb, 1);
  f->addLayout(colRow);
  auto* byWords = Button("sBitBtn3", QStringLiteral("Filter by words..."));
  connect(byWords, &QPushButton::clicked, this, &TViewerController::sBitBtn3Click);
  f->addWidget(byWords);
  auto* thresRow = new QHBoxLayout;
  thresRow->addWidget(new QLabel(QStringLiteral("Words count:")));
  vbfWordsThresEd = new QLineEdit(QStringLiteral("0"));
  vbfWordsThresEd->setObjectName(QStringLiteral("vbfWordsThresEd"));
  thresRow->addWidget(vbfWordsThresEd, 1);
  f->addLayout(thresRow);
  auto* shortDocs = Button("vbfSaveNonEmptyBtn", QStringLiteral("Exclude short docs..."));
  connect(shortDocs, &QPushButton::clicked, this, &TViewerController::vbfSaveNonEmptyBtnClick);
  f->addWidget(shortDocs);
  auto* pellux = Button("ExportToPelluxBtn", QStringLiteral("Export to Pellux..."));
  connect(pellux, &QPushButton::clicked, this, &TViewerController::ExportToPelluxBtnClick);
  f->addWidget(pellux);
  auto* ldac = Button("ExportToLDA_CBtn", QStringLiteral("Export to LDA-C..."));
  connect(ldac, &QPushButton::clicked, this, &TViewerController::ExportToLDA_CBtnClick);
  f->addWidget(ldac);
  // Beside the program's own LDA-C layout, the one gensim and today's tools read.
  vbfLdacGensimCb = new QCheckBox(QStringLiteral("for gensim (0-based, UTF-8)"));
  vbfLdacGensimCb->setObjectName(QStringLiteral("vbfLdacGensimCb"));
  f->addWidget(vbfLdacGensimCb);
  side->addTab(filters, QStringLiteral("Filters"));
  side->setMaximumWidth(300);
  bodyRow->addWidget(side);
  page->AddGroup(body, 1);

  StatusBar = new TTabStatusBar(QStringLiteral("vbfStatusBar"));
  page->SetStatusBar(StatusBar);
  // The number of documents of the corpus shown.
  vbfDocCountPanel = StatusBar->AddPanel(140);
  // Gives every cell an item, which the page refill and SetCellText use without a null test.
  ClearGrid();

  // The mouse wheel and the keyboard move the nine rows through the corpus;
  // a double-click shows the whole text of a cell.
  vbfGrid->installEventFilter(this);
  // Wheel events arrive at the viewport and key presses at the table itself, so the filter is
  // installed on both.
  m_gridViewport = vbfGrid->viewport();
  m_gridViewport->installEventFilter(this);
  connect(vbfGrid, &QTableWidget::cellDoubleClicked, this, &TViewerController::ShowCellText);
}

// Returns true only if the position really moved. Setting the bar's value triggers the refill
// through valueChanged: at position 8 of 10 a delta of 9 is clamped to 10 and the page is read
// once.
bool TViewerController::ScrollRows(int delta) {
  if (!m_viewer->IsOpen() || delta == 0) return false;
  const int before = vbfGridScroll->value();
  vbfGridScroll->setValue(std::clamp(before + delta, vbfGridScroll->minimum(), vbfGridScroll->maximum()));
  return vbfGridScroll->value() != before;
}

bool TViewerController::eventFilter(QObject* watched, QEvent* e) {
  // The type first: the grid is asked nothing while it is being taken down.
  if (e->type() == QEvent::Wheel && watched == m_gridViewport) {
    auto* we = static_cast<QWheelEvent*>(e);
    // One notch (120) moves as many rows as the desktop's wheel setting.
    m_wheelRest += we->angleDelta().y();
    // Fine-grained wheels send less than a notch at a time, so the remainder is carried over:
    // three steps of 50 give 150, which is one notch with 30 left. Division truncates toward zero,
    // so turning the other way works alike.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    // A positive angle means turning away from the user, which moves toward the first document,
    // hence the minus sign.
    ScrollRows(-notches * QApplication::wheelScrollLines());
    // Consuming the event keeps the table from also scrolling within the page.
    return true;
  }
  if (e->type() == QEvent::KeyPress && watched == vbfGrid) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const int row = vbfGrid->currentRow();
    // With no current cell the column is -1; 0 keeps the later setCurrentCell call valid.
    const int col = std::max(0, vbfGrid->currentColumn());
    switch (ke->key()) {
      case Qt::Key_Down:
        // Within the page the current cell moves; at its edge the page does.
        if (row < kGridRows - 1 && row >= 0) return false;
        // Reached on the last row or with no current cell; the current cell stays where it is
        // while the documents move up by one.
        ScrollRows(1);
        return true;
      case Qt::Key_Up:
        // Above the first row there is nothing to move to, so row 0, or no current cell, scrolls
        // the page instead.
        if (row > 0) return false;
        ScrollRows(-1);
        return true;
      case Qt::Key_PageDown:
        ScrollRows(kGridRows);
        return true;
      case Qt::Key_PageUp:
        ScrollRows(-kGridRows);
        return true;
      case Qt::Key_Home:
      case Qt::Key_End:
        // Home and End without Ctrl are left to the table.
        if (!(ke->modifiers() & Qt::ControlModifier)) return false;
        // The distance exceeds the whole range, so clamping lands on the end from any position: at
        // 3 of 50, Home gives 3 - 51 and stops at 0, End gives 3 + 51 and stops at 50.
        ScrollRows(ke->key() == Qt::Key_Home ? -vbfGridScroll->maximum() - 1 : vbfGridScroll->maximum() + 1);
        vbfGrid->setCurrentCell(ke->key() == Qt::Key_Home ? 0 : kGridRows - 1, col);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (row >= 0) ShowCellText(row, col);
        return true;
      default:
        return false;
    }
  }
  return QObject::eventFilter(watched, e);
}

// Shows the item's text, which is the full text of the cell and not the shortened one of the tool
// tip. Empty cells open nothing.
void TViewerController::ShowCellText(int row, int column) {
  QTableWidgetItem* item = vbfGrid->item(row, column);
  if (!item || item->text().isEmpty()) return;
  // One read-only window, reused for every cell.
  if (!m_cellWindow) {
    m_cellWindow = new QDialog(&m_frm);
    m_cellWindow->setObjectName(QStringLiteral("vbfCellTextFrm"));
    // Closing must only hide the window, because m_cellWindow is kept and used again for the next
    // cell.
    m_cellWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(m_cellWindow);
    auto* text = new QPlainTextEdit(m_cellWindow);
    text->setObjectName(QStringLiteral("vbfCellTextMm"));
    text->setReadOnly(true);
    lay->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("Close"), m_cellWindow);
    close->setObjectName(QStringLiteral("vbfCellTextCloseBtn"));
    connect(close, &QPushButton::clicked, m_cellWindow, &QDialog::close);
    lay->addWidget(close, 0, Qt::AlignRight);
    m_cellWindow->resize(640, 480);
  }
  const QString header =
      vbfGrid->horizontalHeaderItem(column) ? vbfGrid->horizontalHeaderItem(column)->text() : QString();
  // Column 0 holds the document number, so the title names the document whichever column was
  // opened.
  m_cellWindow->setWindowTitle(QStringLiteral("Document ") + vbfGrid->item(row, 0)->text() + QStringLiteral(" - ") +
                               header);
  m_cellWindow->findChild<QPlainTextEdit*>(QStringLiteral("vbfCellTextMm"))->setPlainText(item->text());
  m_cellWindow->show();
  m_cellWindow->raise();
  m_cellWindow->activateWindow();
}

// The cell must already hold an item, as ClearGrid guarantees. Text and tool tip are set together
// so the tip never shows a previous document.
void TViewerController::SetCellText(int row, int column, const QString& text) {
  QTableWidgetItem* item = vbfGrid->item(row, column);
  item->setText(text);
  item->setToolTip(CellToolTip(text));
}

bool TViewerController::IsOpen() const { return m_viewer->IsOpen(); }

// Fresh items also drop the old tool tips; setItem deletes the item it replaces.
void TViewerController::ClearGrid() {
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < vbfGrid->columnCount(); ++c) vbfGrid->setItem(r, c, new QTableWidgetItem());
}

void TViewerController::ShowWarning(const QString& text) {
  m_lastMessage = text;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, &m_frm);
  box->setObjectName(QStringLiteral("vbfWarningBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The box does not block: the caller goes on and returns while it is open, and closing it
  // deletes it.
  box->open();
}

// Any corpus shown before is closed first, even if the new one then fails to open. A failure is
// shown in the status bar, not in a warning box.
bool TViewerController::OpenCorpus(const QString& fileName) {
  CloseCorpus();
  m_fileName = ToPath(fileName);
  vbfGrid->setRowCount(kGridRows);
  try {
    m_viewer->Open(m_fileName);
  } catch (const std::exception& e) {
    m_frm.m_vbfOpen = false;
    StatusBar->SetPanelText(0, QStringLiteral("Status: ") + QString::fromUtf8(e.what()));
    return false;
  }
  m_fileVerOk = m_viewer->FileVersionOk();
  // Taken once here and handed to every later filter and export together with m_fileName, so the
  // two have to describe the same corpus.
  m_wordMap = m_viewer->WordMap();
  m_frm.m_vbfOpen = true;
  RememberLastFolder(m_fileName);
  {
    // Changing the range or the value could emit valueChanged and read a page halfway through the
    // setup.
    QSignalBlocker block(vbfGridScroll);
    vbfGridScroll->setRange(0, m_viewer->ScrollMax());
    vbfGridScroll->setValue(0);
  }
  // Called directly because the signal was blocked above, and because a bar already at 0 would
  // send none.
  vbfGridScrollChange();
  StatusBar->SetPanelText(0, QStringLiteral("Status: file is loaded"));
  StatusBar->SetPanelText(1, QStringLiteral("File name: ") + QFileInfo(fileName).fileName());
  vbfDocCountPanel->setText(QStringLiteral("Documents: ") + QString::number(m_viewer->DocumentCount()));
  ShowFieldCaptions();
  return true;
}

void TViewerController::ShowFieldCaptions() {
  // The header names of the columns the fields came from (a workbook or CSV
  // source), else their numbers.
  const std::vector<std::string> captions = ReadFieldCaptions(m_fileName);
  for (int k = 1; k <= 20; ++k) {
    const QString text = QString::fromStdString(FieldCaption(captions, k));
    // Columns 0 to 3 are the number, the two texts and the author, so field 1 has its header in
    // column 4 and field 20 in column 23.
    vbfGrid->setHorizontalHeaderItem(3 + k, new QTableWidgetItem(text));
    filtColumnCb->setItemText(k, text);
  }
  // The dictionary page may not exist yet, in which case only the grid and the column selector are
  // renamed.
  if (TArtmDictsPage* dicts = ArtmDictsPage()) dicts->ShowFieldCaptions(captions);
}

void TViewerController::CloseCorpus() {
  // Read before Close, since afterwards it could no longer tell whether there was a corpus whose
  // status has to be cleared.
  const bool wasOpen = m_viewer->IsOpen();
  m_viewer->Close();
  m_frm.m_vbfOpen = false;
  if (vbfGrid) ClearGrid();
  // The status goes with the corpus; the file name stays, because the
  // exports still work on the last opened corpus.
  if (wasOpen && StatusBar) {
    StatusBar->SetPanelText(0, QStringLiteral("Status:"));
    vbfDocCountPanel->clear();
  }
}

// Fills the grid from the scroll position. Closed corpora are skipped, because scroll signals can
// also come without one.
void TViewerController::vbfGridScrollChange() {
  if (!m_viewer->IsOpen()) return;
  // Painting is held back until all cells are set, so the page is redrawn as a whole.
  vbfGrid->setUpdatesEnabled(false);
  // The loop indexes kGridRows entries, so the page must have that many even at the end of the
  // corpus; hasDocument marks the rows that are only filler.
  auto page = m_viewer->Page(vbfGridScroll->value(), kGridRows);
  for (int r = 0; r < kGridRows; ++r) {
    const ViewerRow& row = page[static_cast<size_t>(r)];
    vbfGrid->item(r, 0)->setText(QString::number(row.documentId));
    // Metadata follows the same pattern one step on: entry f goes to column 3 + f, so entry 0 is
    // under "Author" and entry 5 in column 8.
    SetCellText(r, 1, FromCp1251(row.original));
    SetCellText(r, 2, FromCp1251(row.lemmatized));
    // Rows without a document, and documents without metadata, show no fields.
    for (int f = 0; f < kMetaFieldCount; ++f)
      SetCellText(r, 3 + f, row.hasDocument ? FromCp1251(row.fields[static_cast<size_t>(f)]) : QString());
  }
  vbfGrid->setUpdatesEnabled(true);
}

bool TViewerController::LoadWordList(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    ShowWarning(QStringLiteral("Cannot read ") + file);
    return false;
  }
  QByteArray bytes = in.readAll();
  // Word lists come as UTF-8 or as Windows-1251 text.
  QString text = QString::fromUtf8(bytes);
  // Bytes that are not valid UTF-8 decode to replacement characters, and finding one is the sign
  // to read the file as Windows-1251.
  if (text.contains(QChar::ReplacementCharacter)) text = FromCp1251(bytes.toStdString());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Only one final line break is removed, so "a\r\nb\r\n" becomes the two lines "a" and "b"
  // without an empty third one.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  vbfWordsMm->setPlainText(text);
  return true;
}

// Spaces around the number are allowed. Empty text or "5x" returns false and leaves t at 0; a
// negative number is accepted as it stands.
bool TViewerController::ReadThreshold(int& t) {
  bool ok = false;
  t = vbfWordsThresEd->text().trimmed().toInt(&ok);
  return ok;
}

void TViewerController::SetStatus(const QString& text) { StatusBar->SetPanelText(0, text); }

// With nothing selected the index is -1, which is treated as 0, the "Author" entry.
int TViewerController::ChosenField() const { return std::max(0, filtColumnCb->currentIndex()); }

std::vector<std::string> TViewerController::WordListLines() const { return MemoLines8Bit(vbfWordsMm); }

// Registers what the main window needs to end a job: a callback that raises the stop flag and one
// that removes the temporary files beside the outputs. Both callbacks hold copies, so they do not
// depend on the caller's locals. The returned number has to be given back to RunningJobEnded.
int TViewerController::RegisterJob(const QString& name, const std::string& outFile,
                                   const std::shared_ptr<std::atomic<bool>>& stop) {
  std::vector<std::string> outs{outFile};
  // A bag-of-words export writes a word file beside its main output, so that name is cleaned up as
  // well.
  if (!outFile.empty()) outs.push_back(PelluxLexName(outFile));
  return m_frm.RegisterRunningJob(
      name, [stop] { stop->store(true); },
      [outs] {
        for (const auto& f : outs) RemoveTemporarySiblings(f);
      });
}

bool TViewerController::FilterByWords() {
  if (!m_viewer->IsOpen()) {
    SetStatus(QStringLiteral("Status: Filter by words needs a file loaded to view"));
    return false;
  }
  std::vector<std::string> lines;
  const QString text = vbfWordsMm->toPlainText();
  // Splitting an empty text would give one empty line, so an empty memo is kept as an empty list.
  if (!text.isEmpty())
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(ToCp1251(line));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // This name serves only the job's title and clean-up. The filter is not given it, so the suffix
  // here has to agree with the one the filter writes; the report uses r.outFile.
  const std::string out = FilteredCorpusName(m_fileName, "_ww.vdlda");
  const int job = RegisterJob(
      QStringLiteral("Filter by words into ") + QFileInfo(QString::fromStdString(out)).fileName(), out, stop);
  CorpusFilterResult r;
  {
    WaitDialogScope wait(QStringLiteral("Filtering..."));
    StoppableProgress progress(stop);
    r = FilterCorpusByWords(m_fileName, m_wordMap, lines, progress);
  }
  // The job is signed off before the outcome is reported, once the wait dialog's scope has ended.
  m_frm.RunningJobEnded(job);
  ReportFilter(r, stop->load());
  return r.ok;
}

bool TViewerController::ExcludeShortDocs() {
  if (!m_viewer->IsOpen()) {
    SetStatus(QStringLiteral("Status: Exclude short docs needs a file loaded to view"));
    return false;
  }
  int t = 0;
  // The threshold is checked before a job is registered, so a bad entry leaves no job behind.
  if (!ReadThreshold(t)) {
    ShowWarning(QStringLiteral("Error on saving LDA file: '") + vbfWordsThresEd->text() +
                QStringLiteral("' is not a valid integer value"));
    return false;
  }
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // As with the word filter, the suffix must match the file that ExcludeShortDocuments writes from
  // m_fileName.
  const std::string out = FilteredCorpusName(m_fileName, "_we.vdlda");
  const int job = RegisterJob(
      QStringLiteral("Exclude short docs into ") + QFileInfo(QString::fromStdString(out)).fileName(), out, stop);
  CorpusFilterResult r;
  {
    WaitDialogScope wait(QStringLiteral("Excluding empty docs..."));
    StoppableProgress progress(stop);
    r = ExcludeShortDocuments(m_fileName, m_wordMap, t, progress);
  }
  m_frm.RunningJobEnded(job);
  ReportFilter(r, stop->load());
  return r.ok;
}

void TViewerController::ReportFilter(const CorpusFilterResult& r, bool stoppedByClose) {
  // Tested first, so a job ended by the program's close leaves only a status line and opens no
  // warning box. A stop from the wait dialog does not set this flag and is judged by r.ok.
  if (stoppedByClose) {
    SetStatus(QStringLiteral("Status: Filtering was stopped"));
    return;
  }
  if (!r.ok) {
    ShowWarning(QStringLiteral("Error on saving LDA file: ") + QString::fromUtf8(r.error));
    return;
  }
  SetStatus(QStringLiteral("Status: ") + QString::number(r.keptDocuments) + QStringLiteral(" of ") +
            QString::number(r.sourceDocuments) + QStringLiteral(" documents written to ") +
            QFileInfo(QString::fromStdString(r.outFile)).fileName());
  // Only a written file moves the remembered folder; the failure paths return earlier.
  RememberLastFolder(r.outFile);
}

// Works from the stored file name and word map without asking whether the viewer is open, so the
// last opened corpus can still be exported after it was closed.
bool TViewerController::ExportBagOfWordsTo(const QString& outFile, int format) {
  int t = 0;
  BowExportResult r;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // An unreadable threshold skips the job altogether and leaves r as constructed for the r.ok test
  // below.
  if (ReadThreshold(t)) {
    const int job = RegisterJob(QStringLiteral("Export into ") + QFileInfo(outFile).fileName(), ToPath(outFile), stop);
    {
      // Both exports show the same wait text.
      WaitDialogScope wait(QStringLiteral("Export to Pellux..."));
      StoppableProgress progress(stop);
      BowExportStyle style;
      // The check box applies to LDA-C only and switches both settings together; a Pellux export
      // ignores it.
      if (static_cast<BowExportFormat>(format) == BowExportFormat::LdaC && vbfLdacGensimCb->isChecked())
        style.zeroBased = style.utf8 = true;
      r = ExportBagOfWords(m_fileName, m_wordMap, ToPath(outFile), static_cast<BowExportFormat>(format), t, progress,
                           style);
    }
    m_frm.RunningJobEnded(job);
  }
  // A stop by the program's close is handled before r.ok, so no warning box appears while the
  // program is shutting down.
  if (stop->load()) {
    SetStatus(QStringLiteral("Status: Export was stopped"));
    return false;
  }
  if (!r.ok) {
    ShowWarning(QStringLiteral("Error on export."));
    return false;
  }
  SetStatus(QStringLiteral("Status: ") + QString::number(r.lines) + QStringLiteral(" lines written to ") +
            QFileInfo(outFile).fileName() + QStringLiteral(", words to ") +
            QFileInfo(QString::fromStdString(r.lexFile)).fileName());
  // The HDP tab reads an LDA-C export next.
  if (static_cast<BowExportFormat>(format) == BowExportFormat::LdaC)
    SetNextStepInput(&m_frm, "hdpInFileFne", outFile);
  else
    RememberLastFolder(ToPath(outFile));
  return true;
}

bool TViewerController::ExportToLdaC(const QString& outFile) {
  return ExportBagOfWordsTo(outFile, static_cast<int>(BowExportFormat::LdaC));
}

bool TViewerController::ExportToPellux(const QString& outFile) {
  return ExportBagOfWordsTo(outFile, static_cast<int>(BowExportFormat::Pellux));
}

void TViewerController::buttn_to_view_vdldaClick() {
  QString f = AskOpenFile(&m_frm, QStringLiteral("Load vdlda file"), QString(), {QStringLiteral(" (*.vdlda)")});
  // OpenCorpus is not reached after a cancelled dialog, so the corpus already shown stays open.
  if (!f.isEmpty()) OpenCorpus(f);
}

void TViewerController::load_word_list_buttonClick() {
  QString f =
      AskOpenFile(&m_frm, QStringLiteral("Load list of words from file"), QString(), {QStringLiteral(" (*.txt)")});
  if (!f.isEmpty()) LoadWordList(f);
}

void TViewerController::sBitBtn3Click() { FilterByWords(); }
void TViewerController::vbfSaveNonEmptyBtnClick() { ExcludeShortDocs(); }

void TViewerController::ExportToLDA_CBtnClick() {
  const QString f = AskSaveFile(&m_frm, QString(), QString(), {QStringLiteral("Files of LDA-C format (*.ldac)")},
                                QStringLiteral("ldac"));
  if (!f.isEmpty()) ExportToLdaC(f);
}

void TViewerController::ExportToPelluxBtnClick() {
  // Pellux output is asked for without a file filter or a default ending, unlike the LDA-C export
  // above.
  const QString f = AskSaveFile(&m_frm, QString(), QString(), {}, QString(), false);
  if (!f.isEmpty()) ExportToPellux(f);
}

}  // namespace vardex

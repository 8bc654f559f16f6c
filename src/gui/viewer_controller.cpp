/*
 * Builds the viewer's controls and carries out their commands on one corpus at a time. OpenCorpus
 * closes the old corpus, opens the new one, copies its word map and sets the scroll range; from
 * then on each scroll change fetches a page of nine rows and writes it into grid cells that
 * already exist. The filters and exports do not read the grid: they pass the stored file name and
 * word map to the corpus tools under a wait dialog, and report failures in a warning box. Text is
 * Windows-1251 on the corpus side and Unicode in the controls, so it is converted at that border.
 */
#include "gui/viewer_controller.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include "corpus_tools/bow_export.h"
#include "corpus_tools/corpus_filters.h"
#include "corpus_tools/corpus_viewer.h"
#include "gui/frame_extension.h"
#include "gui/main_frm.h"
#include "gui/tab_status_bar.h"
#include "gui/tab_view_vdlda.h"
#include "gui/wait_frm.h"
#include "platform/codepage.h"

namespace vardex {
namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it.
TViewerController* g_viewer = nullptr;

QString FromCp1251(const std::string& s) { return QString::fromUtf8(Cp1251ToUtf8(s)); }
std::string ToCp1251(const QString& s) { return Utf8ToCp1251(s.toUtf8().toStdString()); }
// Paths stay UTF-8, unlike corpus text, which goes through ToCp1251.
std::string ToPath(const QString& s) { return s.toUtf8().toStdString(); }

// The tab becomes the QObject parent and so deletes the controller with its other children. The
// local pointer need not be kept, because the constructor has already stored it in g_viewer.
const FrameExtension kViewer("viewer", [](TMainFrm& frm) {
  auto* viewer = new TViewerController(frm);
  viewer->setParent(frm.ViewVdldaTab());
});

QPushButton* Button(const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

}  // namespace

TViewerController* Viewer() { return g_viewer; }

TViewerController::TViewerController(TMainFrm& frm) : m_frm(frm), m_viewer(std::make_unique<CorpusViewer>()) {
  g_viewer = this;
  BuildControls();
  // The hook holds a plain pointer to this controller, so it may be called only while the
  // controller lives.
  frm.SetViewerCloseHook([this] { CloseCorpus(); });
}

TViewerController::~TViewerController() {
  // The comparison keeps a newer controller registered if one has replaced this one in the
  // meantime.
  if (g_viewer == this) g_viewer = nullptr;
}

// Creates the widgets from top to bottom: the load button, then the grid with its scroll bar and
// side pages, then the status bar. The order matters at the end, since ClearGrid needs the
// finished grid. Layouts and containers take over ownership of the widgets added to them, so the
// members are plain pointers.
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
  // Four fixed headers and 20 fields make 24 columns. Metadata starts at column 3 with "Author",
  // so "Field 1" is in column 4 and "Field 20" in column 23.
  for (int f = 1; f <= 20; ++f) headers << QStringLiteral("Field %1").arg(f);
  vbfGrid = new QTableWidget(kGridRows, headers.size());
  vbfGrid->setObjectName(QStringLiteral("vbfGrid"));
  vbfGrid->setHorizontalHeaderLabels(headers);
  vbfGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vbfGrid->setWordWrap(true);
  // The table only ever holds nine rows; moving through the corpus is the job of the separate bar,
  // which swaps the contents of those rows.
  vbfGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vbfGrid->verticalHeader()->setVisible(false);
  vbfGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  vbfGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  vbfGrid->setColumnWidth(0, 90);
  vbfGrid->setColumnWidth(1, 320);
  vbfGrid->setColumnWidth(2, 320);
  vbfGridScroll = new QScrollBar(Qt::Vertical);
  vbfGridScroll->setObjectName(QStringLiteral("vbfGridScroll"));
  // With the range 0 to 0 the bar cannot move until OpenCorpus sets the real range.
  vbfGridScroll->setRange(0, 0);
  vbfGridScroll->setPageStep(0);
  connect(vbfGridScroll, &QScrollBar::valueChanged, this, &TViewerController::vbfGridScrollChange);
  bodyRow->addWidget(vbfGrid, 1);
  bodyRow->addWidget(vbfGridScroll);

  // Side pages; "Filters" is the viewer's own.
  auto* side = new QTabWidget;
  side->setObjectName(QStringLiteral("vbfSidePages"));
  auto* filters = new QWidget;
  filters->setObjectName(QStringLiteral("vbfFiltersPage"));
  auto* f = new QVBoxLayout(filters);
  f->addWidget(new QLabel(QStringLiteral("List of words:")));
  vbfWordsMm = new QPlainTextEdit;
  vbfWordsMm->setObjectName(QStringLiteral("vbfWordsMm"));
  f->addWidget(vbfWordsMm, 1);
  auto* loadList = Button("load_word_list_button", QStringLiteral("Load..."), QStringLiteral("Load words list from txt file"));
  connect(loadList, &QPushButton::clicked, this, &TViewerController::load_word_list_buttonClick);
  f->addWidget(loadList);
  auto* colRow = new QHBoxLayout;
  colRow->addWidget(new QLabel(QStringLiteral("Column:")));
  filtColumnCb = new QComboBox;
  filtColumnCb->setObjectName(QStringLiteral("filtColumnCb"));
  filtColumnCb->addItem(QStringLiteral("Author"));
  // The entries follow the order of the metadata columns: index 0 is "Author" and index i is
  // "Field i", which the grid shows in column 3 + i.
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
  side->addTab(filters, QStringLiteral("Filters"));
  side->setMaximumWidth(300);
  bodyRow->addWidget(side);
  page->AddGroup(body, 1);

  StatusBar = new TTabStatusBar(QStringLiteral("vbfStatusBar"));
  page->SetStatusBar(StatusBar);
  // Gives every cell its item before the first page is written, as vbfGridScrollChange uses item()
  // without a null check.
  ClearGrid();
}

bool TViewerController::IsOpen() const { return m_viewer->IsOpen(); }

// Puts a fresh empty item into each cell instead of calling clearContents(), which would leave
// cells without items. The table owns its items and deletes the one that setItem replaces.
void TViewerController::ClearGrid() {
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < vbfGrid->columnCount(); ++c) vbfGrid->setItem(r, c, new QTableWidgetItem());
}

// Keeps the text for LastMessage() and returns at once, because open() does not wait for the user
// as exec() would. The box therefore lives on the heap and deletes itself when closed.
void TViewerController::ShowWarning(const QString& text) {
  m_lastMessage = text;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, &m_frm);
  box->setObjectName(QStringLiteral("vbfWarningBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Closing first means that a failed open leaves an empty grid and not the rows of the previous
// corpus. Errors arrive as exceptions from Open, and their text goes to panel 0 of the status bar.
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
  // Held in a member, the word map outlives the viewer's Close(), and CloseCorpus does not clear
  // it.
  m_wordMap = m_viewer->WordMap();
  m_frm.m_vbfOpen = true;
  {
    // Changing the range or value could emit valueChanged and draw a page halfway through the
    // setup.
    QSignalBlocker block(vbfGridScroll);
    vbfGridScroll->setRange(0, m_viewer->ScrollMax());
    vbfGridScroll->setValue(0);
  }
  // Called directly, since the signals were blocked; even unblocked, a bar already at 0 would emit
  // nothing and the grid would stay empty.
  vbfGridScrollChange();
  StatusBar->SetPanelText(0, QStringLiteral("Status: file is loaded"));
  StatusBar->SetPanelText(1, QStringLiteral("File name: ") + QFileInfo(fileName).fileName());
  return true;
}

void TViewerController::CloseCorpus() {
  m_viewer->Close();
  m_frm.m_vbfOpen = false;
  // The pointer is null until BuildControls has created the grid.
  if (vbfGrid) ClearGrid();
}

// Writes the page for the current scroll position into the existing items. When no corpus is open
// it returns early, so the emptied grid stays empty.
void TViewerController::vbfGridScrollChange() {
  if (!m_viewer->IsOpen()) return;
  // Holds back repainting until all cells are written, so the page is drawn in one go. The
  // matching call at the end must be reached, or the grid would stop updating.
  vbfGrid->setUpdatesEnabled(false);
  auto page = m_viewer->Page(vbfGridScroll->value(), kGridRows);
  for (int r = 0; r < kGridRows; ++r) {
    // The loop indexes all nine rows, so Page() has to return that many even where the corpus has
    // fewer documents left.
    const ViewerRow& row = page[static_cast<size_t>(r)];
    vbfGrid->item(r, 0)->setText(QString::number(row.documentId));
    vbfGrid->item(r, 1)->setText(FromCp1251(row.original));
    vbfGrid->item(r, 2)->setText(FromCp1251(row.lemmatized));
    // Rows without a document, and documents without metadata, show no fields.
    for (int f = 0; f < kMetaFieldCount; ++f)
      vbfGrid->item(r, 3 + f)->setText(row.hasDocument ? FromCp1251(row.fields[static_cast<size_t>(f)]) : QString());
  }
  vbfGrid->setUpdatesEnabled(true);
}

// Replaces the contents of the word memo; if the file cannot be opened, the memo keeps its old
// text.
bool TViewerController::LoadWordList(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    ShowWarning(QStringLiteral("Cannot read ") + file);
    return false;
  }
  QByteArray bytes = in.readAll();
  // Word lists come as UTF-8 or as Windows-1251 text.
  QString text = QString::fromUtf8(bytes);
  // Bytes that are not valid UTF-8 decode to the replacement character, which serves as the test.
  // The Windows-1251 bytes E4 E0, for example, fail because E4 needs a continuation byte after it,
  // so the whole file is decoded again. Plain ASCII passes as UTF-8.
  if (text.contains(QChar::ReplacementCharacter)) text = FromCp1251(bytes.toStdString());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  vbfWordsMm->setPlainText(text);
  return true;
}

// Blanks around the number are ignored, so " 5 " gives 5. Empty text or "12a" returns false with t
// set to 0. Negative numbers are accepted.
bool TViewerController::ReadThreshold(int& t) {
  bool ok = false;
  t = vbfWordsThresEd->text().trimmed().toInt(&ok);
  return ok;
}

bool TViewerController::FilterByWords() {
  if (!m_viewer->IsOpen()) return false;
  std::vector<std::string> lines;
  const QString text = vbfWordsMm->toPlainText();
  // Splitting an empty string would give one empty line, so an empty memo is left as an empty
  // list.
  if (!text.isEmpty())
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(ToCp1251(line));
  CorpusFilterResult r;
  {
    // The inner block ends the wait dialog before any warning is shown. The later commands use the
    // same pattern.
    WaitDialogScope wait(QStringLiteral("Filtering..."));
    WaitDialogProgress progress;
    r = FilterCorpusByWords(m_fileName, m_wordMap, lines, progress);
  }
  if (!r.ok) ShowWarning(QStringLiteral("Error on saving LDA file: ") + QString::fromUtf8(r.error));
  return r.ok;
}

// The threshold is checked before the wait dialog appears, so a typing error such as "12a" is
// reported with the text as typed and no work is started.
bool TViewerController::ExcludeShortDocs() {
  if (!m_viewer->IsOpen()) return false;
  int t = 0;
  if (!ReadThreshold(t)) {
    ShowWarning(QStringLiteral("Error on saving LDA file: '") + vbfWordsThresEd->text() +
                QStringLiteral("' is not a valid integer value"));
    return false;
  }
  CorpusFilterResult r;
  {
    WaitDialogScope wait(QStringLiteral("Excluding empty docs..."));
    WaitDialogProgress progress;
    r = ExcludeShortDocuments(m_fileName, m_wordMap, t, progress);
  }
  if (!r.ok) ShowWarning(QStringLiteral("Error on saving LDA file: ") + QString::fromUtf8(r.error));
  return r.ok;
}

// Shared by both exports. The format travels as an int, so the class declaration need not name
// BowExportFormat. If the threshold is not a number, ExportBagOfWords is not called and r keeps
// its default state.
bool TViewerController::ExportBagOfWordsTo(const QString& outFile, int format) {
  int t = 0;
  BowExportResult r;
  if (ReadThreshold(t)) {
    // Both exports show the same wait text.
    WaitDialogScope wait(QStringLiteral("Export to Pellux..."));
    WaitDialogProgress progress;
    r = ExportBagOfWords(m_fileName, m_wordMap, ToPath(outFile), static_cast<BowExportFormat>(format), t, progress);
  }
  if (!r.ok) ShowWarning(QStringLiteral("Error on export."));
  return r.ok;
}

bool TViewerController::ExportToLdaC(const QString& outFile) {
  return ExportBagOfWordsTo(outFile, static_cast<int>(BowExportFormat::LdaC));
}

bool TViewerController::ExportToPellux(const QString& outFile) {
  return ExportBagOfWordsTo(outFile, static_cast<int>(BowExportFormat::Pellux));
}

void TViewerController::buttn_to_view_vdldaClick() {
  QString f = QFileDialog::getOpenFileName(&m_frm, QStringLiteral("Load vdlda file"), QString(),
                                           QStringLiteral(" (*.vdlda)"));
  // A cancelled dialog returns an empty name, and the corpus now open stays as it is.
  if (!f.isEmpty()) OpenCorpus(f);
}

void TViewerController::load_word_list_buttonClick() {
  QString f = QFileDialog::getOpenFileName(&m_frm, QStringLiteral("Load list of words from file"), QString(),
                                           QStringLiteral(" (*.txt)"));
  if (!f.isEmpty()) LoadWordList(f);
}

void TViewerController::sBitBtn3Click() { FilterByWords(); }
void TViewerController::vbfSaveNonEmptyBtnClick() { ExcludeShortDocs(); }

void TViewerController::ExportToLDA_CBtnClick() {
  QFileDialog dlg(&m_frm, QString(), QString(), QStringLiteral("Files of LDA-C format (*.ldac)"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // Added when the typed name has no extension: "docs" becomes "docs.ldac".
  dlg.setDefaultSuffix(QStringLiteral("ldac"));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  ExportToLdaC(dlg.selectedFiles().first());
}

void TViewerController::ExportToPelluxBtnClick() {
  QFileDialog dlg(&m_frm);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // An existing file name is accepted without a question, and no suffix is added, so the name
  // reaches the export as chosen.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  ExportToPellux(dlg.selectedFiles().first());
}

}  // namespace vardex

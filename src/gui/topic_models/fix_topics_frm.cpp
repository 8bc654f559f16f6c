/*
 * Shows up to kRows rows of a fixed-topic table file and keeps grid and file in step. VertSbChange
 * is the centre of it: it writes the rows on screen back to where they came from, then reads the
 * rows at the scroll bar's position. Scrolling, leaving the grid, closing the dialog and the
 * button handlers all go through it, so edits reach the file before it is searched, exported or
 * replaced. An m_ScrollPrevPos of -1 says that the grid holds nothing to write back. Import and
 * reset close the table, rewrite the file and then open it anew.
 */
#include "gui/topic_models/fix_topics_frm.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "models/fixed_topics.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex {
namespace {

const QString kCsvFilter = QStringLiteral("MS Excel files (csv) (*.csv)");

// Returns the first chosen file, or an empty string when the dialog is cancelled. Opening demands
// an existing file, saving accepts a new name, and a name typed without an extension gets "csv".
QString FileDialog(QWidget* parent, const QString& title, bool save, const char* name) {
  QFileDialog dlg(parent, title);
  dlg.setObjectName(QString::fromLatin1(name));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setNameFilters({kCsvFilter});
  dlg.setDefaultSuffix(QStringLiteral("csv"));
  const QStringList files = RunFileDialog(dlg);
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

// Only builds the widgets and default dialogs. The table file is not touched until the first show,
// which leaves time to call SetTableFile and SetWordMap.
TFixTopicsFrm::TFixTopicsFrm(QWidget* parent) : QDialog(parent) {
  // FormCreate
  setObjectName(QStringLiteral("FixTopicsFrm"));
  setWindowTitle(QStringLiteral("Topic Fixing"));
  m_FirstActvated = true;
  m_ScrollPrevPos = -1;
  m_dialogs.open = [](QWidget* p) {
    return FileDialog(p, QStringLiteral("Load topic fixing data..."), false, "OpenDlg");
  };
  m_dialogs.save = [](QWidget* p) {
    return FileDialog(p, QStringLiteral("Export topic fixing data..."), true, "SaveDlg");
  };
  m_dialogs.question = [](QWidget* p, const QString& title, const QString& text) {
    // No is the default button, so pressing Enter does not confirm the question.
    return QMessageBox::question(p, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  };
  m_dialogs.message = [](QWidget* p, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, p);
    box.exec();
  };

  auto* outer = new QVBoxLayout(this);
  auto* gridRow = new QHBoxLayout;
  // Grid columns are shifted by one against the table: column 0 is a row number made up here, and
  // table column c appears in grid column c + 1.
  FixTopicGrid = Named(new QTableWidget(1, 7, this), "FixTopicGrid");
  FixTopicGrid->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("Word"), QStringLiteral("Topic 1"),
                                           QStringLiteral("Topic 2"), QStringLiteral("Topic 3"),
                                           QStringLiteral("Topic 4"), QStringLiteral("Topic 5")});
  FixTopicGrid->verticalHeader()->setVisible(false);
  // The grid holds only the rows in view, so its own scroll bars would be useless; VertSb moves
  // through the whole table.
  FixTopicGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FixTopicGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FixTopicGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FixTopicGrid->setMinimumSize(560, 300);
  // Two filters are needed because eventFilter takes keys and focus changes from the grid but
  // wheel events from its viewport.
  FixTopicGrid->installEventFilter(this);
  FixTopicGrid->viewport()->installEventFilter(this);
  gridRow->addWidget(FixTopicGrid, 1);
  VertSb = Named(new QScrollBar(Qt::Vertical, this), "VertSb");
  VertSb->setRange(0, 0);
  gridRow->addWidget(VertSb);
  outer->addLayout(gridRow, 1);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("Search in list of words:")));
  search_word_edit = Named(new QLineEdit(QStringLiteral("no")), "search_word_edit");
  searchRow->addWidget(search_word_edit, 1);
  button_search = Named(new QPushButton(QStringLiteral("Search")), "button_search");
  // Buttons in a QDialog are auto-default otherwise, and Enter in the search field would press one
  // of them besides starting the search.
  button_search->setAutoDefault(false);
  searchRow->addWidget(button_search);
  outer->addLayout(searchRow);

  auto* buttons = new QHBoxLayout;
  LoadBtn = Named(new QPushButton(QStringLiteral("Load from file...")), "LoadBtn");
  ExportBtn = Named(new QPushButton(QStringLiteral("Export to file...")), "ExportBtn");
  ResetAllDataBtn = Named(new QPushButton(QStringLiteral("Reset all data...")), "ResetAllDataBtn");
  CloseBtn = Named(new QPushButton(QStringLiteral("Close")), "CloseBtn");
  for (QPushButton* b : {LoadBtn, ExportBtn, ResetAllDataBtn, CloseBtn}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  // Index 3 puts the stretch before Close, which moves that button to the right edge.
  buttons->insertStretch(3, 1);
  outer->addLayout(buttons);

  connect(VertSb, &QScrollBar::valueChanged, this, [this] { VertSbChange(); });
  connect(button_search, &QPushButton::clicked, this, &TFixTopicsFrm::button_searchClick);
  connect(search_word_edit, &QLineEdit::returnPressed, this, &TFixTopicsFrm::button_searchClick);
  connect(LoadBtn, &QPushButton::clicked, this, &TFixTopicsFrm::LoadBtnClick);
  connect(ExportBtn, &QPushButton::clicked, this, &TFixTopicsFrm::ExportBtnClick);
  connect(ResetAllDataBtn, &QPushButton::clicked, this, &TFixTopicsFrm::ResetAllDataBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Closes the table without writing the grid back, which is the job of done(). The grid still
// exists here, since child widgets are deleted only after this body.
TFixTopicsFrm::~TFixTopicsFrm() { CloseTable(); }

void TFixTopicsFrm::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (m_dialogs.message) m_dialogs.message(this, icon, title, text);
}

void TFixTopicsFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TFixTopicsFrm::FormActivate() {
  if (!m_FirstActvated) return;
  m_FirstActvated = false;
  // With an error code the check does not throw; a path that cannot be examined counts as missing,
  // and a new table is created.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m_FTFileName, ec)) CreateEmptyTable();
  SizeWordColumn();
  OpenTable();
}

// accept() and reject() both end here, so edits are kept whichever way the dialog is closed.
void TFixTopicsFrm::done(int r) {
  // FormClose: what is on screen is written back before the table closes.
  VertSbChange();
  CloseTable();
  QDialog::done(r);
}

void TFixTopicsFrm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  SizeWordColumn();
}

// The Word column gets what the six others leave, but no less than the default width. With a
// default of 100, a grid 800 wide gives 800 - 600 - 10 = 190; at 560 the result would be -50, so
// 100 is used.
void TFixTopicsFrm::SizeWordColumn() {
  const int def = FixTopicGrid->horizontalHeader()->defaultSectionSize();
  for (int c = 0; c < 7; ++c)
    if (c != 1) FixTopicGrid->setColumnWidth(c, def);
  FixTopicGrid->setColumnWidth(1, std::max(def, FixTopicGrid->width() - 6 * def - 10));
}

// The table is closed first because its file is about to be rewritten. Without a word map the
// table is built from an empty list. It stays closed afterwards; the caller opens it.
void TFixTopicsFrm::CreateEmptyTable() {
  CloseTable();
  static const std::vector<TWordAndFreq> kNone;
  if (!CreateEmptyFixedTopicTable(m_FTFileName, m_wordMap ? *m_wordMap : kNone))
    Message(QMessageBox::Critical, QStringLiteral("Error"),
            QStringLiteral("Cannot write the topic fixing table ") + QString::fromStdString(m_FTFileName) +
                QStringLiteral("."));
}

void TFixTopicsFrm::OpenTable() {
  CloseTable();
  // Opened through a local object, so that after a failure m_ftf stays empty and TableOpen()
  // reports false.
  auto ftf = std::make_unique<TFGStreamData>();
  if (!ftf->OpenDataFile(m_FTFileName, false)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"),
            QStringLiteral("Cannot open the topic fixing table ") + QString::fromStdString(m_FTFileName) +
                QStringLiteral("."));
    return;
  }
  m_ftf = std::move(ftf);
  const int rows = m_ftf->RowCount();
  // With 25 rows, 10 are visible and the bar runs from 0 to 15; with 4 rows, 4 are visible and the
  // bar cannot move.
  m_VisibleRows = std::min(rows, kRows);
  m_ScrollPrevPos = -1;
  FixTopicGrid->setRowCount(std::max(m_VisibleRows, 1));
  if (m_VisibleRows == 0) FixTopicGrid->clearContents();
  // Signals are held back so that setting up the bar does not start a refresh halfway. The
  // explicit call below then fills the grid once, even if the bar's value was 0 already and would
  // have sent no signal.
  VertSb->blockSignals(true);
  VertSb->setRange(0, std::max(0, rows - kRows));
  VertSb->setValue(0);
  VertSb->blockSignals(false);
  VertSbChange();
}

// May be called with no table open. The table is released before the grid is cleared, so a
// VertSbChange raised during the clearing returns at once instead of writing blank cells.
void TFixTopicsFrm::CloseTable() {
  if (m_ftf) m_ftf->CloseDataFile();
  m_ftf.reset();
  m_ScrollPrevPos = -1;
  m_VisibleRows = 0;
  if (!FixTopicGrid) return;
  FixTopicGrid->setRowCount(1);
  FixTopicGrid->clearContents();
}

void TFixTopicsFrm::VertSbChange() {
  // The flag stops a nested call, caused by an event during the refresh, from working on a
  // half-filled grid.
  if (!m_ftf || m_refreshing) return;
  m_refreshing = true;
  const int rows = m_ftf->RowCount();
  // 1. Write back what the grid shows of the previous position.
  if (m_ScrollPrevPos >= 0) {
    // Starts at 1 because table column 0 is the word. With a previous position of 20, grid row 3
    // and c = 2, the value comes from grid column 3 and goes to table row 23, column 2.
    for (int c = 1; c <= kFixedTopicSlots; ++c)
      for (int r = 0; r < m_VisibleRows; ++r) {
        QTableWidgetItem* item = FixTopicGrid->item(r, c + 1);
        int v = 0;
        // Text that is not an integer is not written, so the table keeps its old number and the
        // cell shows it again when the row is next filled.
        if (item && m_ScrollPrevPos + r < rows && TryParseInt(item->text().toStdString(), v))
          m_ftf->WriteInt(c, m_ScrollPrevPos + r, v);
      }
  }
  // 2. Fill from the table.
  const int pos = VertSb->value();
  for (int r = 0; r < m_VisibleRows; ++r) {
    const int t = pos + r;
    // Cells are created on first use, since clearing the grid removes them. The flags are set on
    // each fill and keep the number and word columns read-only.
    auto set = [&](int col, const QString& text, bool editable) {
      QTableWidgetItem* item = FixTopicGrid->item(r, col);
      if (!item) {
        item = new QTableWidgetItem;
        FixTopicGrid->setItem(r, col, item);
      }
      item->setText(text);
      Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (editable) f |= Qt::ItemIsEditable;
      item->setFlags(f);
    };
    set(0, QString::number(t + 1), false);
    set(1, QString::fromStdString(Cp1251ToUtf8(m_ftf->GetDataAsText(0, t))), false);
    for (int c = 1; c <= kFixedTopicSlots; ++c) set(c + 1, QString::number(m_ftf->GetDataAsInt(c, t)), true);
  }
  // 3.
  m_ScrollPrevPos = pos;
  m_refreshing = false;
}

// The scroll bar limits the value to its range, so at either end nothing changes and no refresh
// follows.
void TFixTopicsFrm::ScrollBy(int delta) { VertSb->setValue(VertSb->value() + delta); }

bool TFixTopicsFrm::eventFilter(QObject* watched, QEvent* e) {
  // A wheel event moves one row whatever its angle, and it is consumed so that the grid does not
  // react as well.
  if (watched == FixTopicGrid->viewport() && e->type() == QEvent::Wheel) {
    const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
    if (dy != 0) ScrollBy(dy < 0 ? 1 : -1);
    return true;
  }
  if (watched == FixTopicGrid && e->type() == QEvent::KeyPress) {
    const auto* ke = static_cast<QKeyEvent*>(e);
    const int row = FixTopicGrid->currentRow();
    // Arrow keys scroll the table only from the first or last visible row; in between, the grid
    // moves its own cursor.
    if (ke->key() == Qt::Key_Up && row == 0) {
      ScrollBy(-1);
      return true;
    }
    if (ke->key() == Qt::Key_Down && row == m_VisibleRows - 1) {
      ScrollBy(1);
      return true;
    }
  }
  if (watched == FixTopicGrid && e->type() == QEvent::FocusOut) {
    // FixTopicGridExit: leaving the grid (for a button, the search field)
    // writes the grid back.
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // Focus passing to a child of the grid, such as a cell editor, or to a popup does not count as
    // leaving, so editing is not interrupted by a refresh.
    if (reason != Qt::PopupFocusReason && !FixTopicGrid->isAncestorOf(QApplication::focusWidget())) VertSbChange();
  }
  return QDialog::eventFilter(watched, e);
}

void TFixTopicsFrm::button_searchClick() {
  VertSbChange();
  if (!m_wordMap) return;
  // The word is converted to code page 1251, the encoding the table's words are shown from. The
  // index in the word map is used directly as the table row.
  const int32_t at = FindModelWord(*m_wordMap, Utf8ToCp1251(search_word_edit->text().toStdString()));
  // A negative index means not found and leaves the view alone. Near the end the bar stops early:
  // in a table of 25 rows, a hit at index 20 sets it to 15, and the word appears in the sixth
  // visible row.
  if (at >= 0) VertSb->setValue(at);
}

void TFixTopicsFrm::LoadBtnClick() {
  VertSbChange();
  const QString file = m_dialogs.open ? m_dialogs.open(this) : QString();
  if (file.isEmpty()) return;
  // Closed only after a file is chosen, so cancelling leaves the table open, and before the import
  // writes to the same file.
  CloseTable();
  const TFixedTopicImport r = ImportFixedTopicCsv(file.toStdString(), m_FTFileName);
  if (!r.ok) {
    // The rows before the faulty line are in the table; the table stays closed.
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(r.error));
    return;
  }
  OpenTable();
}

void TFixTopicsFrm::ExportBtnClick() {
  // The export reads the table file and not the grid, so pending edits have to be written first.
  VertSbChange();
  const QString file = m_dialogs.save ? m_dialogs.save(this) : QString();
  if (file.isEmpty()) return;
  std::string error;
  if (!ExportFixedTopicCsv(m_FTFileName, file.toStdString(), error))
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
}

void TFixTopicsFrm::ResetAllDataBtnClick() {
  VertSbChange();
  // Without a question handler the answer counts as No, and nothing is reset.
  const bool yes =
      m_dialogs.question && m_dialogs.question(this, QStringLiteral("Warning"),
                                               QStringLiteral("Are you sure you want to reset all topic fixing data?"));
  if (!yes) return;
  CreateEmptyTable();
  OpenTable();
}

}  // namespace vardex

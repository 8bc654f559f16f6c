/*
 * Compares two cluster solutions chosen by the user and shows the results as a matrix, a joint
 * dictionary and two text lists. Loading fills one slot of m_cluster and binds its grid to a data
 * file on disk; a run needs both slots and fills the result widgets and m_oneToOne. The matrix and
 * match list exports read their content back from the widgets, while the one-to-one export uses
 * m_oneToOne. Since the grids work on files, each lets go of its file before that file may be
 * rewritten and is bound again afterwards.
 */
#include "gui/compare/kl_distance_tab.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/solution_jaccard.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/file_dialogs.h"
#include "platform/codepage.h"
#include "platform/log.h"

namespace vardex {
namespace {

// The hint serves as both the caption and the tooltip; name is the object name by which the button
// can be looked up.
QPushButton* MakeButton(const char* name, const char* hint, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(hint), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(hint));
  return b;
}

// Adding content to the box's layout also makes the box its Qt parent, so the widget is destroyed
// with the box and no longer directly with the parent it was created with.
QGroupBox* Group(const char* name, const char* caption, QWidget* content, QWidget* parent) {
  auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
  g->setObjectName(QString::fromLatin1(name));
  auto* l = new QVBoxLayout(g);
  l->addWidget(content);
  return g;
}

// Paths and texts leave Qt as UTF-8 bytes. Code that needs the Windows-1251 form converts the
// result with Utf8ToCp1251.
std::string Path(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

// The connections come last, when the widgets their handlers use exist. Both solution slots start
// as default records and the matrix has no columns, which is the state the handlers test for
// before the first load or run.
TKlDistanceTab::TKlDistanceTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabKlDistance"), QString::fromUtf8(kCaption), parent) {
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("klContent"));
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);

  // The two solutions and the button column.
  FastGrid_sol1 = new TFastGrid(content);
  FastGrid_sol1->setObjectName(QStringLiteral("FastGrid_sol1"));
  FastGrid_sol2 = new TFastGrid(content);
  FastGrid_sol2->setObjectName(QStringLiteral("FastGrid_sol2"));
  button_first_cluster = MakeButton("button_first_cluster", "Load firts cluster solution", content);
  button_second_cluster = MakeButton("button_second_cluster", "Load second cluster solution", content);
  Button_run_distance = MakeButton("Button_run_distance", "Calculation Kullback Leibler Distance", content);
  Words_compar_Button = MakeButton("Words_compar_Button", "Saving matrix KLB distance to csv file", content);
  sSpeedButton1 = MakeButton("sSpeedButton1", "save topic to topic into txt file", content);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b :
       {button_first_cluster, button_second_cluster, Button_run_distance, Words_compar_Button, sSpeedButton1})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(Group("klFirstSolutionGb", "First cluster solution", FastGrid_sol1, content), 1);
  top->addWidget(Group("klSecondSolutionGb", "Second cluster solution", FastGrid_sol2, content), 1);
  top->addLayout(buttons);
  outer->addLayout(top, 1);

  // Matrix, joint dictionary, topic to topic.
  KLB_matrix = new QTableWidget(content);
  KLB_matrix->setObjectName(QStringLiteral("KLB_matrix"));
  KLB_matrix->horizontalHeader()->hide();
  KLB_matrix->verticalHeader()->hide();
  KLB_matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
  KLB_matrix->setWordWrap(false);
  FastGrid_joint_Dic = new TFastGrid(content);
  FastGrid_joint_Dic->setObjectName(QStringLiteral("FastGrid_joint_Dic"));

  auto* t2t = new QWidget(content);
  auto* t2tLayout = new QVBoxLayout(t2t);
  t2tLayout->setContentsMargins(0, 0, 0, 0);
  topic_Memo = new QPlainTextEdit(t2t);
  topic_Memo->setObjectName(QStringLiteral("topic_Memo"));
  JaccardDepthEd = new QSpinBox(t2t);
  JaccardDepthEd->setObjectName(QStringLiteral("JaccardDepthEd"));
  // The spin box keeps the depth within these bounds, so the run and the Jaccard export can pass
  // value() on without checking for zero or a negative number.
  JaccardDepthEd->setRange(1, 100000);
  JaccardDepthEd->setValue(100);
  auto* depthLabel = new QLabel(QStringLiteral("Depth for Jaccard index:"), t2t);
  depthLabel->setBuddy(JaccardDepthEd);
  sBitBtn1 = new QPushButton(QStringLiteral("Export to CSV..."), t2t);
  sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
  auto* depthRow = new QHBoxLayout;
  depthRow->addWidget(depthLabel);
  depthRow->addWidget(JaccardDepthEd);
  depthRow->addStretch(1);
  depthRow->addWidget(sBitBtn1);
  matching_Memo = new QPlainTextEdit(t2t);
  matching_Memo->setObjectName(QStringLiteral("matching_Memo"));
  matching_Memo->setReadOnly(true);
  matching_Memo->setToolTip(
      QStringLiteral("Topic of the first solution, its topic in the second, similarity, Jaccard index"));
  matching_ExportBtn = new QPushButton(QStringLiteral("Export matching..."), t2t);
  matching_ExportBtn->setObjectName(QStringLiteral("matching_ExportBtn"));
  auto* matchingRow = new QHBoxLayout;
  matchingRow->addWidget(new QLabel(QStringLiteral("One-to-one matching:"), t2t));
  matchingRow->addStretch(1);
  matchingRow->addWidget(matching_ExportBtn);
  t2tLayout->addWidget(topic_Memo, 2);
  t2tLayout->addLayout(depthRow);
  t2tLayout->addLayout(matchingRow);
  t2tLayout->addWidget(matching_Memo, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Group("klMatrixGb", "Kullback - Leibler Distance", KLB_matrix, content), 2);
  bottom->addWidget(Group("klJointDicGb", "Joint Dictionary", FastGrid_joint_Dic, content), 1);
  bottom->addWidget(Group("klTopicToTopicGb", "Topic to Topic", t2t, content), 1);
  outer->addLayout(bottom, 1);
  content->setMinimumHeight(520);
  AddGroup(content, 1);

  klStatusBar = new TTabStatusBar(QStringLiteral("klStatusBar"));
  klStatusBar->SetPanelText(0, QStringLiteral("Status:"));
  klStatusBar->SetPanelText(1, QStringLiteral("File name:"));
  SetStatusBar(klStatusBar);

  connect(button_first_cluster, &QPushButton::clicked, this, &TKlDistanceTab::button_first_clusterClick);
  connect(button_second_cluster, &QPushButton::clicked, this, &TKlDistanceTab::button_second_clusterClick);
  connect(Button_run_distance, &QPushButton::clicked, this, &TKlDistanceTab::Button_run_distanceClick);
  connect(Words_compar_Button, &QPushButton::clicked, this, &TKlDistanceTab::Words_compar_ButtonClick);
  connect(sSpeedButton1, &QPushButton::clicked, this, &TKlDistanceTab::sSpeedButton1Click);
  connect(sBitBtn1, &QPushButton::clicked, this, &TKlDistanceTab::sBitBtn1Click);
  connect(matching_ExportBtn, &QPushButton::clicked, this, &TKlDistanceTab::matching_ExportBtnClick);
}

// Each status text goes to the log as well, without the "Status: " prefix of the panel.
void TKlDistanceTab::Status(const QString& text) {
  klStatusBar->SetPanelText(0, QStringLiteral("Status: ") + text);
  WriteLog(text.toStdString());
}

// The default message box is modal, so the status panel and the log get the text once the user has
// closed it.
void TKlDistanceTab::Error(const QString& text) {
  KlDistanceDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), text);
  Status(text);
}

// Loads one solution into slot which: 0 is the first, any other value picks the second solution's
// grid and file name, but which also indexes m_cluster, so it must be 0 or 1. The three outcomes
// differ: cancelling keeps the slot and rebinds its grid, a failed load resets the slot and leaves
// the grid unbound, and success replaces both.
void TKlDistanceTab::loadData_cluster(int which) {
  TFastGrid* grid = which == 0 ? FastGrid_sol1 : FastGrid_sol2;
  const char* base = which == 0 ? kFirstSolutionName : kSecondSolutionName;
  // The grid lets go of its file, so that it can be rewritten.
  grid->SetDataFile({});
  const QString csv = KlDistanceDialogs().open(this, QStringLiteral("Load cluster solution (most probable words)"),
                                               QStringLiteral("Vardex words data (*.csv)"));
  if (csv.isEmpty()) {
    // Cancelled: the solution loaded before stays.
    if (m_cluster[which].Loaded()) grid->SetDataFile(m_cluster[which].dataFile);
    // A newly bound grid gets its captions again. The first two columns are the checksum and the
    // word, so topic numbers lag the column index by one: column 2 becomes "Topic 1", column 11
    // "Topic 10".
    if (m_cluster[which].Loaded())
      for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetHeaderText(c, c == 0 ? "CRC32" : c == 1 ? "Word" : "Topic " + std::to_string(c - 1));
    return;
  }
  // The loader's data file is derived from the chosen csv and the slot's own base name. The grid
  // shows this data file and not the csv itself.
  const std::string dataFile = SolutionDataFileFor(Path(csv), base);
  SolutionLoadResult r;
  {
    // The wait dialog lives in its own block, so its scope has ended before an error box can open.
    WaitDialogScope wait(QStringLiteral("\r\nLoading topic solution..."));
    WaitDialogProgress progress;
    r = LoadClusterSolution(Path(csv), dataFile, &progress);
  }
  if (!r.ok) {
    // The earlier solution is dropped here, unlike after a cancel, so that a later run does not
    // use a solution the grid no longer shows.
    m_cluster[which] = TClusterSolutionInfo{};
    Error(QString::fromStdString(r.error));
    return;
  }
  m_cluster[which] = r.info;
  grid->SetDataFile(dataFile);
  for (int c = 0; c < grid->ColCount(); ++c)
    grid->SetHeaderText(c, c == 0 ? "CRC32" : c == 1 ? "Word" : "Topic " + std::to_string(c - 1));
  klStatusBar->SetPanelText(1, QStringLiteral("File name: ") + QString::fromStdString(dataFile));
  Status(QStringLiteral("%1 cluster solution: %2 topics, %3 words from %4")
             .arg(which == 0 ? QStringLiteral("First") : QStringLiteral("Second"))
             .arg(r.info.Topics())
             .arg(r.info.rows)
             .arg(csv));
}

// Runs the comparison and spreads its result over the matrix, the two text lists and the joint
// dictionary grid. The matrix and the lists are changed only after r.ok is seen, so a failed run
// leaves them as they were.
void TKlDistanceTab::Button_run_distanceClick() {
  if (!m_cluster[0].Loaded() || !m_cluster[1].Loaded()) {
    Error(QStringLiteral("Load both cluster solutions first."));
    return;
  }
  // The run below is given this grid's file as its joint dictionary path, so the grid must release
  // it first. It is bound again at the end of a successful run.
  FastGrid_joint_Dic->SetDataFile({});
  KlbRunOptions options;
  // The joint dictionary goes into the folder of the first solution's data file, wherever the
  // second one lies.
  options.jointDicFile = (std::filesystem::path(m_cluster[0].dataFile).parent_path() / kJointDicFileName).string();
  options.jaccardDepth = JaccardDepthEd->value();
  options.threads = 0;
  KlbRunResult r;
  {
    WaitDialogScope wait(QStringLiteral("\r\nCalculation of KLB distance"));
    WaitDialogProgress progress;
    r = RunKlbDistance(m_cluster[0], m_cluster[1], options, &progress);
  }
  if (!r.ok) {
    Error(QString::fromStdString(r.error));
    return;
  }
  const int N = r.matrix.N;
  // Clearing deletes the items of the previous run. The new size is set before filling because
  // setItem needs a row and a column that exist; the table then owns the items.
  KLB_matrix->clear();
  KLB_matrix->setRowCount(N);
  KLB_matrix->setColumnCount(N);
  // The real table headers are hidden, so row 0 and column 0 are tinted with the button colour to
  // look like headers.
  const QBrush fixed = palette().button();
  for (int col = 0; col < N; ++col) {
    for (int row = 0; row < N; ++row) {
      // The two index orders differ: Cell takes column then row, Qt's setItem takes row then
      // column. Swapping one of them would transpose the matrix.
      auto* item = new QTableWidgetItem(QString::fromStdString(r.matrix.Cell(col, row)));
      if (col == 0 || row == 0) item->setBackground(fixed);
      KLB_matrix->setItem(row, col, item);
    }
  }
  AutoSizeTable(KLB_matrix);
  // The cells' own margins need a little more than the text widths.
  KLB_matrix->resizeColumnsToContents();
  // These lines are appended below the text already in the memo, so the list can hold several
  // runs. The one-to-one memo is cleared first and holds a single run.
  for (const TTopicMatch& m : r.matches) topic_Memo->appendPlainText(QString::fromStdString(FormatTopicMatch(m)));
  // Kept as data for matching_ExportBtnClick, which then has no need to parse the memo's text.
  m_oneToOne = r.oneToOne;
  matching_Memo->clear();
  for (const TTopicPair& p : r.oneToOne) matching_Memo->appendPlainText(QString::fromStdString(FormatTopicPair(p)));
  FastGrid_joint_Dic->SetDataFile(options.jointDicFile);
  FastGrid_joint_Dic->SetHeaderText(0, "CRC32");
  FastGrid_joint_Dic->SetHeaderText(1, "Word");
  klStatusBar->SetPanelText(1, QStringLiteral("File name: ") + QString::fromStdString(options.jointDicFile));
  // A and B are one larger than the topic counts, hence the subtraction: A = 11 and B = 21 are
  // reported as 10 x 20 topics.
  Status(QStringLiteral("Distances of %1 x %2 topics over a joint dictionary of %3 words; %4 topics matched one to one")
             .arg(r.A - 1)
             .arg(r.B - 1)
             .arg(r.jointRows)
             .arg(r.oneToOne.size()));
}

// Rebuilds the matrix from the table's cells, turning their text into Windows-1251 for the export.
// Before the first run the table has no columns, so N is 0 and the cell list is empty. A position
// without an item stays an empty string.
TKlbMatrix TKlDistanceTab::ShownMatrix() const {
  TKlbMatrix m;
  m.N = KLB_matrix->columnCount();
  // The cast makes the product a size_t; as an int it would overflow from N = 46341 on, whose
  // square is above 2147483647.
  m.cells.assign(static_cast<size_t>(m.N) * m.N, std::string());
  for (int col = 0; col < m.N; ++col)
    for (int row = 0; row < m.N && row < KLB_matrix->rowCount(); ++row)
      if (const QTableWidgetItem* item = KLB_matrix->item(row, col))
        m.Cell(col, row) = Utf8ToCp1251(Path(item->text()));
  return m;
}

// Reads the match list as it stands in the memo, which the user can edit, so the exports follow
// those edits. Blank lines inside the text are kept as empty entries: "a\n" gives "a" and an empty
// string.
std::vector<std::string> TKlDistanceTab::MatchLines() const {
  std::vector<std::string> lines;
  const QString text = topic_Memo->toPlainText();
  // Splitting an empty text would give one empty line. Returning here keeps the list truly empty,
  // which sBitBtn1Click relies on to refuse an export.
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(Utf8ToCp1251(Path(line)));
  return lines;
}

void TKlDistanceTab::Words_compar_ButtonClick() {
  // The column count tells whether a run has filled the table, as nothing else sets it.
  if (KLB_matrix->columnCount() == 0) {
    Status(QStringLiteral("Nothing to save: run the distance calculation first."));
    return;
  }
  const QString chosen =
      KlDistanceDialogs().save(this, QStringLiteral("Save data to CSV"), QStringLiteral(" (*.csv)"), {});
  if (chosen.isEmpty()) return;
  // The dialog is given no default suffix because the extension is added here: "dist" is written
  // as "dist.csv".
  const std::string file = Path(chosen) + ".csv";
  std::string error;
  if (!ExportKlbMatrix(ShownMatrix(), file, error)) {
    Error(QString::fromStdString(error));
    return;
  }
  Status(QStringLiteral("Saved the distance matrix to ") + QString::fromStdString(file));
}

// There is no check for an empty list here, unlike in the Jaccard export: MatchLines then returns
// no lines and the save is called with that empty list.
void TKlDistanceTab::sSpeedButton1Click() {
  const QString chosen =
      KlDistanceDialogs().save(this, QStringLiteral("Save data to txt"), QStringLiteral(" (*.txt)"), {});
  if (chosen.isEmpty()) return;
  const std::string file = Path(chosen) + ".txt";
  std::string error;
  if (!SaveTopicMatchList(MatchLines(), file, error)) {
    Error(QString::fromStdString(error));
    return;
  }
  Status(QStringLiteral("Saved the topic match list to ") + QString::fromStdString(file));
}

// Exports the top words of the topic pairs named in the match list. The lines are taken before the
// save dialog opens, while the depth is read afterwards from the spin box, so it may differ from
// the depth used in the run. The words come from the solutions loaded now.
void TKlDistanceTab::sBitBtn1Click() {
  const std::vector<std::string> lines = MatchLines();
  if (lines.empty()) {
    Status(QStringLiteral("The topic match list is empty: run the distance calculation first."));
    return;
  }
  // With "csv" passed as the default suffix, the chosen name is used as returned and no extension
  // is added below.
  QString chosen = KlDistanceDialogs().save(this, QStringLiteral("Export to CSV..."),
                                            QStringLiteral("MS Excel files (csv) (*.csv)"), QStringLiteral("csv"));
  if (chosen.isEmpty()) return;
  JaccardExportResult r;
  {
    WaitDialogScope wait(QStringLiteral("\r\nSaving data to csv file..."));
    r = ExportJaccard(m_cluster[0], m_cluster[1], lines, JaccardDepthEd->value(), Path(chosen));
  }
  if (!r.ok) {
    Error(QString::fromStdString(r.error));
    return;
  }
  Status(QStringLiteral("Saved the top words of %1 topic pairs to %2").arg(r.pairs).arg(chosen));
}

// Writes the stored pairs of the last successful run. Their memo is read-only, so the user cannot
// make the text differ from what is exported. Loading another solution does not clear the pairs.
void TKlDistanceTab::matching_ExportBtnClick() {
  if (m_oneToOne.empty()) {
    Status(QStringLiteral("No one-to-one matching yet: run the distance calculation first."));
    return;
  }
  const QString chosen =
      KlDistanceDialogs().save(this, QStringLiteral("Save one-to-one matching"),
                               QStringLiteral("MS Excel files (csv) (*.csv)"), QStringLiteral("csv"));
  if (chosen.isEmpty()) return;
  std::string error;
  if (!ExportOneToOne(m_oneToOne, Path(chosen), error)) {
    Error(QString::fromStdString(error));
    return;
  }
  Status(QStringLiteral("Saved the one-to-one matching to ") + chosen);
}

}  // namespace vardex

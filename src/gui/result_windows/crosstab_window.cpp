/*
 * Turns the user's choices into a count request, runs it and shows the result in two forms.
 * ShowTableOf stores the input files and labels and then runs UpdateBtnClick, which replaces
 * m_table only when the count succeeds. The table, the heat map and the CSV export all draw on
 * m_table, so changing the heat map's axis or colour redraws without counting again. Polarity is
 * optional: when it can't be had, the count still runs and the status line says why.
 */
#include "gui/result_windows/crosstab_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

#include "gui/result_windows/heat_map_view.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "platform/log.h"
#include "results/corpus_polarity.h"
#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"

namespace vardex {
namespace {

// Stands in as the save dialog until SetSaveDialog replaces it; its parameters therefore follow
// the SaveDialog signature, and the single filter is wrapped into the list that AskSaveFile takes.
QString DefaultSaveDialog(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
  return AskSaveFile(parent, title, {}, {filter}, suffix);
}

// A table cell: the text shown, the number it sorts by.
QStandardItem* Cell(const QString& text, double sortKey) {
  auto* item = new QStandardItem(text);
  // The model sorts by this role and not by the text. As text "10" would come before "9"; as
  // numbers they sort correctly.
  item->setData(sortKey, Qt::UserRole);
  item->setEditable(false);
  return item;
}

QString Fixed(double v, int decimals) { return QString::fromStdString(FormatFixed(v, decimals)); }

}  // namespace

TCrosstabWindow::TCrosstabWindow(QWidget* parent)
    : TResultWindow("CrosstabFrm", QString::fromLatin1(kCaption), 980, 640, parent), m_saveDialog(DefaultSaveDialog) {
  PeriodCb = Named(new QComboBox(this), "PeriodCb");
  PeriodCb->addItems({QStringLiteral("None"), QStringLiteral("Week"), QStringLiteral("Month"),
                      QStringLiteral("Quarter"), QStringLiteral("Year")});
  // Index 2 is "Month". UpdateBtnClick casts the index less one to TimelinePeriod, so the entries
  // after "None" must keep the order of that enumeration.
  PeriodCb->setCurrentIndex(2);
  FieldCb = Named(new QComboBox(this), "FieldCb");
  FieldCb->addItems({QStringLiteral("None"), QStringLiteral("Author")});
  DateFieldCb = Named(new QComboBox(this), "DateFieldCb");
  DateFieldCb->addItem(QStringLiteral("Automatic"));
  // The two lists are offset differently: "Field 3" sits at index 4 in FieldCb, after "None" and
  // "Author", but at index 3 in DateFieldCb, after "Automatic". UpdateBtnClick relies on both
  // positions.
  for (int k = 1; k <= 20; ++k) {
    FieldCb->addItem(QStringLiteral("Field ") + QString::number(k));
    DateFieldCb->addItem(QStringLiteral("Field ") + QString::number(k));
  }
  DateFieldCb->setToolTip(
      QStringLiteral("The metadata field of the dates; Automatic: the first field that holds dates"));
  CountSe = Named(new QSpinBox(this), "CountSe");
  CountSe->setRange(0, 100000000);
  // Qt shows this text in place of the minimum, here 0; UpdateBtnClick passes that value on as -1.
  CountSe->setSpecialValueText(QStringLiteral("All"));
  CountSe->setToolTip(
      QStringLiteral("The most probable documents of every topic that the table reads (All: every one)"));
  PolarityChk = Named(new QCheckBox(QStringLiteral("Mean polarity"), this), "PolarityChk");
  PolarityChk->setChecked(true);
  PolarityChk->setToolTip(QStringLiteral(
      "The probability-weighted mean polarity of every cell's documents, from the sentiment dictionary"));
  UpdateBtn = Named(new QPushButton(QStringLiteral("Update table"), this), "UpdateBtn");

  HeatMapAxisCb = Named(new QComboBox(this), "HeatMapAxisCb");
  HeatMapAxisCb->addItems({QStringLiteral("Topics x periods"), QStringLiteral("Topics x field values")});
  HeatMapColourCb = Named(new QComboBox(this), "HeatMapColourCb");
  // RefreshHeatMap picks the measure by position in this list, so a new or moved entry needs the
  // same change in its array.
  HeatMapColourCb->addItems({QStringLiteral("Share"), QStringLiteral("Mass"), QStringLiteral("Polarity")});
  HeatMapColourCb->setToolTip(
      QStringLiteral("Share: the topic's part of all topics in the square; mass: its summed probability; polarity: "
                     "the mean polarity of its documents"));
  HeatMapView = new THeatMapView(this);
  TableView = Named(new QTableView(this), "TableView");
  // FillTable addresses these eight columns by number, so the order of the headings and the column
  // numbers there must change together.
  TableModel = new QStandardItemModel(0, 8, this);
  TableModel->setHorizontalHeaderLabels(
      {QStringLiteral("Topic"), QStringLiteral("Period"), QStringLiteral("Value"), QStringLiteral("Mass"),
       QStringLiteral("Documents"), QStringLiteral("Polarity"), QStringLiteral("Coverage"), QStringLiteral("Share")});
  // Without this role the model would sort by the displayed strings, and the numeric keys set in
  // FillTable would have no effect.
  TableModel->setSortRole(Qt::UserRole);
  TableView->setModel(TableModel);
  // In the table's order (topic, period, value) until the user clicks a header.
  TableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  TableView->setSortingEnabled(true);
  TableView->verticalHeader()->hide();
  TableView->horizontalHeader()->setStretchLastSection(true);
  TableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SavePictureBtn = Named(new QPushButton(QStringLiteral("Save picture..."), this), "SavePictureBtn");
  SavePictureBtn->setToolTip(QStringLiteral("Save the heat map as a PNG picture"));
  ExportBtn = Named(new QPushButton(QStringLiteral("Export..."), this), "ExportBtn");
  ExportBtn->setToolTip(QStringLiteral("Save the table as UTF-8 CSV, one row per cell"));

  auto* heatPage = new QWidget(this);
  auto* heatRow = new QHBoxLayout;
  auto* across = new QLabel(QStringLiteral("Heat map:"), heatPage);
  across->setBuddy(HeatMapAxisCb);
  auto* colour = new QLabel(QStringLiteral("Colour:"), heatPage);
  colour->setBuddy(HeatMapColourCb);
  for (QWidget* w : std::initializer_list<QWidget*>{across, HeatMapAxisCb, colour, HeatMapColourCb})
    heatRow->addWidget(w);
  heatRow->addStretch(1);
  auto* heatLayout = new QVBoxLayout(heatPage);
  heatLayout->setContentsMargins(0, 4, 0, 0);
  heatLayout->addLayout(heatRow);
  heatLayout->addWidget(HeatMapView, 1);
  CrosstabPages = Named(new QTabWidget(this), "CrosstabPages");
  CrosstabPages->addTab(heatPage, QStringLiteral("Heat map"));
  CrosstabPages->addTab(TableView, QStringLiteral("Table"));

  auto* fields = new QHBoxLayout;
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  for (QWidget* w : std::initializer_list<QWidget*>{
           label(QStringLiteral("Period:"), PeriodCb), PeriodCb, label(QStringLiteral("Field:"), FieldCb), FieldCb,
           label(QStringLiteral("Date field:"), DateFieldCb), DateFieldCb,
           label(QStringLiteral("Documents per topic:"), CountSe), CountSe, PolarityChk, UpdateBtn})
    fields->addWidget(w);
  fields->addStretch(1);
  auto* buttons = new QHBoxLayout;
  QLabel* status = MakeStatusLabel();
  status->setWordWrap(true);
  buttons->addWidget(status, 1);
  buttons->addWidget(SavePictureBtn);
  buttons->addWidget(ExportBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(CrosstabPages, 1);
  layout->addLayout(buttons);

  connect(UpdateBtn, &QPushButton::clicked, this, &TCrosstabWindow::UpdateBtnClick);
  connect(SavePictureBtn, &QPushButton::clicked, this, &TCrosstabWindow::SavePictureBtnClick);
  connect(ExportBtn, &QPushButton::clicked, this, &TCrosstabWindow::ExportBtnClick);
  // Both lists only choose how the existing table is drawn, so they redraw at once, while the
  // choices in the top row wait for "Update table".
  connect(HeatMapAxisCb, &QComboBox::currentIndexChanged, this, &TCrosstabWindow::RefreshHeatMap);
  connect(HeatMapColourCb, &QComboBox::currentIndexChanged, this, &TCrosstabWindow::RefreshHeatMap);
}

TCrosstabWindow::~TCrosstabWindow() = default;

const HeatMap& TCrosstabWindow::ShownHeatMap() const { return HeatMapView->Map(); }

// Returns an empty string when there is no main window, no dictionary name is set or the name is
// not a regular file. The error code overload reports a failed file check as false instead of
// throwing.
std::string TCrosstabWindow::DictionaryFile() const {
  const TMainFrm* frm = MainFrm();
  const std::string dict = frm ? frm->SentDicFileName() : std::string();
  std::error_code ec;
  return !dict.empty() && std::filesystem::is_regular_file(dict, ec) ? dict : std::string();
}

// The table is built with whatever the controls hold at this moment, so a window that is opened
// again keeps the user's earlier choices of period, field and count.
void TCrosstabWindow::ShowTableOf(const std::string& theta, const std::string& corpus,
                                  std::vector<std::string> labels) {
  m_theta = theta;
  m_corpus = corpus;
  m_labels = std::move(labels);
  show();
  raise();
  activateWindow();
  UpdateBtnClick();
}

void TCrosstabWindow::UpdateBtnClick() {
  // Both names stay empty until ShowTableOf has been called, so pressing the button before that
  // ends here with a hint and leaves m_table as it is.
  if (m_theta.empty() || m_corpus.empty()) {
    SetStatus(QStringLiteral("Nothing to count: open this window from the sorted documents or the topic overview."));
    return;
  }
  CrosstabRequest rq;
  rq.sortedTheta = m_theta;
  rq.corpus = m_corpus;
  // "None" at index 0 turns the periods off. "Month" at index 2 turns them on and gives period
  // value 1. The lower bound of 0 in the next line keeps "None" from casting -1 to the
  // enumeration.
  rq.byPeriod = PeriodCb->currentIndex() > 0;
  rq.period = static_cast<TimelinePeriod>(std::max(0, PeriodCb->currentIndex() - 1));
  rq.field = FieldCb->currentIndex() - 1;  // None -1, Author 0, Field k
  // The index is the field's number here, so "Field 3" passes 3, and "Automatic" passes -1.
  rq.dateField = DateFieldCb->currentIndex() == 0 ? -1 : DateFieldCb->currentIndex();
  rq.count = CountSe->value() == 0 ? -1 : CountSe->value();

  // These three objects are declared outside the polarity block because the request holds only a
  // raw pointer to the polarity, which is built from the other two. They have to outlive
  // BuildCrosstab, and the status text reads mods.window afterwards.
  TSentimentDictionary dict;
  TSentimentModifiers mods;
  std::unique_ptr<TCorpusPolarity> polarity;
  // Collects the reason why polarity is left out. It is appended to the status text at the end,
  // since a missing or unreadable dictionary does not stop the count.
  QString note;
  if (PolarityChk->isChecked()) {
    const std::string file = DictionaryFile();
    std::string error;
    if (file.empty()) {
      note = QStringLiteral("; no polarity: ") + QString::fromLatin1(kSentimentNoDictionaryText);
    } else if (!dict.Load(file, error) || !mods.LoadDefault(error)) {
      note = QStringLiteral("; no polarity: ") + QString::fromStdString(error);
    } else {
      // Set before the polarity object is made, so that it is built with the user's negation
      // window.
      mods.window = NegationWindowSetting();
      polarity = std::make_unique<TCorpusPolarity>(dict, mods);
      // The request gets the pointer only after the corpus has been opened; otherwise rq.polarity
      // is left unset and the count goes on without it.
      if (polarity->Open(m_corpus, error))
        rq.polarity = polarity.get();
      else
        note = QStringLiteral("; no polarity: ") + QString::fromStdString(error);
    }
  }
  CrosstabResult r;
  {
    // The enclosing braces end the wait scope as soon as the count returns, before a message box
    // can open below.
    WaitDialogScope wait(QStringLiteral("\r\nCounting topics by period and field..."));
    WaitDialogProgress progress;
    r = BuildCrosstab(rq, &progress);
  }
  // A failed or stopped count returns before m_table is touched, so the previous table, its heat
  // map and its exports remain usable. A stop is reported in the status line only, because a
  // message box would merely repeat what the user has just done.
  if (!r.ok) {
    SetStatus(QString::fromStdString(r.error));
    if (r.error != kStoppedText)
      Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  m_table = std::move(r);
  FillTable();
  // Across the periods when there are any, else across the field's values.
  const bool periods = !m_table.periods.empty();
  // The axis is switched only when the chosen one is empty and the other is not. With periods off
  // and a field chosen, index 0 moves to 1; with both empty the choice stays.
  const bool values = !m_table.values.empty();
  if (HeatMapAxisCb->currentIndex() == 0 && !periods && values) HeatMapAxisCb->setCurrentIndex(1);
  if (HeatMapAxisCb->currentIndex() == 1 && !values && periods) HeatMapAxisCb->setCurrentIndex(0);
  // Needed even after the switch above, because setCurrentIndex emits its signal only when the
  // index really changes, and a new table must be drawn in either case.
  RefreshHeatMap();
  QString text = QStringLiteral("%1 cells of %2 topics, %3 documents")
                     .arg(m_table.cells.size())
                     .arg(m_table.topics)
                     .arg(m_table.documents);
  if (m_table.byPeriod)
    text += m_table.datedDocuments > 0 ? QStringLiteral(", %1 dated (field %2) in %3 periods")
                                             .arg(m_table.datedDocuments)
                                             .arg(m_table.dateField)
                                             .arg(m_table.periods.size())
                                       : QStringLiteral(", none with a date");
  // A field of -1 means "None", so the number of values is mentioned from 0 ("Author") upwards.
  if (m_table.field >= 0) text += QStringLiteral(", %1 values of the field").arg(m_table.values.size());
  if (m_table.hasPolarity) text += QStringLiteral("; polarity with a negation window of %1").arg(mods.window);
  SetStatus(text + note);
  WriteLog(("Topics by period and field of " + m_theta + ": ").append(text.toStdString()));
}

// Writes one row per cell of m_table, pairing each displayed text with a sort key. Row i matches
// cell i only while filling, since the sort at the end may reorder the rows.
void TCrosstabWindow::FillTable() {
  TableView->setSortingEnabled(false);
  // Removing the rows keeps the column headings, which clearing the whole model would drop.
  TableModel->removeRows(0, TableModel->rowCount());
  TableModel->setRowCount(static_cast<int>(m_table.cells.size()));
  for (int i = 0; i < static_cast<int>(m_table.cells.size()); ++i) {
    const CrosstabCell& c = m_table.cells[static_cast<size_t>(i)];
    const QString period = QString::fromStdString(CrosstabPeriodName(m_table, c.period));
    const QString value =
        c.value >= 0 ? QString::fromStdString(m_table.values[static_cast<size_t>(c.value)]) : QString();
    TableModel->setItem(i, 0, Cell(QString::number(c.topic), c.topic));
    // Cells without a period have a negative index; the huge key places them after the dated ones
    // in ascending order instead of before them.
    auto* periodItem = Cell(period, c.period < 0 ? 1e18 : static_cast<double>(c.period));
    TableModel->setItem(i, 1, periodItem);
    // The field's value sorts as text, so it can't go through Cell, which takes a number. A cell
    // without a value has an empty key.
    auto* valueItem = new QStandardItem(value);
    valueItem->setData(value, Qt::UserRole);
    valueItem->setEditable(false);
    TableModel->setItem(i, 2, valueItem);
    TableModel->setItem(i, 3, Cell(Fixed(c.mass, 4), c.mass));
    TableModel->setItem(i, 4, Cell(QString::number(c.documents), c.documents));
    // Cells without polarity weight show blanks, not a zero that would read as a neutral result.
    // They still carry numeric keys, -2 and -1, so that their columns sort by numbers throughout.
    const bool pol = m_table.hasPolarity && c.polarityWeight > 0;
    TableModel->setItem(i, 5, Cell(pol ? Fixed(c.polarity, 4) : QString(), pol ? c.polarity : -2));
    TableModel->setItem(i, 6, Cell(pol ? Fixed(c.coverage, 4) : QString(), pol ? c.coverage : -1));
    // The key stays a fraction while the text is a percentage: a share of 0.256 is shown as 25.6%.
    TableModel->setItem(i, 7, Cell(Fixed(100 * c.share, 1) + QLatin1Char('%'), c.share));
    for (int col : {0, 3, 4, 5, 6, 7}) TableModel->item(i, col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Turning sorting on again sorts at once by the column and direction the header shows, so the
  // user's chosen order survives an update.
  TableView->setSortingEnabled(true);
  TableView->resizeColumnsToContents();
}

void TCrosstabWindow::RefreshHeatMap() {
  // The lists can change before the first successful count, when there is nothing to draw.
  if (!m_table.ok) return;
  const HeatMapAxis axis = HeatMapAxisCb->currentIndex() == 1 ? HeatMapAxis::Values : HeatMapAxis::Periods;
  // The list's order: "Share", "Mass", "Polarity".
  const HeatMapMeasure measures[] = {HeatMapMeasure::Share, HeatMapMeasure::Mass, HeatMapMeasure::Polarity};
  // The clamp keeps the array access in range; an index of -1, which Qt uses for no selection,
  // reads as "Share".
  const HeatMapMeasure measure = measures[std::clamp(HeatMapColourCb->currentIndex(), 0, 2)];
  // The colour of a polarity needs polarities.
  if (measure == HeatMapMeasure::Polarity && !m_table.hasPolarity) {
    // A share map is built just for its rows and columns. Its numbers are then overwritten with
    // NaN, so that no share is shown as a polarity, and the legend tells the user what to do.
    HeatMap empty = MakeHeatMap(m_table, axis, HeatMapMeasure::Share, 40, m_labels);
    for (auto& row : empty.values) row.assign(row.size(), std::numeric_limits<double>::quiet_NaN());
    empty.legend = "No polarity: tick \"Mean polarity\" (a sentiment dictionary is needed) and update the table";
    HeatMapView->SetMap(std::move(empty));
    return;
  }
  HeatMapView->SetMap(MakeHeatMap(m_table, axis, measure, 40, m_labels));
}

void TCrosstabWindow::SavePictureBtnClick() {
  if (!m_table.ok) {
    SetStatus(QStringLiteral("Nothing to save: press \"Update table\" first."));
    return;
  }
  // An unset dialog function counts as a cancelled dialog, since both give an empty name.
  QString png = m_saveDialog ? m_saveDialog(this, QStringLiteral("Save picture..."),
                                            QStringLiteral("PNG images (*.png)"), QStringLiteral("png"))
                             : QString();
  if (png.isEmpty()) return;
  // Only a name without a suffix is completed: "map" becomes "map.png", while "map.v2" already has
  // the suffix "v2" and stays as typed.
  if (QFileInfo(png).suffix().isEmpty()) png += QStringLiteral(".png");
  // Takes the map from the view, so the picture has the axis and colour that are on screen,
  // including the blanked map when polarity is missing.
  const HeatMap& map = HeatMapView->Map();
  int width = 0, height = 0;
  HeatMapPictureSize(map, width, height);
  std::string error;
  if (!SaveHeatMapPng(png.toUtf8().toStdString(), map, width, height, error)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  const QString done = QStringLiteral("Saved the heat map to %1").arg(png);
  SetStatus(done);
  WriteLog(done.toStdString());
}

void TCrosstabWindow::ExportBtnClick() {
  // m_table.ok stays true after a later update fails, so the last good table can still be
  // exported.
  if (!m_table.ok) {
    SetStatus(QStringLiteral("Nothing to export: press \"Update table\" first."));
    return;
  }
  QString csv = m_saveDialog ? m_saveDialog(this, QStringLiteral("Export..."), QStringLiteral("CSV files (*.csv)"),
                                            QStringLiteral("csv"))
                             : QString();
  if (csv.isEmpty()) return;
  if (QFileInfo(csv).suffix().isEmpty()) csv += QStringLiteral(".csv");
  std::string error;
  // Writes from m_table and not from the view, so sorting by a header does not change what is
  // exported.
  if (!WriteCrosstabCsv(csv.toUtf8().toStdString(), m_table, error)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  const QString done = QStringLiteral("Saved %1 cells to %2").arg(m_table.cells.size()).arg(csv);
  SetStatus(done);
  WriteLog(done.toStdString());
}

}  // namespace vardex

/*
 * Draws how a topic's words or documents spread over time and saves that chart as a picture with
 * its points. The opener first calls ShowWordsOf or ShowDocumentsOf, which set one file name and
 * empty the other; FormShow then resets the window, and "Update graph" turns the fields into a
 * request for BuildTimeline. The result is drawn and kept in m_last, which is what saving writes
 * out. Showing the window again drops m_last, so a save needs a new update first.
 */
#include "gui/result_windows/timeline_window.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>

#include "corpus/field_captions.h"
#include "gui/shell/main_frm.h"
#include "gui/widgets/named.h"
#include "gui/widgets/timeline_chart.h"
#include "platform/codepage.h"
#include "platform/log.h"

namespace vardex {
namespace {

QString SavePictureDialog(QWidget* parent) {
  QFileDialog dlg(parent, QStringLiteral("Save chart..."));
  dlg.setObjectName(QStringLiteral("SaveChartDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilter(QStringLiteral("PNG images (*.png)"));
  dlg.setDefaultSuffix(QStringLiteral("png"));
  // Cancelling gives an empty string, which SaveChartBtnClick takes as the sign to do nothing.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

}  // namespace

TTimelineWindow::TTimelineWindow(QWidget* parent)
    : TResultWindow("GraphFrm", QString::fromLatin1(kDocumentsCaption), 900, 560, parent) {
  // The default dialog; SetSaveDialog can put another in its place.
  m_saveDialog = SavePictureDialog;

  TopicNumEd = Named(new QLineEdit(QStringLiteral("1"), this), "TopicNumEd");
  DocsCntEd = Named(new QLineEdit(QStringLiteral("100"), this), "DocsCntEd");
  DocsCntLb = Named(new QLabel(QStringLiteral("Documents count:"), this), "DocsCntLb");
  DocsCntLb->setBuddy(DocsCntEd);
  TimePeriodCb = Named(new QComboBox(this), "TimePeriodCb");
  // The order matters: sBitBtn1Click casts the chosen index straight to TimelinePeriod.
  TimePeriodCb->addItems(
      {QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Quarter"), QStringLiteral("Year")});
  DateFieldCb = Named(new QComboBox(this), "DateFieldCb");
  DateFieldCb->addItem(QStringLiteral("None"));
  // Item k sits at index k because "None" holds index 0, so the index can serve as the field
  // number in the request. Inserting or sorting items would break that.
  for (int k = 1; k <= 20; ++k) DateFieldCb->addItem(QStringLiteral("Field ") + QString::number(k));
  DateFieldLb = Named(new QLabel(QStringLiteral("Date field:"), this), "DateFieldLb");
  DateFieldLb->setBuddy(DateFieldCb);
  sBitBtn1 = Named(new QPushButton(QStringLiteral("Update graph"), this), "sBitBtn1");
  SaveToExcelBtn = Named(new QPushButton(QStringLiteral("Export to Excel..."), this), "SaveToExcelBtn");
  SaveToExcelBtn->hide();
  SaveChartBtn = Named(new QPushButton(QStringLiteral("Save chart..."), this), "SaveChartBtn");
  SaveChartBtn->setToolTip(QStringLiteral("Save the chart as a PNG picture and its points as a CSV file"));

  Chart1 = new QChart;
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->legend()->hide();
  Series1 = new QLineSeries;
  Series1->setObjectName(QStringLiteral("Series1"));
  Series1->setPointsVisible(true);
  YearSeries = new QBarSeries;
  YearSeries->setObjectName(QStringLiteral("YearSeries"));
  // The chart takes ownership of both series and the view takes ownership of the chart. Both
  // series stay in the chart for good, and DrawTimeline is handed the pair each time.
  Chart1->addSeries(Series1);
  Chart1->addSeries(YearSeries);
  ChartView = Named(new QChartView(Chart1, this), "ChartView");
  ChartView->setRenderHint(QPainter::Antialiasing);
  StatusLbl = MakeStatusLabel();

  auto* fields = new QHBoxLayout;
  auto* topicLb = new QLabel(QStringLiteral("Topic:"), this);
  topicLb->setBuddy(TopicNumEd);
  TopicNumEd->setMaximumWidth(60);
  DocsCntEd->setMaximumWidth(80);
  for (QWidget* w : std::initializer_list<QWidget*>{topicLb, TopicNumEd, DocsCntLb, DocsCntEd, TimePeriodCb,
                                                    DateFieldLb, DateFieldCb, sBitBtn1, SaveToExcelBtn, SaveChartBtn})
    fields->addWidget(w);
  fields->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(ChartView, 1);
  layout->addWidget(StatusLbl);

  connect(sBitBtn1, &QPushButton::clicked, this, &TTimelineWindow::sBitBtn1Click);
  connect(SaveChartBtn, &QPushButton::clicked, this, &TTimelineWindow::SaveChartBtnClick);
}

TTimelineWindow::~TTimelineWindow() = default;

// The other name has to be emptied, since FormShow and sBitBtn1Click tell words from documents by
// which name is empty. Call this before the window is shown, so that FormShow picks the right
// captions.
void TTimelineWindow::ShowWordsOf(const std::string& sortedPhi) {
  m_TmpFileThetaSortName.clear();
  m_TmpFilePhiSortName = sortedPhi;
  SetDateFieldVisible(false);
}

void TTimelineWindow::ShowDocumentsOf(const std::string& sortedTheta, bool dateFieldVisible) {
  m_TmpFilePhiSortName.clear();
  m_TmpFileThetaSortName = sortedTheta;
  SetDateFieldVisible(dateFieldVisible);
}

void TTimelineWindow::SetDateFieldVisible(bool on) {
  DateFieldCb->setVisible(on);
  DateFieldLb->setVisible(on);
  // The fields by the names of the columns they came from, when the corpus has them.
  const TMainFrm* frm = MainFrm();
  const std::vector<std::string> captions = frm ? ReadFieldCaptions(frm->m_CurrLDABinFile) : std::vector<std::string>{};
  // Runs on each call, as the corpus may have changed since the last one. Only the texts of items
  // 1 to 20 change; "None" and the current choice stay.
  for (int k = 1; k <= 20; ++k) DateFieldCb->setItemText(k, QString::fromStdString(FieldCaption(captions, k)));
}

void TTimelineWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

// Draws an empty chart and drops the last result, so points of a previous file can neither stay on
// screen nor be saved under the new one.
void TTimelineWindow::FormShow() {
  DrawTimeline(Chart1, Series1, YearSeries, TimelineChart{});
  m_last = TimelineResult{};
  const bool docs = !m_TmpFileThetaSortName.empty();
  DocsCntLb->setText(docs ? QStringLiteral("Documents count:") : QStringLiteral("Words count:"));
  setWindowTitle(QString::fromLatin1(docs ? kDocumentsCaption : kWordsCaption));
  StatusLbl->clear();
}

void TTimelineWindow::sBitBtn1Click() {
  TimelineRequest rq;
  // If either field does not read as a number the method returns at once, and the chart and the
  // last result stay as they were.
  if (!ReadInt(TopicNumEd, rq.topic) || !ReadInt(DocsCntEd, rq.count)) return;
  rq.documents = m_TmpFilePhiSortName.empty();
  rq.sortedFile = rq.documents ? m_TmpFileThetaSortName : m_TmpFilePhiSortName;
  // A combo box without a selection reports -1, which max turns into the first entry. Index 2,
  // "Quarter", passes through unchanged.
  rq.period = static_cast<TimelinePeriod>(std::max(0, TimePeriodCb->currentIndex()));
  if (rq.documents) {
    TMainFrm* frm = MainFrm();
    rq.corpus = frm ? frm->m_CurrLDABinFile : std::string();
    // isHidden tells whether the list itself was hidden, while isVisible would also be false when
    // only the window is not on screen. With the list shown, "Field 3" gives 3; with it hidden, a
    // model date column of 5 gives 5, and no main window gives 0.
    rq.dateField = !DateFieldCb->isHidden() ? DateFieldCb->currentIndex() : (frm ? frm->CurrLDADateCol() : 0);
  }
  TimelineResult r = BuildTimeline(rq);
  // A failed build returns before anything is drawn or stored, so the chart and m_last still
  // belong together.
  if (!r.ok) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  TimelineChart spec;
  spec.title = TimelineTitle(rq);
  spec.emptyText = TimelineEmptyText(rq);
  spec.period = rq.period;
  spec.buckets = r.buckets;
  DrawTimeline(Chart1, Series1, YearSeries, spec);
  const QString what = rq.documents ? QStringLiteral("documents") : QStringLiteral("words");
  QString status = QStringLiteral("%1 %2 scanned, %3 with a date, %4 periods")
                       .arg(r.rowsScanned)
                       .arg(what)
                       .arg(r.dated)
                       .arg(r.buckets.size());
  // stopRow counts from 0 and the text from 1, so 11 is reported as row 12; a negative value adds
  // nothing.
  if (r.stopRow >= 0) status += QStringLiteral("; row %1 does not read, the scan stopped there").arg(r.stopRow + 1);
  if (r.buckets.empty()) status = QString::fromStdString(spec.emptyText);
  StatusLbl->setText(status);
  // Comes last because r is moved from here, and the status text above still reads it. The request
  // is stored beside it so that the two describe the same drawing.
  m_last = std::move(r);
  m_lastRequest = rq;
}

void TTimelineWindow::SaveChartBtnClick() {
  // False before the first drawing and again after each FormShow.
  if (!m_last.ok) {
    StatusLbl->setText(QStringLiteral("Nothing to save: press \"Update graph\" first."));
    return;
  }
  QString png = m_saveDialog ? m_saveDialog(this) : QString();
  if (png.isEmpty()) return;
  // A replaced save dialog may return a name without a suffix: "plot" becomes "plot.png", with the
  // points in "plot.csv" beside it. completeBaseName cuts only the last suffix, so "a.b.png" goes
  // with "a.b.csv".
  if (QFileInfo(png).suffix().isEmpty()) png += QStringLiteral(".png");
  const QFileInfo info(png);
  const QString csv = info.absolutePath() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral(".csv");
  QString error;
  std::string csvError;
  // The picture is written first, and if that fails the CSV file is not attempted. If only the CSV
  // fails, error is still empty and takes its text from csvError.
  if (!SaveWidgetPng(ChartView, png, &error) ||
      !WriteTimelineCsv(csv.toUtf8().toStdString(), m_last.buckets, csvError)) {
    if (error.isEmpty()) error = QString::fromStdString(csvError);
    Message(QMessageBox::Critical, QStringLiteral("Error"), error);
    return;
  }
  // The two-argument form fills both placeholders in one pass, so a percent sign in the first path
  // is not taken for a placeholder.
  const QString done = QStringLiteral("Saved %1 and %2").arg(png, csv);
  StatusLbl->setText(done);
  WriteLog(done.toStdString());
}

}  // namespace vardex

/*
 * Builds the sorted-words window and its commands: export, scoring by the sentiment dictionary,
 * colouring the columns by a word list and the timeline. A sort is framed by two calls:
 * PrepareSort releases the old file and sets the caption and the timeline button, BindFile then
 * attaches a file and applies the word forms. The Excel export depends on state left by the
 * sentiment command and refuses to run until SentimentDone() holds.
 */
#include "gui/result_windows/top_words_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/result_windows/fast_grid_result_view.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/widgets/fast_grid.h"
#include "prep/stop_words.h"
#include "results/column_colors.h"

namespace vardex {

namespace {
// The tag is a dynamic property that lets buttons share one handler: SaveToExcelBtnClick reads it
// to choose the layout. The other handlers here do not look at it.
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent, int tag = 0) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("tag", tag);
  return b;
}
}  // namespace

TTopWordsWindow::TTopWordsWindow(QWidget* parent) : TSortedResultWindow("Form5", kCaption, 900, 600, 140, parent) {
  words_number_export_edit = MakeEdit("words_number_export_edit", QStringLiteral("100"));
  bound_prob_edit = MakeEdit("bound_prob_edit", RegionalNumber("0,001"));
  sBitBtn2 = MakeButton("sBitBtn2", QStringLiteral("Sentiment to Excel..."), this, 1);
  sBitBtn3 = MakeButton("sBitBtn3", QStringLiteral("Sentiment"), this, 1);
  sBitBtn4 = MakeButton("sBitBtn4", QStringLiteral("Colors..."), this);
  ShowGraphFrmBtn = MakeButton("ShowGraphFrmBtn", QStringLiteral("Graphics..."), this);
  SaveToExcelBtnOff = MakeButton("SaveToExcelBtnOff", QStringLiteral("Export to Excel..."), this);
  sBitBtn1 = MakeButton("sBitBtn1", QStringLiteral("Topic Distribution"), this);
  SaveToExcelBtnOff->hide();
  sBitBtn1->hide();
  ShowGraphFrmBtn->setEnabled(false);  // only for a Phi of the document dates
  StatusLbl = MakeStatusLabel();

  auto* controls = new QHBoxLayout;
  controls->addWidget(LabeledEdit(QStringLiteral("Number of words for export:"), words_number_export_edit));
  controls->addWidget(LabeledEdit(QStringLiteral("Boundary for probability:"), bound_prob_edit));
  controls->addStretch(1);
  for (QPushButton* b : {sBitBtn2, sBitBtn3, sBitBtn4, ShowGraphFrmBtn, SaveToExcelBtnOff, sBitBtn1})
    controls->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDataGrid, 1);
  layout->addLayout(controls);
  layout->addWidget(StatusLbl);

  // The clicked signal does not carry its button, so the lambdas pass it on for
  // SaveToExcelBtnClick to read the tag from.
  connect(sBitBtn2, &QPushButton::clicked, this, [this] { SaveToExcelBtnClick(sBitBtn2); });
  connect(SaveToExcelBtnOff, &QPushButton::clicked, this, [this] { SaveToExcelBtnClick(SaveToExcelBtnOff); });
  connect(sBitBtn1, &QPushButton::clicked, this, &TTopWordsWindow::sBitBtn1Click);
  connect(sBitBtn3, &QPushButton::clicked, this, &TTopWordsWindow::sBitBtn3Click);
  connect(sBitBtn4, &QPushButton::clicked, this, &TTopWordsWindow::sBitBtn4Click);
  connect(ShowGraphFrmBtn, &QPushButton::clicked, this, &TTopWordsWindow::ShowGraphFrmBtnClick);
}

// The word forms are set after the base class has bound the file, since they apply to the grid's
// new content. The returned value speaks for the binding alone.
bool TTopWordsWindow::BindFile(const std::string& fileName) {
  const bool ok = TSortedResultWindow::BindFile(fileName);
  ShowWordForms(fgDataGrid, TShownWordsGrid::Kind::SortedCells);
  return ok;
}

// The caption is rebuilt from kCaption each time, so suffixes do not pile up: after " A", a sort
// with " B" shows only " B". Called without arguments, it restores the plain caption and disables
// the timeline button.
void TTopWordsWindow::PrepareSort(const QString& captionSuffix, bool timeline) {
  ResetForSort();
  setWindowTitle(QString::fromLatin1(kCaption) + captionSuffix);
  ShowGraphFrmBtn->setEnabled(timeline);
}

// Both export buttons end here and both need a finished sentiment pass. The numbers are read
// before the file dialog, so a bad entry ends the command before a file is chosen.
void TTopWordsWindow::SaveToExcelBtnClick(QObject* sender) {
  if (!SentimentDone()) {
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Sentiment analysis was not completed."));
    return;
  }
  int n = 0;
  double bound = 0;
  if (!ReadExportRows(fgDataGrid, words_number_export_edit, n)) return;
  if (!ReadDouble(bound_prob_edit, bound)) return;
  // Tag 1, as on sBitBtn2, gives SortedPhiSentiment. Tag 0, a null sender or an object without the
  // property, whose toInt() is 0, gives SortedPhi.
  const ExportLayout layout =
      sender && sender->property("tag").toInt() != 0 ? ExportLayout::SortedPhiSentiment : ExportLayout::SortedPhi;
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  // The empty braces stand for the corpus name, which a word export does not pass.
  ExportShown(fgDataGrid, file, {}, n, layout, bound);
}

void TTopWordsWindow::sBitBtn1Click() {
  ShowTopicDistribution(QStringLiteral("Topic distribution according to words"));
}

// The result is not used, as no summary follows the scoring of words, unlike in the documents
// window.
void TTopWordsWindow::sBitBtn3Click() {
  RunSentimentCommand(QStringLiteral("Nothing to score: sort the words first."), "words found in the dictionary",
                      [](const std::string& file, const TSentimentDictionary& d, IProgress& p) {
                        return AddWordSentiment(file, d, &p);
                      });
}

// Colours the topic columns by how many words of a chosen list they hold. The limit n comes from
// the same edit as the export's number of words. A cancelled dialog or an unreadable list leaves
// the present colours alone.
void TTopWordsWindow::sBitBtn4Click() {
  int n = 0;
  if (!ReadInt(words_number_export_edit, n)) return;
  const QString listFile = ResultDialogs().open(this, QStringLiteral("Colors..."));
  if (listFile.isEmpty()) return;
  std::vector<std::string> lines;
  if (!LoadWordList(listFile.toUtf8().toStdString(), lines)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Cannot read ") + listFile);
    return;
  }
  TFastGridResultView view(*fgDataGrid);
  const std::vector<int> counts = CountListedWords(view, n, lines);
  const std::vector<ColumnColor> colors = ColumnColorsForCounts(counts);
  for (size_t c = 0; c < colors.size(); ++c) {
    // Black is set explicitly too, so a column coloured by an earlier list returns to normal when
    // it no longer stands out.
    const QColor font = colors[c] == ColumnColor::Green ? QColor(0, 128, 0)
                        : colors[c] == ColumnColor::Red ? QColor(Qt::red)
                                                        : QColor(Qt::black);
    fgDataGrid->SetColumnsColors(static_cast<int>(c), TColumnsColors{font, QColor(Qt::white)});
  }
  // For an empty range minmax_element returns the end iterator, which must not be dereferenced.
  // With counts of 4, 1 and 7 the text names 1 as the fewest and 7 as the most.
  if (!counts.empty()) {
    const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
    SetStatus(QStringLiteral("Columns coloured by the %1 words of %2: fewest %3 (green), most %4 (red)")
                  .arg(lines.size())
                  .arg(QFileInfo(listFile).fileName())
                  .arg(*lo)
                  .arg(*hi));
  }
}

// Reached from a button that PrepareSort enables only for a timeline sort. The timeline window is
// given its file first and shown afterwards.
void TTopWordsWindow::ShowGraphFrmBtnClick() {
  TTimelineWindow* g = OpenTimelineWindow();
  g->ShowWordsOf(SortedFile());
  ShowTimelineWindow(g);
}

}  // namespace vardex

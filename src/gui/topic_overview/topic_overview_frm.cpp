/*
 * Shows one topic model as a map, a list of topics and word bars, and lets the user name the
 * topics. SetModel takes over the model and fills everything; SelectTopic then keeps map, list,
 * label field and bars on the same topic. Changes of lambda, ranking or FREX weight recompute just
 * the views that depend on them, and SetLabel writes the labels file before it changes m_labels.
 * Topic numbers are zero-based inside and equal the grid row; the user sees them plus one.
 * m_filling and signal blockers keep updates made by the code from being taken for user actions.
 */
#include "gui/topic_overview/topic_overview_frm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/topic_labels.h"
#include "analysis/topic_overview_export.h"
#include "analysis/topic_overview_html.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_overview/relevance_bars_view.h"
#include "gui/topic_overview/topic_map_view.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/window_fit.h"

namespace vardex {
namespace {

// A QPointer turns null by itself when the window is destroyed, so EnsureTopicOverviewFrm then
// builds a new one instead of returning a dangling pointer.
QPointer<TTopicOverviewFrm> g_window;

// These must match the order of the header labels and the column count given to TopicsGrid in the
// constructor.
constexpr int kColTopic = 0, kColShare = 1, kColLabel = 2, kColSuggested = 3, kColWords = 4;
constexpr int kGridWords = 8;  // words per topic in the list

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

TTopicOverviewFrm* TopicOverviewFrm() { return g_window.data(); }

TTopicOverviewFrm* EnsureTopicOverviewFrm() {
  if (!g_window) g_window = new TTopicOverviewFrm(MainFrm());
  return g_window.data();
}

// Creates the widgets with their starting values, lays them out, and connects the signals after
// that, so the starting values do not run the handlers.
TTopicOverviewFrm::TTopicOverviewFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TopicOverviewFrm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  FitToScreen(this);  // the main window's size, or the screen less the frame on a small one

  SourceLbl = new QLabel(this);
  SourceLbl->setObjectName(QStringLiteral("SourceLbl"));
  SourceLbl->setWordWrap(true);
  LayoutCb = new QComboBox(this);
  LayoutCb->setObjectName(QStringLiteral("LayoutCb"));
  // The enum value travels as item data, so handlers and findData do not depend on the order or
  // wording of the entries.
  LayoutCb->addItem(QStringLiteral("Classical MDS"), static_cast<int>(TopicMapLayout::Classical));
  LayoutCb->addItem(QStringLiteral("Metric MDS"), static_cast<int>(TopicMapLayout::Metric));
  MapView = new TTopicMapView(this);
  MapView->setObjectName(QStringLiteral("MapView"));
  // The map knows nothing of words or labels and asks back here. Capturing this is fine as the map
  // is a child of the window and goes with it.
  MapView->ToolTipText = [this](int k) { return TopicToolTip(k); };

  TopicsGrid = new QTableWidget(0, 5, this);
  TopicsGrid->setObjectName(QStringLiteral("TopicsGrid"));
  TopicsGrid->setHorizontalHeaderLabels({QStringLiteral("Topic"), QStringLiteral("Share"), QStringLiteral("Label"),
                                         QStringLiteral("Suggested label"), QStringLiteral("Top words")});
  TopicsGrid->verticalHeader()->hide();
  TopicsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TopicsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers hold for the whole grid; the item flags set in FillTopicsGrid limit editing to
  // the label column.
  TopicsGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  TopicsGrid->horizontalHeader()->setStretchLastSection(true);
  TopicsGrid->setColumnWidth(kColTopic, 50);
  TopicsGrid->setColumnWidth(kColShare, 60);
  TopicsGrid->setColumnWidth(kColLabel, 160);
  TopicsGrid->setColumnWidth(kColSuggested, 190);

  LambdaSlider = new QSlider(Qt::Horizontal, this);
  LambdaSlider->setObjectName(QStringLiteral("LambdaSlider"));
  LambdaSlider->setRange(0, 100);
  LambdaSlider->setSingleStep(1);
  LambdaSlider->setPageStep(10);
  // The slider counts hundredths. Rounding matters because 0.29 * 100 is slightly below 29 in
  // floating point and a plain cast would give 28.
  LambdaSlider->setValue(static_cast<int>(std::lround(m_lambda * 100)));
  LambdaSlider->setToolTip(
      QStringLiteral("Relevance r = \u03bb\u00b7log p(w|k) + (1 \u2212 \u03bb)\u00b7log(p(w|k) / p(w)): at 1 the most "
                     "probable words of "
                     "the topic, at 0 the words most particular to it"));
  LambdaLbl = new QLabel(this);
  LambdaLbl->setObjectName(QStringLiteral("LambdaLbl"));
  LabelEd = new QLineEdit(this);
  LabelEd->setObjectName(QStringLiteral("LabelEd"));
  LabelEd->setPlaceholderText(QStringLiteral("Name of the selected topic"));
  AcceptLabelBtn = MakeButton("AcceptLabelBtn", QStringLiteral("Accept suggestion"), this);
  AcceptLabelBtn->setToolTip(
      QStringLiteral("Name the topic by its suggested label: its most relevant collocation, else the most relevant "
                     "pair of its words that follow each other in the texts, else its two most relevant words"));
  RankCb = new QComboBox(this);
  RankCb->setObjectName(QStringLiteral("RankCb"));
  RankCb->addItem(QStringLiteral("Relevance"), static_cast<int>(Ranking::Relevance));
  RankCb->addItem(QStringLiteral("FREX"), static_cast<int>(Ranking::Frex));
  RankCb->setToolTip(
      QStringLiteral("Relevance: by the slider's \u03bb. FREX: the weighted harmonic mean of a word's rank in the "
                     "topic by probability and by exclusivity (its share of the word's probability over all topics)"));
  FrexWeightSb = new QDoubleSpinBox(this);
  FrexWeightSb->setObjectName(QStringLiteral("FrexWeightSb"));
  FrexWeightSb->setRange(0.0, 1.0);
  FrexWeightSb->setSingleStep(0.05);
  FrexWeightSb->setDecimals(2);
  FrexWeightSb->setValue(m_frexWeight);
  FrexWeightSb->setToolTip(
      QStringLiteral("Weight of exclusivity in FREX (0: probability alone, 1: exclusivity alone)"));
  BarsView = new TRelevanceBarsView(this);
  BarsView->setObjectName(QStringLiteral("BarsView"));

  SaveMapBtn = MakeButton("SaveMapBtn", QStringLiteral("Save map as PNG..."), this);
  SaveBarsBtn = MakeButton("SaveBarsBtn", QStringLiteral("Save bars as PNG..."), this);
  ExportCsvBtn = MakeButton("ExportCsvBtn", QStringLiteral("Export relevance table..."), this);
  ExportCsvBtn->setToolTip(QStringLiteral("The most relevant words of every topic at the slider's \u03bb, as CSV"));
  CrosstabBtn = MakeButton("CrosstabBtn", QStringLiteral("Topics by period and field..."), this);
  CrosstabBtn->setEnabled(false);
  SaveHtmlBtn = MakeButton("SaveHtmlBtn", QStringLiteral("Save overview as web page..."), this);
  SaveHtmlBtn->setToolTip(QStringLiteral(
      "One self-contained page (map, topics, \u03bb slider, relevance bars) that works offline in any browser"));
  StatusLbl = new QLabel(this);
  StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
  StatusLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Left: map over the list of topics. Right: slider, label, bars.
  auto* mapBox = new QWidget(this);
  auto* ml = new QVBoxLayout(mapBox);
  ml->setContentsMargins(0, 0, 0, 0);
  auto* layoutRow = new QHBoxLayout;
  layoutRow->addWidget(new QLabel(QStringLiteral("Map:"), mapBox));
  layoutRow->addWidget(LayoutCb);
  layoutRow->addStretch(1);
  ml->addLayout(layoutRow);
  ml->addWidget(MapView, 1);
  auto* left = new QSplitter(Qt::Vertical, this);
  left->addWidget(mapBox);
  left->addWidget(TopicsGrid);
  left->setStretchFactor(0, 3);
  left->setStretchFactor(1, 2);
  auto* right = new QWidget(this);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  auto* lambdaRow = new QHBoxLayout;
  lambdaRow->addWidget(new QLabel(QStringLiteral("Relevance weight:"), right));
  lambdaRow->addWidget(LambdaSlider, 1);
  lambdaRow->addWidget(LambdaLbl);
  auto* rankRow = new QHBoxLayout;
  rankRow->addWidget(new QLabel(QStringLiteral("Rank words by:"), right));
  rankRow->addWidget(RankCb);
  rankRow->addWidget(new QLabel(QStringLiteral("FREX weight:"), right));
  rankRow->addWidget(FrexWeightSb);
  rankRow->addStretch(1);
  auto* labelRow = new QHBoxLayout;
  labelRow->addWidget(new QLabel(QStringLiteral("Label:"), right));
  labelRow->addWidget(LabelEd, 1);
  labelRow->addWidget(AcceptLabelBtn);
  rl->addLayout(lambdaRow);
  rl->addLayout(rankRow);
  rl->addLayout(labelRow);
  rl->addWidget(BarsView, 1);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(StatusLbl, 1);
  for (QPushButton* b : {CrosstabBtn, SaveMapBtn, SaveBarsBtn, ExportCsvBtn, SaveHtmlBtn}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SourceLbl);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  // Single-shot, and each start while it runs begins the 60 ms anew, so a drag refreshes the words
  // when the slider pauses and not at every step.
  m_lambdaTimer = new QTimer(this);
  m_lambdaTimer->setSingleShot(true);
  m_lambdaTimer->setInterval(60);
  connect(m_lambdaTimer, &QTimer::timeout, this, &TTopicOverviewFrm::ApplyLambda);
  // The label follows each step at once, since it is cheap. Ranking words and suggesting labels is
  // put off during a drag; keyboard or code changes apply directly.
  connect(LambdaSlider, &QSlider::valueChanged, this, [this](int v) {
    LambdaLbl->setText(QStringLiteral("\u03bb = %1").arg(v / 100.0, 0, 'f', 2));
    // While the slider is dragged the words follow a moment later.
    if (LambdaSlider->isSliderDown())
      m_lambdaTimer->start();
    else
      ApplyLambda();
  });
  // Letting go applies the last position without waiting for the timer. If it was applied already,
  // ApplyLambda finds the same value and returns.
  connect(LambdaSlider, &QSlider::sliderReleased, this, &TTopicOverviewFrm::ApplyLambda);
  // Set by hand because the slider got its value before the handler was connected.
  LambdaLbl->setText(QStringLiteral("\u03bb = %1").arg(m_lambda, 0, 'f', 2));
  connect(LayoutCb, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!m_filling && i >= 0) SetLayout(static_cast<TopicMapLayout>(LayoutCb->itemData(i).toInt()));
  });
  connect(RankCb, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!m_filling && i >= 0) SetRanking(static_cast<Ranking>(RankCb->itemData(i).toInt()));
  });
  connect(FrexWeightSb, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!m_filling) SetFrexWeight(v);
  });
  connect(AcceptLabelBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::AcceptSuggestion);
  connect(MapView, &TTopicMapView::TopicClicked, this, &TTopicOverviewFrm::SelectTopic);
  // The row is used as the topic number, which holds as long as the grid is not sorted. The
  // m_filling check stops the cell change made by SelectTopic from calling it again.
  connect(TopicsGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!m_filling && row >= 0) SelectTopic(row);
  });
  // itemChanged reports changes in any column and those made by code, hence both conditions.
  connect(TopicsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!m_filling && item->column() == kColLabel) SetLabel(item->row(), item->text());
  });
  // editingFinished comes on Enter and again when the field loses focus; without the comparison
  // the labels file would be written again for the same text.
  connect(LabelEd, &QLineEdit::editingFinished, this, [this] {
    if (m_selected >= 0 && LabelEd->text().trimmed().toStdString() != m_labels[static_cast<size_t>(m_selected)])
      SetLabel(m_selected, LabelEd->text());
  });
  connect(SaveMapBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::SaveMapBtnClick);
  connect(SaveBarsBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::SaveBarsBtnClick);
  connect(ExportCsvBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::ExportCsvBtnClick);
  connect(CrosstabBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::CrosstabBtnClick);
  connect(SaveHtmlBtn, &QPushButton::clicked, this, &TTopicOverviewFrm::SaveHtmlBtnClick);
  // Until SetModel there is nothing to act on. CrosstabBtn is not listed because SetThetaSource
  // decides its state.
  for (QWidget* w :
       {static_cast<QWidget*>(SaveMapBtn), static_cast<QWidget*>(SaveBarsBtn), static_cast<QWidget*>(ExportCsvBtn),
        static_cast<QWidget*>(SaveHtmlBtn), static_cast<QWidget*>(LabelEd), static_cast<QWidget*>(LambdaSlider), static_cast<QWidget*>(LayoutCb),
        static_cast<QWidget*>(RankCb), static_cast<QWidget*>(FrexWeightSb), static_cast<QWidget*>(AcceptLabelBtn)})
    w->setEnabled(false);
}

TTopicOverviewFrm::~TTopicOverviewFrm() = default;

// Call it after SetModel, which clears both names. The crosstab needs Theta, the corpus and a
// model with at least one topic; if one is lacking, the button is off and its tooltip says what it
// needs.
void TTopicOverviewFrm::SetThetaSource(std::string theta, std::string corpus) {
  m_theta = std::move(theta);
  m_corpus = std::move(corpus);
  const bool on = !m_theta.empty() && !m_corpus.empty() && m_model.K > 0;
  CrosstabBtn->setEnabled(on);
  CrosstabBtn->setToolTip(on ? QStringLiteral("Every topic's mass, documents and mean polarity by period of the "
                                              "documents' dates and by a metadata field, as a table and a heat map")
                             : QStringLiteral("Needs the Theta file of a Gibbs LDA or BigARTM run"));
}

void TTopicOverviewFrm::CrosstabBtnClick() {
  TMainFrm* frm = MainFrm();
  // The result windows belong to the main window, so without either the click does nothing.
  if (m_theta.empty() || !frm || !frm->ResultWindows()) return;
  frm->ResultWindows()->Crosstab().ShowTableOf(m_theta, m_corpus, m_labels);
}

// Replaces the model and all that is derived from it. The order counts: labels and suggestions are
// read before the map and grid that show them, and the first topic is selected last, when its row
// exists. Lambda, ranking and FREX weight carry over from the model shown before.
void TTopicOverviewFrm::SetModel(TopicModel model, TopicOverview overview, TopicLabelSuggester suggester,
                                 const std::string& note) {
  m_model = std::move(model);
  m_overview = std::move(overview);
  m_suggester = std::move(suggester);
  // Depends on the model alone, so it is computed once here and reused for each FREX ranking,
  // whatever the weight.
  m_wordTopicSums = WordTopicSums(m_model);
  SetThetaSource({}, {});  // the opener names the new model's Theta
  m_labelsFile = TopicLabelsFileFor(m_model.phiFile);
  // The rest of the window indexes m_labels by topic number, so it needs one entry per topic,
  // empty for an unnamed one.
  m_labels = ReadTopicLabels(m_labelsFile, m_model.K);
  m_suggestions = m_suggester.Suggest(m_model, m_overview.wordProb, m_lambda);
  QString source = QString::fromStdString(m_model.description);
  if (!note.empty()) source += QStringLiteral("\nLabel suggestions: ") + QString::fromStdString(note) + ".";
  if (TopicLabelsOlderThan(m_labelsFile, m_model.phiFile))
    source += QStringLiteral(
        "\nThe labels were saved before the topics were last written: they may name the "
        "topics of an earlier run.");
  SourceLbl->setText(source);
  SourceLbl->setToolTip(QStringLiteral("Topics: %1\nLabels: %2")
                            .arg(QString::fromStdString(m_model.phiFile), QString::fromStdString(m_labelsFile)));
  {
    // Showing the layout of the new overview must not count as the user's choice, or the topics
    // would be placed again.
    m_filling = true;
    QSignalBlocker block(LayoutCb);
    LayoutCb->setCurrentIndex(LayoutCb->findData(static_cast<int>(m_overview.layout)));
    m_filling = false;
  }
  ShowMap();
  FillTopicsGrid();
  const bool any = m_model.K > 0;
  for (QWidget* w :
       {static_cast<QWidget*>(SaveMapBtn), static_cast<QWidget*>(SaveBarsBtn), static_cast<QWidget*>(ExportCsvBtn),
        static_cast<QWidget*>(SaveHtmlBtn), static_cast<QWidget*>(LabelEd), static_cast<QWidget*>(LambdaSlider), static_cast<QWidget*>(LayoutCb),
        static_cast<QWidget*>(RankCb)})
    w->setEnabled(any);
  // The weight has an effect on the FREX ranking alone, so it stays disabled under relevance even
  // when a model is loaded.
  FrexWeightSb->setEnabled(any && m_ranking == Ranking::Frex);
  m_selected = -1;
  // For a model without topics, -1 passes the range check in SelectTopic and clears the label
  // field, the map selection and the bars.
  SelectTopic(any ? 0 : -1);
  ShowStatus(QString());
}

// Rebuilds the map data from the model, the positions and the labels, so it has to run after a
// change to any of them. The selection is put back if the topic still exists.
void TTopicOverviewFrm::ShowMap() {
  const int selected = MapView->Selected();
  MapView->SetData(MakeTopicMapData(m_model, m_overview, m_labels));
  MapView->SetSelected(selected < m_model.K ? selected : -1);
  LayoutCb->setToolTip(
      QStringLiteral(
          "How the topics are placed by their Jensen\u2013Shannon distances: classical MDS, or metric MDS, which "
          "refines "
          "it so that topics at nearly equal distances do not land on top of each other.\nStress of this placement: %1 "
          "(0: the map keeps the distances exactly)")
          .arg(m_overview.stress, 0, 'f', 3));
}

void TTopicOverviewFrm::SetLayout(TopicMapLayout layout) {
  // Without topics there is nothing to place, and the same layout would give no new map.
  if (layout == m_overview.layout || m_model.K == 0) return;
  // Works on m_overview in place. Only the positions are renewed, so the map is redrawn and the
  // grid and bars stay as they are.
  PlaceTopics(m_overview, layout);
  {
    QSignalBlocker block(LayoutCb);
    LayoutCb->setCurrentIndex(LayoutCb->findData(static_cast<int>(layout)));
  }
  ShowMap();
}

// Builds one row per topic, with the words and suggestions left empty for the two Refresh calls at
// the end. Those can later renew their columns alone, without new rows.
void TTopicOverviewFrm::FillTopicsGrid() {
  m_filling = true;
  {
    QSignalBlocker block(TopicsGrid);
    // Removes the cells but keeps the header items, whose texts the Refresh methods change later.
    TopicsGrid->clearContents();
    TopicsGrid->setRowCount(m_model.K);
    for (int k = 0; k < m_model.K; ++k) {
      auto* number = new QTableWidgetItem(QString::number(k + 1));
      number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Shares are fractions: 0.1234 is shown as 12.3%.
      auto* share =
          new QTableWidgetItem(QStringLiteral("%1%").arg(100.0 * m_model.shares[static_cast<size_t>(k)], 0, 'f', 1));
      share->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      auto* label = new QTableWidgetItem(QString::fromStdString(m_labels[static_cast<size_t>(k)]));
      // The one column with the editable flag; an edit here arrives in SetLabel through
      // itemChanged.
      label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      label->setToolTip(QStringLiteral("Double-click to name the topic"));
      auto* suggested = new QTableWidgetItem;
      suggested->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      suggested->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      auto* words = new QTableWidgetItem;
      words->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      TopicsGrid->setItem(k, kColTopic, number);
      TopicsGrid->setItem(k, kColShare, share);
      TopicsGrid->setItem(k, kColLabel, label);
      TopicsGrid->setItem(k, kColSuggested, suggested);
      TopicsGrid->setItem(k, kColWords, words);
    }
  }
  m_filling = false;
  // Both methods set m_filling and clear it when done. It is a plain flag and not a counter, so
  // calling them inside the block above would end its protection early.
  RefreshTopWords();
  RefreshSuggestions();
}

// Renews the word column and its header after a change of lambda, ranking or weight. The header
// names the value in use, so the list can be read without looking at the controls.
void TTopicOverviewFrm::RefreshTopWords() {
  m_filling = true;
  {
    QSignalBlocker block(TopicsGrid);
    TopicsGrid->horizontalHeaderItem(kColWords)->setText(
        m_ranking == Ranking::Frex ? QStringLiteral("Words by FREX (weight %1)").arg(m_frexWeight, 0, 'f', 2)
                                   : QStringLiteral("Most relevant words (\u03bb = %1)").arg(m_lambda, 0, 'f', 2));
    for (int k = 0; k < m_model.K; ++k) {
      QStringList words;
      for (const RankedWord& w : RankedWords(k, kGridWords))
        words << QString::fromStdString(m_model.words[static_cast<size_t>(w.word)]);
      if (QTableWidgetItem* item = TopicsGrid->item(k, kColWords)) item->setText(words.join(QLatin1Char(' ')));
    }
  }
  m_filling = false;
}

// The common path for map clicks, grid rows and SetModel. -1 means no topic; other numbers out of
// range are ignored and leave the selection unchanged.
void TTopicOverviewFrm::SelectTopic(int k) {
  if (k < -1 || k >= m_model.K) return;
  m_selected = k;
  MapView->SetSelected(k);
  m_filling = true;
  // Moves the grid only if its row differs, so a user's click in another column keeps its cell.
  // The flag is needed because setCurrentCell emits currentCellChanged, whose handler calls this
  // method.
  if (k >= 0 && TopicsGrid->currentRow() != k) TopicsGrid->setCurrentCell(k, kColTopic);
  m_filling = false;
  {
    QSignalBlocker block(LabelEd);
    LabelEd->setText(k >= 0 ? QString::fromStdString(m_labels[static_cast<size_t>(k)]) : QString());
  }
  ShowSuggestion();
  RefreshBars();
}

void TTopicOverviewFrm::SetLambda(double lambda) {
  LambdaSlider->setValue(static_cast<int>(std::lround(std::clamp(lambda, 0.0, 1.0) * 100)));
  // If setValue has already applied the value through the handler, this returns early. It matters
  // when the slider is held down, as the handler then merely starts the timer.
  ApplyLambda();
}

void TTopicOverviewFrm::ApplyLambda() {
  // A pending timer would just repeat this work.
  m_lambdaTimer->stop();
  const double lambda = LambdaSlider->value() / 100.0;
  // An exact comparison works since m_lambda was stored from this same division, and equal slider
  // steps give equal values.
  if (lambda == m_lambda) return;
  m_lambda = lambda;
  RefreshBars();
  RefreshTopWords();
  // The suggestions are the most relevant at this lambda.
  m_suggestions = m_suggester.Suggest(m_model, m_overview.wordProb, m_lambda);
  RefreshSuggestions();
}

// The one place that picks the ranking for the word column and the map tooltip, so the two agree.
// RefreshBars makes the same choice for the bars and must be changed along with it.
std::vector<RankedWord> TTopicOverviewFrm::RankedWords(int k, int n) const {
  if (m_ranking == Ranking::Frex)
    return TopWordsByFrex(m_model, m_wordTopicSums, m_overview.wordProb, k, m_frexWeight, n, m_lambda);
  return TopWordsByRelevance(m_model, m_overview.wordProb, k, m_lambda, n);
}

// Serves both the combo box and callers in code. The box is brought in line with signals blocked,
// so it does not call back here.
void TTopicOverviewFrm::SetRanking(Ranking ranking) {
  if (RankCb->currentIndex() != RankCb->findData(static_cast<int>(ranking))) {
    QSignalBlocker block(RankCb);
    RankCb->setCurrentIndex(RankCb->findData(static_cast<int>(ranking)));
  }
  // Comes before the early return so that the box has the right state even when the ranking stays
  // the same.
  FrexWeightSb->setEnabled(m_model.K > 0 && ranking == Ranking::Frex);
  if (ranking == m_ranking) return;
  m_ranking = ranking;
  RefreshBars();
  RefreshTopWords();
}

void TTopicOverviewFrm::SetFrexWeight(double weight) {
  weight = std::clamp(weight, 0.0, 1.0);
  // The box keeps two decimals, so 0.123 shows as 0.12 while m_frexWeight holds 0.123. With
  // signals blocked, the rounded value does not come back as a new weight.
  if (FrexWeightSb->value() != weight) {
    QSignalBlocker block(FrexWeightSb);
    FrexWeightSb->setValue(weight);
  }
  if (weight == m_frexWeight) return;
  m_frexWeight = weight;
  // Under relevance nothing shown depends on the weight; it is kept for the next switch to FREX.
  if (m_ranking != Ranking::Frex) return;
  RefreshBars();
  RefreshTopWords();
}

// Gives an empty suggestion for -1 or a topic without an entry, so callers test the label and not
// the index. The reference into m_suggestions holds only until the next Suggest result replaces
// the list.
const TopicLabelSuggestion& TTopicOverviewFrm::Suggestion(int k) const {
  static const TopicLabelSuggestion none;
  return k >= 0 && static_cast<size_t>(k) < m_suggestions.size() ? m_suggestions[static_cast<size_t>(k)] : none;
}

// Shows m_suggestions without computing them, so the caller must renew the list first. It ends
// with ShowSuggestion because the selected topic's suggestion may have changed too.
void TTopicOverviewFrm::RefreshSuggestions() {
  m_filling = true;
  {
    QSignalBlocker block(TopicsGrid);
    TopicsGrid->horizontalHeaderItem(kColSuggested)
        ->setText(QStringLiteral("Suggestion (\u03bb = %1)").arg(m_lambda, 0, 'f', 2));
    for (int k = 0; k < m_model.K; ++k)
      if (QTableWidgetItem* item = TopicsGrid->item(k, kColSuggested)) {
        const TopicLabelSuggestion& s = Suggestion(k);
        item->setText(QString::fromStdString(s.label));
        item->setToolTip(s.label.empty() ? QString()
                                         : QStringLiteral("Suggested from its %1").arg(TopicLabelKindName(s.kind)));
      }
  }
  m_filling = false;
  ShowSuggestion();
}

// Offers the suggestion as placeholder text and sets the accept button. It must run after a change
// of selection, suggestions or label, since the button depends on all three.
void TTopicOverviewFrm::ShowSuggestion() {
  const TopicLabelSuggestion& s = Suggestion(m_selected);
  const QString text = QString::fromStdString(s.label);
  LabelEd->setPlaceholderText(text.isEmpty() ? QStringLiteral("Name of the selected topic")
                                             : QStringLiteral("Suggested: %1").arg(text));
  // The suggestion is cleaned before comparing, because SetLabel stores the cleaned form;
  // otherwise the button could stay enabled after accepting. The order of the tests matters too:
  // m_labels is indexed only after a topic is selected and a suggestion found.
  const bool differs =
      m_selected >= 0 && !s.label.empty() && CleanTopicLabel(s.label) != m_labels[static_cast<size_t>(m_selected)];
  AcceptLabelBtn->setEnabled(differs);
  AcceptLabelBtn->setToolTip(differs ? QStringLiteral("Name topic %1 \u201c%2\u201d").arg(m_selected + 1).arg(text)
                                     : QStringLiteral("The selected topic has no other suggestion"));
}

// Goes through SetLabel, so an accepted suggestion is cleaned and saved like a typed name. False
// means there was nothing to accept or the file could not be written.
bool TTopicOverviewFrm::AcceptSuggestion() {
  const TopicLabelSuggestion& s = Suggestion(m_selected);
  if (m_selected < 0 || s.label.empty()) return false;
  return SetLabel(m_selected, QString::fromStdString(s.label));
}

// Renews the bars for the selected topic. With no selection, -1 and an empty label are passed on,
// and m_labels is not indexed.
void TTopicOverviewFrm::RefreshBars() {
  const std::string label = m_selected >= 0 ? m_labels[static_cast<size_t>(m_selected)] : std::string();
  BarsView->SetData(
      m_ranking == Ranking::Frex
          ? MakeFrexBarsData(m_model, m_overview, m_wordTopicSums, m_selected, m_frexWeight, label, kOverviewTopWords)
          : MakeRelevanceBarsData(m_model, m_overview, m_selected, m_lambda, label, kOverviewTopWords));
}

// Saves first and changes the window after: the new label goes into a copy of the list, and
// m_labels takes it over only once the file is written. A failed write thus leaves memory and file
// name list as before, and the cell and field go back to the stored text. True means the label is
// saved, even if it equals the old one.
bool TTopicOverviewFrm::SetLabel(int k, const QString& text) {
  if (k < 0 || k >= m_model.K) return false;
  std::vector<std::string> labels = m_labels;
  // Cleaned before writing, so the file, m_labels and the views hold the same text.
  labels[static_cast<size_t>(k)] = CleanTopicLabel(text.toStdString());
  std::string error;
  if (!WriteTopicLabels(m_labelsFile, labels, error)) {
    const QString why = QStringLiteral("The labels could not be saved: %1").arg(QString::fromStdString(error));
    ShowStatus(why, true);
    TopicOverviewDialogs().error(this, QStringLiteral("Error"), why);
    // The list and the field show the stored label again.
    m_filling = true;
    // The user's edit is already in the cell, so it has to be undone; signals are blocked as the
    // change would otherwise arrive as another edit and try to save again.
    if (QTableWidgetItem* item = TopicsGrid->item(k, kColLabel)) {
      QSignalBlocker block(TopicsGrid);
      item->setText(QString::fromStdString(m_labels[static_cast<size_t>(k)]));
    }
    m_filling = false;
    if (k == m_selected) {
      QSignalBlocker block(LabelEd);
      LabelEd->setText(QString::fromStdString(m_labels[static_cast<size_t>(k)]));
    }
    return false;
  }
  m_labels = std::move(labels);
  const QString stored = QString::fromStdString(m_labels[static_cast<size_t>(k)]);
  m_filling = true;
  // The stored text can differ from what was typed because of the cleaning, and the label may have
  // come from the field or a suggestion. The cell is written only when it differs.
  if (QTableWidgetItem* item = TopicsGrid->item(k, kColLabel); item && item->text() != stored) {
    QSignalBlocker block(TopicsGrid);
    item->setText(stored);
  }
  m_filling = false;
  if (k == m_selected && LabelEd->text() != stored) {
    QSignalBlocker block(LabelEd);
    LabelEd->setText(stored);
  }
  // Map and bars carry the label in their data, so both are rebuilt. ShowSuggestion follows
  // because the new name may now equal the suggestion.
  ShowMap();
  RefreshBars();
  ShowSuggestion();
  ShowStatus(QStringLiteral("Label of topic %1 saved in %2").arg(k + 1).arg(QString::fromStdString(m_labelsFile)));
  return true;
}

// Called by the map for the topic under the mouse. The words are ranked at that moment, so the tip
// follows lambda, ranking and weight without being refreshed.
QString TTopicOverviewFrm::TopicToolTip(int k) const {
  if (k < 0 || k >= m_model.K) return {};
  QStringList words;
  for (const RankedWord& w : RankedWords(k, 10))
    words << QString::fromStdString(m_model.words[static_cast<size_t>(w.word)]);
  const QString ranking = m_ranking == Ranking::Frex ? QStringLiteral("FREX weight %1").arg(m_frexWeight, 0, 'f', 2)
                                                     : QStringLiteral("\u03bb = %1").arg(m_lambda, 0, 'f', 2);
  QString tip = QStringLiteral("%1\nShare of the tokens: %2%\nTop words (%3): %4")
                    .arg(QString::fromStdString(TopicTitle(k + 1, m_labels[static_cast<size_t>(k)])))
                    .arg(100.0 * m_model.shares[static_cast<size_t>(k)], 0, 'f', 1)
                    .arg(ranking)
                    .arg(words.join(QStringLiteral(", ")));
  const TopicLabelSuggestion& s = Suggestion(k);
  if (!s.label.empty()) tip += QStringLiteral("\nSuggested label: %1").arg(QString::fromStdString(s.label));
  return tip;
}

void TTopicOverviewFrm::SaveMapBtnClick() {
  if (m_model.K == 0) return;
  const QString file = TopicOverviewDialogs().save(this, QStringLiteral("Save topic map as PNG"),
                                                   QStringLiteral("PNG images (*.png)"), QStringLiteral("png"));
  if (file.isEmpty()) return;
  // A copy, so the title appears in the saved picture and not in the window's map.
  TopicMapData map = MapView->Data();
  map.title = QStringLiteral("Topic map: %1 topics").arg(m_model.K);
  // Takes the larger of each side: a map of 1200 by 500 is saved as 1200 by 700, so a small window
  // still gives a usable picture.
  const QSize size = MapView->size().expandedTo(QSize(900, 700));
  std::string error;
  if (!SaveTopicMapPng(file.toStdString(), map, size, m_selected, error)) {
    ShowStatus(QString::fromStdString(error), true);
    TopicOverviewDialogs().error(this, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  ShowStatus(QStringLiteral("Wrote %1").arg(file));
}

void TTopicOverviewFrm::SaveBarsBtnClick() {
  // The picture shows the selected topic, so a loaded model alone is not enough.
  if (m_selected < 0) return;
  const QString file = TopicOverviewDialogs().save(this, QStringLiteral("Save word bars as PNG"),
                                                   QStringLiteral("PNG images (*.png)"), QStringLiteral("png"));
  if (file.isEmpty()) return;
  // The least height grows with the rows: 30 words need 24 * 30 + 90 = 810 pixels. A larger widget
  // keeps its own size.
  const QSize size = BarsView->size().expandedTo(QSize(700, 24 * BarsView->Data().size() + 90));
  std::string error;
  if (!SaveRelevanceBarsPng(file.toStdString(), BarsView->Data(), size, error)) {
    ShowStatus(QString::fromStdString(error), true);
    TopicOverviewDialogs().error(this, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  ShowStatus(QStringLiteral("Wrote %1").arg(file));
}

void TTopicOverviewFrm::ExportCsvBtnClick() {
  if (m_model.K == 0) return;
  const QString file = TopicOverviewDialogs().save(this, QStringLiteral("Export relevance table"),
                                                   QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
  if (file.isEmpty()) return;
  std::string error;
  // The table is written for m_lambda even while the window ranks by FREX; neither the ranking nor
  // the FREX weight is passed.
  if (!WriteRelevanceCsv(file.toStdString(), m_model, m_overview, m_labels, m_lambda, kOverviewTopWords, error)) {
    ShowStatus(QString::fromStdString(error), true);
    TopicOverviewDialogs().error(this, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  ShowStatus(QStringLiteral("Wrote %1 (%2 words of each of %3 topics, \u03bb = %4)")
                 .arg(file)
                 .arg(kOverviewTopWords)
                 .arg(m_model.K)
                 .arg(m_lambda, 0, 'f', 2));
}

void TTopicOverviewFrm::SaveHtmlBtnClick() {
  if (m_model.K == 0) return;
  const QString file = TopicOverviewDialogs().save(this, QStringLiteral("Save overview as web page"),
                                                   QStringLiteral("Web pages (*.html)"), QStringLiteral("html"));
  if (file.isEmpty()) return;
  TopicOverviewHtmlOptions options;
  // The page gets the window's current lambda; the choice of ranking is not handed over.
  options.lambda = m_lambda;
  std::string error;
  if (!WriteTopicOverviewHtml(m_model, m_overview, m_labels, options, file.toUtf8().toStdString(), error)) {
    ShowStatus(QString::fromStdString(error), true);
    TopicOverviewDialogs().error(this, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  ShowStatus(QStringLiteral("Wrote %1").arg(file));
}

void TTopicOverviewFrm::ShowStatus(const QString& text, bool error) {
  // The empty style sheet removes the red of an earlier error, which would otherwise stay on the
  // next message.
  StatusLbl->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
  StatusLbl->setText(text);
}

}  // namespace vardex

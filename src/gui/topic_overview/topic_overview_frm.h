// The "Topic overview" window: the whole model at once, beside the result
// windows. Left, the topic map (circles placed by the Jensen-Shannon
// distances of the topics, area = share of the tokens; hover shows a topic's
// top words, a click selects it) above the list of topics with their labels;
// right, the most relevant words of the selected topic as bars, with the
// relevance weight lambda on a slider (or ranked by FREX, with the weight of
// exclusivity), and the label of the selected topic. Every topic has a
// suggested label (analysis/topic_label_suggestions.h), shown in the label
// field and the list until the topic is named; "Accept suggestion" names it
// so. Labels are saved beside the model's topic file as soon as they are
// edited or accepted, never before. The map and the bars export as PNG, the
// relevance table as CSV. For a model with a Theta file, "Topics by period
// and field..." opens that window on it.
#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "analysis/topic_label_suggestions.h"
#include "analysis/topic_overview.h"
#include "gui/topic_overview/topic_overview_dialogs.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace vardex {

class TTopicMapView;
class TRelevanceBarsView;

class TTopicOverviewFrm : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Topic overview";
  explicit TTopicOverviewFrm(QWidget* parent = nullptr);
  ~TTopicOverviewFrm() override;

  // Shows a model and its overview; the labels are read from beside its
  // topic file, the suggestions come from `suggester` (made for this model;
  // `note` says what it lacked, shown in the source line). The first topic
  // is selected.
  void SetModel(TopicModel model, TopicOverview overview, TopicLabelSuggester suggester = {},
                const std::string& note = {});
  const TopicModel& Model() const { return m_model; }
  const TopicOverview& Overview() const { return m_overview; }
  const std::vector<std::string>& Labels() const { return m_labels; }
  // The Theta file and corpus of the model shown (empty: none, as for HDP).
  void SetThetaSource(std::string theta, std::string corpus);

  int SelectedTopic() const { return m_selected; }
  void SelectTopic(int k);
  double Lambda() const { return m_lambda; }
  // Moves the slider (0..1 in steps of 0.01) and ranks the words anew.
  void SetLambda(double lambda);
  // Places the topics anew (the combo box "Map:").
  void SetLayout(TopicMapLayout layout);
  // How the words are ranked (the combo box "Rank words by:"): relevance at
  // lambda, or FREX at the weight of exclusivity (0..1).
  enum class Ranking { Relevance, Frex };
  void SetRanking(Ranking ranking);
  Ranking CurrentRanking() const { return m_ranking; }
  void SetFrexWeight(double weight);
  double FrexWeight() const { return m_frexWeight; }
  // The suggested label of topic k (from 0) at the current lambda.
  const TopicLabelSuggestion& Suggestion(int k) const;
  // Names the selected topic by its suggestion ("Accept suggestion").
  bool AcceptSuggestion();
  // Names topic k (from 0) and saves the labels file; false (with the reason
  // shown) when it cannot be written.
  bool SetLabel(int k, const QString& label);

  void SaveMapBtnClick();
  void SaveBarsBtnClick();
  void ExportCsvBtnClick();
  void SaveHtmlBtnClick();
  void CrosstabBtnClick();

  // The hover text of a topic on the map.
  QString TopicToolTip(int k) const;

private:
  QLabel* SourceLbl = nullptr;    // what the model is, and a note on stale labels
  QComboBox* LayoutCb = nullptr;  // "Classical MDS", "Metric MDS"
  TTopicMapView* MapView = nullptr;
  QTableWidget* TopicsGrid = nullptr;  // Topic, Share, Label (editable), Top words
  QSlider* LambdaSlider = nullptr;     // 0..100: lambda in hundredths
  QLabel* LambdaLbl = nullptr;
  QLineEdit* LabelEd = nullptr;            // label of the selected topic (its suggestion as placeholder)
  QPushButton* AcceptLabelBtn = nullptr;   // "Accept suggestion"
  QComboBox* RankCb = nullptr;             // "Relevance", "FREX"
  QDoubleSpinBox* FrexWeightSb = nullptr;  // weight of exclusivity in FREX
  TRelevanceBarsView* BarsView = nullptr;
  QPushButton* SaveMapBtn = nullptr;    // "Save map as PNG..."
  QPushButton* SaveBarsBtn = nullptr;   // "Save bars as PNG..."
  QPushButton* ExportCsvBtn = nullptr;  // "Export relevance table..."
  QPushButton* SaveHtmlBtn = nullptr;   // "Save overview as web page..."
  QPushButton* CrosstabBtn = nullptr;   // "Topics by period and field..."
  QLabel* StatusLbl = nullptr;

  void ApplyLambda();
  void RefreshBars();
  void RefreshTopWords();
  void FillTopicsGrid();
  void ShowStatus(const QString& text, bool error = false);
  void ShowMap();
  void RefreshSuggestions();
  void ShowSuggestion();
  std::vector<RankedWord> RankedWords(int k, int n) const;

  TopicModel m_model;
  TopicOverview m_overview;
  std::vector<std::string> m_labels;
  std::string m_labelsFile;
  std::string m_theta, m_corpus;  // the model's Theta file and corpus, when it has them
  int m_selected = -1;
  double m_lambda = kDefaultRelevanceLambda;
  Ranking m_ranking = Ranking::Relevance;
  double m_frexWeight = 0.5;
  std::vector<double> m_wordTopicSums;  // for FREX
  TopicLabelSuggester m_suggester;
  std::vector<TopicLabelSuggestion> m_suggestions;
  bool m_filling = false;
  QTimer* m_lambdaTimer = nullptr;  // follows a dragged slider without ranking at every pixel
};

// The one window, created on first use and alive until the program ends
// (nullptr before).
TTopicOverviewFrm* TopicOverviewFrm();
TTopicOverviewFrm* EnsureTopicOverviewFrm();

}  // namespace vardex

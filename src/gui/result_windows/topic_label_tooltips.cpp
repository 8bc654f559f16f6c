/*
 * Shows topic labels as tips over grid headers. Installing puts an event filter on the header's
 * viewport; each tool-tip event there is turned into a column, and the column into a text read
 * from the labels of the main window's current Phi file.
 */
#include "gui/result_windows/topic_label_tooltips.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include "analysis/topic_labels.h"
#include "gui/shell/main_frm.h"
#include "gui/widgets/fast_grid.h"

namespace vardex {
namespace {

// Answers the tool-tip events of a header's viewport.
class THeaderTipFilter : public QObject {
public:
  THeaderTipFilter(QHeaderView* header) : QObject(header), m_header(header) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ToolTip || watched != m_header->viewport()) return false;
    auto* help = static_cast<QHelpEvent*>(e);
    // The logical index stays with a column that the user has moved; it is -1 where there is no
    // column.
    const int col = m_header->logicalIndexAt(help->pos());
    const QString tip = col >= 0 ? TopicHeaderToolTip(col) : QString();
    if (tip.isEmpty()) {
      // A tip left from a neighbouring column must go when this one has no text.
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(help->globalPos(), tip, m_header->viewport());
    return true;
  }

private:
  QHeaderView* m_header;
};

}  // namespace

QString TopicHeaderToolTip(int col) {
  const TMainFrm* frm = MainFrm();
  if (!frm || col < 0 || frm->m_TmpFilePhiName.empty()) return {};
  const std::vector<std::string> labels = ReadTopicLabelsFor(frm->m_TmpFilePhiName, col + 1);
  const std::string& label = labels[static_cast<size_t>(col)];
  return label.empty() ? QString() : QString::fromStdString(TopicTitle(col + 1, label));
}

void InstallTopicLabelToolTips(TFastGrid* grid) {
  if (!grid || grid->property("topicLabelTips").toBool()) return;
  grid->setProperty("topicLabelTips", true);
  QHeaderView* header = grid->horizontalHeader();
  // The header owns the filter, so both end together.
  header->viewport()->installEventFilter(new THeaderTipFilter(header));
}

}  // namespace vardex

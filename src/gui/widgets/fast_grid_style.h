// The appearance of a fast grid, as plain values: per-column colours, the
// text alignments and the colours of its areas.
#pragma once
#include <QColor>

namespace vardex {

struct TColumnsColors {
  QColor FontColor;
  QColor BackColor;
  bool operator==(const TColumnsColors&) const = default;
};

// Text alignments of the data cells, the numbering column and the header.
struct TAlignments {
  Qt::Alignment Data = Qt::AlignLeft;
  Qt::Alignment FixedColText = Qt::AlignRight;
  Qt::Alignment HeaderText = Qt::AlignHCenter;
  bool operator==(const TAlignments&) const = default;
};

// Colours of the area outside the cells, the data cells, the editor and the
// fixed cells (header row and numbering column).
struct TColors {
  QColor Background{128, 128, 128};
  QColor DataCells{Qt::white};
  QColor DataEditor{Qt::white};
  QColor FixedCells;  // invalid: the system's button face
  bool EditorEqCells = true;
  bool operator==(const TColors&) const = default;
};

}  // namespace vardex

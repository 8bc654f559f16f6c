#include "gui/result_windows/topic_chart_window.h"

#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QVBoxLayout>

namespace vardex {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(900, 600);
  Chart1 = new QChart;
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Series1 = new QHorizontalBarSeries;
  Series1->setObjectName(QStringLiteral("Series1"));
  Chart1->addSeries(Series1);
  ChartView = new QChartView(Chart1, this);
  ChartView->setObjectName(QStringLiteral("ChartView"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ChartView);
  Form1 = this;
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::ClearSeries() { Series1->clear(); }

}  // namespace vardex

/*
 * Builds the Gibbs LDA page's controls and turns clicks on them into calls on a run controller.
 * The constructor works in a fixed order: dialog callbacks, toolbar, parameter groups, charts,
 * controller, signal connections. The later steps use widget pointers that the earlier ones set.
 * ReadControls is handed to the controller as a callback and turns the widgets into one plain
 * struct. Results come back through the shared TModelTabs object, whose runEnded and corpusLoaded
 * signals redraw the quality chart. File choices pass through the replaceable callbacks in
 * m_dialogs, where an empty path means that nothing is done.
 */
#include "gui/topic_models/gibbs_lda_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "gui/shell/main_frm.h"
#include "gui/topic_models/fix_topics_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/topic_models/quality_chart.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "gui/widgets/ratio_chart.h"
#include "gui/widgets/save_dialog1.h"
#include "models/gibbs_priors.h"
#include "platform/format_settings.h"
#include "platform/opencl_devices.h"

namespace vardex {
namespace {

// Creates a field without a parent; the layout that takes it in gives it one. No validator is set,
// so ReadControls passes on whatever text was typed and the receiver has to parse it.
QLineEdit* Edit(const char* name, const std::string& text) {
  auto* e = Named(new QLineEdit(QString::fromStdString(text)), name);
  e->setMaximumWidth(110);
  return e;
}

// Runs a save dialog that lives on the stack and returns the first chosen path, or an empty string
// if RunFileDialog gives back no files. fieldText is passed through to RunFileDialog; the template
// file dialog uses it to hand over the path already in the field.
QString SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix, const char* name,
                 const QString& fieldText = {}) {
  QFileDialog dlg(parent, title);
  dlg.setObjectName(QString::fromLatin1(name));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilters({filter});
  // QFileDialog appends this to a typed name that has no suffix: with "csv", the name "report"
  // becomes "report.csv".
  dlg.setDefaultSuffix(suffix);
  const QStringList files = RunFileDialog(dlg, fieldText);
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

TGibbsLdaPage* GibbsLdaPage(TMainFrm& frm) { return frm.Parts().gibbsLda; }

// The frame is the QObject parent and so deletes the page. Both frm and tabs are kept as
// references and must outlive it. The tab from frm.GibbsLdaTab() must already exist, since its
// toolbar and thread field are used here.
TGibbsLdaPage::TGibbsLdaPage(TMainFrm& frm, TModelTabs& tabs) : QObject(&frm), m_frm(frm), m_tabs(tabs) {
  setObjectName(QStringLiteral("gibbsLdaPage"));
  m_dialogs.saveChart = [](QWidget* parent) {
    // CreateSaveDialog1 returns a heap object. The unique_ptr destroys it as soon as the path is
    // known; as a child of the parent window alone it would stay alive until that window goes.
    std::unique_ptr<QFileDialog> dlg(
        CreateSaveDialog1(parent, QStringLiteral("Save chart data (along Y axis)"), {QStringLiteral(" (*.txt)")}));
    dlg->setDefaultSuffix(QStringLiteral("txt"));
    const QStringList files = RunFileDialog(*dlg);
    return files.isEmpty() ? QString() : files.first();
  };
  m_dialogs.saveQuality = [](QWidget* parent) {
    return SaveFile(parent, QStringLiteral("Save quality report"), QStringLiteral("CSV files (*.csv)"),
                    QStringLiteral("csv"), "gldaSaveQualityDlg");
  };
  // Captures the page because the current text of the template field is read when the dialog
  // opens. The field doesn't exist yet at this point, so the callback must not be called before
  // BuildParams has run.
  m_dialogs.templateFile = [this](QWidget* parent) {
    return SaveFile(parent, QStringLiteral("Template file for results"), QStringLiteral("Vardex LDA files (*.vdlda)"),
                    QStringLiteral("vdlda"), "MultTopicsOutFileDlg", MultTopicsOutFileEd->text());
  };
  m_dialogs.fixTopics = [](QWidget* parent, const QString& table) {
    TFixTopicsFrm dlg(parent);
    // The main window is looked up when the dialog opens. Without one, the dialog still runs, just
    // without a word map.
    if (TMainFrm* frm = MainFrm()) dlg.SetWordMap(&frm->m_ModelWordMap);
    dlg.SetTableFile(table.toStdString());
    dlg.exec();
  };

  TGibbsLdaTab* tab = frm.GibbsLdaTab();
  Run_Button = tab->AddToolCommand("Run_Button", QStringLiteral("Run simulation"));
  stop_Button = tab->AddToolCommand("stop_Button", QStringLiteral("Stop simulation"));
  // No run exists yet. Disabling the default action also disables the tool button that shows it.
  stop_Button->defaultAction()->setEnabled(false);
  tab->AddToolSeparator();

  auto* params = new QWidget;
  auto* pl = new QHBoxLayout(params);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(BuildParams(), 1);
  pl->addWidget(BuildCalcParams(), 1);
  tab->AddGroup(params);
  tab->AddGroup(BuildCharts(), 1);
  // The frame's thread field now lives in gldaCalcParamsGb.
  if (QWidget* row = tab->findChild<QWidget*>(QStringLiteral("OMPThreadsRow"))) row->hide();

  // Must come after the Build calls, because the callback dereferences the widgets they create.
  // The controls are read when the callback is called, so edits made up to that moment count.
  m_controller =
      std::make_unique<TGibbsLdaController>(tabs.Handlers(), GibbsEngine(), [this] { return ReadControls(); });
  // This is the same frame path that ISLDAFixTopicsBtnClick gives to the topic-fixing dialog, so
  // the dialog and the controller name one file. The frame must have set it before the page is
  // built.
  m_controller->SetFixTopicsFile(frm.m_TmpFixTopicsFile);
  // A restart calls the controller directly and returns its result. It bypasses the page's own
  // Run_ButtonClick, so ApplyIdleRules isn't called on this path.
  tabs.Handlers().SetSweepRestart(1, [this] { return m_controller->Run_ButtonClick(); });
  // TModelTabs keeps this pointer and sends chart clears and new ratio points to it. Registered
  // before BuildCharts, it would be null and the points would be dropped without a message.
  tabs.SetRatioChart(kGibbsLdaChart, Perplexity_chart);

  connect(Run_Button->defaultAction(), &QAction::triggered, this, &TGibbsLdaPage::Run_ButtonClick);
  connect(stop_Button->defaultAction(), &QAction::triggered, this, &TGibbsLdaPage::stop_ButtonClick);
  connect(save_chart_perplexity, &QPushButton::clicked, this, &TGibbsLdaPage::save_chart_perplexityClick);
  connect(ISLDAFixTopicsBtn, &QPushButton::clicked, this, &TGibbsLdaPage::ISLDAFixTopicsBtnClick);
  connect(MultTopicsCb, &QCheckBox::clicked, this, &TGibbsLdaPage::MultTopicsCbClick);
  connect(gldaSaveQualityBtn, &QPushButton::clicked, this, &TGibbsLdaPage::SaveQualityClick);
  connect(gldaSuggestPriorsBtn, &QPushButton::clicked, this, &TGibbsLdaPage::SuggestPriorsClick);
  // The quality rows change at the end of a run and on a load. LoadLDAData clears the rows before
  // it emits corpusLoaded, so the refresh after a load shows an empty set and not the runs of the
  // previous corpus.
  connect(&tabs, &TModelTabs::runEnded, this, [this](const TModelRunSummary&) { RefreshQuality(); });
  connect(&tabs, &TModelTabs::corpusLoaded, this, [this](const QString&) { RefreshQuality(); });

  // Half a second after start: a binding problem of the engine is reported once.
  OnLoadTimer = Named(new QTimer(this), "OnLoadTimer");
  OnLoadTimer->setInterval(500);
  connect(OnLoadTimer, &QTimer::timeout, this, &TGibbsLdaPage::OnLoadTimerTimer);
  OnLoadTimer->start();
  // The device list is filled at the first activation and not here; until then oclDevListCb, which
  // BuildCalcParams has created hidden, stays empty.
  frm.AddFirstActivationHandler([this] { FillOpenCLDevices(); });
}

TGibbsLdaPage::~TGibbsLdaPage() = default;

// Lays out the grid so that columns 1, 2 and 3 stand for topics, alpha and beta. Row 2 holds the
// plain values, row 4 the end values and row 5 the steps, so a new sweep parameter needs a column
// and not a row. The group is returned without a parent and the caller's layout adopts it.
QWidget* TGibbsLdaPage::BuildParams() {
  // The defaults come in the same struct that ReadControls fills, with members named like the
  // widgets, so a new field needs an entry in both places.
  const TGibbsLdaControls d = TGibbsLdaControls::Defaults();
  auto* g = Named(new QGroupBox(QStringLiteral("LDA parameters")), "gldaParamsGb");
  auto* lay = new QGridLayout(g);
  nitersEd = Edit("nitersEd", d.nitersEd);
  savestepEd = Edit("savestepEd", d.savestepEd);
  lay->addWidget(new QLabel(QStringLiteral("Number of iterations:")), 0, 0);
  lay->addWidget(nitersEd, 0, 1);
  lay->addWidget(new QLabel(QStringLiteral("Save step:")), 0, 2);
  lay->addWidget(savestepEd, 0, 3);

  KEd = Edit("KEd", d.KEd);
  alphaEd = Edit("alphaEd", d.alphaEd);
  betaEd = Edit("betaEd", d.betaEd);
  lay->addWidget(new QLabel(QStringLiteral("Topics:")), 1, 1);
  lay->addWidget(new QLabel(QStringLiteral("Alpha:")), 1, 2);
  lay->addWidget(new QLabel(QStringLiteral("Beta:")), 1, 3);
  lay->addWidget(KEd, 2, 1);
  lay->addWidget(alphaEd, 2, 2);
  lay->addWidget(betaEd, 2, 3);
  // The fields keep their own defaults; this fills in what vardex-cli takes when no prior is given.
  gldaSuggestPriorsBtn = Named(new QPushButton(QStringLiteral("Suggested")), "gldaSuggestPriorsBtn");
  gldaSuggestPriorsBtn->setToolTip(
      QStringLiteral("Fills Alpha and Beta with the priors vardex-cli uses for this number of topics K when none "
                     "are given: alpha = min(20/K, 0.5), beta = min(5/K, 0.1)"));
  lay->addWidget(gldaSuggestPriorsBtn, 2, 4);

  MultTopicsCb = Named(new QCheckBox(QStringLiteral("Multiple topics simulation:")), "MultTopicsCb");
  lay->addWidget(MultTopicsCb, 3, 0, 1, 4);
  MultTopicsEndEd = Edit("MultTopicsEndEd", d.MultTopicsEndEd);
  alphaToEd = Edit("alphaToEd", d.alphaToEd);
  betaToEd = Edit("betaToEd", d.betaToEd);
  lay->addWidget(new QLabel(QStringLiteral("End value:")), 4, 0);
  lay->addWidget(MultTopicsEndEd, 4, 1);
  lay->addWidget(alphaToEd, 4, 2);
  lay->addWidget(betaToEd, 4, 3);
  MultTopicsStepEd = Edit("MultTopicsStepEd", d.MultTopicsStepEd);
  alphaStepEd = Edit("alphaStepEd", d.alphaStepEd);
  betaStepEd = Edit("betaStepEd", d.betaStepEd);
  lay->addWidget(new QLabel(QStringLiteral("Step:")), 5, 0);
  lay->addWidget(MultTopicsStepEd, 5, 1);
  lay->addWidget(alphaStepEd, 5, 2);
  lay->addWidget(betaStepEd, 5, 3);

  MultTopicsOutFileFe = Named(new QWidget, "MultTopicsOutFileFe");
  auto* fl = new QHBoxLayout(MultTopicsOutFileFe);
  fl->setContentsMargins(0, 0, 0, 0);
  MultTopicsOutFileEd = Named(new QLineEdit, "MultTopicsOutFileEd");
  auto* browse = Named(new QToolButton, "MultTopicsOutFileBtn");
  browse->setText(QStringLiteral("..."));
  fl->addWidget(MultTopicsOutFileEd, 1);
  fl->addWidget(browse);
  lay->addWidget(new QLabel(QStringLiteral("Template file for results:")), 6, 0);
  lay->addWidget(MultTopicsOutFileFe, 6, 1, 1, 3);
  // An empty answer, from a cancelled dialog or an unset callback, leaves the earlier template
  // path in the field.
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f = m_dialogs.templateFile ? m_dialogs.templateFile(&m_frm) : QString();
    if (!f.isEmpty()) MultTopicsOutFileEd->setText(f);
  });
  // Matches the unchecked MultTopicsCb. The casts give the list one element type;
  // MultTopicsOutFileFe is a QWidget* already. Disabling that container also disables the path
  // field and the browse button inside it.
  for (QWidget* w : {static_cast<QWidget*>(MultTopicsEndEd), static_cast<QWidget*>(alphaToEd),
                     static_cast<QWidget*>(betaToEd), static_cast<QWidget*>(MultTopicsStepEd),
                     static_cast<QWidget*>(alphaStepEd), static_cast<QWidget*>(betaStepEd), MultTopicsOutFileFe})
    w->setEnabled(false);
  // Column 5 holds no widget. It takes the spare width, so the fields stay together on the left.
  lay->setColumnStretch(5, 1);
  return g;
}

// Takes over the thread field that the tab created and adds the other calculation controls below
// it. It must run before the constructor hides OMPThreadsRow: by then the field and its label have
// moved out of that row and stay visible.
QWidget* TGibbsLdaPage::BuildCalcParams() {
  auto* g = Named(new QGroupBox(QStringLiteral("Calculation parameters")), "gldaCalcParamsGb");
  auto* lay = new QGridLayout(g);
  methodOMPCb = Named(new QRadioButton(QStringLiteral("OMP")), "methodOMPCb");
  methodOMPCb->setChecked(true);
  lay->addWidget(methodOMPCb, 0, 0);
  // Borrowed from the tab, not created, so there is one thread count in the program's window.
  // LoadLDAData reads the same spin box when it loads a corpus.
  OMPThreadsSe = m_frm.GibbsLdaTab()->OMPThreadsSe();
  QLabel* threadsLb = m_frm.GibbsLdaTab()->findChild<QLabel*>(QStringLiteral("OMPThreadsLb"));
  // Fallback for a tab that has no label of this name.
  if (!threadsLb) threadsLb = Named(new QLabel(QStringLiteral("Number of threads:")), "OMPThreadsLb");
  lay->addWidget(threadsLb, 0, 1);
  lay->addWidget(OMPThreadsSe, 0, 2);

  LDAMethodCb = Named(new QComboBox, "LDAMethodCb");
  // The order is part of the interface: ReadControls passes on the index, 0 for LDA, 1 for ISLDA
  // and 2 for Granulate LDA. A new method belongs at the end, or the later numbers shift.
  LDAMethodCb->addItems({QStringLiteral("LDA"), QStringLiteral("ISLDA"), QStringLiteral("Granulate LDA")});
  LDAMethodCb->setCurrentIndex(0);
  lay->addWidget(new QLabel(QStringLiteral("Method:")), 1, 0);
  lay->addWidget(LDAMethodCb, 1, 1);
  ISLDAFixTopicsBtn = Named(new QPushButton(QStringLiteral("Fix topics...")), "ISLDAFixTopicsBtn");
  ISLDAFixTopicsBtn->setEnabled(false);
  lay->addWidget(ISLDAFixTopicsBtn, 1, 2);
  gldaWindowLb = Named(new QLabel(QStringLiteral("Window:")), "gldaWindowLb");
  gldaWindowSe = Named(new QSpinBox, "gldaWindowSe");
  gldaWindowSe->setRange(1, 50);
  gldaWindowSe->setValue(1);
  gldaWindowLb->setBuddy(gldaWindowSe);
  // An explicit hide sticks in Qt: the two widgets stay hidden when the group around them is
  // shown, until setVisible(true) is called on them. The OpenCL pair below relies on the same
  // rule.
  gldaWindowLb->setVisible(false);
  gldaWindowSe->setVisible(false);
  lay->addWidget(gldaWindowLb, 2, 0);
  lay->addWidget(gldaWindowSe, 2, 1);
  oclDevListLb = Named(new QLabel(QStringLiteral("OpenCL device:")), "oclDevListLb");
  oclDevListCb = Named(new QComboBox, "oclDevListCb");
  oclDevListLb->setVisible(false);
  oclDevListCb->setVisible(false);
  lay->addWidget(oclDevListLb, 3, 0);
  lay->addWidget(oclDevListCb, 3, 1, 1, 2);
  // Beside the tab's fixed alpha: off unless asked for.
  gldaOptimizeAlphaCb = Named(new QCheckBox(QStringLiteral("Optimise asymmetric alpha every")), "gldaOptimizeAlphaCb");
  gldaOptimizeAlphaCb->setToolTip(
      QStringLiteral("From iteration 10 on, every given number of iterations, the engine re-estimates one alpha per "
                     "topic from the topic counts of the documents (Minka's fixed point), starting from the Alpha "
                     "field; off, every topic keeps the Alpha field"));
  gldaOptimizeAlphaSe = Named(new QSpinBox, "gldaOptimizeAlphaSe");
  // The minimum of 1 keeps 0 free, which ReadControls uses to say that the optimisation is off.
  gldaOptimizeAlphaSe->setRange(1, 1000);
  gldaOptimizeAlphaSe->setValue(10);
  gldaOptimizeAlphaSe->setSuffix(QStringLiteral(" iterations"));
  gldaOptimizeAlphaSe->setEnabled(false);
  // toggled also fires when code changes the box, which clicked does not, so the spin box follows
  // setChecked too.
  connect(gldaOptimizeAlphaCb, &QCheckBox::toggled, gldaOptimizeAlphaSe, &QSpinBox::setEnabled);
  lay->addWidget(gldaOptimizeAlphaCb, 4, 0, 1, 2);
  lay->addWidget(gldaOptimizeAlphaSe, 4, 2);
  // A fixed seed repeats a run exactly (with one thread), so that the
  // stability of the topics can be checked; empty: from the clock.
  gldaSeedEd = Named(new QLineEdit, "gldaSeedEd");
  gldaSeedEd->setPlaceholderText(QStringLiteral("from the clock"));
  // At most 18 digits can be typed. The largest value, 999999999999999999, lies well below the
  // 64-bit limit, so toULongLong in ReadControls can't overflow on typed input. Zero digits are
  // allowed, because an empty field is a valid choice.
  gldaSeedEd->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), gldaSeedEd));
  gldaSeedEd->setMaximumWidth(140);
  auto* seedLb = Named(new QLabel(QStringLiteral("Seed:")), "gldaSeedLb");
  seedLb->setBuddy(gldaSeedEd);
  lay->addWidget(seedLb, 5, 0);
  lay->addWidget(gldaSeedEd, 5, 1);
  // Column 3 and row 6 are empty and take the spare space, which keeps the controls at the top
  // left.
  lay->setColumnStretch(3, 1);
  lay->setRowStretch(6, 1);
  return g;
}

// Puts the ratio group and the quality group side by side with equal stretch. It sets
// Perplexity_chart, m_quality and the two save buttons, which the constructor needs afterwards for
// SetRatioChart and the connections.
QWidget* TGibbsLdaPage::BuildCharts() {
  auto* row = Named(new QWidget, "gldaChartsRow");
  auto* rl = new QHBoxLayout(row);
  rl->setContentsMargins(0, 0, 0, 0);

  auto* ratio = Named(new QGroupBox(QStringLiteral("Ratio")), "gldaRatioGb");
  auto* l1 = new QVBoxLayout(ratio);
  Perplexity_chart = new TRatioChart(QStringLiteral("Perplexity_chart"), QStringLiteral("Series1"),
                                     QStringLiteral("Series2"), QStringLiteral("Theta"), QStringLiteral("Phi"));
  l1->addWidget(Perplexity_chart, 1);
  save_chart_perplexity = Named(new QPushButton(QStringLiteral("Saving chart to txt file")), "save_chart_perplexity");
  save_chart_perplexity->setToolTip(QStringLiteral("Saving chart to txt file"));
  l1->addWidget(save_chart_perplexity, 0, Qt::AlignLeft);
  rl->addWidget(ratio, 1);

  auto* quality = Named(new QGroupBox(QStringLiteral("Quality")), "gldaQualityGb");
  auto* l2 = new QVBoxLayout(quality);
  m_quality = new TQualityChart(QStringLiteral("gldaQualityChart"));
  l2->addWidget(m_quality, 1);
  auto* bottom = new QHBoxLayout;
  // Sits under the quality chart but is an input of the run: ReadControls copies it to holdOut. It
  // starts unchecked, so a run trains on all documents unless the user asks otherwise.
  gldaHoldOutCb = Named(new QCheckBox(QStringLiteral("Hold out 10% of the documents for perplexity")), "gldaHoldOutCb");
  gldaHoldOutCb->setToolTip(
      QStringLiteral("Runs (multiple topics simulations too) train on 90% of the documents and measure the "
                     "perplexity of the rest; unchecked, they train on all documents"));
  gldaSaveQualityBtn = Named(new QPushButton(QStringLiteral("Save quality report...")), "gldaSaveQualityBtn");
  bottom->addWidget(gldaHoldOutCb);
  bottom->addStretch(1);
  bottom->addWidget(gldaSaveQualityBtn);
  l2->addLayout(bottom);
  rl->addWidget(quality, 1);
  return row;
}

// Takes a snapshot of the widgets without changing them. Text fields are passed on as typed, with
// no check for empty or non-numeric input; spin box values are already inside their ranges.
TGibbsLdaControls TGibbsLdaPage::ReadControls() const {
  TGibbsLdaControls c;
  c.nitersEd = nitersEd->text().toStdString();
  c.savestepEd = savestepEd->text().toStdString();
  c.KEd = KEd->text().toStdString();
  c.alphaEd = alphaEd->text().toStdString();
  c.betaEd = betaEd->text().toStdString();
  c.MultTopicsCb = MultTopicsCb->isChecked();
  c.MultTopicsEndEd = MultTopicsEndEd->text().toStdString();
  c.MultTopicsStepEd = MultTopicsStepEd->text().toStdString();
  c.alphaToEd = alphaToEd->text().toStdString();
  c.alphaStepEd = alphaStepEd->text().toStdString();
  c.betaToEd = betaToEd->text().toStdString();
  c.betaStepEd = betaStepEd->text().toStdString();
  c.MultTopicsOutFileFe = MultTopicsOutFileEd->text().toStdString();
  c.OMPThreadsSe = OMPThreadsSe->value();
  c.LDAMethodCb = LDAMethodCb->currentIndex();
  c.gldaWindowSe = gldaWindowSe->value();
  c.holdOut = gldaHoldOutCb->isChecked();
  // One number carries both the switch and the interval. With 10 in the spin box, a ticked box
  // gives 10 and an unticked one gives 0.
  c.optimizeAlpha = gldaOptimizeAlphaCb->isChecked() ? gldaOptimizeAlphaSe->value() : 0;
  // A blank field gives 0, and so does a typed 0, so the two can't be told apart later. A typed 42
  // gives 42.
  c.seed = gldaSeedEd->text().trimmed().isEmpty() ? 0 : gldaSeedEd->text().trimmed().toULongLong();
  return c;
}

// The idle rules are applied straight after the controller returns, so that they work on the state
// the call has just left.
void TGibbsLdaPage::Run_ButtonClick() {
  m_controller->Run_ButtonClick();
  m_frm.ApplyIdleRules();
}

void TGibbsLdaPage::stop_ButtonClick() { m_controller->stop_ButtonClick(); }

// Overwrites both prior fields from the topic count, losing what was typed there. By the formula
// in the tooltip, K = 200 gives alpha 0.1 and beta 0.025, while K = 10 reaches both caps, 0.5 and
// 0.1.
void TGibbsLdaPage::SuggestPriorsClick() {
  int topics = 0;
  // The formula divides by K, so zero, negative and unreadable input stops here with both prior
  // fields unchanged.
  if (!TryParseInt(KEd->text().toStdString(), topics) || topics < 1) {
    m_tabs.Handlers().View().SetStatus("Status: Invalid parameters");
    return;
  }
  const TGibbsPriors p = SuggestedGibbsPriors(topics);
  alphaEd->setText(QString::fromStdString(PriorFieldText(p.alpha)));
  betaEd->setText(QString::fromStdString(PriorFieldText(p.beta)));
}

void TGibbsLdaPage::save_chart_perplexityClick() {
  const QString file = m_dialogs.saveChart ? m_dialogs.saveChart(&m_frm) : QString();
  if (file.isEmpty()) return;
  // The points are fetched after the dialog has closed, so points added while it was open are
  // exported as well.
  if (!WriteRatioChartExport(file.toStdString(), Perplexity_chart->Points(1), Perplexity_chart->Points(2)))
    m_tabs.Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("File I/O error."));
}

void TGibbsLdaPage::SaveQualityClick() {
  const auto& rows = m_tabs.Handlers().QualityRows();
  // Checked before the dialog opens, so the user isn't asked for a file name when there is nothing
  // to write.
  if (rows.empty()) {
    m_tabs.SetStatus("Status: No finished run to report yet", kGibbsLdaBar);
    return;
  }
  const QString file = m_dialogs.saveQuality ? m_dialogs.saveQuality(&m_frm) : QString();
  if (file.isEmpty()) return;
  if (!WriteQualityReport(file.toStdString(), rows))
    m_tabs.Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("File I/O error."));
}

void TGibbsLdaPage::ISLDAFixTopicsBtnClick() {
  // An empty name means that no LDA file is loaded. The dialog works with the model's word map, so
  // it isn't opened without one.
  if (m_frm.m_CurrLDABinFile.empty()) {
    m_tabs.Message(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("You should load LDA file first."));
    return;
  }
  if (m_dialogs.fixTopics) m_dialogs.fixTopics(&m_frm, QString::fromStdString(m_frm.m_TmpFixTopicsFile));
}

void TGibbsLdaPage::OnLoadTimerTimer() {
  // A QTimer repeats unless told otherwise. Without the stop, a new warning would come up every
  // half second.
  OnLoadTimer->stop();
  const int status = GibbsEngine().Status();
  if (status == kGibbsEngineBound) return;
  // Not modal: the program goes on while the warning shows.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"),
                      QString::fromStdString(TGibbsEngineBinding::LoadWarningText(status)), QMessageBox::Ok, &m_frm);
  box->setObjectName(QStringLiteral("OnLoadTimerWarning"));
  // open() returns at once, so the box has to live on the heap; this attribute makes it delete
  // itself when the user closes it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Fills the frame's list and the combo box in the same order, so a combo box index is also an
// index into m_OpenCLDevList. The box is cleared first to avoid duplicates on a second call. With
// no devices, it stays at index -1.
void TGibbsLdaPage::FillOpenCLDevices() {
  m_frm.m_OpenCLDevList = OpenCLDeviceList();
  oclDevListCb->clear();
  for (const auto& d : m_frm.m_OpenCLDevList) oclDevListCb->addItem(QString::fromStdString(d));
  oclDevListCb->setCurrentIndex(0);
}

// Hands over the full set of rows and not just the newest one, so the same call serves after a run
// and after a load.
void TGibbsLdaPage::RefreshQuality() { m_quality->SetRows(m_tabs.Handlers().QualityRows()); }

}  // namespace vardex

/*
 * Builds the controls of the BigARTM tab and ties them to a TBigArtmController, which carries out
 * the commands. The constructor fills the tab first and creates the controller after it, since
 * rebuilding the menus needs both. Settings travel through ReadControls, which the controller
 * calls back to get a copy of the widgets' contents, numbers mostly still as text. When the
 * dictionaries change, another callback refills the two extra Phi menus, and the tag stored in a
 * menu item later leads ExtraPhiItemClick to its matrix file. File names come from replaceable
 * dialog functions, where an empty name leaves things as they were.
 */
#include "gui/topic_models/bigartm_page.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "gui/widgets/ratio_chart.h"
#include "models/gibbs_lda_controller.h"
#include "platform/codepage.h"
#include "results/result_grid.h"

namespace vardex {
namespace {

QLineEdit* Edit(const char* name, const char* text) {
  auto* e = Named(new QLineEdit(QString::fromLatin1(text)), name);
  e->setMaximumWidth(110);
  return e;
}

// A file-name field: the line edit and a browse button.
QWidget* FileField(const char* name, const char* editName, QLineEdit*& edit, QToolButton*& browse) {
  auto* w = Named(new QWidget, name);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  edit = Named(new QLineEdit, editName);
  browse = new QToolButton;
  // The button's object name is derived from the field's: "bartm_worddictsfne" gives
  // "bartm_worddictsfneBtn".
  browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
  browse->setText(QStringLiteral("..."));
  l->addWidget(edit, 1);
  l->addWidget(browse);
  return w;
}

// Menu captions come from the controller in code page 1251, so they need converting before Qt
// shows them.
QString Text8(const std::string& s) { return QString::fromStdString(Cp1251ToUtf8(s)); }

}  // namespace

TBigArtmPage* BigArtmPage(TMainFrm& frm) { return frm.Parts().bigArtm; }

TBigArtmPage::TBigArtmPage(TMainFrm& frm, TModelTabs& tabs) : QObject(&frm), m_frm(frm), m_tabs(tabs) {
  setObjectName(QStringLiteral("bigArtmPage"));
  // The dialog functions read the line edits when they are called, not here: the edits do not
  // exist until BuildParams runs further down.
  m_dialogs.wordDicts = [this](QWidget* parent) {
    return AskOpenFile(parent, QStringLiteral("Word dicts."), bartm_worddictsEd->text(),
                       {QStringLiteral("Difital word dictionary (*.dwdict)"), QStringLiteral("All files (*)")});
  };
  m_dialogs.ethnonyms = [this](QWidget* parent) {
    return AskOpenFile(parent, QStringLiteral("Etnonim dict."), bartm_etnonimdictEd->text(),
                       {QStringLiteral("Text word dictionary (*.txt)"), QStringLiteral("All files (*)")});
  };
  m_dialogs.templateFile = [this](QWidget* parent) {
    return AskSaveFile(parent, QStringLiteral("Template file for results"), bartmMultTopicsOutFileEd->text(),
                       {QStringLiteral("Binary files (*.bin)")}, QStringLiteral("vdlda"));
  };
  m_dialogs.saveChart = [](QWidget* parent) {
    return AskSaveFile(parent, QStringLiteral("Save chart data (along Y axis)"), {}, {QStringLiteral(" (*.txt)")},
                       QStringLiteral("txt"));
  };

  TBigArtmTab* tab = frm.BigArtmTab();
  bigartm_Run_Button = tab->AddToolCommand("bigartm_Run_Button", QStringLiteral("Run simulation"));
  bigartm_Stop_Button = tab->AddToolCommand("bigartm_Stop_Button", QStringLiteral("Stop simulation"));
  // Nothing is running yet, so there is nothing to stop.
  bigartm_Stop_Button->defaultAction()->setEnabled(false);
  tab->AddToolSeparator();

  auto* row = new QWidget;
  auto* rl = new QHBoxLayout(row);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->addWidget(BuildParams(), 1);
  rl->addWidget(BuildCommand(), 1);
  tab->AddGroup(row);
  tab->AddGroup(BuildChart(), 1);

  // The extra Phi menus on the result buttons of this tab.
  bartmExtraPhiPm = Named(new QMenu(tab), "bartmExtraPhiPm");
  bartmExtraPhiSortPm = Named(new QMenu(tab), "bartmExtraPhiSortPm");
  // Their titles as submenus of the tab's menus.
  bartmExtraPhiPm->setTitle(QStringLiteral("Extra Phi matrices"));
  bartmExtraPhiSortPm->setTitle(QStringLiteral("Sorted extra Phi matrices"));
  // The two buttons are looked up on the tab by object name. If one is not found, its menu is
  // still created and filled, but hangs on no button.
  for (auto [name, menu] :
       {std::pair{"sSpeedButton8", bartmExtraPhiPm}, std::pair{"sSpeedButton11", bartmExtraPhiSortPm}}) {
    if (auto* b = tab->findChild<QToolButton*>(QString::fromLatin1(name))) {
      b->setMenu(menu);
      // In this mode only the arrow part opens the menu; a click on the button itself still
      // triggers its own command.
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  // Both menus share one slot, which tells them apart by the sign of the item's tag.
  connect(bartmExtraPhiPm, &QMenu::triggered, this, &TBigArtmPage::ExtraPhiItemClick);
  connect(bartmExtraPhiSortPm, &QMenu::triggered, this, &TBigArtmPage::ExtraPhiItemClick);

  // The controller gets a function instead of values, so it sees the fields as they are at the
  // moment it asks.
  m_controller = std::make_unique<TBigArtmController>(tabs.Handlers(), [this] { return ReadControls(); });
  // Runs when the controller reports changed dictionaries. The main window's m_datecol is
  // refreshed along with the menus because ExtraPhiItemClick compares the captions of those menus
  // with it.
  m_controller->onDictsChanged = [this] {
    RebuildMenus();
    m_frm.m_datecol = m_controller->Dicts().m_datecol;
  };
  // Has to follow the creation of the controller, which supplies the entries.
  RebuildMenus();
  tabs.SetRatioChart(kBigArtmChart, bigartm_Chart);

  // The connection is to the action, not the button, so the command also runs when the action is
  // triggered some other way. A disabled action does not trigger.
  connect(bigartm_Run_Button->defaultAction(), &QAction::triggered, this, &TBigArtmPage::bigartm_Run_ButtonClick);
  connect(bigartm_Stop_Button->defaultAction(), &QAction::triggered, this, &TBigArtmPage::bigartm_Stop_ButtonClick);
  // QCheckBox::clicked is not emitted by setChecked, so code that sets the box has to call
  // bartmMultTopicsCbClick itself to get the label changed.
  connect(bartmMultTopicsCb, &QCheckBox::clicked, this, &TBigArtmPage::bartmMultTopicsCbClick);
  connect(bigartm_SaveChartBtn, &QPushButton::clicked, this, &TBigArtmPage::save_chartClick);
  // A load of model data releases the dictionaries and resets the menus; a
  // project load while this tab is active reads them again.
  connect(&tabs, &TModelTabs::modelDataCleared, this, [this] { m_controller->ReleaseDicts(); });
  connect(&tabs, &TModelTabs::bigArtmDictionaryCheckRequested, this, [this] { LoadBigARTMDicts(); });
}

TBigArtmPage::~TBigArtmPage() = default;

QWidget* TBigArtmPage::BuildParams() {
  const TBigArtmControls d;
  auto* g = Named(new QGroupBox(QStringLiteral("BigARTM parameters")), "bartmParamsGb");
  auto* lay = new QGridLayout(g);
  bartm_topicsLb = Named(new QLabel(QStringLiteral("Number of topics:")), "bartm_topicsLb");
  bartm_topics = Edit("bartm_topics", "40");
  bartm_iter = Edit("bartm_iter", "100");
  bartm_step = Edit("bartm_step", "10");
  lay->addWidget(bartm_topicsLb, 0, 0);
  lay->addWidget(bartm_topics, 0, 1);
  lay->addWidget(new QLabel(QStringLiteral("Number of iteration:")), 1, 0);
  lay->addWidget(bartm_iter, 1, 1);
  lay->addWidget(new QLabel(QStringLiteral("Save step:")), 2, 0);
  lay->addWidget(bartm_step, 2, 1);
  bartmSeedEd = Named(new QLineEdit, "bartmSeedEd");
  bartmSeedEd->setPlaceholderText(QStringLiteral("from the clock"));
  // Typed input is limited to 18 digits, and an empty field is allowed. The largest entry,
  // 999999999999999999, is below the 64-bit limit of 9223372036854775807, so toLongLong in
  // ReadControls cannot overflow on it.
  bartmSeedEd->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), bartmSeedEd));
  bartmSeedEd->setMaximumWidth(110);
  auto* seedLb = Named(new QLabel(QStringLiteral("Seed:")), "bartmSeedLb");
  seedLb->setBuddy(bartmSeedEd);
  // Shares grid row 2 with the save step, using columns 2 and 3.
  lay->addWidget(seedLb, 2, 2);
  lay->addWidget(bartmSeedEd, 2, 3);

  // One variable serves all three file fields. Each connect call has to come before the next
  // FileField, which overwrites the pointer with the next button.
  QToolButton* browse = nullptr;
  bartm_worddictsfne = FileField("bartm_worddictsfne", "bartm_worddictsEd", bartm_worddictsEd, browse);
  bartm_worddictsEd->setReadOnly(true);  // dialog only
  lay->addWidget(new QLabel(QStringLiteral("Word dicts.:")), 3, 0);
  lay->addWidget(bartm_worddictsfne, 3, 1, 1, 3);
  connect(browse, &QToolButton::clicked, this, [this] {
    // The dialog function is looked up at click time, so one replaced through dialogs() takes
    // effect at once. A missing function counts as cancelled, and cancelling keeps the current
    // path.
    const QString f = m_dialogs.wordDicts ? m_dialogs.wordDicts(&m_frm) : QString();
    if (!f.isEmpty()) bartm_worddictsEd->setText(f);
  });
  bartm_etnonimdictfne = FileField("bartm_etnonimdictfne", "bartm_etnonimdictEd", bartm_etnonimdictEd, browse);
  bartm_etnonimdictEd->setReadOnly(true);
  lay->addWidget(new QLabel(QStringLiteral("Etnonim dict.:")), 4, 0);
  lay->addWidget(bartm_etnonimdictfne, 4, 1, 1, 3);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f = m_dialogs.ethnonyms ? m_dialogs.ethnonyms(&m_frm) : QString();
    if (!f.isEmpty()) bartm_etnonimdictEd->setText(f);
  });

  bartmMultTopicsCb = Named(new QCheckBox(QStringLiteral("Multiple topics simulation:")), "bartmMultTopicsCb");
  lay->addWidget(bartmMultTopicsCb, 5, 0, 1, 2);
  bartmMultTopicsEndEd = Edit("bartmMultTopicsEndEd", "200");
  bartmMultTopicsStepEd = Edit("bartmMultTopicsStepEd", "10");
  lay->addWidget(new QLabel(QStringLiteral("End of topics:")), 6, 0);
  lay->addWidget(bartmMultTopicsEndEd, 6, 1);
  lay->addWidget(new QLabel(QStringLiteral("Topic step:")), 7, 0);
  lay->addWidget(bartmMultTopicsStepEd, 7, 1);
  // Unlike the two dictionary fields, this edit is not read-only, so the template name can also be
  // typed.
  bartmMultTopicsOutFileFe =
      FileField("bartmMultTopicsOutFileFe", "bartmMultTopicsOutFileEd", bartmMultTopicsOutFileEd, browse);
  lay->addWidget(new QLabel(QStringLiteral("Template file for results:")), 8, 0);
  lay->addWidget(bartmMultTopicsOutFileFe, 8, 1, 1, 3);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f = m_dialogs.templateFile ? m_dialogs.templateFile(&m_frm) : QString();
    if (!f.isEmpty()) bartmMultTopicsOutFileEd->setText(f);
  });
  // The sweep fields start disabled to match the unchecked box. The casts give the braced list a
  // single element type, without which the loop would not compile.
  for (QWidget* w : {static_cast<QWidget*>(bartmMultTopicsEndEd), static_cast<QWidget*>(bartmMultTopicsStepEd),
                     bartmMultTopicsOutFileFe})
    w->setEnabled(false);
  // Spare width goes to the last column. The file fields span columns 1 to 3 and grow with it,
  // while the number fields stay at their maximum of 110.
  lay->setColumnStretch(3, 1);
  return g;
}

QWidget* TBigArtmPage::BuildCommand() {
  auto* g = Named(new QGroupBox(QStringLiteral("Command")), "bartmCommandGb");
  auto* l = new QVBoxLayout(g);
  bigartm_CommandMemo = Named(new QPlainTextEdit, "bigartm_CommandMemo");
  bigartm_CommandMemo->setToolTip(
      QStringLiteral("One setting per line, for example:\n"
                     "seed 7\nbackground_topics 2\nsparse_phi 0.05 topics=subject modality=words\n"
                     "smooth_theta 0.5 topics=background\ndecorrelate_phi 100000 topics=subject\n"
                     "weight \"Field 3\" 0.5\nethnonyms smooth 5 topics=subject"));
  bigartm_CommandMemo->setPlaceholderText(QStringLiteral("Empty: plain PLSA (see vardex-cli artm --help)"));
  l->addWidget(bigartm_CommandMemo, 1);
  return g;
}

// The two series are labelled Theta and Phi; save_chartClick exports them as Points(1) and
// Points(2).
QWidget* TBigArtmPage::BuildChart() {
  auto* ratio = Named(new QGroupBox(QStringLiteral("Ratio")), "bartmRatioGb");
  auto* l = new QVBoxLayout(ratio);
  bigartm_Chart = new TRatioChart(QStringLiteral("bigartm_Chart"), QStringLiteral("AreaSeries1"),
                                  QStringLiteral("AreaSeries2"), QStringLiteral("Theta"), QStringLiteral("Phi"));
  l->addWidget(bigartm_Chart, 1);
  bigartm_SaveChartBtn = Named(new QPushButton(QStringLiteral("Saving chart to txt file")), "bigartm_SaveChartBtn");
  bigartm_SaveChartBtn->setToolTip(QStringLiteral("Saving chart to txt file"));
  l->addWidget(bigartm_SaveChartBtn, 0, Qt::AlignLeft);
  return ratio;
}

// Copies the widgets without checking anything: the numbers stay text, so whoever uses the result
// must parse them and deal with bad or empty input. Paths and the command text leave here as
// UTF-8, which is what toStdString produces.
TBigArtmControls TBigArtmPage::ReadControls() const {
  TBigArtmControls c;
  c.bartm_topics = bartm_topics->text().toStdString();
  c.bartm_iter = bartm_iter->text().toStdString();
  c.bartm_step = bartm_step->text().toStdString();
  c.bartm_worddictsfne = bartm_worddictsEd->text().toStdString();
  c.bartm_etnonimdictfne = bartm_etnonimdictEd->text().toStdString();
  c.bartmMultTopicsCb = bartmMultTopicsCb->isChecked();
  c.bartmMultTopicsEndEd = bartmMultTopicsEndEd->text().toStdString();
  c.bartmMultTopicsStepEd = bartmMultTopicsStepEd->text().toStdString();
  c.bartmMultTopicsOutFileFe = bartmMultTopicsOutFileEd->text().toStdString();
  c.bigartm_CommandMemo = bigartm_CommandMemo->toPlainText().toStdString();
  // The seed is set only when the field has text; otherwise it keeps the default of
  // TBigArtmControls. An entered "0" therefore counts as a given seed and differs from an empty
  // field.
  if (!bartmSeedEd->text().trimmed().isEmpty()) c.seed = bartmSeedEd->text().trimmed().toLongLong();
  return c;
}

// The controller acts first, so that the idle rules are applied to the state it leaves behind.
void TBigArtmPage::bigartm_Run_ButtonClick() {
  m_controller->bigartm_Run_ButtonClick();
  m_frm.ApplyIdleRules();
}

void TBigArtmPage::bigartm_Stop_ButtonClick() { m_controller->bigartm_Stop_ButtonClick(); }

// The same field holds the topic count of a single run or the first count of a sweep, so its label
// follows the check box. The sweep fields are not switched here directly; the main window's idle
// rules are asked to run instead.
void TBigArtmPage::bartmMultTopicsCbClick() {
  bartm_topicsLb->setText(bartmMultTopicsCb->isChecked() ? QStringLiteral("Begin of topics:")
                                                         : QStringLiteral("Number of topics:"));
  m_frm.ApplyIdleRules();
}

// Passes on the path now in the field, which may be empty, and returns the controller's verdict.
// The signal connection in the constructor ignores that result.
bool TBigArtmPage::LoadBigARTMDicts() {
  return m_controller->LoadBigARTMDicts(bartm_worddictsEd->text().toStdString());
}

// Refills both menus from the controller. clear() deletes the actions the menu owns, so pointers
// to earlier items must not be kept across a rebuild.
void TBigArtmPage::RebuildMenus() {
  for (auto [menu, sorted] : {std::pair{bartmExtraPhiPm, false}, std::pair{bartmExtraPhiSortPm, true}}) {
    menu->clear();
    for (const TExtraPhiMenuEntry& e : m_controller->MenuEntries(sorted)) {
      QAction* a = menu->addAction(Text8(e.caption));
      // The tag is the only link from an item to its matrix; ExtraPhiItemClick reads it back as an
      // integer.
      a->setData(e.tag);
    }
  }
}

// The tag's size selects the matrix and its sign the view. Tag 3 shows the file of ExtraPhiFile(3)
// in the word-topic window, while tag -3 takes the same file and sends it to the sort command.
void TBigArtmPage::ExtraPhiItemClick(QAction* item) {
  if (!item) return;
  const int tag = item->data().toInt();
  // toInt also yields 0 for an item without data, so such an item is ignored.
  if (tag == 0) return;
  const QString caption = item->text();
  const std::string file = m_controller->ExtraPhiFile(tag > 0 ? tag : -tag);
  TResultWindows* windows = m_frm.ResultWindows();
  if (tag > 0) {
    if (!windows) return;
    // When the window cannot show the file, the user is told in the status bar of this tab rather
    // than by a message box.
    if (!windows->WordTopic().ShowPhi(file, QStringLiteral(" - ") + caption))
      m_tabs.SetStatus("Status: No extra Phi matrix to show for " + caption.toStdString() + " (run BigARTM first)",
                       kBigArtmBar);
    return;
  }
  // The window is prepared before the sort command below runs. The second argument is true only
  // for the item whose caption names the date column: with m_datecol 3, that is exactly "Field 3".
  // Without result windows this step is skipped, but the sort is still requested.
  if (windows)
    windows->TopWords().PrepareSort(QStringLiteral(" - ") + caption,
                                    caption == QStringLiteral("Field ") + QString::number(m_frm.m_datecol));
  if (TResultSortCommands* cmds = ResultSortCommands()) cmds->get_most_probable_words(1000, file);
}

void TBigArtmPage::save_chartClick() {
  // The export of this tab's own chart (Theta and Phi ratios of BigARTM runs).
  const QString file = m_dialogs.saveChart ? m_dialogs.saveChart(&m_frm) : QString();
  // An empty name means the dialog was cancelled or no dialog function is set; nothing is written.
  if (file.isEmpty()) return;
  if (!WriteRatioChartExport(file.toStdString(), bigartm_Chart->Points(1), bigartm_Chart->Points(2)))
    m_tabs.Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("File I/O error."));
}

}  // namespace vardex

#include "gui/shell/main_window_parts.h"

#include <QTabWidget>

#include "gui/compare/word_distance_commands.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/lemmatization/sent_dict_group.h"
#include "gui/lemmatization/step1_group.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/main_menu_bar.h"
#include "gui/shell/settings_commands.h"
#include "gui/topic_models/apply_model_commands.h"
#include "gui/topic_models/bigartm_page.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/topic_models/sent_dict_field.h"
#include "gui/topic_overview/topic_overview_commands.h"
#include "gui/viewer/artm_dicts_page.h"
#include "gui/viewer/repair_pages.h"
#include "gui/viewer/table_exports.h"
#include "gui/viewer/viewer_controller.h"
#include "models/gibbs_engine_binding.h"

namespace vardex {

void BuildMainWindowParts(TMainFrm& frm, TMainWindowParts& parts) {
  // ---- "Lematization (Russian language)": the steps, top to bottom ----
  TLemmatizationTab* prep = frm.LemmatizationTab();
  parts.step1 = new TStep1Group(frm);
  prep->AddGroup(parts.step1);
  parts.vocab = new TVocabGroups(frm);
  prep->AddGroup(parts.vocab->MergeGroup());
  prep->AddGroup(parts.vocab->Step2Group(), 1);
  prep->AddGroup(parts.vocab->Step3Group());
  parts.sentDict = new TSentDictGroup(frm);
  prep->AddGroup(parts.sentDict);

  // ---- "View of VDLDA file": the viewer with its page "Filters", then the
  // side pages "Dicts for BigARTM" and the three repair pages, then the
  // table exports on the toolbar ----
  parts.viewer = new TViewerController(frm);
  parts.artmDicts = new TArtmDictsPage(frm);
  parts.viewer->SidePages()->addTab(parts.artmDicts, QString::fromLatin1(TArtmDictsPage::kCaption));
  parts.repair = new TRepairPages(frm);
  parts.tableExports = new TTableExports(frm);

  // ---- "Hierarchical Dirichlet Process": the page built itself; it gets the
  // library's notices and the run flag ----
  frm.HdpTab()->Attach(frm);

  // ---- "Gibbs LDA sampling" and "BigARTM" ----
  // Both tabs: "Load data into LDA", the data counts and the status bars.
  parts.modelTabs = new TModelTabs(frm);
  // Gibbs LDA: the engine is bound once, before the window shows; then
  // "Run simulation" / "Stop simulation", the parameters and the charts.
  if (!GibbsEngine().LoadAttempted()) GibbsEngine().Load();
  parts.gibbsLda = new TGibbsLdaPage(frm, *parts.modelTabs);
  // Both tabs: the four result commands, then "Topic overview" (also on the
  // HDP toolbar), then "Apply model to a corpus...".
  parts.resultSort = new TResultSortCommands(frm);
  parts.topicOverview = new TTopicOverviewCommands(frm);
  // Both tabs: "Apply model to a corpus..." after the overview.
  parts.applyModel = new TApplyModelCommands(frm);
  // Gibbs LDA: "Phi share" and "Matrix distance calculation".
  AddWordDistanceCommands(frm);
  // BigARTM: run and stop, its parameters and chart, and the extra Phi menus
  // of the result commands' "Topic - Word distribution" buttons.
  parts.bigArtm = new TBigArtmPage(frm, *parts.modelTabs);
  // Gibbs LDA: "Sentiment dict:" below the calculation parameters.
  AddSentDictField(frm);

  // ---- the whole window ----
  // The settings fill the fields built above; the project commands end both
  // model toolbars; the file history menu joins the load buttons.
  parts.settings = new TSettingsCommands(frm);
  // Last: the menu bar offers every toolbar's commands.
  parts.menuBar = new TMainMenuBar(frm);
}

}  // namespace vardex

// The parts of the main window, built once each by BuildMainWindowParts, the
// program's composition root: one explicit list, tab by tab, in the order
// that lays out every page (groups top to bottom, toolbar commands left to
// right, the Tab key's order through the controls). A part that serves
// several tabs comes where its first command belongs, after the parts whose
// controls it extends.
#pragma once
#include <QPointer>

namespace vardex {

class TApplyModelCommands;
class TArtmDictsPage;
class TBigArtmPage;
class TGibbsLdaPage;
class TMainFrm;
class TMainMenuBar;
class TModelTabs;
class TRepairPages;
class TResultSortCommands;
class TSentDictGroup;
class TSettingsCommands;
class TStep1Group;
class TTableExports;
class TTopicOverviewCommands;
class TViewerController;
class TVocabGroups;

struct TMainWindowParts {
  // "Lematization (Russian language)"
  QPointer<TStep1Group> step1;
  QPointer<TVocabGroups> vocab;
  QPointer<TSentDictGroup> sentDict;
  // "View of VDLDA file"
  QPointer<TViewerController> viewer;
  QPointer<TArtmDictsPage> artmDicts;
  QPointer<TRepairPages> repair;
  QPointer<TTableExports> tableExports;
  // "Gibbs LDA sampling", "BigARTM" (the HDP page is its own part)
  QPointer<TModelTabs> modelTabs;
  QPointer<TGibbsLdaPage> gibbsLda;
  QPointer<TResultSortCommands> resultSort;
  QPointer<TTopicOverviewCommands> topicOverview;
  QPointer<TApplyModelCommands> applyModel;
  QPointer<TBigArtmPage> bigArtm;
  // the whole window
  QPointer<TSettingsCommands> settings;
  QPointer<TMainMenuBar> menuBar;
};

// Builds every part on the frame's six pages (TMainFrm's constructor calls it
// once, after the pages and the settings folder exist and before the first
// activation).
void BuildMainWindowParts(TMainFrm& frm, TMainWindowParts& parts);

}  // namespace vardex

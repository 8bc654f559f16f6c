// The command line of the preparation and corpus commands: subcommands, options,
// checks and help texts, bound to the options and run functions of cli/commands/.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/cli_status.h"
#include "cli/command_bindings.h"
#include "cli/commands/artm_dicts.h"
#include "cli/commands/corpus.h"
#include "cli/commands/corpus_tools.h"
#include "cli/commands/export_table.h"
#include "cli/commands/import.h"
#include "cli/commands/merge.h"
#include "cli/commands/pipeline.h"
#include "cli/commands/project.h"
#include "cli/commands/repair.h"
#include "cli/commands/select_words.h"
#include "cli/commands/sentiment_dict.h"
#include "cli/commands/stopwords.h"
#include "cli/commands/view.h"
#include "cli/commands/vocab.h"
#include "cli/option_checks.h"
#include "prep/lemmatizer.h"

namespace vardex::cli {
namespace {

// Builds the parser side of the preparation and corpus commands. The Bind functions add their
// subcommands to the root and tie the options to objects held by a shared_ptr; the callback
// captures that pointer, so the object outlives the function and is filled when the command line
// is parsed. Values that fail a check are rejected before a callback runs. Where a callback
// compares output names with input names or takes a lock, it does so ahead of the run function,
// which starts only if that succeeds. The two helpers serve commands that share their file
// arguments.
void AddBowExport(CLI::App& root, const char* name, const char* help, BowExportFormat format) {
  auto opt = std::make_shared<BowExportOptions>();
  auto* cmd = root.add_subcommand(name, help);
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("out", opt->out, "Output file")->required();
  cmd->add_option("--threshold", opt->threshold, "Documents with at most T words give an empty line")
      ->check(WholeNumber(0, kMaxCount));
  // Only the LDA-C variant knows these two flags. Given to the Pellux export they are unknown
  // options, and its style keeps the defaults of the struct.
  if (format == BowExportFormat::LdaC) {
    cmd->add_flag("--zero-based", opt->style.zeroBased,
                  "Term indices from 0, words outside the word map left out (for gensim's BleiCorpus)");
    cmd->add_flag("--utf8", opt->style.utf8, "Write the .lex word list in UTF-8 with LF line ends");
  }
  cmd->callback([opt, format] {
    // The names with .ids and .lex added are tested too, for both formats, because the input could
    // carry one of them: with in = a.lex and out = a, the third output name equals the input and
    // the export does not start.
    if (OutputsAreNotInputs({opt->out, opt->out + ".ids", opt->out + ".lex"}, {opt->in})) RunBowExport(*opt, format);
  });
}

// Adds a repair subcommand with the two files that every repair takes, and returns it so that the
// caller can add further options and the callback. The options keep references into files, so it
// must outlive the parsing; the callers see to that by capturing the shared_ptr that owns it in
// their callback.
CLI::App* AddRepair(CLI::App* repair, const char* name, const char* help, RepairFiles& files) {
  auto* cmd = repair->add_subcommand(name, help);
  cmd->add_option("in", files.in, "Corpus file to repair (never changed)")->required();
  cmd->add_option("out", files.out, "Corrected copy to write")->required();
  return cmd;
}

}  // namespace

void BindArtmDicts(CLI::App& root) {
  auto o = std::make_shared<ArtmDictsOptions>();
  CLI::App* cmd = root.add_subcommand(
      "artm-dicts", "Build the metadata dictionaries of an ARTM run (OUT.dwdict and IN_bigartm.vdlda)");
  cmd->add_option("IN", o->in, "corpus file with bag-of-words (.vdlda)")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "dictionary file (.dwdict)")->required();
  // The delimiter splits one argument, so --fields 3,7,12 stores three values. The range check
  // sees each value alone: 0 or 21 is rejected, but the number of values is not tested by it.
  cmd->add_option("--fields", o->fields,
                  "metadata fields 1-20, comma-separated, at most five (dictionaries in field order; none: "
                  "a file without dictionaries)")
      ->delimiter(',')
      ->check(WholeNumber(1, 20));
  // Unlike in --fields, 0 is within the range here, because it stands for no date field.
  cmd->add_option("--date-field", o->dateField,
                  "the field that holds dates: its tokens are the dates in one form (0: none); every other "
                  "value is one token as it stands")
      ->check(WholeNumber(0, 20));
  // Scripts written when field values were lemmatized pass an analyser.
  cmd->add_option("--lang", o->lang, "accepted for older scripts; no effect (field values are not lemmatized)")
      ->check(CLI::IsMember({"ru", "en"}));
  cmd->callback([o] {
    if (OutputsAreNotInputs({o->out}, {o->in})) RunArtmDicts(*o);
  });
}

void BindCorpus(CLI::App& root) {
  auto* corpus = root.add_subcommand("corpus", "Corpus files (.vdlda)");
  // Exactly one subcommand must follow, so corpus by itself is a usage error instead of a command
  // that silently does nothing.
  corpus->require_subcommand(1);

  // A single name needs no options struct. The callback shares ownership of the string, which
  // keeps alive the place the parser writes to.
  auto infoFile = std::make_shared<std::string>();
  auto* info = corpus->add_subcommand(
      "info", "Show the signature, the document count, the bag-of-words document count and the word-map size");
  info->add_option("FILE", *infoFile, "Corpus file (.vdlda)")->required();
  info->callback([infoFile] { RunCorpusInfo(*infoFile); });
}

void BindCorpusTools(CLI::App& root) {
  {
    auto opt = std::make_shared<FilterWordsOptions>();
    auto* cmd = root.add_subcommand("filter-words", "Keep the documents holding a listed word (writes IN_ww.vdlda)");
    cmd->add_option("in", opt->in, "Corpus file")->required();
    cmd->add_option("--words", opt->words, "Word list, one word per line")->required();
    // The leading ! makes the flag store false: --ansi sets utf8 to false, and without the flag
    // utf8 keeps its initial value.
    cmd->add_flag("!--ansi", opt->utf8, "The word list is Windows-1251 text (default: UTF-8)");
    // The command takes no output name, so there is none to compare with the input here; the same
    // holds for filter-short.
    cmd->callback([opt] { RunFilterWords(*opt); });
  }
  {
    auto opt = std::make_shared<FilterShortOptions>();
    auto* cmd = root.add_subcommand("filter-short", "Keep the documents with more words than T (writes IN_we.vdlda)");
    cmd->add_option("in", opt->in, "Corpus file")->required();
    // The comparison in the help is strict: with T = 5 a document of five words goes and one of
    // six stays.
    cmd->add_option("--threshold", opt->threshold, "Words count T")->required()->check(WholeNumber(0, kMaxCount));
    cmd->callback([opt] { RunFilterShort(*opt); });
  }
  AddBowExport(root, "export-ldac", "Write the bag-of-words as an LDA-C file", BowExportFormat::LdaC);
  AddBowExport(root, "export-pellux", "Write the bag-of-words for Pellux, with a .lex word list",
               BowExportFormat::Pellux);
}

void BindExportTable(CLI::App& root) {
  auto opt = std::make_shared<ExportTableOptions>();
  auto* cmd = root.add_subcommand("export-table", "Write a corpus as a table for spreadsheets or Orange");
  cmd->add_option("kind", opt->kind, "originals | lemmatized | orange-docs | matrix-tab | matrix-csv")
      ->required()
      ->check(CLI::IsMember({"originals", "lemmatized", "orange-docs", "matrix-tab", "matrix-csv"}));
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("out", opt->out, "Table to write (written as named)")->required();
  cmd->add_option("--words", opt->words, "Word list of the matrix columns, one word per line");
  // The value may be the word author or a number, and no check is attached here.
  // capture_default_str copies the value the struct holds at this moment into the help text, so a
  // default has to be set before this call to be shown.
  cmd->add_option("--field", opt->field, "Class column: author or a field number 1..20")->capture_default_str();
  cmd->add_option("--threads", opt->threads, "Threads of the lemmatized export")
      ->check(WholeNumber(1, 64))
      ->capture_default_str();
  cmd->add_option("--format", opt->format,
                  "text (the table as the kind writes it, default) or xlsx (an Excel workbook: numbers as "
                  "numbers, a frozen header row)")
      ->check(CLI::IsMember({"text", "xlsx"}));
  cmd->callback([opt] {
    // The word list is read as well, so the table may no more be written over it than over the
    // corpus.
    if (OutputsAreNotInputs({opt->out}, {opt->in, opt->words})) RunExportTable(*opt);
  });
}

void BindImport(CLI::App& root) {
  auto opts = std::make_shared<ImportOptions>();
  CLI::App* cmd = root.add_subcommand(
      "import", "Step 1: clean and lemmatize a folder of .txt files or a CSV export into a new corpus file");
  // The option pointers are kept because the exclusions below need them and because the callback
  // later asks each one whether it was given.
  auto* folder = cmd->add_option("--folder", opts->folder, "folder of .txt files (with an optional metadata.csv)")
                     ->check(CLI::ExistingDirectory);
  auto* csv = cmd->add_option("--csv", opts->csv, "CSV file: header, then text;field1;...;field20 per line")
                  ->check(CLI::ExistingFile);
  auto* xlsx = cmd->add_option("--xlsx", opts->xlsx, "workbook (.xlsx or .ods): header row, then one document per row")
                   ->check(CLI::ExistingFile);
  // Three pairs are enough: an exclusion works in both directions, so the parser refuses any two
  // of the three sources together.
  folder->excludes(csv);
  folder->excludes(xlsx);
  csv->excludes(xlsx);
  cmd->add_option("--sheet", opts->sheet, "sheet of the workbook, from 1 (default 1)")->check(CLI::PositiveNumber);
  cmd->add_option("--text-column", opts->textColumn, "header name of the column with the texts (default: the first)");
  cmd->add_option("--date-column", opts->dateColumn, "header name of the column with the dates (stored as field 1)");
  cmd->add_option("--field-columns", opts->fieldColumns,
                  "header names of the metadata columns, comma-separated (default: all other columns)");
  cmd->add_option("--out", opts->out, "corpus file to create (.vdlda)")->required();
  cmd->add_option("--trash", opts->trash, "trash list: strings to remove from the documents, one per line");
  cmd->add_option("--lang", opts->lang,
                  "analyser: auto (each word by its letters: Cyrillic to mystem, Latin to porterstem), ru (mystem) "
                  "or en (porterstem)")
      ->check(CLI::IsMember({"auto", "ru", "en"}))
      ->capture_default_str();
  cmd->add_option("--codepage", opts->codepage, "encoding of the sources: utf (UTF-8) or ansi (Windows-1251)")
      ->check(CLI::IsMember({"utf", "ansi"}));
  auto* params = cmd->add_option("--params", opts->params,
                                 "analyser parameters (default \"-c -wl -e  utf-8\" for utf, \"-c -wl\" for ansi)");
  cmd->add_option("--slots", opts->slots, "analysers running at once (default 2)")->check(WholeNumber(1, 256));
  cmd->add_option("--analyser-dir", opts->analyserDir,
                  "folder of the mystem and porterstem programs (default: the program's folder, or "
                  "$VARDEX_ANALYSER_DIR)");
  cmd->add_option("--time-limit", opts->timeLimit, "seconds an analyser may take per document (default 600)")
      ->check(RealNumber(0, 1e7, true));
  // At the factor 32 a document of 10 KiB would be allowed 320 KiB, which is below the floor named
  // in the help, so 1 MiB applies; a document of 100 KiB is allowed 3200 KiB.
  cmd->add_option("--answer-limit", opts->answerLimit,
                  "the largest answer of an analyser, in times the document's size (default 32, at least 1 MiB); "
                  "an analyser that writes more is ended and its document counts as failed")
      ->check(WholeNumber(1, 100000));
  cmd->add_option("--log", opts->log, "write the step's log lines to this file");
  cmd->callback([opts, folder, csv, xlsx, params] {
    // The exclusions cannot catch a command line that names no source at all. The sum is then 0,
    // and the import must not start.
    if (folder->count() + csv->count() + xlsx->count() != 1) {
      Fail("Give exactly one source: --folder DIR, --csv FILE or --xlsx FILE");
      return;
    }
    // Tells an empty --params given on purpose from one that was left out. In the second case the
    // help promises a default that depends on the codepage, and the string alone could not show
    // the difference.
    opts->paramsGiven = params->count() > 0;
    if (OutputsAreNotInputs({opts->out, opts->log}, {opts->csv, opts->trash})) RunImport(*opts);
  });
}

void BindMerge(CLI::App& root) {
  auto opts = std::make_shared<MergeOptions>();
  CLI::App* cmd = root.add_subcommand("merge", "Merge corpus files and CSV document files into a new corpus");
  cmd->add_option("OUT", opts->out, "result corpus file")->required();
  // IN takes all the remaining arguments, so OUT has to come first. Each name is tested for
  // existence, and the order on the command line is the merge order.
  cmd->add_option("IN", opts->in, "corpus (.vdlda) or CSV document files, in merge order")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->callback([opts] {
    // The whole list of sources is compared, so OUT may not name any one of them.
    if (OutputsAreNotInputs({opts->out}, opts->in)) RunMerge(*opts);
  });
}

void BindPipeline(CLI::App& root) {
  auto o = std::make_shared<PipelineOptions>();
  CLI::App* cmd = root.add_subcommand(
      "pipeline",
      "The whole analysis: import, vocabulary, stop words, Gibbs LDA, a project file (project.vdproj), sorted "
      "results and their exports, LDA-C export and HDP, into one folder");
  auto* folder = cmd->add_option("--folder", o->folder, "folder of .txt files (with an optional metadata.csv)");
  auto* csv = cmd->add_option("--csv", o->csv, "CSV file: header, then text;field1;...;field20 per line");
  folder->excludes(csv);
  // Stores into the same member as --csv, so the run gets a CSV file and a workbook through one
  // path. This relies on the exclusion below: with both options allowed, one value would replace
  // the other.
  auto* xlsx = cmd->add_option("--xlsx", o->csv, "workbook (.xlsx or .ods): header row, then one document per row");
  folder->excludes(xlsx);
  csv->excludes(xlsx);
  // The sheet number and the column list are parsed into objects of their own because the options
  // struct holds them in another form; the callback converts both.
  auto sheet = std::make_shared<int>(1);
  auto fields = std::make_shared<std::string>();
  cmd->add_option("--sheet", *sheet, "sheet of the workbook, from 1 (default 1)")->check(CLI::PositiveNumber);
  cmd->add_option("--text-column", o->columns.textColumn,
                  "header name of the column with the texts (CSV or workbook; default: the first)");
  cmd->add_option("--date-column", o->columns.dateColumn, "header name of the column with the dates (field 1)");
  cmd->add_option("--field-columns", *fields,
                  "header names of the metadata columns, comma-separated (default: all other columns)");
  cmd->add_option("--out-dir", o->outDir, "output folder (created when missing)")->required();
  cmd->add_option("--lang", o->lang,
                  "auto: each word by its letters (Cyrillic to mystem, Latin to porterstem), ru (mystem) or en "
                  "(porterstem)")
      ->check(CLI::IsMember({"ru", "en", "auto"}))
      ->capture_default_str();
  cmd->add_option("--codepage", o->codepage, "encoding of the sources: utf (UTF-8) or ansi (Windows-1251)")
      ->check(CLI::IsMember({"utf", "ansi"}))
      ->capture_default_str();
  cmd->add_option("--topics", o->topics, "LDA topics")->check(WholeNumber(1, kMaxTopics))->capture_default_str();
  cmd->add_option("--iters", o->iters, "LDA Gibbs sweeps")
      ->check(WholeNumber(1, kMaxIterations))
      ->capture_default_str();
  cmd->add_option("--seed", o->seed, "seed of the LDA engine (and of HDP)")
      ->check(WholeNumber(0, kMaxSeed))
      ->capture_default_str();
  // 0 passes the check and is stored as it is. PipelineLda replaces it by the processor count, or
  // by 1 where the system does not report one.
  cmd->add_option("--threads", o->threads,
                  ThreadsHelp("threads of the vocabulary, stop-word and LDA steps (0 = one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption))
      ->capture_default_str();
  // No fixed default can be printed, because it depends on K. By the formula in the help, 20
  // topics give min(1, 0.5) = 0.5 and 100 topics give min(0.2, 0.5) = 0.2.
  cmd->add_option("--alpha", o->alpha, "LDA alpha (default: min(20/K, 0.5), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  // By its formula, 20 topics give min(0.25, 0.1) = 0.1 and 100 topics give min(0.05, 0.1) = 0.05.
  cmd->add_option("--beta", o->beta, "LDA beta (default: min(5/K, 0.1), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  cmd->add_option("--stopwords", o->stopWordFiles,
                  "stop-word list, one word per line (repeatable; default: the bundled lists of the languages "
                  "found)");
  // 0 is a valid number of sweeps, so code that divides by it needs a guard, as the progress
  // computation in PipelineHdp has.
  cmd->add_option("--hdp-iters", o->hdpIters, "HDP sweeps (0: initial assignment only)")
      ->check(WholeNumber(0, kMaxIterations))
      ->capture_default_str();
  // The two models treat this number differently: the LDA step cuts it to the vocabulary size, the
  // HDP step to 8. With --top-words 20 an LDA topic shows up to 20 words and an HDP topic up to 8.
  cmd->add_option("--top-words", o->topWords, "words shown per topic")
      ->check(WholeNumber(1, 1000))
      ->capture_default_str();
  cmd->add_option("--artm-fields", o->artmFields,
                  "also run ARTM with the metadata dictionaries of these fields (1-20, comma-separated, at most five)")
      ->delimiter(',')
      ->check(WholeNumber(1, 20));
  cmd->add_option("--artm-date-field", o->artmDateField, "the ARTM field that holds dates (0: none)")
      ->check(WholeNumber(0, 20));
  cmd->add_option("--artm-iters", o->artmIters, "ARTM iterations")
      ->check(WholeNumber(1, kMaxIterations))
      ->capture_default_str();
  cmd->add_option("--map", o->mapFile,
                  "also put a topic on a map: a copy of this map table (.dbf, with its shapefile) in <out>/map gets "
                  "the topic's probability per region, as the QQIS button does");
  cmd->add_option("--map-match", o->mapMatchFile, "regions matching table (.dbf) of the map step");
  // A check sees only the value of its own option. The bound here is the general maximum, so a
  // topic above --topics gets through the parser.
  cmd->add_option("--map-topic", o->mapTopic, "topic of the map step (1 to --topics)")
      ->check(WholeNumber(1, kMaxTopics))
      ->capture_default_str();
  cmd->add_option("--map-docs", o->mapDocs, "most probable documents summed by the map step")
      ->check(WholeNumber(1, kMaxCount))
      ->capture_default_str();
  cmd->add_option("--map-region-field", o->mapRegionField, "metadata field of the regions (1-20)")
      ->check(WholeNumber(1, 20))
      ->capture_default_str();
  // 0 is a real choice here, the author, while for --artm-date-field it means none. It therefore
  // cannot double as the mark of an option that was left out.
  cmd->add_option("--crosstab-field", o->crosstabField,
                  "metadata field (0 the author, 1-20) of the topic table crosstab.csv: topics by period and by the "
                  "field's values, with their heat maps (written for dated documents also without it)")
      ->check(CLI::Range(0, 20));
  cmd->add_option("--crosstab-period", o->crosstabPeriod, "period of the topic table")
      ->check(CLI::IsMember({"week", "month", "quarter", "year"}))
      ->capture_default_str();
  cmd->add_option("--analyser-dir", o->analyserDir, "folder of the mystem, porterstem and fastcpusort programs");
  // One analyser at a time stores the documents in their order (they are
  // stored in the order their analysers finish): a run then gives the same
  // corpus every time.
  auto slots = std::make_shared<int>(0);
  cmd->add_option("--slots", *slots, "analysers running at once in the import (default 2)")->check(WholeNumber(1, 256));
  // The path may be a folder or a file, and neither of the existence checks that import puts on
  // its sources is attached here.
  cmd->add_option("--apply-to", o->applyTo,
                  "also place new texts (a folder of .txt files or a CSV file) in the LDA model's topics: prepared "
                  "with the same analysers, stop words and vocabulary, their Theta, topic table "
                  "(documents_topics.csv) and timelines go to <out>/apply");
  cmd->add_flag("--collocations", o->collocations,
                "step 2.2 joins frequent word pairs into one word (lemma_lemma), scored by normalized PMI; stop "
                "words join none");
  // Normalized PMI lies between -1 and 1 by definition, with 0 for independent words. Two words
  // with a probability of 0.01 each and 0.001 as a pair score ln 10 / ln 1000, about 0.33.
  cmd->add_option("--npmi", o->collocationNpmi, "with --collocations: the lowest score of a joined pair")
      ->check(CLI::Range(-1.0, 1.0))
      ->capture_default_str();
  cmd->add_option("--min-count", o->collocationMinCount,
                  "with --collocations: the fewest times the two words must follow each other")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  // Negated in the same way as --ansi: giving the flag stores false in stability.
  cmd->add_flag("!--no-stability", o->stability,
                "skip the second LDA run (seed + 1) that measures how stable the topics are");
  cmd->callback([o, folder, csv, xlsx, sheet, fields, slots] {
    if (folder->count() + csv->count() + xlsx->count() != 1) {
      Fail("Give exactly one source: --folder DIR, --csv FILE or --xlsx FILE");
      return;
    }
    // The option counts sheets from 1, the struct from 0: --sheet 3 becomes 2, and the default 1
    // becomes 0.
    o->sheet = *sheet - 1;
    o->columns.fieldColumns = SplitColumnList(*fields);
    // 0 can only be the initial value, since the check starts at 1; the limit is then left as it
    // is. The call has to come before the run that the limit is meant for.
    if (*slots > 0) SetAnalyserSlotLimit(*slots);
    // Declared outside the condition so that it lives until the callback returns, past the end of
    // the run. If the folder cannot be locked, the run does not start.
    TRunLock lock;
    if (LockOutputFolder(lock, o->outDir)) RunPipelineCommand(*o);
  });
}

void BindProject(CLI::App& root) {
  auto* project = root.add_subcommand("project", "Project files (.vdproj)");
  // As with corpus, the group does nothing by itself, and a command line without show is a usage
  // error.
  project->require_subcommand(1);
  auto file = std::make_shared<std::string>();
  auto* show = project->add_subcommand(
      "show", "Print the corpus, Phi, Theta and dictionary names of a project and whether each file exists");
  show->add_option("FILE", *file, "Project file (.vdproj)")->required();
  show->callback([file] { RunProjectShow(*file); });
}

// Every repair has a block and an options object of its own, so the values of one cannot reach
// another. All of them compare the name of the copy with that of the corpus before they start,
// because the source must stay unchanged.
void BindRepair(CLI::App& root) {
  auto* repair = root.add_subcommand("repair", "Write a corrected copy of a corpus");
  repair->require_subcommand(1);

  {
    auto o = std::make_shared<RepairBadIdsOptions>();
    auto* cmd = AddRepair(repair, "bad-ids", "Drop the documents whose column contains a listed string", o->files);
    cmd->add_option("--list", o->list, "List of bad strings, one per line")->required();
    cmd->add_option("--field", o->field, "Column: author or a field number 1..20")->required();
    cmd->callback([o] {
      // The list of bad strings is an input too, so the copy may not be written over it.
      if (OutputsAreNotInputs({o->files.out}, {o->files.in, o->list})) RunRepairBadIds(*o);
    });
  }
  {
    // This repair takes nothing but the two files, so RepairFiles itself is the shared object, and
    // the callback keeps it alive for the references that AddRepair stored.
    auto files = std::make_shared<RepairFiles>();
    auto* cmd = AddRepair(repair, "metadata", "Move fields shifted to the right back into place", *files);
    cmd->callback([files] {
      if (OutputsAreNotInputs({files->out}, {files->in})) RunRepairMetadata(*files);
    });
  }
  {
    auto o = std::make_shared<RepairCitiesOptions>();
    auto* cmd = AddRepair(repair, "cities", "Region := city for Moscow and Saint Petersburg", o->files);
    // Both column options of this repair start at 1, so the author cannot be chosen, unlike in
    // bad-ids, where the field may also be the word author.
    cmd->add_option("--city-field", o->cityField, "Field with the city")
        ->check(WholeNumber(1, 20))
        ->capture_default_str();
    cmd->add_option("--region-field", o->regionField, "Field with the region")
        ->check(WholeNumber(1, 20))
        ->capture_default_str();
    cmd->callback([o] {
      if (OutputsAreNotInputs({o->files.out}, {o->files.in})) RunRepairCities(*o);
    });
  }
  {
    auto o = std::make_shared<RepairDatesOptions>();
    auto* cmd = AddRepair(repair, "dates", "Dates in the regional short date format", o->files);
    cmd->add_option("--field", o->field, "Field with the date/time")->check(WholeNumber(1, 20))->capture_default_str();
    cmd->callback([o] {
      if (OutputsAreNotInputs({o->files.out}, {o->files.in})) RunRepairDates(*o);
    });
  }
}

void BindSelectWords(CLI::App& root) {
  auto opts = std::make_shared<SelectOptions>();
  CLI::App* cmd =
      root.add_subcommand("select-words", "Frequency filter: words with frequency <= --low or >= --up, as a word list");
  cmd->add_option("IN", opts->in, "corpus file with a word map, or a word grid file (freq_calc.bin)")
      ->required()
      ->check(CLI::ExistingFile);
  // The two bounds select the ends, not the middle: with --low 2 and --up 100, words with
  // frequencies 1, 2, 100 and 250 are listed, and those from 3 to 99 are not.
  cmd->add_option("--low", opts->low, "lower bound (regional number format)")->required();
  cmd->add_option("--up", opts->up, "upper bound (regional number format)")->required();
  cmd->add_option("--out", opts->out, "word list file (8-bit text, CR LF); default standard output");
  cmd->callback([opts] {
    if (OutputsAreNotInputs({opts->out}, {opts->in})) RunSelectWords(*opts);
  });
}

void BindSentimentDict(CLI::App& root) {
  auto a = std::make_shared<SentDictArgs>();
  auto* cmd = root.add_subcommand(
      "sentiment-dict",
      "Build a binary sentiment dictionary from a word list (header line, then word;CNT1;CNT2;CNT3;CNT4 per line; "
      "words with CNT1 = 0 are left out), keyed by the identifiers of the words' lemmas");
  cmd->add_option("IN", a->in, "Word list (.csv)")->required();
  cmd->add_option("OUT", a->out, "Dictionary to write (.bin)")->required();
  // No set of allowed values is attached, unlike for the --lang of import, so the parser does not
  // reject a name outside the four in the help.
  cmd->add_option("--lang", a->lang, "ru-utf (default), ru-ansi, en-utf or en-ansi: analyser and encoding of the list");
  cmd->add_option("--analyser-dir", a->analyserDir, "Folder of mystem and porterstem (default: beside vardex-cli)");
  cmd->add_flag("--list", a->list, "Print every word with its lemma, identifier and scores");
  cmd->callback([a] {
    if (OutputsAreNotInputs({a->out}, {a->in})) RunSentimentDict(*a);
  });
}

void BindStopWords(CLI::App& root) {
  auto opts = std::make_shared<StopOptions>();
  CLI::App* cmd = root.add_subcommand("stopwords", "Step 3: remove stop words into a new corpus file");
  cmd->add_option("IN", opts->in, "corpus file after step 2.2")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", opts->out, "output corpus file")->required();
  cmd->add_option("--list", opts->list, "stop-word list, one word per line")->required()->check(CLI::ExistingFile);
  cmd->add_option("--threads", opts->threads, ThreadsHelp("threads (0 = one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption));
  cmd->add_flag("--as-written", opts->asWritten,
                "match the listed words only as written (default: also their lemmas or stems, by the analysers)");
  cmd->callback([opts] {
    // The stop-word list is protected like the corpus: OUT may name neither of them.
    if (OutputsAreNotInputs({opts->out}, {opts->in, opts->list})) RunStopWords(*opts);
  });
}

void BindView(CLI::App& root) {
  auto opt = std::make_shared<ViewOptions>();
  auto* cmd = root.add_subcommand("view", "Show documents of a corpus as the viewer does (texts in UTF-8)");
  cmd->add_option("file", opt->file, "Corpus file (.vdlda)")->required();
  // The range starts at 0, so 0 is a valid first document, while --rows must be at least 1. For
  // example, --from 10 --rows 5 asks for documents 10 to 14.
  cmd->add_option("--from", opt->from, "First document number")->check(WholeNumber(0, kMaxCount));
  cmd->add_option("--rows", opt->rows, "Number of rows (cut to the documents from --from on)")
      ->check(WholeNumber(1, kMaxCount));
  cmd->callback([opt] { RunView(*opt); });
}

void BindVocab(CLI::App& root) {
  auto opts = std::make_shared<VocabOptions>();
  CLI::App* cmd =
      root.add_subcommand("vocab", "Step 2.2: word identifiers, frequencies, TF-IDF and bag-of-words of a corpus");
  cmd->add_option("IN", opts->in, "corpus file (.vdlda)")->required()->check(CLI::ExistingFile);
  // Without this option the vocabulary is written into IN itself. The callback follows the same
  // rule when it picks the file to lock.
  cmd->add_option("--out", opts->out, "process a copy written to this file instead of IN");
  cmd->add_option("--threads", opts->threads, ThreadsHelp("counting threads (0 = one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption));
  cmd->add_option("--freq-csv", opts->freqCsv, "also export the word list as semicolon CSV");
  cmd->add_option("--grid", opts->grid, "the word grid file (default: freq_calc.bin beside the processed corpus)");
  cmd->add_flag("--collocations", opts->collocations.enabled,
                "join frequent word pairs into one word (lemma_lemma), scored by normalized PMI");
  cmd->add_option("--npmi", opts->collocations.npmi, "with --collocations: the lowest score of a joined pair")
      ->check(CLI::Range(-1.0, 1.0))
      ->capture_default_str();
  cmd->add_option("--min-count", opts->collocations.minCount,
                  "with --collocations: the fewest times the two words must follow each other")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cmd->add_option("--pair-stopwords", opts->pairStopWords,
                  "with --collocations: lists of words (one per line) that join no pair (repeatable)")
      ->check(CLI::ExistingFile);
  // excludes looks --collocations up by name among the options added so far and throws if it finds
  // none, so this call must stay below the one that adds that flag.
  cmd->add_option("--pairs-of", opts->pairsOf,
                  "join the word pairs of this corpus's vocabulary (built with --collocations) instead of choosing "
                  "them: new texts for that corpus's model")
      ->check(CLI::ExistingFile)
      ->excludes("--collocations");
  cmd->callback([opts] {
    TRunLock lock;
    // The names are compared first, so a refused command takes no lock. The lock goes to the file
    // that will be changed: the copy if --out is given, otherwise IN. The lock object belongs to
    // the callback and so outlives RunVocab.
    if (OutputsAreNotInputs({opts->out, opts->freqCsv, opts->grid}, {opts->in}) &&
        LockInPlace(lock, opts->out.empty() ? opts->in : opts->out))
      RunVocab(*opts);
  });
}

}  // namespace vardex::cli

// The command line of the model, analysis and result commands: subcommands,
// options, checks and help texts, bound to the options and run functions of
// cli/commands/.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "analysis/solution_compare.h"
#include "analysis/solution_file.h"
#include "cli/command_bindings.h"
#include "cli/commands/artm.h"
#include "cli/commands/compare.h"
#include "cli/commands/crosstab.h"
#include "cli/commands/export_model.h"
#include "cli/commands/export_results.h"
#include "cli/commands/hdp.h"
#include "cli/commands/infer.h"
#include "cli/commands/lda.h"
#include "cli/commands/lda_engine.h"
#include "cli/commands/map_export.h"
#include "cli/commands/overview.h"
#include "cli/commands/phi_share.h"
#include "cli/commands/sentiment.h"
#include "cli/commands/sort.h"
#include "cli/commands/table.h"
#include "cli/commands/timeline.h"
#include "cli/commands/topics.h"
#include "cli/commands/word_distances.h"
#include "cli/commands/words_docs.h"
#include "cli/option_checks.h"
#ifdef VARDEX_HAVE_RENDER
#include "render/map_preview_painter.h"
#endif

namespace vardex::cli {

// Registers the "artm" subcommand and follows the pattern of the binders below. CLI11 writes the
// parsed values straight into the fields of a shared options object, runs the checks while it
// parses, and calls the callback afterwards. A failed check ends parsing with an error, so the
// callback and RunArtm are not reached. An option left out keeps the value its field was
// constructed with.
void BindArtm(CLI::App& root) {
  // The options live on the heap because parsing starts after this function has returned.
  // add_option keeps references to the fields, and the pointer copied into the callback keeps the
  // object alive. With a plain local, or a callback that captures by reference, those bindings
  // would dangle.
  auto o = std::make_shared<ArtmOptions>();
  // The reference ends with this function, but the batch it names belongs to the shared object, so
  // options bound through it stay valid. The command file name is bound on the outer object
  // instead, because it is not a field of the batch.
  TArtmBatchOptions& b = o->batch;
  CLI::App* cmd = root.add_subcommand(
      "artm",
      "The ARTM engine on a corpus as the tab \"BigARTM\" runs it: Phi, Theta and one extra Phi per metadata "
      "dictionary beside the corpus");
  // The text only describes the grammar of the command file; nothing here parses that file. A
  // change to a setting, a SET or a LIST has to be carried over into this text by hand. As an
  // example of a SET, 1-5,8 selects six topics, counted from 1.
  cmd->footer(
      "The command text (--command FILE) holds one setting per line ('#' starts a comment):\n"
      "  seed N | threads N | document_passes N | background_topics N\n"
      "  weight MODALITY W\n"
      "  smooth_phi TAU [topics=SET] [modality=LIST]    sparse_phi TAU [topics=SET] [modality=LIST]\n"
      "  smooth_theta TAU [topics=SET]                  sparse_theta TAU [topics=SET]\n"
      "  decorrelate_phi TAU [topics=SET] [modality=LIST]\n"
      "  ethnonyms smooth TAU [topics=SET] | ethnonyms sparse TAU [topics=SET] | ethnonyms off\n"
      "  ethnonyms zero ignore | ethnonyms zero word\n"
      "SET: all, subject, background or topic numbers and ranges from 1 (1-5,8).\n"
      "LIST: words, dicts, all, dict1 ... dict5 or a dictionary name in double quotes (\"Field 3\").\n"
      "Without an ethnonyms line an ethnonym list is smoothed into the subject topics and sparsed out\n"
      "of the background topics. An unknown or malformed line ends the run with its line number.\n"
      "Dictionaries come from 'vardex-cli artm-dicts'; run on its IN_bigartm.vdlda copy with --dicts.");
  // A name without dashes makes a positional argument. ExistingFile turns away a missing path or a
  // folder during parsing, so the callback never tries to lock beside a corpus that was not there.
  cmd->add_option("IN", b.corpus, "corpus file (.vdlda); the _bigartm copy for metadata modalities")
      ->required()
      ->check(CLI::ExistingFile);
  // capture_default_str copies the field's present value into the help, so the default shown
  // follows the struct and is not repeated in the text. It reads the field at this moment; a
  // default assigned later would not appear.
  cmd->add_option("-K,--topics", b.topics, "number of topics")
      ->check(WholeNumber(1, kMaxTopics))
      ->capture_default_str();
  cmd->add_option("--iters", b.iters, "number of iterations")
      ->check(WholeNumber(0, kMaxIterations))
      ->capture_default_str();
  cmd->add_option("--savestep", b.savestep, "iterations between intermediate files (0: only at the end)")
      ->check(WholeNumber(0, kMaxIterations))
      ->capture_default_str();
  // Zero is a real choice here and has to stay inside the range: it hands the decision to the
  // command text and, failing that, to the processor count.
  cmd->add_option("--threads", b.threads, "engine threads (0: the command text's, else one per processor)")
      ->check(WholeNumber(0, 64))
      ->capture_default_str();
  cmd->add_option("--dicts", b.dicts, "metadata dictionaries (.dwdict)")->check(CLI::ExistingFile);
  cmd->add_option("--ethnonyms", b.ethnonyms, "ethnonym list: a text file, one word a line")->check(CLI::ExistingFile);
  cmd->add_option("--command", o->commandFile, "command text of the engine (see below)")->check(CLI::ExistingFile);
  // No default is captured, because it is not a fixed number: a seed line in the command text
  // comes first, then 1. A printed field value would mislead the user.
  cmd->add_option("--seed", b.seed, "seed of the random start (default: the command text's, else 1)")
      ->check(WholeNumber(0, kMaxSeed));
  // The two sweep values are checked one at a time. The parser neither compares the last count
  // with --topics nor asks for both options together, so RunArtm receives them as given.
  cmd->add_option("--sweep-to", b.sweepTo, "multiple topics simulation: last topic count")
      ->check(WholeNumber(1, kMaxTopics));
  cmd->add_option("--sweep-step", b.sweepStep, "multiple topics simulation: topic step")
      ->check(WholeNumber(1, kMaxTopics));
  cmd->add_option("--template", b.templateFile, "template file name of the sweep's copies (default: IN)");
  cmd->add_option("--top", b.topWords, "top words and tokens printed per topic")
      ->check(WholeNumber(1, 1000))
      ->capture_default_str();
  cmd->callback([o] {
    // Its results are written beside the corpus.
    TRunLock lock;
    // The lock is declared outside the condition so that it lives until the callback ends and
    // spans the whole of RunArtm. When LockInPlace returns false the engine is not started.
    if (LockInPlace(lock, o->batch.corpus)) RunArtm(*o);
  });
}

// Registers "compare". Its callback works in three stages that depend on each other: the output
// paths are checked against the two inputs, then the output folder is locked, and only then does
// RunCompare start. A failure at one stage skips those after it.
void BindCompare(CLI::App& root) {
  auto a = std::make_shared<CompareArgs>();
  auto* cmd = root.add_subcommand(
      "compare",
      "Compare two topic solutions exported as word-topic CSV: symmetric Kullback-Leibler distances and "
      "similarities of every pair of topics, the best match of each topic, Jaccard indices of the top words "
      "and the one-to-one matching of the topics");
  // CLI11 fills positionals in the order they are registered, so the first path becomes A and the
  // second B. Swapping these two lines would silently swap the solutions.
  cmd->add_option("A", a->a, "First solution: word-topic CSV (header: word column, one column per topic)")->required();
  cmd->add_option("B", a->b, "Second solution: word-topic CSV")->required();
  cmd->add_option("--out-dir", a->outDir,
                  "Folder for first_solution.bin, second_solution.bin, joint_dic.bin, kl_matrix.csv, "
                  "topic_to_topic.txt, jaccard.csv and one_to_one.csv")
      ->required();
  // The bounds and the default stand in the help as plain text and no default is captured. A
  // change to the check or to the field's initial value must be repeated in this string.
  cmd->add_option("--jaccard-depth", a->depth, "Depth for the Jaccard index (1-100000, default 100)")
      ->check(WholeNumber(1, 100000));
  cmd->add_option("--threads", a->threads, ThreadsHelp("Threads for the topic pairs (default: one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption));
  cmd->callback([a] {
    // The list names the seven files the help promises for the folder, joined to it by OutputsIn.
    // If the second solution is itself kl_matrix.csv inside --out-dir, the paths coincide and the
    // run is refused before it could overwrite its own input. A new output file needs an entry
    // here, or it is not compared.
    if (OutputsAreNotInputs(
            OutputsIn(a->outDir,
                      {std::string(kFirstSolutionName) + ".bin", std::string(kSecondSolutionName) + ".bin",
                       kJointDicFileName, "kl_matrix.csv", "topic_to_topic.txt", "jaccard.csv", "one_to_one.csv"}),
            {a->a, a->b})) {
      // The lock comes after the path check, so a refused command never takes it. Its scope is
      // this block, which also encloses RunCompare.
      TRunLock lock;
      if (LockOutputFolder(lock, a->outDir)) RunCompare(*a);
    }
  });
}

// Registers "export-results". One GRID argument serves all layouts, and --mode decides how it is
// read. The parser checks the mode's range but not whether the file suits the mode.
void BindExportResults(CLI::App& root) {
  auto a = std::make_shared<ExportResultsArgs>();
  auto* cmd = root.add_subcommand(
      "export-results",
      "Export a result file as its window's export buttons do: mode 0 raw Phi, 5 and -1 raw Theta (with the "
      "corpus), 1 and 2 sorted Theta with the corpus, 3 sorted Theta, 4 and 6 sorted Phi");
  // Both ends of the range are accepted, so the negative layouts -2 and -1 pass while -3 and 7 are
  // rejected. The option is required because no layout could be assumed from the file name.
  cmd->add_option("--mode", a->mode, "Layout: -2 .. 6")->required()->check(WholeNumber(-2, 6));
  cmd->add_option("GRID", a->grid, "Result column data file (Phi, Theta or a sorted file)")->required();
  cmd->add_option("OUT", a->out, "Semicolon file to write (.csv)")->required();
  cmd->add_option(
      "--corpus", a->corpus,
      "Corpus file of the documents (modes -1, 1, 2, 5) or of the words, shown as people read them (0, 4, 6)");
  // The number is a count and not the last row's number: with --rows 50 the last row written is
  // 49, before the fallbacks of the mode apply. Leaving the option out means every row, which is
  // why the text says so in words.
  cmd->add_option("--rows", a->rows,
                  "Row count passed to the export (the last row written is N - 1, with each mode's fallbacks); "
                  "default: every row")
      ->check(WholeNumber(0, kMaxCount));
  // The range is symmetric around zero, so a negative boundary passes the parser as well.
  cmd->add_option("--bound", a->bound, "Probability boundary of modes 0, 4 and 6 (regional number format)")
      ->check(RealNumber(-kMaxReal, kMaxReal));
  // IsMember compares the exact text, so XLSX in capitals is rejected. A further format needs its
  // name both in this list and in the help.
  cmd->add_option("--format", a->format,
                  "csv (the semicolon file, default) or xlsx (an Excel workbook: numbers as numbers, a frozen "
                  "header row)")
      ->check(CLI::IsMember({"csv", "xlsx"}));
  cmd->callback([a] {
    // OUT is compared with the grid and also with the corpus, since either may be read during the
    // export and would be lost if the semicolon file replaced it.
    if (OutputsAreNotInputs({a->out}, {a->grid, a->corpus})) RunExportResults(*a);
  });
}

// Registers "hdp". Both paths are positional, the LDA-C input first and the output folder second;
// the limits, the snapshots and the priors are options whose defaults are taken from HdpOptions
// and shown in the help.
void BindHdp(CLI::App& root) {
  auto opts = std::make_shared<HdpOptions>();
  CLI::App* cmd =
      root.add_subcommand("hdp",
                          "Fit a hierarchical Dirichlet process topic model to an LDA-C file (train.log and snapshots "
                          "go to OUTDIR)");
  cmd->add_option("input", opts->input, "LDA-C input file")->required();
  cmd->add_option("outdir", opts->output, "existing folder for the log and the model files")->required();
  // -1 is the value for no limit and therefore the lowest one accepted; -2 is rejected. --max-time
  // follows the same convention, in seconds instead of sweeps.
  cmd->add_option("--max-iter", opts->max_iter, "sweeps after the initial assignment (-1 = no limit)")
      ->check(WholeNumber(-1, kMaxCount))
      ->capture_default_str();
  cmd->add_option("--max-time", opts->max_time, "time limit of the sweeps in seconds (-1 = none)")
      ->check(WholeNumber(-1, kMaxCount))
      ->capture_default_str();
  // Here the range runs far below zero on purpose of the rule in the help: every value below 1
  // turns periodic snapshots off, so 0, -1 and -50 all have to pass.
  cmd->add_option("--save-step", opts->save_step,
                  "a snapshot every N sweeps (below 1: none); only the newest snapshots are kept (--keep-snapshots)")
      ->check(WholeNumber(-kMaxCount, kMaxCount))
      ->capture_default_str();
  // Zero keeps all snapshots and does not mean none. To write no periodic snapshots at all,
  // --save-step is the option to set below 1.
  cmd->add_option("--keep-snapshots", opts->keep_snapshots,
                  "periodic snapshots kept: older ones are removed as new ones are written (0: all)")
      ->check(WholeNumber(0, kMaxCount))
      ->capture_default_str();
  cmd->add_option("--eta", opts->eta, "topic-word smoothing")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--gamma", opts->gamma, "top-level concentration")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--alpha", opts->alpha, "document-level concentration")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--gamma-a", opts->gamma_a, "shape of the prior of gamma")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--gamma-b", opts->gamma_b, "scale of the prior of gamma")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--alpha-a", opts->alpha_a, "shape of the prior of alpha")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  cmd->add_option("--alpha-b", opts->alpha_b, "scale of the prior of alpha")
      ->check(RealNumber(0, kMaxReal, true))
      ->capture_default_str();
  // With this flag --gamma and --alpha are just starting values, because both are drawn again
  // after every sweep. Without it they are not resampled.
  cmd->add_flag("--sample-hyper", opts->sample_hyper, "resample gamma and alpha after every sweep");
  // No default is captured, because the fallback is the time of the run. Two runs without --seed
  // therefore start from different seeds, and a run meant to be repeated needs an explicit one.
  cmd->add_option("--seed", opts->seed, "random seed (default: the current time)")->check(WholeNumber(0, kMaxSeed));
  cmd->callback([opts] {
    TRunLock lock;
    // The lock is taken on the output folder and not on the input, because the log and the
    // snapshots are written there. It is held until RunHdp returns.
    if (LockInPlace(lock, opts->output)) RunHdp(*opts);
  });
}

// Registers "infer", which fits documents to topics that stay fixed. The options that steer the
// inference are bound to the nested TInferenceOptions and the three paths to InferArgs around it;
// the callback passes the whole to RunInfer.
void BindInfer(CLI::App& root) {
  auto a = std::make_shared<InferArgs>();
  TInferenceOptions& o = a->options;
  auto* cmd = root.add_subcommand(
      "infer",
      "Apply a fitted model to the documents of another corpus (prepared with the same steps): their topics with "
      "the model's topics held fixed, as a Theta file in the layout of a run's Theta");
  // The footer explains which engine runs, since the command line has no option for it: the
  // description file beside Phi decides. Options that concern one kind of model, such as --burn-in
  // and --alpha, make sense only with this text in mind.
  cmd->footer(
      "The model is its Phi file and the description its run wrote beside it (<phi>_model.txt: the engine, alpha,\n"
      "the ARTM command text). A Gibbs LDA model is applied by Gibbs sampling of each document's tokens with the\n"
      "model's alpha (the mixtures after the burn-in averaged), an ARTM model by the engine's EM with Phi fixed.\n"
      "Words the model does not know are skipped and counted. The same seed gives the same Theta on any number\n"
      "of threads. Without a description (a Phi file of an older run) give the run's alpha with --alpha.");
  cmd->add_option("MODEL_PHI", a->phi, "Phi file of the model (<corpus>_phi.bin or a sweep copy)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("CORPUS", a->corpus, "Corpus with a bag-of-words section (.vdlda)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("--out", a->out, "Theta file to write (.bin)")->required();
  // One number has two meanings, Gibbs sweeps for an LDA model and EM passes for an ARTM model. At
  // least one is demanded, as CLI::Range includes both of its ends.
  cmd->add_option("--iters", o.iterations, "Gibbs sweeps per document, or EM passes of an ARTM model")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  // The default depends on --iters, so it is given as a rule and no value is captured: with
  // --iters 200 the first 40 sweeps are left out of the average. An explicit 0 is accepted and
  // averages from the start.
  cmd->add_option("--burn-in", o.burnIn, "Gibbs sweeps before the average (default: a fifth of --iters)")
      ->check(CLI::Range(0, 100000));
  // There is no range check; what bounds the value is the conversion to the field's type, where
  // CLI11 reports text that does not fit.
  cmd->add_option("--seed", o.seed, "Seed of the sampling")->capture_default_str();
  cmd->add_option("--threads", o.threads, "Threads (0: one per processor)")
      ->check(CLI::Range(0, 64))
      ->capture_default_str();
  // PositiveNumber rejects 0 as well as negative values, since a symmetric Dirichlet prior needs a
  // parameter above zero. Left out, the alpha from the model's description applies.
  cmd->add_option("--alpha", o.alpha, "Symmetric document-topic prior instead of the model's (Gibbs LDA)")
      ->check(CLI::PositiveNumber);
  cmd->callback([a] { RunInfer(*a); });
}

// Registers "lda", the run that writes its results beside the corpus. Values of a single run are
// bound to the nested batch, while the method, the three sweep texts and the report path belong to
// the surrounding LdaOptions. The parser checks single values; of the relations between options it
// knows just the exclusion of the two fixing tables.
void BindLda(CLI::App& root) {
  auto o = std::make_shared<LdaOptions>();
  TLdaBatchOptions& b = o->batch;
  CLI::App* cmd = root.add_subcommand(
      "lda", "Gibbs LDA on a corpus as the tab \"Gibbs LDA sampling\" runs it: Phi and Theta files beside the corpus");
  cmd->add_option("IN", b.corpus, "corpus file (.vdlda) with a bag-of-words section")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("-K,--topics", b.topics, "number of topics")
      ->check(WholeNumber(1, kMaxTopics))
      ->capture_default_str();
  // At least one iteration is demanded here, whereas "artm" and "lda-engine" also accept 0.
  cmd->add_option("--iters", b.iters, "number of iterations")
      ->check(WholeNumber(1, kMaxIterations))
      ->capture_default_str();
  cmd->add_option("--savestep", b.savestep, "iterations between intermediate Phi and Theta files (0: only at the end)")
      ->check(WholeNumber(0, kMaxIterations))
      ->capture_default_str();
  // The default depends on K, so no value is captured. By the rule in the help K = 100 gives
  // 20/100 = 0.2, and K = 20 would give 1 but is cut to 0.5; the cut applies below K = 40.
  cmd->add_option("--alpha", b.alpha,
                  "document-topic prior (default: min(20/K, 0.5), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  // The same scheme with other numbers: K = 100 gives 5/100 = 0.05, and below K = 50 the limit of
  // 0.1 takes over.
  cmd->add_option("--beta", b.beta, "topic-word prior (default: min(5/K, 0.1), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  cmd->add_option("--threads", b.threads, ThreadsHelp("threads of the load and the engine (0: one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption))
      ->capture_default_str();
  cmd->add_option("--seed", b.seed, "seed of the engine and of the held-out documents")
      ->check(WholeNumber(0, kMaxSeed))
      ->capture_default_str();
  cmd->add_option("--method", o->method, "lda, islda (seeded with a topic fixing table) or granulate")
      ->check(CLI::IsMember({"lda", "islda", "granulate"}))
      ->capture_default_str();
  // The window is range-checked whatever --method says; the parser does not tie it to granulate.
  cmd->add_option("--window", b.window, "window of Granulate LDA")->check(WholeNumber(1, 50))->capture_default_str();
  auto* table = cmd->add_option("--fixed-table", b.fixedTable, "ISLDA topic fixing table (islda.bin format)")
                    ->check(CLI::ExistingFile);
  auto* csv = cmd->add_option("--fixed-csv", b.fixedCsv,
                              "ISLDA topic fixing data as the exchange CSV of the \"Fix topics...\" window")
                  ->check(CLI::ExistingFile);
  // Both options supply the same topic fixing data in different formats, so giving both would
  // leave the source ambiguous. CLI11 makes the exclusion work both ways, so one call is enough
  // and the order on the command line does not matter.
  table->excludes(csv);
  // The three sweep ranges are kept as text, because FROM:TO:STEP is not a single number that
  // WholeNumber or RealNumber could check.
  cmd->add_option("--sweep-topics", o->sweepTopics, "multiple topics simulation: topics FROM:TO:STEP");
  cmd->add_option("--sweep-alpha", o->sweepAlpha, "alpha FROM:TO:STEP of the sweep");
  cmd->add_option("--sweep-beta", o->sweepBeta, "beta FROM:TO:STEP of the sweep");
  cmd->add_option("--template", b.templateFile, "template file name of the sweep's copies (default: IN)");
  // A report changes the training itself: with 1000 documents about 100 are held out and 900 train
  // the model. Results with and without --report are therefore not directly comparable, even with
  // the same seed.
  cmd->add_option("--report", o->report,
                  "quality report (CSV: topics;alpha;beta;iterations;umass;npmi;cv;exclusivity;perplexity;seconds); "
                  "holds 10 % of the documents out of training");
  // Zero is the off switch and has to stay in the range. With a positive N, --alpha is no longer
  // the prior of the whole run but the value from which the estimation starts.
  cmd->add_option("--optimize-alpha", b.optimizeAlpha,
                  "re-estimate an asymmetric alpha every N sweeps from sweep 10 on, starting from --alpha "
                  "(Minka's fixed point; 0 = keep the symmetric --alpha)")
      ->check(WholeNumber(0, 1000000))
      ->capture_default_str();
  cmd->add_option("--top", b.topWords, "top words printed per topic")
      ->check(WholeNumber(1, 1000))
      ->capture_default_str();
  cmd->add_option("--engine", b.engineFile, "engine library to load instead of the one beside the program");
  cmd->callback([o] {
    // Its results are written beside the corpus.
    TRunLock lock;
    // Locking goes by the corpus path because Phi and Theta land beside it. Two options objects
    // are never involved: the batch inside the captured pointer is the one that was parsed.
    if (LockInPlace(lock, o->batch.corpus)) RunLda(*o);
  });
}

// Registers "lda-engine", which runs the engine directly and prints the topics. It shares many
// option names with "lda", but they are bound to a struct of its own, so a limit or help text
// changed in one command does not follow in the other.
void BindLdaEngine(CLI::App& root) {
  auto o = std::make_shared<LdaEngineOptions>();
  CLI::App* cmd = root.add_subcommand("lda-engine",
                                      "Run the Gibbs LDA engine on the bag-of-words of a corpus and print the topics");
  cmd->add_option("IN", o->in, "corpus file (.vdlda) with a bag-of-words section")
      ->required()
      ->check(CLI::ExistingFile);
  // The upper limit is a literal of this command, where "lda" uses kMaxTopics. The two are
  // independent and can accept different topic counts.
  cmd->add_option("-K,--topics", o->K, "number of topics")->check(WholeNumber(1, 65535))->capture_default_str();
  cmd->add_option("--iters", o->iters, "Gibbs sweeps")->check(WholeNumber(0, kMaxIterations))->capture_default_str();
  cmd->add_option("--alpha", o->alpha,
                  "document-topic prior (default: min(20/K, 0.5), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  cmd->add_option("--beta", o->beta, "topic-word prior (default: min(5/K, 0.1), the suggested prior for K topics)")
      ->check(RealNumber(0, kMaxReal, true));
  cmd->add_option("--threads", o->threads, ThreadsHelp("sampling threads (0 = one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption))
      ->capture_default_str();
  cmd->add_option("--seed", o->seed, "random seed (same seed, data and parameters: same result on any thread count)")
      ->check(WholeNumber(0, kMaxSeed))
      ->capture_default_str();
  // This is a plain word list, not the table or the exchange CSV that "lda" takes. Topics count
  // from 1, so 0 is free to mean no topic; a line with a word followed by 2 and 5 restricts that
  // word's tokens to those two topics.
  cmd->add_option("--fixed", o->fixed,
                  "ISLDA seed words: a text file (UTF-8), one word per line followed by up to five topic "
                  "numbers 1..K (0 = none), separated by spaces, tabs, commas or semicolons; '#' starts a "
                  "comment line. The word's tokens only take the listed topics")
      ->check(CLI::ExistingFile);
  // There is no --method here: the window itself selects the variant, and 0 keeps plain LDA. With
  // a window of 2, a sample at position 10 also sets positions 8, 9, 11 and 12.
  cmd->add_option("--granulate", o->granulate,
                  "Granulate LDA with this window (1..50): a sampled position and its neighbours within W "
                  "positions take the same topic (0 = plain LDA)")
      ->check(WholeNumber(0, 50))
      ->capture_default_str();
  cmd->add_option("--savestep", o->savestep, "report progress every N sweeps (0 = only at the end)")
      ->check(WholeNumber(0, kMaxIterations))
      ->capture_default_str();
  cmd->add_option("--optimize-alpha", o->optimizeAlpha,
                  "re-estimate an asymmetric alpha every N sweeps from sweep 10 on (Minka's fixed point; "
                  "0 = keep the symmetric --alpha)")
      ->check(WholeNumber(0, 1000000))
      ->capture_default_str();
  cmd->add_option("--top", o->top, "top words printed per topic")->check(WholeNumber(1, 1000))->capture_default_str();
  cmd->add_option("--engine", o->engine, "engine library to load instead of the one beside the program");
  cmd->callback([o] { RunLdaEngine(*o); });
}

// Registers "map-export". The dBASE table is read for its region names and changed in place, so it
// is input and output at once, and the path checks and the lock in the callback are built around
// that.
void BindMapExport(CLI::App& root) {
#ifdef VARDEX_HAVE_RENDER
  // The call is made while commands are bound, before parsing, so the renderer is known before
  // RunMapExport can need it. In a build without VARDEX_HAVE_RENDER it drops out, but --png is
  // still accepted by the parser.
  RegisterMapPngRenderer();  // --png draws with Qt, offscreen
#endif
  auto a = std::make_shared<MapExportArgs>();
  auto* cmd = root.add_subcommand(
      "map-export",
      "Put a topic on a map: its probability summed over the most probable documents of every region (a "
      "metadata field), times 100, into field 6 of a map's dBASE table, whose field 3 names the regions");
  cmd->add_option("THETA", a->theta, "Raw Theta file (<corpus>_theta.bin)")->required();
  cmd->add_option("MAP", a->map, "The map layer's dBASE table (.dbf), written in place")->required();
  cmd->add_option("--topic", a->topic, "Topic number (1-based)")->required()->check(WholeNumber(1, kMaxTopics));
  cmd->add_option("--docs", a->docs, "Number of most probable documents summed")
      ->required()
      ->check(WholeNumber(1, kMaxCount));
  // The field is stored as text because two spellings are allowed, a number or "Field <n>". For
  // that reason it has no whole-number check.
  cmd->add_option("--region-field", a->field, "Metadata field of the regions: 1 to 20 or \"Field <n>\"")->required();
  cmd->add_option("--match", a->match,
                  "Regions matching table (.dbf): field 1 the names in the documents, field 2 the names on the map");
  cmd->add_option("--png", a->png, "Also draw the map of the written values (needs the shapefile beside MAP)");
  cmd->add_flag("--verbose", a->verbose, "List every region with its documents and value");
  cmd->callback([a] {
    TRunLock lock;
    // The map is compared with Theta and the matching table but cannot also stand among the
    // inputs, as it would then match itself and every run would be refused. A second call
    // therefore compares the picture with the map. The lock comes last, so it is taken only when
    // both checks have passed.
    if (OutputsAreNotInputs({a->png, a->map}, {a->theta, a->match}) && OutputsAreNotInputs({a->png}, {a->map}) &&
        LockInPlace(lock, a->map))
      RunMapExport(*a);
  });
}

// Registers "overview". There are two kinds of source, a Phi, Theta and corpus triple or an HDP
// folder, and two kinds of result, a folder or a web page. The callback builds its output list
// from whichever results were asked for.
void BindOverview(CLI::App& root) {
  auto a = std::make_shared<OverviewArgs>();
  auto* cmd = root.add_subcommand(
      "overview",
      "Overview of a topic model: topics.csv (topic, share, x, y, label, top words by relevance) and map.png "
      "(topics placed by their Jensen-Shannon distances, circle area = share of tokens)");
  // None of the three positionals is required, because --hdp replaces them. The parser therefore
  // accepts a command with only some of them, and RunOverview gets the rest as left by the struct.
  cmd->add_option("PHI", a->phi, "Phi file of a model run (<corpus>_phi.bin)");
  cmd->add_option("THETA", a->theta, "Theta file of the same run (<corpus>_theta.bin)");
  cmd->add_option("CORPUS", a->corpus, "Corpus file the model was run on (.vdlda), for the document lengths");
  cmd->add_option("--hdp", a->hdp, "Instead: the output folder of an HDP run (its final snapshot)");
  cmd->add_option("--word-list", a->wordList, "Word list (.lex) beside the HDP run's LDA-C input");
  cmd->add_option("--out-dir", a->outDir, "Folder for topics.csv and map.png (created when missing)");
  cmd->add_option("--html", a->html,
                  "Also (or only) the overview as one self-contained web page: map, topic list, lambda slider and "
                  "relevance bars, working offline in any browser");
  // At 1 the ranking goes by probability alone; smaller values give more weight to how specific a
  // word is to the topic. The ends 0 and 1 bound a mixing weight, so a wider range would have no
  // meaning.
  cmd->add_option("--lambda", a->lambda, "Relevance weight lambda, 0..1 (default 0.6; 1 ranks by probability)")
      ->check(RealNumber(0, 1));
  cmd->add_option("--words", a->words, "Words per topic in the listing and topics.csv (default 10)")
      ->check(WholeNumber(1, 1000));
  cmd->add_option("--width", a->width, "Width of map.png in pixels (default 1000)")->check(WholeNumber(200, 10000));
  cmd->add_option("--height", a->height, "Height of map.png in pixels (default 800)")->check(WholeNumber(200, 10000));
  cmd->add_option("--layout", a->layout,
                  "Placement of the topics: classical (MDS of the distances, default) or metric (refined by stress "
                  "majorization, so that nearly equidistant topics do not overlap)")
      ->check(CLI::IsMember({"classical", "metric"}));
  cmd->callback([a] {
    // The web page alone needs no output folder.
    std::vector<std::string> outputs;
    // An empty folder name adds nothing, so files are not looked for in the current directory by
    // accident. The name map_metric.png is listed whichever --layout was chosen, which keeps an
    // input of that name from being replaced.
    if (!a->outDir.empty()) outputs = OutputsIn(a->outDir, {"topics.csv", "map.png", "map_metric.png"});
    if (!a->html.empty()) outputs.push_back(a->html);
    if (OutputsAreNotInputs(outputs, {a->phi, a->theta, a->corpus, a->wordList})) {
      TRunLock lock;
      // The empty test has to come first: it short-circuits, so LockOutputFolder is not called
      // without a folder and a run for the web page alone goes ahead unlocked.
      if (a->outDir.empty() || LockOutputFolder(lock, a->outDir)) RunOverview(*a);
    }
  });
}

// Registers "export-model". Three files of one run go in, and --format decides whether OUT is a
// folder or a single file, which is why OUT carries no path check of its own here.
void BindExportModel(CLI::App& root) {
  auto a = std::make_shared<ExportModelArgs>();
  auto* cmd = root.add_subcommand(
      "export-model",
      "A model for other tools: gensim (a folder: 0-based UTF-8 Blei corpus with its vocabulary, topic_word.npy, "
      "doc_topic.npy), mallet (a folder: doc-topics.txt, topic-keys.txt) or ldavis (a .json file of what "
      "pyLDAvis.prepare takes)");
  cmd->add_option("PHI", a->phi, "Phi file of a model run (<corpus>_phi.bin)")->required();
  cmd->add_option("THETA", a->theta, "Theta file of the same run (<corpus>_theta.bin)")->required();
  cmd->add_option("CORPUS", a->corpus, "Corpus file the model was run on (.vdlda)")->required();
  cmd->add_option("--format", a->format, "gensim, mallet or ldavis")
      ->required()
      ->check(CLI::IsMember({"gensim", "mallet", "ldavis"}));
  // OUT is the fourth positional. The --format option registered before it does not count in that
  // order, so it may stand anywhere on the command line.
  cmd->add_option("OUT", a->out, "Folder (gensim, mallet) or .json file (ldavis) to write")->required();
  cmd->callback([a] { RunExportModel(*a); });
}

// Registers "phi-share". The level a probability is compared with is that of an even spread: with
// V = 10,000 it is 0.0001.
void BindPhiShare(CLI::App& root) {
  // A single path needs no options struct; a shared string does the same job. The option is bound
  // to the string itself and the callback holds the pointer that keeps it alive.
  auto file = std::make_shared<std::string>();
  auto* cmd = root.add_subcommand(
      "phi-share",
      "Percentage of the entries of a raw Phi file (word, then one probability column per topic) above the "
      "uniform level 1 / V, after rounding to 5 decimals");
  cmd->add_option("PHI", *file, "Raw Phi column data file (<corpus>_phi.bin)")->required();
  cmd->callback([file] { RunPhiShare(*file); });
}

namespace {

// The negation and intensifier lists of the commands that work out polarities.
void AddSentimentListOptions(CLI::App* cmd, SentimentListArgs& lists) {
  // The options are bound to fields of the caller's struct, so that struct must outlive parsing.
  // The callers ensure it by passing a member of the object their callback captures. A local
  // SentimentListArgs would leave three dangling references.
  cmd->add_option("--negations", lists.negations,
                  "Negation list (one lemma per line; default: the bundled data/sentiment/negations.txt)");
  cmd->add_option("--intensifiers", lists.intensifiers,
                  "Intensifier list (lemma;factor per line; default: the bundled data/sentiment/intensifiers.csv)");
  // The window counts lemmas before the dictionary word, so with 3 a negation four lemmas earlier
  // has no effect. Zero leaves no place for a negation or an intensifier and thereby switches off
  // both.
  cmd->add_option("--negation-window", lists.window,
                  "Lemmas before a dictionary word in which a negation flips it and an intensifier counts (default 3; "
                  "0 turns both off)")
      ->check(CLI::Range(0, 20));
}

}  // namespace

// Registers "crosstab". Period and metadata field form the two dimensions beside the topic, and
// --sentiment adds polarity to the cells. The table is the required result; the picture is extra.
void BindCrosstab(CLI::App& root) {
  auto a = std::make_shared<CrosstabArgs>();
  auto* cmd = root.add_subcommand(
      "crosstab",
      "Topics by period, metadata field and feeling: for every topic, period of the documents' dates and value of "
      "a metadata field, the topic's probability mass, the number of documents and their mean polarity (UTF-8 "
      "CSV, one row per cell)");
  // The columns are described here by hand, so a change of the table must be repeated. As an
  // example of share, a topic with mass 2 in a period and value where all topics together have
  // mass 8 gets 2 / 8 = 0.25.
  cmd->footer(
      "Columns: topic,period,value,mass,documents,polarity,coverage,share. period is the first day of the period "
      "(yyyy-MM-dd), value the field's value; rows with an empty period hold the documents whose date does not "
      "read, rows with an empty value those without one. mass sums the documents' probabilities of the topic "
      "(the timeline's figure, summed over the values); share is the mass over that of all topics in the same "
      "period and value; polarity and coverage are probability-weighted means (with --sentiment).");
  cmd->add_option("SORTED_THETA", a->file, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
  cmd->add_option("--corpus", a->corpus, "The corpus of the documents (.vdlda)")->required();
  // "none" is a value of its own that removes the period dimension; it differs from leaving the
  // option out, which gives months.
  cmd->add_option("--period", a->period, "week, month (default), quarter, year, or none (no period dimension)")
      ->check(CLI::IsMember({"week", "month", "quarter", "year", "none"}));
  cmd->add_option("--field", a->field, "Metadata field of the second dimension (1-20; 0 the author)")
      ->check(CLI::Range(0, 20));
  cmd->add_option("--date-field", a->dateField,
                  "Metadata field with the dates (1-20; default: the first whose values read as dates)")
      ->check(CLI::Range(0, 20));
  cmd->add_option("--sentiment", a->sentiment, "Binary sentiment dictionary: adds the mean polarity of every cell");
  cmd->add_option("--count", a->count, "Documents read from the top of every topic (default: all)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--out", a->out, "The table to write (.csv)")->required();
  cmd->add_option("--png", a->png, "Also draw the heat map into this PNG file");
  // The default depends on whether the documents are dated, which is not known while parsing, so
  // it is described in words and not captured.
  cmd->add_option("--heat-map", a->axis,
                  "Heat map across periods or (field) values (default: periods when the documents are dated)")
      ->check(CLI::IsMember({"periods", "values"}));
  cmd->add_option("--colour", a->colour,
                  "Colour of the heat map: share (default; the topic's part of all topics there), mass, or polarity")
      ->check(CLI::IsMember({"mass", "share", "polarity"}));
  AddSentimentListOptions(cmd, a->lists);
  cmd->callback([a] {
    // Both files to be written are compared with all three main inputs, the sentiment dictionary
    // included, before RunCrosstab opens anything.
    if (OutputsAreNotInputs({a->out, a->png}, {a->file, a->corpus, a->sentiment})) RunCrosstab(*a);
  });
}

// Registers "sentiment" as a parent of three subcommands: "words" and "docs" write scores into
// sorted files, "check" measures the polarity against labels. The parent has no callback, so the
// work hangs on the subcommand chosen.
void BindSentiment(CLI::App& root) {
  auto* cmd = root.add_subcommand(
      "sentiment",
      "Sentiment scores from a binary sentiment dictionary on sorted result files (written into their cells), the "
      "polarity of every topic, and a check of the polarity on labelled texts");
  // Exactly one subcommand is demanded. Without this line a bare "sentiment" would parse without
  // error and do nothing.
  cmd->require_subcommand(1);
  {
    // The block scope lets each subcommand reuse the names a and sub. "words" and "docs" share the
    // type SentimentArgs but not the object, so no value of one reaches the other.
    auto a = std::make_shared<SentimentArgs>();
    auto* sub = cmd->add_subcommand(
        "words", "Append to every cell \"word:probability\" of a sorted Phi file the word's value (\": v\")");
    sub->add_option("SORTED_PHI", a->file, "Sorted Phi file (vd_phi_sort_3.bin)")->required();
    sub->add_option("--dict", a->dict, "Binary sentiment dictionary")->required();
    sub->callback([a] {
      TRunLock lock;
      // The sorted Phi file is rewritten in place, so it counts as an output here and must not be
      // the dictionary. It is locked only after that check.
      if (OutputsAreNotInputs({a->file}, {a->dict}) && LockInPlace(lock, a->file)) RunSentimentWords(*a);
    });
  }
  {
    auto a = std::make_shared<SentimentArgs>();
    auto* sub = cmd->add_subcommand(
        "docs",
        "Append to every cell \"number:probability\" of a sorted Theta file the document's positive and "
        "negative scores (\": p: n\"), and print the polarity of every topic");
    // Worked through for one document: P = 3 and N = 1 give (3 - 1) / (3 + 1) = 0.5. Because the
    // bounds are -1 and 1, strong and weak texts become comparable, and coverage tells how many
    // lemmas the figure rests on.
    sub->footer(
        "A document's polarity is (P - N) / (P + N), P and N the summed strengths of its positive and negative "
        "dictionary words (a negation within the window before a word flips its sign, an intensifier multiplies "
        "its strength); its coverage the share of its lemmas that are dictionary words. A topic's polarity and "
        "coverage are the probability-weighted means over its documents, with a bootstrap 95 % interval; its "
        "documents the effective number of documents behind the mean.");
    sub->add_option("SORTED_THETA", a->file, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
    sub->add_option("--dict", a->dict, "Binary sentiment dictionary")->required();
    sub->add_option("--corpus", a->corpus, "The corpus of the documents (.vdlda)")->required();
    sub->add_option("--topics", a->topics,
                    "Write the topic table (topic;polarity;low;high;coverage;documents) to this CSV file");
    sub->add_option("--documents", a->documents,
                    "Write every document's polarity (document;positive;negative;negated;tokens;polarity;coverage) "
                    "to this CSV file");
    sub->add_option("--count", a->count, "Documents of every topic in the topic table (default: all)")
        ->check(CLI::PositiveNumber);
    // Zero is accepted by the range. More resamples steady the bootstrap interval at the cost of
    // time; the mean polarity itself does not come from them.
    sub->add_option("--resamples", a->resamples, "Bootstrap resamples of the intervals (default 1000)")
        ->check(CLI::Range(0, 100000));
    AddSentimentListOptions(sub, a->lists);
    sub->callback([a] {
      TRunLock lock;
      // Theta is scored in place, so the first call treats it as an output against the dictionary
      // and the corpus. The second keeps the two CSV tables off Theta itself; Theta could not join
      // the inputs of the first call without matching itself.
      if (OutputsAreNotInputs({a->topics, a->documents, a->file}, {a->dict, a->corpus}) &&
          OutputsAreNotInputs({a->topics, a->documents}, {a->file}) && LockInPlace(lock, a->file))
        RunSentimentDocs(*a);
    });
  }
  {
    auto a = std::make_shared<SentimentCheckArgs>();
    auto* sub = cmd->add_subcommand(
        "check",
        "How often the sign of the polarity matches the known feeling of texts: a corpus whose metadata field "
        "holds positive, negative or neutral per document (such as data/sentiment/eval/ru.csv imported as a CSV "
        "source), with and without negation");
    sub->add_option("CORPUS", a->corpus, "Corpus of the labelled texts (.vdlda)")->required();
    sub->add_option("--dict", a->dict, "Binary sentiment dictionary")->required();
    // The label field is what the computed sign is compared with, so a wrong number gives a
    // meaningless rate. The range starts at 0, like the other field options of this command line
    // that reach the author.
    sub->add_option("--label-field", a->labelField, "Metadata field with the labels (default 1)")
        ->check(CLI::Range(0, 20));
    sub->add_flag("--misses", a->misses, "List the documents whose sign is wrong");
    AddSentimentListOptions(sub, a->lists);
    sub->callback([a] { RunSentimentCheck(*a); });
  }
}

// Registers "sort". The three tasks share one pair of positionals, and --task alone tells RunSort
// what kind of file IN is.
void BindSort(CLI::App& root) {
  auto a = std::make_shared<SortArgs>();
  auto* cmd = root.add_subcommand(
      "sort",
      "Sort every topic column of a Phi (task 0), Theta (task 1) or word-frequency file (task 2) by "
      "decreasing probability into a sorted result file (cells \"label:probability\")");
  cmd->add_option("--task", a->task, "0 Phi, 1 Theta, 2 word frequencies")->required()->check(WholeNumber(0, 2));
  cmd->add_option("IN", a->in, "Phi, Theta or word-frequency column data file")->required();
  cmd->add_option("OUT", a->out, "Sorted file to write")->required();
  // The sorter is a separate program; this option replaces the default path to it, which otherwise
  // lies beside vardex-cli.
  cmd->add_option("--program", a->program, "The sorter to run (default: fastcpusort beside vardex-cli)");
  cmd->callback([a] {
    // Sorting goes from one file to another, not in place, so the same path for IN and OUT is
    // refused.
    if (OutputsAreNotInputs({a->out}, {a->in})) RunSort(*a);
  });
}

// Registers "table" with the subcommands "info" and "export", which work on any column data file
// and not just on model results.
void BindTable(CLI::App& root) {
  auto* table = root.add_subcommand("table", "Column data files (Phi, Theta, word grids, ...)");
  table->require_subcommand(1);

  auto infoFile = std::make_shared<std::string>();
  auto* info = table->add_subcommand("info", "Show the columns (type, width, name, caption) and the row count");
  info->add_option("FILE", *infoFile, "Column data file")->required();
  info->callback([infoFile] { RunTableInfo(*infoFile); });

  // The two paths are separate shared strings, so the callback has to capture both pointers.
  // Dropping one from the capture list would free its string while the option is still bound to
  // it.
  auto exportFile = std::make_shared<std::string>();
  auto exportOut = std::make_shared<std::string>();
  auto* exp = table->add_subcommand(
      "export", "Write the file as semicolon-separated text (captions, then every row; 8-bit Windows-1251)");
  exp->add_option("FILE", *exportFile, "Column data file")->required();
  exp->add_option("OUT", *exportOut, "Output file (.csv)")->required();
  exp->callback([exportFile, exportOut] {
    if (OutputsAreNotInputs({*exportOut}, {*exportFile})) RunTableExport(*exportFile, *exportOut);
  });
}

// Registers "timeline". The chart and the CSV are both optional outputs of the same series of
// points, and --words changes what the input file is taken to be.
void BindTimeline(CLI::App& root) {
  auto a = std::make_shared<TimelineArgs>();
  auto* cmd = root.add_subcommand(
      "timeline",
      "The summed probability of a topic's most probable documents per week, month, quarter or year of "
      "their dates (a metadata field in the short date format)");
  // The argument is named for the usual case. With --words the same position takes a sorted Phi
  // whose words are the dates, so no corpus is needed to look them up.
  cmd->add_option("SORTED_THETA", a->file, "Sorted Theta file (vd_theta_sort_4.bin), or sorted Phi with --words")
      ->required();
  cmd->add_option("--corpus", a->corpus, "The corpus of the documents (.vdlda)");
  cmd->add_option("--topic", a->topic, "Topic (1-based, default 1)")->check(WholeNumber(1, kMaxTopics));
  cmd->add_option("--count", a->count, "Documents scanned from the top of the topic (default 100)")
      ->check(WholeNumber(0, kMaxCount));
  cmd->add_option("--period", a->period, "week, month (default), quarter or year");
  cmd->add_option("--date-field", a->dateField, "Metadata field with the dates, 1-20 (default 1; 0 the author)")
      ->check(WholeNumber(0, 20));
  cmd->add_option("--csv", a->csv, "Write the points (period;value, one line per period) to this file");
  cmd->add_option("--png", a->png, "Draw the chart into this PNG file");
  cmd->add_flag("--words", a->words, "The file is a sorted Phi whose words are dates");
  cmd->callback([a] {
    // The first call protects the inputs, the second keeps the two outputs apart: with the same
    // path for --csv and --png, one result would overwrite the other.
    if (OutputsAreNotInputs({a->csv, a->png}, {a->file, a->corpus}) && OutputsAreNotInputs({a->csv}, {a->png}))
      RunTimeline(*a);
  });
}

// Registers "topics", which lists and also names topics. Labels can be cleared, set by hand or
// taken from suggestions, and these options may be combined in one call, which RunTopics then
// sorts out.
void BindTopics(CLI::App& root) {
  auto a = std::make_shared<TopicsArgs>();
  auto* cmd =
      root.add_subcommand("topics", "The topics of a model with their labels and most probable words; names topics");
  cmd->add_option("SOURCE", a->source, "Phi file of a model run, or the output folder of an HDP run")->required();
  cmd->add_option("--word-list", a->wordList, "Word list (.lex) for an HDP run's words");
  cmd->add_option("--label", a->setLabels, "Names a topic: TOPIC=TEXT (repeatable); stored beside the Phi file");
  cmd->add_flag("--clear-labels", a->clear, "Removes every label first");
  cmd->add_option("--words", a->words, "Words per topic (default 10)")->check(WholeNumber(1, 1000));
  cmd->add_flag("--frex", a->frex,
                "Also list each topic's words by FREX (the weighted harmonic mean of their ranks by probability in "
                "the topic and by exclusivity to it)");
  // The weight is on exclusivity, so 0 ranks by probability in the topic alone and 1 by
  // exclusivity alone; 0.5 treats both ranks alike. CLI::Range takes doubles here so that
  // fractions pass.
  cmd->add_option("--frex-weight", a->frexWeight, "Weight of exclusivity in FREX, 0..1 (default 0.5)")
      ->check(CLI::Range(0.0, 1.0));
  cmd->add_flag("--suggest-labels", a->suggest,
                "Suggest a label for every topic: its most relevant collocation, else its most relevant pair of "
                "words that follow each other in the corpus, else its two most relevant words");
  cmd->add_option("--lambda", a->lambda, "Relevance weight of the suggestions, 0..1 (default 0.6)")
      ->check(CLI::Range(0.0, 1.0));
  // The corpus is needed for the word pairs that follow each other, which Phi does not hold.
  // ExistingFile applies only when the option is given; the default is found later from the model.
  cmd->add_option("--corpus", a->corpus,
                  "Corpus of the word pairs (default: the model's own, named in its description or by its Phi file)")
      ->check(CLI::ExistingFile);
  // Accepted suggestions fill gaps only: a topic that already has a label keeps it.
  cmd->add_flag("--accept-suggestions", a->acceptSuggestions,
                "Write the suggested labels into the labels file for the topics that have none");
  cmd->callback([a] { RunTopics(*a); });
}

// Registers "word-distances". The numeric settings are bound to the nested params, the paths to
// the arguments around it. Phi supplies the words and Theta the documents, so both sorted files
// must come from a run on the given corpus.
void BindWordDistances(CLI::App& root) {
  auto a = std::make_shared<DistArgs>();
  auto* cmd = root.add_subcommand(
      "word-distances",
      "Average distances, in lemma positions, between the most probable words of a topic in its most probable "
      "documents: writes wordsdocsdist.bin (word, probability, mean distance) and wordsdist.bin (the matrix)");
  cmd->add_option("CORPUS", a->corpus, "Corpus file of the model (.vdlda)")->required();
  cmd->add_option("--phi-sorted", a->phi, "Sorted Phi file (vd_phi_sort_3.bin)")->required();
  cmd->add_option("--theta-sorted", a->theta, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
  cmd->add_option("--topic", a->params.topic, "Topic to interest (1-based)")
      ->required()
      ->check(WholeNumber(1, kMaxTopics));
  // The upper limit has its own constant, kMaxDistanceWords, unlike the document count below. A
  // number above the words the topic has is not an error but is cut down.
  cmd->add_option("--words", a->params.words, "Number of words to interest (cut to the words of the topic)")
      ->required()
      ->check(WholeNumber(0, kMaxDistanceWords));
  cmd->add_option("--docs", a->params.docs, "Number of documents (cut to the documents of the topic)")
      ->required()
      ->check(WholeNumber(0, kMaxCount));
  cmd->add_option("--max-dist", a->params.window, "Maximum distance allowed (default 10)")
      ->check(WholeNumber(0, kMaxCount));
  cmd->add_option("--out-dir", a->outDir, "Folder for the two result files")->required();
  cmd->callback([a] {
    // The result names come from shared constants, so this check and any other user of
    // kWordsDocsDistFileName and kWordsDistFileName stay in step when a name changes. The three
    // inputs are compared with both before the folder is locked.
    if (OutputsAreNotInputs(OutputsIn(a->outDir, {kWordsDocsDistFileName, kWordsDistFileName}),
                            {a->corpus, a->phi, a->theta})) {
      TRunLock lock;
      if (LockOutputFolder(lock, a->outDir)) RunWordDistances(*a);
    }
  });
}

// Registers "words-docs". It takes five positionals and no named paths, so their order carries the
// meaning.
void BindWordsDocs(CLI::App& root) {
  auto a = std::make_shared<WordsDocsArgs>();
  auto* cmd = root.add_subcommand(
      "words-docs",
      "For every word of a list, the nine most probable documents of the listed topics that hold it as a lemma");
  // The order on the command line is the order of registration: Theta, corpus, topics, words,
  // output. A new positional put in between would shift the later ones and break existing calls.
  cmd->add_option("SORTED_THETA", a->theta, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
  cmd->add_option("CORPUS", a->corpus, "Corpus file (.vdlda)")->required();
  cmd->add_option("TOPICS", a->topics, "Topic numbers, one per line")->required();
  cmd->add_option("WORDS", a->words, "Words (lemmas), one per line")->required();
  cmd->add_option("OUT", a->out, "Semicolon file to write (.csv)")->required();
  // This limits how deep the sorted columns are searched, not how many documents are reported. A
  // document ranked below the limit cannot appear among a word's nine.
  cmd->add_option("--rows", a->rows, "Rows of the sorted Theta to search (default 100)")
      ->check(WholeNumber(0, kMaxCount));
  cmd->add_option("--threads", a->threads, ThreadsHelp("Threads (default: one per processor)"))
      ->check(WholeNumber(0, kMaxThreadsOption));
  cmd->callback([a] {
    // All four inputs are compared with OUT, the two small text lists included, as a mistyped last
    // argument would otherwise replace one of them.
    if (OutputsAreNotInputs({a->out}, {a->theta, a->corpus, a->topics, a->words})) RunWordsDocs(*a);
  });
}

}  // namespace vardex::cli

// vardex-cli manpage: the manual page of vardex-cli in troff (man(7)) on
// standard output, written from the same command table and help texts as
// --help, so that it lists every subcommand and option. The build installs
// it as share/man/man1/vardex-cli.1.gz. Not shown in --help.
#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>
#include <string>

#include "cli/command_bindings.h"

namespace vardex::cli {
namespace {

// Text safe in a troff line: backslashes escaped, no line starting with a
// control character. `dashes` also marks hyphens as minus signs (options).
std::string Troff(const std::string& text, bool dashes = false) {
  std::string out;
  // Starts as true because callers also put the result at the start of an output line. The \&
  // added before a leading dot or apostrophe has no width, so it does no harm in the middle of a
  // line.
  bool lineStart = true;
  for (char c : text) {
    // troff would take such a line as a request and drop its text: ".NET texts" has to become
    // "\&.NET texts".
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    // Each character is replaced once, so the backslashes added here are not escaped again. With
    // dashes set, "--top" becomes "\-\-top".
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && dashes) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  // Only spaces and newlines are trimmed; tabs stay. For a blank or empty string b is npos, and
  // the result is empty without using e.
  const size_t b = s.find_first_not_of(" \n");
  const size_t e = s.find_last_not_of(" \n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The options and positionals of one command as tagged paragraphs (-h,--help
// only in the OPTIONS section).
void WriteOptions(std::ostream& out, const CLI::App& app, const CLI::Formatter& fmt) {
  // Two passes over the same list put the positionals before the options.
  for (bool positional : {true, false}) {
    for (const CLI::Option* opt : app.get_options()) {
      // An empty group is how CLI11 hides an option. An option that has a dashed name counts as
      // nonpositional and is listed in the second pass, even if it can also be given by position.
      if (opt->get_group().empty() || opt->nonpositional() == positional) continue;
      // Only the root has no parent, so the help option is described once and not again under
      // every subcommand.
      if (opt == app.get_help_ptr() && app.get_parent() != nullptr) continue;
      // .TP takes the next output line as the tag and what follows as the indented text. Name and
      // value type must therefore stay on one line, with the description on a new one.
      out << ".TP\n\\fB" << Troff(Trim(fmt.make_option_name(opt, positional)), true) << "\\fR";
      const std::string opts = Trim(fmt.make_option_opts(opt));
      if (!opts.empty()) out << " " << Troff(opts, true);
      out << "\n" << Troff(Trim(fmt.make_option_desc(opt))) << "\n";
    }
  }
}

// One subcommand (and its own subcommands): usage, description, options.
void WriteCommand(std::ostream& out, const CLI::App& app, const std::string& path, const CLI::Formatter& fmt) {
  // Trimmed before the test, since the prefix is recognised only at position 0. "Usage:" has 6
  // characters, and the second trim removes the blank after it.
  std::string usage = Trim(fmt.make_usage(&app, path));
  if (usage.rfind("Usage:", 0) == 0) usage = Trim(usage.substr(6));
  // The quotes make the whole usage line one argument of .SS.
  out << ".SS \"" << Troff(usage, true) << "\"\n" << Troff(Trim(app.get_description())) << "\n";
  WriteOptions(out, app, fmt);
  // Recursion lengthens the path by one name per level, so a nested command's usage shows all its
  // parents. Commands with an empty group are left out, which keeps manpage itself off the page.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App* a) { return !a->get_group().empty(); }))
    WriteCommand(out, *sub, path + " " + sub->get_name(), fmt);
}

void WriteManPage(std::ostream& out, const CLI::App& root) {
  // A default formatter is used, so the page doesn't follow a formatter set on the root command.
  const CLI::Formatter fmt;
  std::string summary = root.get_description();
  // The NAME section already puts the program name before the dash, so the same prefix of 12
  // characters is cut from the description. A description without it is used whole.
  if (summary.rfind("vardex-cli: ", 0) == 0) summary = summary.substr(12);
  // The date argument of .TH is empty, so the page holds nothing that depends on the day it was
  // written.
  out << ".TH VARDEX-CLI 1 \"\" \"vardex-cli " << VARDEX_VERSION_STRING << "\" \"User Commands\"\n"
      << ".SH NAME\nvardex-cli \\- " << Troff(summary) << "\n"
      << ".SH SYNOPSIS\n.B vardex-cli\n.I command\n.RI [ options ]\n.br\n.B vardex-cli\n.B \\-\\-help\n"
      << ".SH DESCRIPTION\n"
      << "Every step of the Vardex desktop program (\\fBvardex\\fR) as a subcommand on the same core code, "
         "for scripts, servers and tests: import and lemmatization of a folder of texts or a CSV export, "
         "vocabulary, stop words, merging, the corpus viewer's exports, the Gibbs LDA engine, HDP, and "
         "\\fBpipeline\\fR, the whole analysis from texts to topics.\n"
      << ".PP\nProgress goes to standard error, results to standard output. Every subcommand takes "
         "\\fB\\-\\-help\\fR.\n"
      << ".SH OPTIONS\n";
  WriteOptions(out, root, fmt);
  out << ".SH COMMANDS\n";
  // Only the root's direct subcommands are visited here; WriteCommand goes down to the deeper
  // ones.
  for (const CLI::App* sub : root.get_subcommands([](const CLI::App* a) { return !a->get_group().empty(); }))
    WriteCommand(out, *sub, "vardex-cli " + sub->get_name(), fmt);
  // From here on the text is fixed and already in troff form; it doesn't come from the command
  // table. A change to a variable, folder or exit rule has to be made here by hand, with
  // backslashes and hyphens escaped.
  out << ".SH ENVIRONMENT\n"
      << ".TP\n.B VARDEX_LOCALE\nThe regional format of the numbers and dates the commands write (for example "
         "\\fBru_RU\\fR or \\fBen_US\\fR). Without it every command writes them in the forms of the C locale "
         "(decimal point, M/d/yyyy), whatever LC_ALL, LC_NUMERIC, LC_TIME or LANG say, so that it gives the same "
         "answer under every locale.\n"
      << ".TP\n.B VARDEX_DATA_DIR\nA folder searched first for the shared files (the analyser dictionary, "
         "the \\fBstopwords\\fR lists, the sample corpus).\n"
      << ".TP\n.B VARDEX_ANALYSER_DIR\nThe folder of the \\fBmystem\\fR and \\fBporterstem\\fR analysers "
         "instead of the program's own folder.\n"
      << ".TP\n.B VARDEX_WORK_DIR\nThe folder of the files the program writes for itself (log.txt, "
         "freq_calc.bin, ...).\n"
      << ".TP\n.B XDG_CONFIG_HOME\nThe settings folder is \\fI$XDG_CONFIG_HOME/Vardex\\fR "
         "(default \\fI~/.config/Vardex\\fR).\n"
      << ".SH FILES\n"
      << ".TP\n.I <prefix>/lib/vardex/\nThe program folder: the programs, the engines and the analysers.\n"
      << ".TP\n.I <prefix>/share/vardex/\nThe analyser dictionary, the default stop-word lists "
         "(\\fIstopwords/\\fR), the sample corpus (\\fIsample/\\fR) and the other shared lists.\n"
      << ".TP\n.I ~/.config/Vardex/\nSettings, and the files an installed program writes for itself.\n"
      << ".SH EXIT STATUS\n0 on success; otherwise non-zero, with the reason on standard error after "
         "\\(lqError:\\(rq.\n";
}

}  // namespace

void BindManPage(CLI::App& root) {
  CLI::App* cmd = root.add_subcommand("manpage", "The manual page of vardex-cli (troff) on standard output");
  cmd->group("");  // not listed in --help
  // The callback runs when the command line is parsed, not when it is bound, so the page also
  // lists commands bound after this one. It holds root by reference, and root must still exist at
  // that time.
  cmd->callback([&root] { WriteManPage(std::cout, root); });
}

}  // namespace vardex::cli

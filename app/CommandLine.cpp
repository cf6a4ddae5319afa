/*
 * Sorts the program's arguments into options, help requests, wrong options and words, then turns
 * the words into settings and builds the help and version texts. ParseCommandLine judges each
 * argument on its own: after a lone "--" everything is a word, an argument beginning with "--"
 * must match one of four names exactly, and one beginning with "-" or "/" is a word only when it
 * holds a command word. ApplyCommandWords reads only the words it is given, so "--allfiles" is a
 * wrong option and sets nothing.
 */
#include "app/CommandLine.h"

#include "app/Version.h"
#include "storage/kvStrUtils.h"

namespace {

// Only the first two characters are looked at, so "--" alone counts as an option here and is then
// taken as the end of the options.
bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg[1] == '-'; }

// "-x" or "/x": the way options are written on Windows and by habit. A lone
// "-" or "/" is a word.
bool LooksLikeOption(const std::string& arg) { return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/'); }

// Upper-cases first, then searches anywhere in the argument. For example, "/AllFiles" becomes
// "/ALLFILES" and is a word, and "-xnosoftx" holds NOSOFT, so it is a word rather than a wrong
// option.
bool HoldsCommandWord(const std::string& arg) {
  const std::string word = UpperCaseAscii(arg);
  return Contains(word, "NOSOFT") || Contains(word, "ALLFILES");
}

// Drops the single leading "-" or "/", so "-help", "/HELP" and "-?" all match. "--help" never
// reaches this test because IsOption takes it first.
bool AsksForHelp(const std::string& arg) {
  const std::string name = UpperCaseAscii(arg.substr(1));
  return name == "H" || name == "?" || name == "HELP";
}

}  // namespace

// The tests run in a fixed order: options first, then the command-word test, then the help test.
// So "-h" asks for the help while "-hALLFILES" is a word. A repeated option just sets its flag
// again, and repeated arguments are kept as often as they appear.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (optionsEnded) {
      line.Words.push_back(arg);
    } else if (IsOption(arg)) {
      // The "--" itself goes into no list.
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--help") {
        line.Help = true;
      } else if (arg == "--version") {
        line.Version = true;
      } else if (arg == "--check") {
        line.Check = true;
      } else if (arg == "--all") {
        line.AllNames = true;
      } else {
        line.UnknownOptions.push_back(arg);
      }
    } else if (!LooksLikeOption(arg) || HoldsCommandWord(arg)) {
      // A lone "-" or "/" fails LooksLikeOption and lands here as a word.
      line.Words.push_back(arg);
    } else if (AsksForHelp(arg)) {
      line.HelpAsked = true;
    } else {
      line.UnknownOptions.push_back(arg);
    }
  }
  return line;
}

// Flags are only ever set, never cleared, so no word can turn off NoSoft or AllFiles once it is
// true. A word holding both names, such as "NOSOFTALLFILES", sets both.
void ApplyCommandWords(const std::vector<std::string>& words, TSettings& settings) {
  for (const std::string& arg : words) {
    const std::string word = UpperCaseAscii(arg);
    if (Contains(word, "NOSOFT")) settings.NoSoft = true;
    if (Contains(word, "ALLFILES")) settings.AllFiles = true;
  }
}

std::string UsageText(const std::string& programFolder) {
  return "Usage: varno_w [--check [--all]] [WORD]...\n"
         "Turns the inventory reports of a folder into a static web site: a page per\n"
         "computer, sort pages and summary pages. Only reports that changed since the\n"
         "last run are converted again.\n"
         "\n"
         "Options:\n"
         "  --check    read the settings, check the folders, templates and reference\n"
         "             lists, and count the reports a run would convert, skip and\n"
         "             remove, and what it would build again and why; writes nothing\n"
         "             (exit 0 when a run would work, else 2)\n"
         "  --all      with --check: name every report, not only the first 20\n"
         "  --help     show this help and exit (-h, -? and /? show it too, with exit\n"
         "             status 2: they are not options)\n"
         "  --version  show the version and exit\n"
         "\n"
         "Words (anywhere in an argument that does not begin with \"--\", any case;\n"
         "-NOSOFT and /allfiles are words too; any other argument that begins with\n"
         "\"-\" or \"/\" is a wrong option):\n"
         "  NOSOFT     leave out the software summary\n"
         "  ALLFILES   convert every report whatever its time; the state file is\n"
         "             left as it is\n"
         "\n"
         "Files beside the program, in " +
         programFolder +
         ":\n"
         "  varno_w.ini    the settings; the first run writes it and stops\n"
         "  varno_w.files  the last-write time of every report seen (change detection)\n"
         "  varno_w.lock   held while a run works: a second run ends with exit 1\n"
         "  varno_w.manifest  what each page was made from, and the files the runs\n"
         "                 wrote (a run removes no other file)\n"
         "  varno_w.log    the run log, written when [HIDDEN] TestMode is above 0\n"
         "  varno_w.db     the run's database (SQLite): each report's lines and facts,\n"
         "                 each computer's history; made on the first run\n"
         "\n"
         "Exit status:\n"
         "  0      the conversion ran (also when nothing changed)\n"
         "  1      an error ended the run; the message names the step and the cause\n"
         "  2      the start-up checks ended the run (first run, new program version,\n"
         "         missing templates or reference lists, unreadable report folder),\n"
         "         a wrong option (-h, -? and /? too), or --check found that a run\n"
         "         would not work\n"
         "  128+N  stopped by signal N (SIGHUP, SIGINT, SIGTERM)\n"
         "\n"
         "The settings are described in docs/settings.md, unattended runs in\n"
         "docs/unattended.md (doc/ beside an installed program).\n";
}

// The version and the build are trimmed and joined with no space between them.
std::string VersionText(bool window) {
  return std::string("varno_w ") + Trim(ProgramVersion) + Trim(ProgramBuild) + "\n" +
         (window ? "Built with its window; without a display it runs on the terminal.\n"
                 : "Built without its window (no FLTK was found): it always runs on the terminal.\n");
}

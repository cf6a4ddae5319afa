#pragma once
// The command line. An argument that begins with "--" is an option (--help,
// --version, --check; a lone "--" ends the options, so that what follows is
// taken as words). One that begins with a single "-" or with "/" is a word
// when it holds a command word (-AllFiles, /nosoft); otherwise it asks for
// the help (-h, -?, /?, -help) or is a wrong option, and the program
// converts nothing. Every other argument is a word, searched for the command
// words NOSOFT and ALLFILES anywhere in it, in any letter case.
#include <string>
#include <vector>

#include "storage/Settings.h"

struct TCommandLine {
  bool Help = false;
  bool HelpAsked = false;  // -h, -?, /? and the like: the help, but not the --help option
  bool Version = false;
  bool Check = false;
  bool AllNames = false;  // --all: --check names every report
  std::vector<std::string> UnknownOptions;
  std::vector<std::string> Words;  // the arguments that are not options
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Sets NoSoft and AllFiles from the words: NOSOFT or ALLFILES anywhere in a
// word (letters a to z compared without case) sets it; other words are
// ignored.
void ApplyCommandWords(const std::vector<std::string>& words, TSettings& settings);

// What --help prints: usage, options, command words, the files kept in
// programFolder (beside the program) and the exit statuses.
std::string UsageText(const std::string& programFolder);
// What --version prints; window says whether this build has its window.
std::string VersionText(bool window);

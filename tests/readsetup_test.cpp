// The start-up checks: the outcomes of a run's ReadSetup, the command-line
// words and the IP subnet table they prepare.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Form.h"
#include "app/SetupForm.h"
#include "tests/ShellTestSupport.h"

namespace {

// The sentence that closes the first-run and new-version messages; tests compare whole message
// strings, so its wording must match what the form shows, character for character.
const std::string kRerun = "Please, check settings and re-run programm again.";

// Each test gets a fresh temporary folder, and the form's executable is dir/varno_w, so the
// settings, state and log files the tests check sit beside it as varno_w.ini, varno_w.files and
// varno_w.log.
class ReadSetupTest : public ::testing::Test {
 protected:
  // A form whose executable lies in the temporary folder.
  TForm1& Form(std::vector<std::string> args = {}) {
    // A new call drops any earlier form; `platform` keeps a raw pointer to the fake after the form
    // takes ownership, so it is valid only while `form` lives, and Form() must run before a test
    // sets the fake's answers.
    form = std::make_unique<TForm1>(RealDisk(), RealClock(), dir / "varno_w", std::move(args));
    auto fake = std::make_unique<TNullPlatform>();
    platform = fake.get();
    form->AttachPlatform(std::move(fake));
    return *form;
  }
  std::string Ini() const { return dir / "varno_w.ini"; }
  std::string State() const { return dir / "varno_w.files"; }
  // Settings are written with CR LF lines, an [ABOUT] version and a [FOLDERS] Templates entry
  // pointing at dir/tpl; lines in `more` are appended after these.
  void WriteSettings(const std::string& version, std::initializer_list<std::string> more = {}) {
    std::string text = CrLfLines({"[ABOUT]", "Version=" + version, "[FOLDERS]", "Templates=" + (dir / "tpl")});
    text += CrLfLines(more);
    WriteFile(Ini(), text);
  }

  // Every template (in dir/tpl, as the settings name it) and reference file.
  void MakeFiles(std::initializer_list<std::string> skip = {}) {
    // The support files are made with their templates in dir/templates and then moved to dir/tpl,
    // so a test can tell whether the dialog showed the folder from the file (tpl) or the one it
    // proposes when there is no file (templates).
    MakeSupportFiles(dir.Path(), skip);
    std::filesystem::rename(dir / "templates", dir / "tpl");
  }

  TTempDir dir;
  std::unique_ptr<TForm1> form;
  TNullPlatform* platform = nullptr;
};

// With no settings file, the dialog proposes dir/templates; OK writes the file with that folder
// and ReadSetup still returns false, so the run stops after one message, leaving the state file as
// it was.
TEST_F(ReadSetupTest, FirstRunWithOkWritesTheFile) {
  WriteFile(State(), "state");
  EXPECT_FALSE(Form().ReadSetup());
  ASSERT_EQ(platform->Messages.size(), 1u);
  EXPECT_EQ(platform->Messages[0], "File created :\r\n\r\n" + Ini() + "\r\n\r\n" + kRerun);
  ASSERT_EQ(platform->ShownDialogs.size(), 1u);
  EXPECT_EQ(platform->ShownDialogs[0].Templates, dir / "templates");
  EXPECT_EQ(platform->ShownDialogs[0].IniPath, Ini());
  EXPECT_NE(ReadFile(Ini()).find("Templates=" + (dir / "templates") + "\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(State()), "state");
}

// Cancelling the first-run dialog writes no settings and shows no message, but the state file is
// still left untouched.
TEST_F(ReadSetupTest, FirstRunCancelledWritesNothing) {
  WriteFile(State(), "state");
  Form();
  platform->DialogAnswer = false;
  EXPECT_FALSE(form->ReadSetup());
  EXPECT_TRUE(platform->Messages.empty());
  EXPECT_EQ(platform->ShownDialogs.size(), 1u);
  EXPECT_FALSE(Exists(Ini()));
  EXPECT_EQ(ReadFile(State()), "state");
}

TEST_F(ReadSetupTest, OtherVersionWithOkSavesTheOldFileAndRewritesIt) {
  MakeFiles();
  // TestMode=1 in the old file switches the log on; the order checks below rely on that log
  // existing.
  WriteSettings("v.1.06", {"[HIDDEN]", "TestMode=1"});
  const std::string old = ReadFile(Ini());
  WriteFile(State(), "state");
  EXPECT_FALSE(Form().ReadSetup());
  ASSERT_EQ(platform->Messages.size(), 2u);
  EXPECT_EQ(platform->Messages[0], "New programm version :  v.1.07\r\n" + kRerun);
  EXPECT_EQ(platform->Messages[1], "Your(old) Setup saved as\r\n" + Ini() + ".v.1.06");
  // The dialog showed the folders of the old file.
  ASSERT_EQ(platform->ShownDialogs.size(), 1u);
  EXPECT_EQ(platform->ShownDialogs[0].Templates, dir / "tpl");
  EXPECT_EQ(ReadFile(Ini() + ".v.1.06"), old);
  const std::string now = ReadFile(Ini());
  EXPECT_NE(now.find("Version=v.1.07\r\n"), std::string::npos);
  EXPECT_NE(now.find("Templates=" + (dir / "tpl") + "\r\n"), std::string::npos);
  // A version change deletes the state file even on OK, and the log shows the message, then the
  // deletion, then the rewrite, in that order.
  EXPECT_FALSE(Exists(State()));
  EXPECT_EQ(form->ProcName(), "WriteSetup");
  const std::string log = ReadFile(dir / "varno_w.log");
  const size_t newVersion = log.find(" New programm version :  v.1.07\r\n");
  const size_t deleted = log.find(" Delete file " + State() + "\r\n");
  const size_t rewritten = log.find(" WriteSetup " + Ini() + "\r\n");
  ASSERT_NE(newVersion, std::string::npos) << log;
  ASSERT_NE(deleted, std::string::npos) << log;
  ASSERT_NE(rewritten, std::string::npos) << log;
  EXPECT_LT(newVersion, deleted);
  EXPECT_LT(deleted, rewritten);
}

// On cancel the old settings stay as they were and no copy is saved, yet the state file is still
// deleted.
TEST_F(ReadSetupTest, OtherVersionCancelledKeepsTheFileButDeletesTheState) {
  MakeFiles();
  WriteSettings("v.1.06");
  const std::string old = ReadFile(Ini());
  WriteFile(State(), "state");
  Form();
  platform->DialogAnswer = false;
  EXPECT_FALSE(form->ReadSetup());
  ASSERT_EQ(platform->Messages.size(), 1u);
  EXPECT_EQ(platform->Messages[0], "New programm version :  v.1.07\r\n" + kRerun);
  EXPECT_EQ(ReadFile(Ini()), old);
  EXPECT_FALSE(Exists(Ini() + ".v.1.06"));
  EXPECT_FALSE(Exists(State()));
  EXPECT_FALSE(Exists(dir / "varno_w.log"));  // TestMode 0
}

// A missing support file is listed under dir/varno_BASE; nothing is rewritten, no dialog is shown
// and ReadSetup returns false.
TEST_F(ReadSetupTest, SameVersionWithMissingFilesShowsTheListOnly) {
  MakeFiles({"SMART"});
  WriteSettings("v.1.07");
  const std::string old = ReadFile(Ini());
  WriteFile(State(), "state");
  EXPECT_FALSE(Form().ReadSetup());
  ASSERT_EQ(platform->Messages.size(), 1u);
  EXPECT_EQ(platform->Messages[0],
            "ERROR! Bad config - file(s) not found : \r\n\r\n" + (dir / "varno_BASE/SMART") + "\r\n");
  EXPECT_TRUE(platform->ShownDialogs.empty());
  EXPECT_EQ(ReadFile(Ini()), old);
  EXPECT_EQ(ReadFile(State()), "state");
}

// Only a complete setup with the same version returns true, touching neither file.
TEST_F(ReadSetupTest, SameVersionCompleteStartsTheConversion) {
  MakeFiles();
  WriteSettings(" v.1.07 ");  // surrounding blanks do not make another version
  const std::string old = ReadFile(Ini());
  WriteFile(State(), "state");
  EXPECT_TRUE(Form().ReadSetup());
  EXPECT_TRUE(platform->Messages.empty());
  EXPECT_TRUE(platform->ShownDialogs.empty());
  EXPECT_EQ(ReadFile(Ini()), old);
  EXPECT_EQ(ReadFile(State()), "state");
  EXPECT_EQ(form->ProcName(), "ReadSetup");
}

// Versions are compared with case kept, so "V.1.07" is another version; a file with no Version
// line gives an empty version, and the saved copy's name ends in a bare dot.
TEST_F(ReadSetupTest, VersionComparisonIsExactAndAMissingVersionCountsAsOther) {
  struct Case {
    std::string aboutLine;
    std::string copySuffix;
  };
  for (const Case& c : std::vector<Case>{{"Version=V.1.07", ".V.1.07"}, {"Contact=x", "."}}) {
    TTempDir caseDir;
    TForm1 f(RealDisk(), RealClock(), caseDir / "varno_w", {});
    auto fake = std::make_unique<TNullPlatform>();
    TNullPlatform& p = *fake;
    f.AttachPlatform(std::move(fake));
    MakeSupportFiles(caseDir.Path());
    WriteFile(caseDir / "varno_w.ini", CrLfLines({"[ABOUT]", c.aboutLine}));
    WriteFile(caseDir / "varno_w.files", "state");
    EXPECT_FALSE(f.ReadSetup()) << c.aboutLine;
    ASSERT_EQ(p.Messages.size(), 2u) << c.aboutLine;
    EXPECT_EQ(p.Messages[1], "Your(old) Setup saved as\r\n" + (caseDir / "varno_w.ini") + c.copySuffix);
    EXPECT_TRUE(Exists(caseDir / "varno_w.ini" + c.copySuffix)) << c.aboutLine;
    EXPECT_FALSE(Exists(caseDir / "varno_w.files")) << c.aboutLine;
  }
}

// Judging by the cases, each word is searched for "nosoft" and "allfiles" ignoring case, with any
// leading "-" or "/"; "NO-SOFT" and "ALL_FILES" match neither.
TEST_F(ReadSetupTest, CommandLineWords) {
  struct Case {
    std::vector<std::string> args;
    bool noSoft, allFiles;
  };
  const std::vector<Case> cases = {
      {{}, false, false},
      {{"/nosoft", "-AllFiles"}, true, true},
      {{"NOSOFTWARE"}, true, false},
      {{"nosoft+allfiles"}, true, true},
      {{"NO-SOFT", "ALL_FILES"}, false, false},
      // An argument beginning with "--" is an option, never searched for words;
      // after a lone "--" every argument is a word again.
      {{"x", "--allfiles=yes", "--nosoft-extra"}, false, false},
      {{"--", "--allfiles", "-nosoft"}, true, true},
  };
  for (const Case& c : cases) {
    TTempDir caseDir;
    TForm1 f(RealDisk(), RealClock(), caseDir / "varno_w", c.args);
    f.AttachPlatform(std::make_unique<TNullPlatform>());
    // The result is ignored: the folder holds no settings, yet the flags are checked afterwards,
    // so they are expected to be set from the arguments even on that path.
    f.ReadSetup();
    EXPECT_EQ(f.Settings().NoSoft, c.noSoft) << testing::PrintToString(c.args);
    EXPECT_EQ(f.Settings().AllFiles, c.allFiles) << testing::PrintToString(c.args);
  }
}

// What each argument that begins with "-" or "/" is taken for.
TEST(CommandLine, ArgumentsThatLookLikeOptions) {
  struct Case {
    std::string arg;
    const char* taken;  // word, help, asked, unknown, check
  };
  const std::vector<Case> cases = {
      {"-AllFiles", "word"},  {"/nosoft", "word"},    {"-", "word"},       {"/", "word"},
      {"x/y", "word"},        {"help", "word"},       {"--help", "help"},  {"--check", "check"},
      {"-h", "asked"},        {"-?", "asked"},        {"/?", "asked"},     {"/HELP", "asked"},
      {"-hh", "unknown"},     {"--bogus", "unknown"}, {"/srv", "unknown"}, {"--allfiles", "unknown"},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine({c.arg});
    // The checks run in a fixed order, so a case is named by the first outcome that holds; an
    // argument taken as a word is "word" whatever else it set.
    const std::string taken = !line.Words.empty()         ? "word"
                              : line.Help                 ? "help"
                              : line.HelpAsked            ? "asked"
                              : line.Check                ? "check"
                              : !line.UnknownOptions.empty() ? "unknown"
                                                          : "nothing";
    EXPECT_EQ(taken, c.taken) << c.arg;
  }
}

TEST_F(ReadSetupTest, SubnetBoundsAreNormalised) {
  MakeFiles();
  WriteSettings("v.1.07", {"[IP_SUBNETS]", "10.0.0.1-10.0.0.255=Lab", "192.168.1.0-192.168.1.255=Office",
                           "10.1.1.1=NoDash"});
  ASSERT_TRUE(Form().ReadSetup());
  EXPECT_EQ(form->Settings().IpSubnets->Lines(),
            (std::vector<std::string>{"010.000.000.001-010.000.000.255=Lab",
                                      "192.168.001.000-192.168.001.255=Office", "10.1.1.1=NoDash"}));
}

}  // namespace

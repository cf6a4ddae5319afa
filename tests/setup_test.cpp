// The settings file: defaults, derived paths and their check, user sort
// items, the first-run layout and the rewrite of an existing file.
#include <gtest/gtest.h>

#include "storage/Errors.h"
#include "app/SetupForm.h"
#include "storage/SettingsFile.h"
#include "tests/ShellTestSupport.h"

namespace {

// Fixture with a fresh temporary folder, default settings and a platform that records messages.
// The form is given the executable path "varno_w" in that folder, and its FormCreate runs before
// each test, so every test starts with the default folders already set.
class SetupFormTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir, settings and platform exist before setup,
  // which is declared last and is handed them here. Moving setup above them would pass it objects
  // not yet built.
  SetupFormTest() : setup(RealDisk(), settings, platform, dir / "varno_w") { setup.FormCreate(); }

  // The settings file sits beside the executable path, with ".ini" after its name.
  std::string Ini() const { return dir / "varno_w.ini"; }
  // Lines are joined with CRLF, the same ending the form writes, so texts that are read and texts
  // that are written compare directly.
  void WriteIniText(std::initializer_list<std::string> lines) { WriteFile(Ini(), CrLfLines(lines)); }

  // A section as the first run of a program in another folder writes it: its
  // head, its lines and the empty line after them.
  static std::string FirstRunBlock(const std::string& head) {
    // A second folder and fresh settings keep the fixture's own file and values out of this first
    // run.
    TTempDir other;
    TSettings fresh;
    TNullPlatform none;
    TSetupForm firstRun(RealDisk(), fresh, none, other / "varno_w");
    firstRun.FormCreate();
    firstRun.WriteIni();
    const std::string text = ReadFile(other / "varno_w.ini");
    // Searching for the head together with its line end matches the head only as a whole line.
    const size_t from = text.find(head + "\r\n");
    // The block ends at the first empty line after the head, and adding 4 keeps both CRLF pairs.
    // For a head at 10 and "\r\n\r\n" at 50, the result is the 44 characters from 10 through 53.
    const size_t to = text.find("\r\n\r\n", from);
    // Returns a readable marker rather than calling substr with npos, which would throw, so a lost
    // section shows up as a plain mismatch.
    if (from == std::string::npos || to == std::string::npos) return "no " + head;
    return text.substr(from, to + 4 - from);
  }

  // Owns the temporary folder; dir / "name" gives the path string used in the expectations.
  TTempDir dir;
  TSettings settings;
  // Collects the texts the form shows in Messages, so tests can count and compare them.
  TNullPlatform platform;
  TSetupForm setup;
};

// FormCreate alone sets the four folders beside the executable. FormActivate then copies them, and
// the settings file path, into the dialog's Folders fields.
TEST_F(SetupFormTest, FormCreateSetsFoldersBesideTheExecutable) {
  EXPECT_EQ(settings.TemplatesDir, dir / "templates");
  EXPECT_EQ(settings.BaseDir, dir / "varno_BASE");
  EXPECT_EQ(settings.FilesDir, dir / "input");
  EXPECT_EQ(settings.WwwDir, dir / "www");
  setup.FormActivate();
  EXPECT_EQ(setup.Folders.Templates, dir / "templates");
  EXPECT_EQ(setup.Folders.Base, dir / "varno_BASE");
  EXPECT_EQ(setup.Folders.Files, dir / "input");
  EXPECT_EQ(setup.Folders.Www, dir / "www");
  EXPECT_EQ(setup.Folders.IniPath, Ini());
}

// The file holds only an unknown section. ReadIni still succeeds without a message, because
// MakeSupportFiles created every file it checks. Each value falls back to its default: template
// paths are built under the templates folder, reference paths under the base folder, and configs
// and images under the www folder.
TEST_F(SetupFormTest, FileWithoutKnownSectionsReadsDefaultsAndDerivesPaths) {
  MakeSupportFiles(dir.Path());
  WriteIniText({"[OTHER]", "x=1"});
  EXPECT_TRUE(setup.ReadIni());
  EXPECT_TRUE(platform.Messages.empty());
  // With no [ABOUT] section, the version stays empty.
  EXPECT_EQ(settings.IniVersion, "");
  EXPECT_EQ(settings.TemplatesDir, dir / "templates");
  EXPECT_EQ(settings.WwwDir, dir / "www");
  EXPECT_EQ(settings.TplStart, dir / "templates/sh_start.txt");
  EXPECT_EQ(settings.TplSortLine, dir / "templates/sh_sort_l.txt");
  EXPECT_EQ(settings.TplSvod[10], dir / "templates/sh_svod10.txt");
  EXPECT_EQ(settings.RefSMART, dir / "varno_BASE/SMART");
  EXPECT_EQ(settings.InputDir, dir / "input");
  EXPECT_EQ(settings.ConfigsDir, dir / "www/configs");
  EXPECT_EQ(settings.ImagesDir, dir / "www/images");
  EXPECT_EQ(settings.Matraz2, "E6E6FA");
  EXPECT_EQ(settings.HDDgood, 70000);
  EXPECT_EQ(settings.TestMode, 0);
  // The subnet list is created even when there is no section; it is just empty.
  ASSERT_TRUE(settings.IpSubnets.has_value());
  EXPECT_TRUE(settings.IpSubnets->Empty());
  // The built-in item texts make lists for the first two user sorts only.
  ASSERT_TRUE(settings.UserSortLists[1].has_value());
  EXPECT_EQ(settings.UserSortLists[1]->Lines(), (std::vector<std::string>{"Printer \\\\", "Printer IP_"}));
  ASSERT_TRUE(settings.UserSortLists[2].has_value());
  // Nine items, one per ";"-separated name of the default text that the first-run layout writes as
  // key 2.
  EXPECT_EQ(settings.UserSortLists[2]->Count(), 9);
  EXPECT_FALSE(settings.UserSortLists[3].has_value());
  EXPECT_EQ(settings.UserSortSection[2], "Windows_Devices");
  EXPECT_EQ(settings.TplUSvod[2], dir / "templates/sh_Usvod2.txt");
  // Sort 3 has no list, so it gets no template path either.
  EXPECT_EQ(settings.TplUSvod[3], "");
}

TEST_F(SetupFormTest, ReadsEveryKeyOfTheFile) {
  // The support files go under "t", so the folders named in the file pass the file check.
  MakeSupportFiles(dir.Path() + "/t");
  WriteIniText({"[ABOUT]", "Version= v.9 ", "[FOLDERS]", "Templates=" + (dir / "t/templates"),
                "varno_BASE=" + (dir / "t/varno_BASE"), "Kestrin_files=/in", "WWW=/out", "[COLORS]", "DefColor=",
                "Color5=123456", "[PERFOMANCE]", "HDDgood=0x11170", "CPUbad=$10", "RAMm=7 x", "[IP_SUBNETS]",
                "10.0.0.1-10.0.0.255=Lab", "1.1.1.1=NoDash", "[noInSoftSvod]", "1=Update", "2=Hotfix", "4=Lost",
                "[HIDDEN]", "TestMode=3"});
  EXPECT_TRUE(setup.ReadIni());
  EXPECT_EQ(settings.IniVersion, "v.9");  // the document trims around "="
  // Both the files folder and the input folder come from Kestrin_files.
  EXPECT_EQ(settings.FilesDir, "/in");
  EXPECT_EQ(settings.InputDir, "/in");
  // The configs folder is still derived from WWW when WWW is given.
  EXPECT_EQ(settings.ConfigsDir, "/out/configs");
  EXPECT_EQ(settings.DefColor, "");  // present but empty
  EXPECT_EQ(settings.Color5, "123456");
  // "0x11170" is read as hexadecimal: 65536 + 4096 + 256 + 112 = 70000. Likewise "$10" gives 16
  // for CPUbad.
  EXPECT_EQ(settings.HDDgood, 70000);
  EXPECT_EQ(settings.CPUbad, 16);
  EXPECT_EQ(settings.RAMm, 10);  // not a number: the default
  // Subnet lines are kept whole when read, even a line without a range.
  EXPECT_EQ(settings.IpSubnets->Lines(), (std::vector<std::string>{"10.0.0.1-10.0.0.255=Lab", "1.1.1.1=NoDash"}));
  // Keys 1 and 2 are read; "4=Lost", after the missing key 3, is not.
  EXPECT_EQ(settings.NoInSoftSvod.Lines(), (std::vector<std::string>{"Update", "Hotfix"}));
  EXPECT_EQ(settings.TestMode, 3);
}

TEST_F(SetupFormTest, MissingFilesAreListedInBuildOrderInOneMessage) {
  // The second argument names files left out of the created set.
  MakeSupportFiles(dir.Path(), {"sh_end.txt", "AmiBios"});
  // A folder with a file's name does not count as the file.
  std::filesystem::create_directory(dir / "templates/sh_end.txt");
  WriteIniText({"[HIDDEN]", "TestMode=1"});
  // ReadIni returns false when any checked file is missing, after setting the values.
  EXPECT_FALSE(setup.ReadIni());
  ASSERT_EQ(platform.Messages.size(), 1u);
  // One message holds everything: a header, an empty line, then each path on its own CRLF-ended
  // line, with templates before base files.
  EXPECT_EQ(platform.Messages[0], "ERROR! Bad config - file(s) not found : \r\n\r\n" + (dir / "templates/sh_end.txt") +
                                      "\r\n" + (dir / "varno_BASE/AmiBios") + "\r\n");
  // The values are set all the same.
  EXPECT_EQ(settings.TestMode, 1);
  EXPECT_EQ(settings.TplEnd, dir / "templates/sh_end.txt");
}

TEST_F(SetupFormTest, UserSortItemsOfTheFile) {
  MakeSupportFiles(dir.Path(), {"sh_Usvod1.txt", "sh_Usvod2.txt", "sh_Usvod4.txt"});
  WriteIniText({"[USER_SORTS]", "SName1= Info ", "1=*", "2=Monitor; * ;x", "3=", "4=ab", "SName5=Soft",
                "5=Office ; ;Antivirus;"});
  // Sorts 2 and 4 have lists but their templates were left out, so ReadIni fails.
  EXPECT_FALSE(setup.ReadIni());
  // One-character texts make no list and their missing template is not
  // reported; "*" among several pieces makes it the only entry.
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0], "ERROR! Bad config - file(s) not found : \r\n\r\n" + (dir / "templates/sh_Usvod2.txt") +
                                      "\r\n" + (dir / "templates/sh_Usvod4.txt") + "\r\n");
  EXPECT_EQ(settings.UserSortSection[1], "Info");
  // "1=*" is a single character, so sort 1 gets no list and no template path.
  EXPECT_FALSE(settings.UserSortLists[1].has_value());
  EXPECT_EQ(settings.TplUSvod[1], "");
  EXPECT_EQ(settings.UserSortLists[2]->Lines(), (std::vector<std::string>{"*"}));
  EXPECT_FALSE(settings.UserSortLists[3].has_value());
  EXPECT_EQ(settings.UserSortLists[4]->Lines(), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(settings.UserSortSection[5], "Soft");
  // Pieces keep their inner spaces ("Office "), but the blank piece and the empty one after the
  // last ";" are dropped.
  EXPECT_EQ(settings.UserSortLists[5]->Lines(), (std::vector<std::string>{"Office ", "Antivirus"}));
  // Sort 5's template exists, so its path is set and not reported.
  EXPECT_EQ(settings.TplUSvod[5], dir / "templates/sh_Usvod5.txt");
}

// ParseUserSortItems splits on ";" and keeps each piece as written, but drops pieces that are
// empty or only spaces. A piece that is "*" once trimmed replaces the whole list, while "**" is an
// ordinary piece.
TEST(ParseUserSortItems, SplitsKeepsBlanksAndCutsLongRests) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  // In "first;" + 252 characters + ";tail", the rest after the first ";" has 257 characters. Its
  // first 255 are the 252 a's, the ";" and "ta", so the last piece is "ta".
  const std::string a252(252, 'a');
  const std::vector<Case> cases = {
      {"Printer \\\\;Printer IP_", {"Printer \\\\", "Printer IP_"}},
      {" HP ;;  ; Canon", {" HP ", " Canon"}},
      {"a; * ;b", {"*"}},
      {"*;x", {"*"}},
      {"x;**", {"x", "**"}},
      // Only 255 characters after the first ";" are split further.
      {"first;" + a252 + ";tail", {"first", a252, "ta"}},
      {"first;" + std::string(300, 'b'), {"first", std::string(255, 'b')}},
  };
  // Only the first 40 characters of the text label a failure, so the long cases stay readable.
  for (const Case& c : cases) EXPECT_EQ(ParseUserSortItems(c.text).Lines(), c.pieces) << c.text.substr(0, 40);
}

// ReadSection appends to the list it is given and keeps duplicates. It reads keys 0 through 20
// across gaps (keys 2 to 4 are absent, yet 5 is read) and skips values of two characters or fewer.
TEST_F(SetupFormTest, ReadSectionTakesNamesLongerThanTwoCharacters) {
  WriteIniText({"[SECTION]", "0=Hardware", "1=ab", "5=Internet", "6=Internet", "20=Last", "21=Beyond"});
  TStringList names({"Before"});
  setup.ReadSection(names);
  EXPECT_EQ(names.Lines(), (std::vector<std::string>{"Before", "Hardware", "Internet", "Internet", "Last"}));
}

// A folder at the settings file's path makes ReadIni throw EInOutError naming that path.
TEST_F(SetupFormTest, SettingsPathThatIsAFolderCannotBeOpened) {
  std::filesystem::create_directory(Ini());
  try {
    setup.ReadIni();
    // Reached only if ReadIni returns normally.
    FAIL() << "no error";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EInOutError");
    EXPECT_EQ(e.Message(), "Cannot open file " + Ini() + ": it is a folder, not a file");
  }
}

// With no settings file on disk and nothing read, WriteIni writes the full first-run layout.
// Sections come in this order, with default values and an empty line after each, and every line
// ends in CRLF.
TEST_F(SetupFormTest, FirstRunFileLayout) {
  setup.WriteIni();
  const std::string expected = CrLfLines({
      "[ABOUT]",
      std::string("Contact=") + TSetupForm::ContactText,
      "Version=v.1.07",
      "",
      "[FOLDERS]",
      "Templates=" + (dir / "templates"),
      "varno_BASE=" + (dir / "varno_BASE"),
      "Kestrin_files=" + (dir / "input"),
      "WWW=" + (dir / "www"),
      "",
      "[COLORS]",
      "DefColor=e6e6e6",
      "Color2=FF4500",
      "Color3=ac9100",
      "Color4=46cd59",
      "Color5=00FF00",
      "matraz_1=F0FFFF",
      "matraz_2=E6E6FA",
      "",
      "[PERFOMANCE]",
      "CPUbad=1000",
      "CPUgood=2400",
      "CPUm=8",
      "RAMbad=300",
      "RAMgood=700",
      "RAMm=10",
      "HDDbad=20000",
      "HDDgood=70000",
      "HDDm=1",
      "",
      "[SECTION]",
      "0=Hardware",
      "1=Windows_Devices",
      "2=Windows_Soft",
      "3=Windows_StartUp",
      "4=Internet",
      "5=Config_changes",
      "6=S.M.A.R.T.",
      "",
      "[IP_SUBNETS]",
      "192.168.0.1-192.168.0.255=Department Name demo-1",
      "192.168.1.1-192.168.18.255=Department Name demo-2",
      "192.168.19.1-192.168.255.255=Department Name demo-3",
      "",
      "[USER_SORTS]",
      "SName1=Windows_Devices",
      "1=Printer \\\\;Printer IP_",
      "SName2=Info",
      "2=Windows 2000;Windows XP;Windows Vista;Windows 7;Windows 8;Windows 2003;Windows 2008;Windows 2012;Windows",
      "SName3=",
      "3=",
      "SName4=",
      "4=",
      "SName5=",
      "5=",
      "",
  });
  // The whole file is compared, so any added, moved or changed key fails.
  EXPECT_EQ(ReadFile(Ini()), expected);
}

// WriteIni writes the dialog's Folders fields, not the settings values.
TEST_F(SetupFormTest, FirstRunWritesTheFoldersOfTheDialog) {
  setup.Folders.Templates = "/srv/tpl";
  setup.Folders.Www = "/srv/www";
  setup.WriteIni();
  const std::string text = ReadFile(Ini());
  EXPECT_NE(text.find("Templates=/srv/tpl\r\n"), std::string::npos);
  EXPECT_NE(text.find("WWW=/srv/www\r\n"), std::string::npos);
  // The folder values themselves stay.
  EXPECT_EQ(settings.TemplatesDir, dir / "templates");
}

// A hand-written file keeps its sections in their order. Its comment line is dropped, "x = 1"
// becomes "x=1", and the version becomes v.1.07 with Contact after it. Missing FOLDERS and
// USER_SORTS keys are filled in, and whole missing sections are appended.
TEST_F(SetupFormTest, RewriteKeepsWhatTheFileHoldsAndAddsMissingKeys) {
  WriteIniText({"; written by hand", "[ABOUT]", "Version=v.1.06", "[FOLDERS]", "Templates=/t", "[SECTION]",
                "0=Hardware", "3=Internet", "[noInSoftSvod]", "1=Update", "[HIDDEN]", "TestMode=1", "[MINE]",
                "x = 1", "[IP_SUBNETS]", "10.0.0.1-10.0.0.255=Lab", "1.1.1.1-1.1.1.9=Short", "1.1.1.1-1.1.1=Tiny",
                "[USER_SORTS]", "1=*"});
  setup.ReadIni();
  // WriteIni writes the dialog fields, so FormActivate must copy the read Templates=/t into them
  // before it runs.
  setup.FormActivate();
  setup.WriteIni();
  const std::string expected = CrLfLines({
      "[ABOUT]",
      "Version=v.1.07",
      std::string("Contact=") + TSetupForm::ContactText,
      "",
      "[FOLDERS]",
      "Templates=/t",
      "varno_BASE=" + (dir / "varno_BASE"),
      "Kestrin_files=" + (dir / "input"),
      "WWW=" + (dir / "www"),
      "",
      "[SECTION]",
      "0=Hardware",
      "3=Internet",
      "",
      "[noInSoftSvod]",
      "1=Update",
      "",
      "[HIDDEN]",
      "TestMode=1",
      "",
      "[MINE]",
      "x=1",
      "",
      "[IP_SUBNETS]",
      "10.0.0.1-10.0.0.255=Lab",
      "1.1.1.1-1.1.1.9=Short",
      "1.1.1.1-1.1.1=Tiny",
      "",
      "[USER_SORTS]",
      "1=*",
      "SName1=Windows_Devices",
      "SName2=Windows_Devices",
      "2=Windows 2000;Windows XP;Windows Vista;Windows 7;Windows 8;Windows 2003;Windows 2008;Windows 2012;Windows",
      "SName3=",
      "3=",
      "SName4=",
      "4=",
      "SName5=",
      "5=",
      "",
  });
  // The keys the file lacked follow, as a first run writes them.
  const std::string text = ReadFile(Ini());
  // Asserting on the prefix stops the test before the tail is compared when the kept part already
  // differs.
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  // The missing [COLORS] and [PERFOMANCE] sections follow in first-run order and form. [SECTION],
  // which the file had, gets no keys added.
  EXPECT_EQ(text.substr(expected.size()), FirstRunBlock("[COLORS]") + FirstRunBlock("[PERFOMANCE]"));
}

TEST_F(SetupFormTest, RewriteSkipsSubnetLinesWithShortRanges) {
  // Lines added to the list in memory: only ranges of at least 15
  // characters are written.
  settings.IpSubnets.emplace(std::vector<std::string>{"1.1.1.1-1.1.1.9=Ok", "1.1.1-1.1.1.9=Short", "NoEqual"});
  setup.WriteIni();
  const std::string text = ReadFile(Ini());
  EXPECT_NE(text.find("[IP_SUBNETS]\r\n1.1.1.1-1.1.1.9=Ok\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.find("[SECTION]"), std::string::npos);  // not a first run
}

}  // namespace

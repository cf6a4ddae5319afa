/*
 * Runs whole conversions over a scratch site through RunFixture, checking what each run leaves
 * behind. Each test writes reports into the input folder and calls Convert, or ConvertFailing when
 * the run must stop. It then looks at the pages in the configs folder, the dates in the state
 * file, the run log and the progress display. Change detection is seen through page write times:
 * AgePages moves every page back 400 days, and RewrittenPages picks out those now more than an
 * hour past that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/ChangeDetection.h"
#include "convert/Conversion.h"
#include "storage/Errors.h"
#include "storage/kvIniFile.h"
#include "tests/RunFixture.h"

namespace run_test {
namespace {

// A report with Info, Hardware and Windows_Soft sections and a twelve-digit MAC address; the
// badmac case below drops one digit and gets no page.
Lines GoodReport(const std::string& name) {
  return {"[Info]", "Computer_Name=" + name, "MAC_Addr=00E04C123456", "IP_Addr=10.0.0.1", "Record_Date=1.2.2003",
          "System=Windows XP Professional", "[Hardware]", "CPU=P4", "RAM=256", "[Windows_Soft]", "Win_Soft_0=Office"};
}

class ConversionTest : public RunFixture {
 protected:
  // User sort 2 on the Info section is why the first test expects usvod2.htm among the pages.
  ConversionTest() {
    SectionNames.Add("Hardware");
    SetUserSort(2, "Info", {"Windows XP"});
  }

  // An empty result means the state file holds no date for that name.
  std::string StoredDate(const std::string& name) const {
    TkvIniFile state(RealDisk(), StatePath(), true);
    return state.ReadString("FILE_DATE_TIME", StateFileKey(name), "");
  }

  // Sets every page to an old time, so that the pages a run writes show. A
  // file system keeps times at its own resolution (100 ns on Windows), so a
  // page counts as written when its time is well past the old one.
  void AgePages() const {
    for (const auto& name : ConfigFiles()) std::filesystem::last_write_time(PagePath(name), kAged);
  }
  Lines RewrittenPages() const {
    Lines written;
    for (const auto& name : ConfigFiles())
      if (std::filesystem::last_write_time(PagePath(name)) > kAged + std::chrono::hours(1)) written.push_back(name);
    return written;
  }
  bool Rewritten(const std::string& name) const {
    const Lines written = RewrittenPages();
    return std::find(written.begin(), written.end(), name) != written.end();
  }
  // Being a member, kAged is fixed when the fixture is built, so every AgePages and RewrittenPages
  // of one test compare against the same time.
  const std::filesystem::file_time_type kAged = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);

  // Searches the whole log, so it shows only that a text occurs, not how often or in what order.
  bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

TEST_F(ConversionTest, FirstRunConvertsReportsAndSkipsEverythingElse) {
  WriteReport("pc1", Report(GoodReport("pc1")));
  WriteReport("pc2.txt", Report(GoodReport("pc2")));
  // The length argument keeps the embedded zero bytes, so the file is 32 bytes of binary data
  // containing a MAC-like line.
  WriteReport("binary.dat", std::string("\x00\x01\xFF[Info]\x00MAC_Addr=00E04C123456\x1A", 32));
  WriteReport("empty", "");
  WriteReport("notes.txt", "just some text\r\nMAC_Addr=00E04C123456\r\n");
  WriteReport("badmac", Report({"[Info]", "Computer_Name=badmac", "MAC_Addr=00E04C12345"}));
  WriteReport(".hidden", Report(GoodReport("hidden")));
  ForceDirs(RealDisk(), InputPath("folder"));
  WriteReport("folder/inner", Report(GoodReport("inner")));

  Convert();

  const Lines files = ConfigFiles();
  // A page name is the whole file name plus .htm, so pc2.txt gives pc2.txt.htm.
  for (const char* page : {"pc1.htm", "pc2.txt.htm", "sort1.htm", "sort5.htm", "svod6.htm", "svod7.htm", "usvod2.htm"})
    EXPECT_NE(std::find(files.begin(), files.end(), page), files.end()) << page;
  for (const char* page : {"binary.dat.htm", "empty.htm", "notes.txt.htm", "badmac.htm", ".hidden.htm", "folder.htm",
                           "inner.htm", "svod10.htm"})
    EXPECT_EQ(std::find(files.begin(), files.end(), page), files.end()) << page;

  // Every listed file has its date recorded, skipped or not.
  for (const char* name : {"pc1", "pc2.txt", "binary.dat", "empty", "notes.txt", "badmac"})
    EXPECT_FALSE(StoredDate(name).empty()) << name;
  // The hidden file and the folder are never listed, so they get no date; the six listed names
  // match the count logged below.
  EXPECT_TRUE(StoredDate(".hidden").empty());
  EXPECT_TRUE(StoredDate("folder").empty());

  // The section list of the caller reaches the pages.
  const Lines page = PageLines("pc1.htm");
  EXPECT_NE(std::find(page.begin(), page.end(), "T:Hardware"), page.end());

  EXPECT_TRUE(Logged("Start Process..\r\n"));
  // Six: pc1, pc2.txt, binary.dat, empty, notes.txt and badmac.
  EXPECT_TRUE(Logged("In input dir \"" + Settings.InputDir + "\" found 6 config files\r\n"));
  EXPECT_FALSE(Logged("Files not changed."));
  EXPECT_EQ(Progress.Text(), "Finish !");
  EXPECT_EQ(Progress.Position(), Progress.Max());
  EXPECT_TRUE(Progress.Visible());
}

TEST_F(ConversionTest, PicturesAndMakersOfTheRunReachThePages) {
  WriteReport("pc1", Report({"[Info]", "MAC_Addr=00E04C123456", "[Hardware]", "CPU type=P4", "RAM size=256"}));
  for (const char* picture : {"Hardware.GIF", "cpu.gif", ".ram.gif", "ram.png"})
    WriteBytes(Dir + "/www/images/" + picture, "");
  WriteBytes(Settings.RefMAClist, "00E04CRealtek\r\n");
  // This template reduces each group to a "G:" line, so the page lines below can be matched whole.
  WriteTemplate("sh_sublist.txt", {"", "G:{<GroupName>} {<GroupImg>}", "", "R:{<Line>}", ""});

  Convert();

  const Lines page = PageLines("pc1.htm");
  auto shows = [&](const std::string& line) { return std::find(page.begin(), page.end(), line) != page.end(); };
  // Group pictures come from the images folder, names compared lower-cased;
  // hidden files and other kinds of pictures are not there.
  EXPECT_TRUE(shows("G:CPU cpu.gif"));
  // RAM has no picture of its own (.ram.gif is hidden, ram.png is not a gif), so it falls back to
  // the section's Hardware.GIF, shown lower-cased.
  EXPECT_TRUE(shows("G:RAM hardware.gif"));
  // The maker list maps the first six hex digits of the address to a name.
  EXPECT_EQ(PageValue("pc1.htm", "mMAC"), "00E04C123456 ( Realtek )");
}

TEST_F(ConversionTest, TitlesAndItemsReachTheirPagesOnceEachSortedInTheSpellingMetFirst) {
  auto report = [](const std::string& name, const Lines& titles) {
    Lines r = {"[Info]", "Computer_Name=" + name, "MAC_Addr=00E04C123456", "[Windows_Soft]"};
    for (size_t i = 0; i < titles.size(); ++i) r.push_back("Win_Soft_" + std::to_string(i) + "=" + titles[i]);
    return Report(r);
  };
  WriteReport("pcA", report("pcA", {"beta", "Alpha"}));
  // Alpha, ALPHA and beta each appear in both reports. Each page lists them once, sorted without
  // regard to case, in the spelling met first: Alpha from pcA.
  WriteReport("pcB", report("pcB", {"ALPHA", "gamma", "beta"}));
  // Sort 3 with "*" takes every item of Windows_Soft and produces usvod3.htm.
  SetUserSort(3, "Windows_Soft", {"*"});
  Convert();

  auto groups = [&](const std::string& page) {
    Lines g;
    for (const auto& line : PageLines(page))
      if (line.rfind("G ", 0) == 0) g.push_back(line);
    return g;
  };
  EXPECT_EQ(groups("svod7.htm"), (Lines{"G Alpha", "G beta", "G gamma"}));
  EXPECT_EQ(groups("usvod3.htm"), (Lines{"G Alpha", "G beta", "G gamma"}));
}

TEST_F(ConversionTest, SecondRunOverUnchangedFilesWritesNothing) {
  WriteReport("pc1", Report(GoodReport("pc1")));
  WriteReport("pc2", Report(GoodReport("pc2")));
  Convert();
  const std::string state = ReadBytes(StatePath());
  ASSERT_FALSE(state.empty());
  AgePages();

  Convert();
  // An unchanged run rewrites neither any page nor the state file, which stays byte-for-byte the
  // same.
  EXPECT_EQ(RewrittenPages(), Lines{});
  EXPECT_TRUE(Logged("Files not changed.\r\n"));
  EXPECT_EQ(ReadBytes(StatePath()), state);
}

TEST_F(ConversionTest, EachFileIsComparedWithItsOwnDate) {
  // Names that are prefixes of each other or differ by a blank check that each report's date is
  // stored under its own key.
  for (const char* name : {"PC", "PC 1", "PC1", "PC10"}) WriteReport(name, Report(GoodReport(name)));
  Convert();

  for (const char* changed : {"PC 1", "PC", "PC10"}) {
    AgePages();
    ShiftMtime(InputPath(changed), 10);
    Convert();
    EXPECT_TRUE(Rewritten(std::string(changed) + ".htm")) << changed;
    for (const char* other : {"PC", "PC 1", "PC1", "PC10"}) {
      if (std::string(other) != changed) {
        EXPECT_FALSE(Rewritten(std::string(other) + ".htm")) << changed << "/" << other;
      }
    }
    // One changed report rebuilds the indexes (which come out the same here).
    EXPECT_TRUE(Logged("Plan: rebuild the sort and summary pages: the reports changed\r\n"));
  }
}

TEST_F(ConversionTest, AllFilesConvertsEverythingAndLeavesTheStateFileAlone) {
  WriteReport("pc1", Report(GoodReport("pc1")));
  WriteReport("pc2", Report(GoodReport("pc2")));
  Convert();
  const std::string state = ReadBytes(StatePath());
  AgePages();
  ShiftMtime(InputPath("pc1"), 10);

  // AllFiles converts every report without consulting the dates, and leaves the state file
  // untouched. So pc1's new time stays unrecorded, and the next ordinary run still sees pc1 as
  // changed.
  Settings.AllFiles = true;
  Convert();
  EXPECT_TRUE(Rewritten("pc1.htm"));
  EXPECT_TRUE(Rewritten("pc2.htm"));
  EXPECT_TRUE(Rewritten("sort1.htm"));
  EXPECT_EQ(ReadBytes(StatePath()), state);

  // The next ordinary run still sees the change recorded before.
  Settings.AllFiles = false;
  AgePages();
  Convert();
  EXPECT_TRUE(Rewritten("pc1.htm"));
  EXPECT_FALSE(Rewritten("pc2.htm"));
}

TEST_F(ConversionTest, ReportVanishingAfterTheListingIsSkippedWithItsDateRecorded) {
  WriteReport("gone", Report(GoodReport("gone")));
  WriteReport("kept", Report(GoodReport("kept")));
  // The window first repaints right after the input scan.
  Platform.OnProcessMessages = [&] { std::filesystem::remove(InputPath("gone")); };
  Convert();
  EXPECT_FALSE(PageExists("gone.htm"));
  EXPECT_TRUE(PageExists("kept.htm"));
  // The vanished report's date is still recorded, as for other skipped files.
  EXPECT_FALSE(StoredDate("gone").empty());
}

TEST_F(ConversionTest, FailedRunLeavesTheStateFileAsItWas) {
  WriteReport("pc1", Report(GoodReport("pc1")));
  Convert();
  const std::string state = ReadBytes(StatePath());
  ShiftMtime(InputPath("pc1"), 10);

  // The configs folder does not exist, so creating the first page fails. The state file must keep
  // pc1's old date, so that a later run still sees the change.
  Settings.ConfigsDir = Dir + "/missing";
  const auto failure = ConvertFailing();
  ASSERT_TRUE(failure) << "a page without its folder must fail";
  EXPECT_EQ(failure->ClassName, "EFCreateError");
  EXPECT_EQ(ReadBytes(StatePath()), state);
}

TEST_F(ConversionTest, StateFileHeldByAnotherRunStopsTheConversion) {
  WriteReport("pc1", Report(GoodReport("pc1")));
  Convert();
  const std::string state = ReadBytes(StatePath());
  AgePages();
  ShiftMtime(InputPath("pc1"), 10);

  bool busy = false;
  // Holding this lock stands in for a concurrent run; otherRun keeps it held until the test ends,
  // across ConvertFailing.
  const auto otherRun = RealDisk().TryLock(Dir + "/varno_w.lock", busy);
  ASSERT_TRUE(otherRun);
  const auto failure = ConvertFailing();
  ASSERT_TRUE(failure) << "another run holds the site";
  EXPECT_EQ(failure->ClassName, "EInOutError");
  EXPECT_EQ(failure->Message, "Cannot open file " + StatePath() +
                                  ": another run of varno_w holds it; start this one again when that run has ended");
  // The run stops at its start, before any page is written, as the empty RewrittenPages check
  // confirms.
  EXPECT_EQ(failure->Step, "StartProcess");
  EXPECT_EQ(RewrittenPages(), Lines{});
  EXPECT_EQ(ReadBytes(StatePath()), state);
}

TEST_F(ConversionTest, UnusualFileNamesKeepTheirOwnStateLines) {
  // Names carrying characters that have meaning in an ini file (=, ;, a leading blank, %,
  // brackets). The silent second run shows that each date round-trips through the state file under
  // its own name.
  Lines names = {"a", "a=b", ";semi", " lead", "100%", "100%25", "[x]"};
  // Names a Windows folder cannot hold (see the next test).
  if (kPosixSystem) names.insert(names.end(), {"trail ", "tab\tin"});
  for (const auto& name : names) WriteReport(name, Report(GoodReport("pc")));
  Convert();
  for (const auto& name : names) EXPECT_TRUE(PageExists(name + ".htm")) << name;
  const std::string state = ReadBytes(StatePath());

  AgePages();
  Convert();
  EXPECT_EQ(RewrittenPages(), Lines{});
  EXPECT_EQ(ReadBytes(StatePath()), state);
  EXPECT_TRUE(Logged("Files not changed.\r\n"));
}

TEST_F(ConversionTest, NamesWindowsCannotOpenAreSkippedWithTheirReason) {
  SKIP_UNLESS_WINDOWS("only Windows refuses these names; a POSIX system opens every one of them");
  WriteReport("pc1", Report(GoodReport("pc1")));
  // The extended-length form takes a name as it is, as a share served from
  // another system leaves it in the folder.
  std::string folder = InputPath("");
  // The extended-length prefix does not accept forward slashes, so the folder is turned into
  // backslashes first.
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::filesystem::path verbatim = FsPath("\\\\?\\" + folder);
  const struct {
    std::wstring onDisk;
    std::string listed, reason;
  } cases[] = {
      {L"trail ", "trail ", "name not usable: Windows drops the dot or blank it ends in"},
      {L"dot.", "dot.", "name not usable: Windows drops the dot or blank it ends in"},
      {L"AUX.txt", "AUX.txt", "name not usable: Windows reserves it for a device"},
      {L"com7", "com7", "name not usable: Windows reserves it for a device"},
      {L"pc-\u4E2D", "pc-?", "name not usable: it has no windows-1251 form"},
  };
  // They go the way they came: the ordinary calls of the folder's clean-up
  // would reach for the devices.
  struct TRemoval {
    std::vector<std::filesystem::path> paths;
    // The destructor runs even when an ASSERT leaves the test early, so the device-like names are
    // removed through their verbatim paths.
    ~TRemoval() {
      std::error_code ignored;
      for (const auto& path : paths) std::filesystem::remove(path, ignored);
    }
  } removal;
  for (const auto& c : cases) {
    removal.paths.push_back(verbatim / c.onDisk);
    // The temporary stream is closed at the end of this statement, before the existence check.
    std::ofstream(verbatim / c.onDisk, std::ios::binary) << Report(GoodReport("pc"));
    ASSERT_TRUE(std::filesystem::exists(verbatim / c.onDisk)) << c.listed;
  }
  Convert();
  // Only pc1 converts; each of the five odd names appears in Summary.Skipped with its reason.
  EXPECT_EQ(Summary.Converted, 1);
  EXPECT_TRUE(PageExists("pc1.htm"));
  for (const auto& c : cases) {
    const auto skipped = std::find_if(Summary.Skipped.begin(), Summary.Skipped.end(),
                                      [&](const TSkippedReport& s) { return s.Name == c.listed; });
    ASSERT_NE(skipped, Summary.Skipped.end()) << c.listed;
    EXPECT_EQ(skipped->Reason, c.reason) << c.listed;
  }
}

TEST_F(ConversionTest, EmptyOrMissingInputFolderConvertsNothing) {
  // A folder that does not exist is treated as an empty one: nothing is found, nothing changes,
  // and the run still ends with "Finish !".
  Settings.InputDir = Dir + "/nowhere";
  Convert();
  EXPECT_TRUE(ConfigFiles().empty());
  EXPECT_TRUE(Logged("found 0 config files\r\n"));
  EXPECT_TRUE(Logged("Files not changed.\r\n"));
  EXPECT_EQ(Progress.Text(), "Finish !");
}

}  // namespace
}  // namespace run_test

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/MemoryDisk.h"
#include "storage/Errors.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "tests/ScratchDirTest.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines Copied(const std::vector<std::string_view>& views) { return Lines(views.begin(), views.end()); }

class IniTest : public ScratchDirTest {
 protected:
  static Lines Sections(TkvIniFile& ini) {
    TStringList list;
    ini.ReadSections(list);
    return list.Lines();
  }

  static Lines Keys(TkvIniFile& ini, const std::string& section) {
    TStringList list;
    ini.ReadSectionKeys(section, list);
    return list.Lines();
  }

  static Lines Document(TkvIniFile& ini) {
    TStringList list;
    ini.GetStrings(list);
    return list.Lines();
  }



};

// A file that exercises every load rule.
const char kRulesFile[] =
    "; a comment=with equal sign\r\n"
    "before=the first section\r\n"
    "\r\n"
    "[Info]\r\n"
    "   Name \t =  \t Value   \r\n"
    "Quoted=' a b '\r\n"
    "Lone=\"\r\n"
    "Double=\"\"\r\n"
    "Mixed=\"abc'\r\n"
    "#hash=1\r\n"
    ";semi=2\r\n"
    "no equal sign\r\n"
    "Empty=\r\n"
    "NAME=second\r\n"
    "=novalue\r\n"
    "Eq = a = b\r\n"
    "Tab=\tx\t\r\n"
    "[Broken\r\n"
    "InBroken=2\r\n"
    "[ Info ]\r\n"
    "Key=spaced\r\n"
    "[info]\r\n"
    "Hidden=1\r\n"
    "[]\r\n"
    "Nameless=3\r\n"
    "\x1A";

TEST_F(IniTest, LoadRulesTrimCommentsQuotesAndFirstMatches) {
  TkvIniFile ini(RealDisk(), Write("rules.ini", kRulesFile), true);
  const struct {
    std::string section, key, value;
  } cases[] = {
      {"Info", "Name", "Value"},      // blanks and tabs around "=" removed, first of two "Name" keys wins
      {"INFO", "name", "Value"},      // names ignore letter case
      {"Info", "Quoted", " a b "},    // one pair of quotes goes, inner blanks stay
      {"Info", "Lone", "\""},         // a lone double quote stays
      {"Info", "Double", ""},         // two double quotes become empty
      {"Info", "Mixed", "\"abc'"},    // quotes must match
      {"Info", "#hash", "1"},         // only ";" starts a comment
      {"Info", ";semi", "<def>"},
      {"Info", "no equal sign", "<def>"},
      {"Info", "Empty", ""},          // present and empty is not the default
      {"Info", "", "novalue"},        // a line beginning with "=" has the empty name
      {"Info", "Eq", "a = b"},        // only the first "=" is trimmed around
      {"Info", "Tab", "x"},           // the line's trailing tab goes with the trim
      {"Info", "Key", "<def>"},
      {" Info ", "Key", "spaced"},    // blanks inside the brackets belong to the name
      {"Info", "Hidden", "<def>"},    // the second "Info" section was dropped
      {"Info", "InBroken", "2"},      // "[Broken" is no section head: its keys stay in Info
      {"", "Nameless", "3"},          // "[]" names the empty section
      {"Nowhere", "before", "<def>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.value) << "[" << c.section << "] " << c.key;
  }
  EXPECT_EQ(Sections(ini), (Lines{"Info", " Info ", ""}));
  EXPECT_EQ(Keys(ini, "info"),
            (Lines{"Name", "Quoted", "Lone", "Double", "Mixed", "#hash", "Empty", "NAME", "", "Eq", "Tab",
                   "InBroken"}));
  EXPECT_FALSE(ini.Modified());
}

TEST_F(IniTest, CommentsBlankLinesAndLinesBeforeTheFirstSectionGiveAnEmptyDocument) {
  TkvIniFile ini(RealDisk(), Write("empty.ini", "; only comments\r\n\r\n   \r\nkey=before\r\n;[Info]\r\n"), true);
  EXPECT_TRUE(Sections(ini).empty());
  EXPECT_EQ(ini.ReadString("Info", "key", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Info", "key", 7), 7);
}

TEST_F(IniTest, ParseOptionsSwitchTheirRulesOff) {
  const std::string path = Write("rules.ini", kRulesFile);
  TkvIniFile raw(RealDisk(), path, true, /*skipComments=*/false, /*skipNoEqual=*/false, /*trimEqual=*/false, /*stripQuotes=*/false);
  EXPECT_EQ(raw.ReadString("Info", ";semi", "<def>"), "2");
  EXPECT_EQ(raw.ReadString("Info", "Name \t ", "<def>"), "  \t Value");
  EXPECT_EQ(raw.ReadString("Info", "Quoted", "<def>"), "' a b '");
  EXPECT_EQ(raw.ReadString("Info", "Double", "<def>"), "\"\"");
  // Kept lines without "=" are listed but never match a key.
  const Lines keys = Keys(raw, "Info");
  EXPECT_NE(std::find(keys.begin(), keys.end(), "no equal sign"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "[Broken"), keys.end());
  EXPECT_EQ(raw.ReadString("Info", "no equal sign", "<def>"), "<def>");
  // The comment line before the first section is still dropped with it.
  EXPECT_EQ(Sections(raw), (Lines{"Info", " Info ", ""}));
}

TEST_F(IniTest, LineEndsCrLfCrAndLfReadAlike) {
  const std::string body = "[A]|x=1|y = 2||[B]|z=3|";
  auto with = [&](const std::string& end) {
    std::string text;
    for (char c : body) text += c == '|' ? end : std::string(1, c);
    return text;
  };
  TkvIniFile crlf(RealDisk(), Write("crlf.ini", with("\r\n")), true);
  TkvIniFile cr(RealDisk(), Write("cr.ini", with("\r")), true);
  TkvIniFile lf(RealDisk(), Write("lf.ini", with("\n")), true);
  const Lines expected{"[A]", "x=1", "y=2", "", "[B]", "z=3", ""};
  EXPECT_EQ(Document(crlf), expected);
  EXPECT_EQ(Document(cr), expected);
  EXPECT_EQ(Document(lf), expected);
}

TEST_F(IniTest, WholeFileLoadCutsLinesExactlyAsTheLineReader) {
  // With every option off a stored line is the trimmed line as read, so the
  // document must list exactly the non-empty lines ReadTextLine gives.
  std::mt19937 random(777);
  const char alphabet[] = {'\r', '\n', ' ', '=', 'k', '\t'};
  for (int round = 0; round < 40; ++round) {
    std::string body;
    const int size = static_cast<int>(random() % 900);
    for (int i = 0; i < size; ++i) body += random() % 3 == 0 ? alphabet[random() % 6] : 'v';
    const std::string path = Write("random.ini", "[s]\n" + body);

    Lines expected{"[s]"};
    THandle h = OpenFileHandle(RealDisk(), path, faRead, fsShareReadWrite, fdOpenExisting);
    ReadTextLine(h);
    while (!FileAtEnd(h)) {
      const std::string line = Trim(ReadTextLine(h));
      if (!line.empty()) expected.push_back(line);
    }
    h.reset();
    expected.push_back("");
    if (expected.size() == 2) expected.clear();  // a section without lines is not listed

    TkvIniFile ini(RealDisk(), path, true, false, false, false, false);
    EXPECT_EQ(Document(ini), expected) << ::testing::PrintToString(body);
  }
}

TEST_F(IniTest, DuplicateSectionsKeepTheFirstUnlessTheHandlerChoosesTheLater) {
  const std::string path = Write("dup.ini", "[S]\na=1\n[Other]\nb=2\n[s]\na=2\nc=3\n[S]\na=3\n");
  {
    TkvIniFile ini(RealDisk(), path, true);
    EXPECT_EQ(Sections(ini), (Lines{"S", "Other"}));
    EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "c", "none"), "none");  // nothing is merged
  }
  std::vector<std::string> calls;
  auto keepLater = [&](const std::string& name, const TStringList& earlier, const TStringList& later) {
    calls.push_back(name + ":" + earlier[0] + ">" + later[0]);
    return false;
  };
  TkvIniFile ini(RealDisk(), path, true, true, true, true, true, keepLater);
  EXPECT_EQ(calls, (Lines{"S:a=1>a=2", "s:a=2>a=3"}));
  EXPECT_EQ(Sections(ini), (Lines{"Other", "S"}));  // survivors keep their file order
  EXPECT_EQ(ini.ReadString("s", "a", ""), "3");
  EXPECT_FALSE(ini.Modified());
}

TEST_F(IniTest, ReadIntegerFormsAndReadBool) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      // Quotes keep the blanks that the load would otherwise trim.
      {"0x1F", 31},      {"0X1F", 31},    {"$1F", 31},        {"0x11170", 70000}, {"\"  12\"", 12},
      {"+12", 12},       {"-12", -12},    {"2147483647", INT32_MAX},              {"-2147483648", INT32_MIN},
      {"\"12 \"", -1},   {"70 000", -1},  {"1e3", -1},        {"2147483648", -1}, {"0x", -1},
      {"", -1},          {"abc", -1},     {"\" 0x1F\"", -1},  {"0x-1", -1},       {"\"5\"", 5},
      {"0x7FFFFFFF", INT32_MAX},          {"0x80000000", -1}, {"0XFFFFFFFE", -1}, {"$80000001", -1},
  };
  std::string file = "[N]\n";
  for (size_t i = 0; i < std::size(cases); ++i) file += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
  TkvIniFile ini(RealDisk(), Write("n.ini", file), true);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), -1), cases[i].value) << "'" << cases[i].text << "'";
  }
  EXPECT_EQ(ini.ReadInteger("N", "missing", 42), 42);
  EXPECT_TRUE(ini.ReadBool("N", "k0", false));
  EXPECT_TRUE(ini.ReadBool("N", "k15", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("N", "k15", false));
  ini.WriteBool("N", "b", false);
  EXPECT_FALSE(ini.ReadBool("N", "b", true));
  ini.WriteInteger("N", "i", -5);
  EXPECT_EQ(ini.ReadString("N", "i", ""), "-5");
}

TEST_F(IniTest, ReadSectionValuesPutsTheFileLinesFirstAndKeepsOtherDefaults) {
  TkvIniFile ini(RealDisk(), Write("v.ini", "[S]\na=1\nb = 2\n[=]\n"), true);
  TStringList list({"B=caller", "z=9", "no equal", "A=x", "z=again"});
  ini.ReadSectionValues("s", list);
  EXPECT_EQ(list.Lines(), (Lines{"a=1", "b=2", "z=9", "no equal", "z=again"}));

  TStringList untouched({"keep=1"});
  ini.ReadSectionValues("Missing", untouched);
  EXPECT_EQ(untouched.Lines(), (Lines{"keep=1"}));
}

TEST_F(IniTest, WriteBackIsCanonicalAndCreatesFoldersAndFile) {
  const std::string path = Path("new/deeper/state.files");
  {
    TkvIniFile ini(RealDisk(), path, false);
    EXPECT_TRUE(Sections(ini).empty());
    ini.WriteString("B", "x", "1");
    ini.WriteString("A", "k", " spaced ");  // written as given, nothing trimmed or quoted
    ini.DeleteKey("Empty", "nothing");      // creates a section that is never written
    ini.WriteString("b", "y", "2");
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(ini.UpdateFile());
  }
  EXPECT_EQ(Read(path), "[B]\r\nx=1\r\ny=2\r\n\r\n[A]\r\nk= spaced \r\n\r\n");
  EXPECT_EQ(EntriesInDir(), 1u);  // only the folder "new": no temporary files
  EXPECT_EQ(fs::directory_iterator(Path("new/deeper"))->path().filename(), "state.files");
}

TEST_F(IniTest, WriteBackDropsWhatTheLoadDropped) {
  const std::string path = Write("s.ini", "; c\nlead=1\n[A]\n k = 'v' \nno equal\n[a]\nx=2\n[B]\n");
  {
    TkvIniFile ini(RealDisk(), path, false);
    ini.WriteString("A", "new", "n");
    ini.UpdateFile();
  }
  EXPECT_EQ(Read(path), "[A]\r\nk=v\r\nnew=n\r\n\r\n");
}

TEST_F(IniTest, ModifiedFollowsRealChangesOnly) {
  const std::string original = "[S]\nk=v\nk=second\nother=1\n";
  const std::string path = Write("m.ini", original);
  {
    TkvIniFile ini(RealDisk(), path, false);
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("s", "K", "v");  // differs from "k=v" in letter case only: a change
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(Read(path), "[S]\r\nK=v\r\nk=second\r\nother=1\r\n\r\n");  // the second "k" stays

    ini.WriteString("S", "K", "v");  // identical line
    ini.EraseSection("Missing");
    ini.DeleteKey("S", "missing");
    EXPECT_FALSE(ini.Modified());

    ini.DeleteKey("S", "k");  // removes the first line named k
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("S", "k", ""), "second");
    ini.WriteString("", "", "");  // empty section, key and value: write back now
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(Read(path), "[S]\r\nk=second\r\nother=1\r\n\r\n");

    ini.WriteString("S", "", "anything");  // an empty key erases the section
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(Sections(ini).empty());
  }
  // Destroying the document saves nothing.
  EXPECT_EQ(Read(path), "[S]\r\nk=second\r\nother=1\r\n\r\n");
}

TEST_F(IniTest, AnUnmodifiedDocumentNeverTouchesItsFile) {
  const std::string original = "; keep my comment\n[S]\nk = v\n";
  const std::string path = Write("u.ini", original);
  {
    TkvIniFile ini(RealDisk(), path, false);
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.Modified());
  }
  EXPECT_EQ(Read(path), original);
}

TEST_F(IniTest, ReadOnlyDocumentTakesChangesInMemoryOnly) {
  const std::string original = "[S]\nk=v\n";
  const std::string path = Write("r.ini", original);
  {
    TkvIniFile ini(RealDisk(), path, true);
    ini.WriteString("S", "k", "changed");
    ini.WriteString("T", "n", "1");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "changed");
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
  }
  EXPECT_EQ(Read(path), original);
  {
    TkvIniFile missing(RealDisk(), Path("never.ini"), true);
    missing.WriteString("S", "k", "v");
  }
  EXPECT_FALSE(FileExists(RealDisk(), Path("never.ini")));
}

TEST_F(IniTest, SecondWritableDocumentFailsWhileReadOnlyOnesStillLoad) {
  const std::string path = Write("state.files", "[S]\nk=v\n");
  auto loadWritable = [&] { TkvIniFile second(RealDisk(), path, false); };
  {
    TkvIniFile first(RealDisk(), path, false);
    try {
      loadWritable();
      FAIL() << "a second writable document loaded";
    } catch (const EVarnoError& e) {
      EXPECT_EQ(e.ClassName(), "EInOutError");
      EXPECT_EQ(e.Message(), "Cannot open file " + path + ": in use, and its holder does not share it");
    }
    TkvIniFile reader(RealDisk(), path, true);
    EXPECT_EQ(reader.ReadString("S", "k", ""), "v");

    // The write-back replaces the file; the new one is guarded at once.
    first.WriteString("S", "k", "new");
    first.UpdateFile();
    EXPECT_THROW(loadWritable(), EVarnoError);
    EXPECT_EQ(TkvIniFile(RealDisk(), path, true).ReadString("S", "k", ""), "new");

    // Another process is refused the same way.
    EXPECT_EXIT(
        {
          try {
            TkvIniFile other(RealDisk(), path, false);
          } catch (const EVarnoError&) {
            _exit(0);
          }
          _exit(1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  EXPECT_NO_THROW(loadWritable());
}

TEST_F(IniTest, WriterThatFoundNoFileGivesWayToOneThatCreatedIt) {
  const std::string path = Path("late.ini");
  TkvIniFile early(RealDisk(), path, false);
  TkvIniFile late(RealDisk(), path, false);  // the file is missing: both load empty
  late.WriteString("S", "who", "late");
  EXPECT_TRUE(late.UpdateFile());  // creates the file and holds it from now on
  early.WriteString("S", "who", "early");
  EXPECT_FALSE(early.UpdateFile());  // refused
  EXPECT_TRUE(early.Modified());
  EXPECT_EQ(Read(path), "[S]\r\nwho=late\r\n\r\n");
}

TEST(IniWriteBack, AFailedWriteOrRenameKeepsTheOldFileAndItsGuard) {
  const std::string path = "/site/w.ini";
  const std::string original = "[S]\r\nk=old\r\n\r\n";
  for (const TDiskOp failing : {TDiskOp::Write, TDiskOp::Rename}) {
    bool faulty = false;
    TMemoryDisk disk([&](TDiskOp op, const std::string&) { return faulty && op == failing; });
    disk.AddFile(path, original);
    TkvIniFile ini(disk, path, false);
    ini.WriteString("S", "k", "new");
    faulty = true;
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.Modified());  // still unsaved
    EXPECT_EQ(disk.FileContent(path), original);
    EXPECT_EQ(disk.Names("/site"), (Lines{"w.ini"}));  // the temporary file is gone
    EXPECT_THROW(TkvIniFile(disk, path, false), EVarnoError) << "the old file is still guarded";

    faulty = false;
    ini.WriteString("S", "k", "newer");
    ini.UpdateFile();
    EXPECT_EQ(disk.FileContent(path), "[S]\r\nk=newer\r\n\r\n");
    EXPECT_THROW(TkvIniFile(disk, path, false), EVarnoError) << "the new file is guarded";
    EXPECT_EQ(TkvIniFile(disk, path, true).ReadString("S", "k", ""), "newer");
  }
}

TEST_F(IniTest, WriteBackOnAFullDiskLeavesTheOldFileWhole) {
  // A file size limit makes the temporary file's writes fail as a full disk
  // would, also for root.
  SKIP_UNLESS_POSIX("a process's file size limit stands for the full disk");
  const std::string original = "[S]\r\nk=old\r\n\r\n";
  const std::string path = Write("full.ini", original);
  {
    TkvIniFile ini(RealDisk(), path, false);
    ini.WriteString("S", "k", std::string(100000, 'x'));
    bool saved = true;
    {
      TFileSizeLimit limit(4096);
      ASSERT_TRUE(limit.Ok());
      saved = ini.UpdateFile();
    }
    EXPECT_FALSE(saved);
  }
  EXPECT_EQ(Read(path), original);
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniTest, BadInputLoadsOrFailsCleanly) {
  // NUL bytes are text like any other.
  const char nulText[] = "[S]\nk=a\0b\n\0=x\n";
  TkvIniFile nul(RealDisk(), Write("nul-bytes.ini", std::string(nulText, sizeof nulText - 1)), true);
  EXPECT_EQ(nul.ReadString("S", "k", ""), std::string("a\0b", 3));

  // Binary noise loads as whatever lines it holds.
  std::mt19937 random(99);
  std::string noise(1 << 16, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  TkvIniFile binary(RealDisk(), Write("noise.bin", "[S]\n" + noise), true);
  (void)binary.ReadString("S", "k", "");

  // One 50 MB line, with and without "=".
  const std::string big(50u << 20, 'x');
  TkvIniFile huge(RealDisk(), Write("huge.ini", "[S]\nk=" + big + "\r\nafter=1"), true);
  EXPECT_EQ(huge.ReadString("S", "k", "").size(), big.size());
  EXPECT_EQ(huge.ReadString("S", "after", ""), "1");
  TkvIniFile hugeNoEqual(RealDisk(), Write("huge.ini", big), true);
  EXPECT_TRUE(Sections(hugeNoEqual).empty());

  // Listed, then deleted before it was opened: an empty document.
  const std::string gone = Write("gone.ini", "[S]\nk=v\n");
  fs::remove(gone);
  TkvIniFile deleted(RealDisk(), gone, true);
  EXPECT_EQ(deleted.ReadString("S", "k", "def"), "def");

  // A folder where a file was expected: an empty document too.
  fs::create_directory(Path("folder.ini"));
  EXPECT_TRUE(Sections(*std::make_unique<TkvIniFile>(RealDisk(), Path("folder.ini"), true)).empty());
}

TEST_F(IniTest, UnreadableFileRaisesCannotOpen) {
  SKIP_UNLESS_POSIX("a file's read permission bits");
  if (RunningAsRoot()) GTEST_SKIP() << "root reads every file";
  const std::string path = Write("locked.ini", "[S]\nk=v\n");
  fs::permissions(path, fs::perms::none);
  try {
    TkvIniFile ini(RealDisk(), path, true);
    FAIL() << "an unreadable file loaded";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EInOutError");
    EXPECT_EQ(e.Message(), "Cannot open file " + path + ": Permission denied");
  }
}

TEST_F(IniTest, NumberedValuesAreWhatReadingKeyAfterKeyGives) {
  // The walk over lines in order must give what ReadString of n0, n1, ...
  // gives, also when the lines are out of order, shadowed or broken.
  const struct {
    const char* lines;
    Lines values;
  } cases[] = {
      {"n0=a\nn1=b\nn2=c\n", {"a", "b", "c"}},
      {"N0=a\nn1=b\n", {"a", "b"}},                           // letter case ignored
      {"n1=b\nn0=a\n", {"a", "b"}},                           // out of order
      {"n0=a\nn1=b\nn3=d\n", {"a", "b"}},                    // a gap ends the list
      {"n0=a\nn1=\nn2=c\n", {"a"}},                          // so does an empty value
      {"n0=a\nx=1\nn1=b\nn2=c\n", {"a", "b", "c"}},         // another key between
      {"n0=a\nn2=first\nn2=second\nn1=b\n", {"a", "b", "first"}},  // the first of two wins
      {"n0=a\nn01=b\n", {"a"}},                               // "01" is not 1
      {"", {}},
  };
  for (const auto& c : cases) {
    TkvIniFile ini(RealDisk(), Write("n.ini", std::string("[S]\n") + c.lines), true);
    Lines oneByOne;
    for (int i = 0;; ++i) {
      const std::string value = ini.ReadString("S", "n" + std::to_string(i), "");
      if (value.empty()) break;
      oneByOne.push_back(value);
    }
    EXPECT_EQ(oneByOne, c.values) << c.lines;
    EXPECT_EQ(Copied(ini.ReadNumberedValues("s", "n", 100)), c.values) << c.lines;
  }
  TkvIniFile ini(RealDisk(), Write("n.ini", "[S]\nn0=a\nn1=b\n"), true);
  EXPECT_EQ(Copied(ini.ReadNumberedValues("S", "n", 1)), (Lines{"a"}));
  EXPECT_EQ(Copied(ini.ReadNumberedValues("Missing", "n", 100)), Lines{});
}

TEST_F(IniTest, WalkingASectionGivesWhatItsKeysReadOneByOneGive) {
  // ForEachValue must give the names ReadSectionKeys lists with the values
  // ReadString gives for them: the first of repeated names answers for all,
  // and a line without "=" can only be answered by a later line with one.
  const char* const sections[] = {
      "a=1\nb=2\nc=\n",
      "a=1\nA=2\nb=3\na=4\n",       // repeated names, letter case ignored
      "bare\nbare=later\nother\n",  // lines without "="
      "k==x\n= lead\n",               // "=" in the value, an empty name
      "n0=a\nn1=b\nn2=c\n",            // numbered in order: no name repeats
      "0=a\n1=b\n2=\n",               // numbers alone
      "n0=a\nn1=b\nN1=c\nn0=d\n",      // numbered, then repeated
      "n0=a\nn1=b\nn2\nn2=c\n",        // a numbered line without "="
      "",
  };
  for (const char* lines : sections) {
    for (int change = 0; change < 2; ++change) {
      TkvIniFile ini(RealDisk(), Write("w.ini", std::string("[S]\n") + lines + "[T]\nz=9\n"), false);
      // The second round walks after the document grew a repeated name.
      if (change) {
        ini.WriteString("S", "new", "n");
        ini.WriteString("S", "NEW", "N");
        ini.ReadString("S", "x", "");
      }
      std::vector<std::pair<std::string, std::string>> expected, walked;
      TStringList keys;
      ini.ReadSectionKeys("S", keys);
      for (const std::string& key : keys) expected.emplace_back(key, ini.ReadString("S", key, ""));
      ini.ForEachValue("S", [&](std::string_view name, std::string_view value) {
        walked.emplace_back(std::string(name), std::string(value));
      });
      EXPECT_EQ(walked, expected) << lines << " change " << change;
    }
  }
  TkvIniFile ini(RealDisk(), Write("w.ini", "[S]\na=1\n"), true);
  int visits = 0;
  ini.ForEachValue("Missing", [&](std::string_view, std::string_view) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST_F(IniTest, SortedValuesFollowTheSectionsChanges) {
  TkvIniFile ini(RealDisk(), Write("v.ini", "[S]\nb=Beta\na=alpha\nc=ALPHA\nd=\n"), false);
  const auto sorted = [&] { return Copied(ini.SortedDistinctValues("S")); };
  EXPECT_EQ(sorted(), (Lines{"", "alpha", "Beta"})) << "letter case ignored, the first spelling kept";
  ini.WriteString("S", "e", "Aardvark");
  EXPECT_EQ(sorted(), (Lines{"", "Aardvark", "alpha", "Beta"}));
  ini.WriteString("S", "A", "Zeta");
  EXPECT_EQ(sorted(), (Lines{"", "Aardvark", "ALPHA", "Beta", "Zeta"})) << "a value replaced";
  ini.DeleteKey("S", "b");
  EXPECT_EQ(sorted(), (Lines{"", "Aardvark", "ALPHA", "Zeta"}));
  EXPECT_TRUE(ini.SortedDistinctValues("Missing").empty());
}

TEST_F(IniTest, ManySectionsAndKeysKeepFirstMatchResults) {
  // Index look-ups must give what a scan from the top gives, also after
  // changes that move lines and sections.
  std::string file;
  for (int s = 0; s < 300; ++s) {
    file += "[Sec" + std::to_string(s) + "]\n";
    for (int k = 0; k < 50; ++k) file += "Key" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\n";
    file += "key7=shadowed\n";
  }
  TkvIniFile ini(RealDisk(), Write("many.ini", file), false);
  EXPECT_EQ(ini.ReadString("sec299", "KEY49", ""), "29949");
  EXPECT_EQ(ini.ReadString("Sec5", "key7", ""), "507");
  ini.DeleteKey("Sec5", "Key7");
  EXPECT_EQ(ini.ReadString("Sec5", "key7", ""), "shadowed");
  EXPECT_EQ(ini.ReadString("Sec5", "Key8", ""), "508");
  ini.EraseSection("SEC4");
  EXPECT_EQ(ini.ReadString("Sec4", "Key1", "gone"), "gone");
  EXPECT_EQ(ini.ReadString("Sec3", "Key1", ""), "301");
  EXPECT_EQ(ini.ReadString("Sec6", "Key1", ""), "601");
  ini.WriteString("Sec4", "Key1", "again");
  EXPECT_EQ(Sections(ini).back(), "Sec4");
  ini.WriteString("Sec6", "New", "n");
  ini.WriteString("Sec6", "new", "N");
  EXPECT_EQ(Keys(ini, "Sec6").back(), "new");
  EXPECT_EQ(ini.ReadString("Sec6", "NEW", ""), "N");
}

TEST_F(IniTest, BareFileNameLivesInTheCurrentFolder) {
  TkvIniFile ini(RealDisk(), "bare_name_that_does_not_exist.ini", true);
  EXPECT_EQ(ini.FileName(), AddBackslash(GetWinDir(RealDisk())) + "bare_name_that_does_not_exist.ini");
}

}  // namespace

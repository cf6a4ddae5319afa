// One computer page, and the sort, summary and user summary pages over it,
// built from arbitrary bytes taken as a report file. Every page written must
// carry only the markup of its templates: no tag, attribute or link scheme
// may come from the report or its file name.
//
// An input may begin with a line "NAME=<file name>"; the rest of that line
// names the report (a name holding "/" or NUL, or none, gives "PC"). The line
// stands before any section head, so the report's reader ignores it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/RunObserver.h"
#include "convert/SortPages.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "template/PageContext.h"
#include "page/IpAddress.h"
#include "page/PageBuilder.h"
#include "platform/Platform.h"
#include "storage/Errors.h"
#include "storage/Settings.h"
#include "storage/SettingsFile.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"
#include "template/Primitives.h"

namespace {

// The run's observer with nothing to show.
class TQuietObserver : public IRunObserver {
 public:
  // Every override drops its input and returns at once, so a build step that logs, reports
  // progress or pauses neither prints nor waits.
  void Log(const std::string&) override {}
  void BeginProgress(const TProgressPhase&) override {}
  void Progress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void Pause(int) override {}
};

// ---- Templates: small, but every tag in every role ---------------------------

const std::vector<std::string> kStart = {
    "<html><head><title>{<aTitle>}</title></head><body id=\"top\">",
    "<h1 title=\"{<aTitle>}\">{<aTitle>}</h1>",
    "<table><tr><td>{<aInvN>}</td><td>{<aDate>}</td><td>{<aCompName>}</td><td title=\"{<aIP>}\">{<aIP>}</td></tr>",
    "<tr><td bgcolor=\"#{<aRights>}\">{<aUser>}</td><td>{<mMAC>}</td><td>{<aOS>}</td><td>{<aInfo>}</td></tr>",
    "<tr><td bgcolor=\"#{<CPUcolor>}\">{<aCPUfreq>}</td><td bgcolor=\"#{<MEMcolor>}\">{<aMemory>}</td>"
    "<td bgcolor=\"#{<HDDcolor>}\">{<aHDDtotal>}</td><td><img src=\"../images/score{<ScoreImg>}.gif\" "
    "alt=\"{<ScoreImg>}\"> {<ScoreTxt>}</td></tr>",
    "<tr><td>{<mCPU>}</td><td>{<aMB>}</td><td>{<aBIOS>}</td><td>{<mVideo>}</td><td>{<mMonitor>}</td>"
    "<td>{<mHDD>}</td><td>{<mCDROM>}</td><td>{<mNet>}</td></tr></table>",
};
const std::vector<std::string> kList = {"<div class=\"block\" id=\"b{<sNumber>}\">", "<h2>{<SectionName>}</h2>",
                                        "{<SectionData>}",
                                        "{<OnlySort>}<div class=\"up\"><a href=\"#top\">top</a></div>", "</div>"};
// {<LineAttr>} sits inside the tr tag itself, so whatever fills it is read by CheckMarkup as more
// attributes of tr and must pass the same rules.
const std::vector<std::string> kSubList = {"<h3 class=\"grp\" id=\"g{<sNumber>}\">",
                                           "<img src=\"../images/{<GroupImg>}\" alt=\"\">{<GroupName>}</h3>",
                                           "<table class=\"rows\">", "<tr{<LineAttr>}><td>{<Line>}</td></tr>",
                                           "</table>"};
// {<Sign>} is the credit line; WithoutTemplateMarks takes its own link out again before the check.
const std::vector<std::string> kEnd = {"<div class=\"foot\">Report file {<FileName>} {<Sign>}</div>",
                                       "</body></html>"};
// {<FileName>} lands in two href values, so any report name that reaches a sort page must still
// pass RelativeLink.
const std::vector<std::string> kSort = {
    "<html><head><title>{<SortName>}</title></head><body class=\"{<SortImg>}\">",
    "<table>",
    "<tr>{<SortData>}<td><a href=\"{<FileName>}.htm\" title=\"{<sortHint>}\">{<SortText>}</a></td>"
    "<td><a href=\"{<FileName>}.htm\">{<SubSortText>}</a></td><td>{<sortHint>}</td></tr>",
    "</table></body></html>"};  // the sort pages fill no credit line
const std::vector<std::string> kSortLine = {
    "<tr id=\"g{<sNumber>}\">", "<td colspan=\"3\">{<sNumber>} {<SortText>}</td>", "</tr>",
    "<tr><td><a href=\"{<FileName>}.htm\" title=\"{<sortHint>}\">{<SortText>}</a></td>"
    "<td><a href=\"{<FileName>}.htm\">{<SubSortText>}</a></td><td>{<sortHint>}</td></tr>",
    "<tr><td colspan=\"3\"></td></tr>"};
const std::vector<std::string> kSummary = {"<html><head><title>summary</title></head><body>", "{<SortData>}",
                                           "<p>{<aSum>}</p>", "<div>{<Sign>}</div></body></html>"};
// Each field F1..F12 once as text and once in a link, as the real pages use them.
const std::vector<std::string> kSummaryLine = {
    "<div class=\"grp\" id=\"g{<sNumber>}\">",
    "<h3>{<sNumber>}. {<F2>} ({<aCount>})</h3>",
    "<table>",
    "<tr><th>head</th></tr>",
    "<tr{<LineAttr>}><td><a href=\"{<F3>}.htm\">{<F1>}</a></td><td>{<F2>}</td><td>{<F4>}</td><td>{<F5>}</td>"
    "<td>{<F6>}</td><td>{<F7>}</td><td>{<F8>}</td><td>{<F9>}</td><td>{<F10>}</td><td>{<F11>}</td>"
    "<td>{<F12>}</td></tr>",
    "<tr><td colspan=\"11\">{<aCount>}</td></tr></table></div>"};

// ---- Reference lists -----------------------------------------------------------

const std::vector<std::string> kMacList = {"000C29 VMware, Inc.", "001A4D GIGA-BYTE TECHNOLOGY CO.,LTD.",
                                           "00E018 ASUSTek COMPUTER INC.", "00E04C REALTEK SEMICONDUCTOR CORP."};
const std::vector<std::string> kWinBios = {"DELL   - 7=Dell OptiPlex GX270 (Intel 865G)"};
const std::vector<std::string> kAwardBios = {"A1 EPoX Computer", "J0 GIGA-BYTE Technology"};
const std::vector<std::string> kAmiBios = {"000108 Albatron Technology", "001131 Chaintech Computer"};
// Saved under base/ by the TFuzzSite constructor; the lists stay the same for every input.
const std::vector<std::string> kChipsets = {"6A79A Intel 865PE/865P + ICH5", "6A61C NVIDIA nForce4",
                                            "#AMI# Identifying the chipset by a word of the AMI BIOS text",
                                            "I865PE Intel 865PE Springdale + ICH5", "KT400 VIA KT400 + VT8235"};
const std::vector<std::string> kIntelId = {"SOX5810J.86A Intel Desktop Board D865PERL (865PE, ICH5)"};
const std::vector<std::string> kSmart = {"[Main]", "ParamName=ENG", "critical=,1,5,10,184,188,196,197,198,201,",
                                         "SkipThis=.<V>0 <W>0 <T>0 <R>0.<V>100 <W>100 <T>0 <R>0.", "[ENG]",
                                         "<V>=Value", "<W>=Worst", "<T>=Threshold", "<R>=Raw",
                                         "unknown=unknown", "5=Reallocated <Sectors> Count",
                                         "5h=Sectors \"replaced\" from the spare area", "194=Temperature"};

// A second computer on every summary, so that groups meet and sort.
const char kNeighbour[] =
    "[Info]\r\nComputer_Name=NEIGHBOUR\r\nInventoryNumber=7\r\nRecord_Date=1.2.2003\r\n"
    "System=Windows XP Professional\r\nCurrent_User_Name=user\r\nIP_Addr=192.168.0.7\r\n"
    "MAC_Addr=00E04C3A1F20\r\n[Computer]\r\nCPU=Intel Pentium 4\r\nMemory_in_Mb=512\r\n"
    "[Windows_Devices]\r\nDevice_0=Printer \\\\FS\\Q HP\r\n[Windows_Soft]\r\nWin_Soft_0=7-Zip\r\n";

// ---- The markup check ------------------------------------------------------------

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  // The match is exact and case-sensitive: "TD" or "Href" is not listed and faults, which is why
  // "ID" stands in the attribute list beside "id".
  for (std::string_view w : words)
    if (w == word) return true;
  return false;
}

// ASCII letters and digits only: names such as h1 need the digits, and any other byte ends a word.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Moves i past the run of IsLetter bytes and returns that run; if s[i] is no letter the result is
// empty and i stays, and OneOf then rejects it since no listed name is empty.
std::string_view Word(std::string_view s, size_t& i) {
  const size_t from = i;
  while (i < s.size() && IsLetter(s[i])) ++i;
  return s.substr(from, i - from);
}

// A link may only lead to another page of the site: no scheme, no other host.
bool RelativeLink(std::string_view url) {
  // A leading "//" names another host, and a backslash may be read as a slash, so both fail at
  // once.
  if (url.substr(0, 2) == "//" || url.find('\\') != std::string_view::npos) return false;
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return true;
  // A colon counts only when "/", "?" or "#" comes before it: "a/b:c" is a path and passes, while
  // "javascript:x" fails, and so does "x:y/z", where the colon comes first.
  const size_t end = url.find_first_of("/?#");
  return end != std::string_view::npos && end < colon;
}

// Saves the whole page to markup-fault.htm in the working folder, prints up to 80 bytes on each
// side of the tag's start with [HERE] between, then aborts so the fuzzer keeps the input.
[[noreturn]] void Fault(const std::string& what, std::string_view page, size_t at) {
  if (FILE* f = std::fopen("markup-fault.htm", "wb")) {
    std::fwrite(page.data(), 1, page.size(), f);
    std::fclose(f);
  }
  // Clamps the window at the page start: for at = 30 the text before [HERE] is bytes 0 to 29.
  const size_t from = at > 80 ? at - 80 : 0;
  std::fprintf(stderr, "markup fault: %s at: %s[HERE]%s\n", what.c_str(), std::string(page.substr(from, at - from)).c_str(),
               std::string(page.substr(at, 80)).c_str());
  std::abort();
}

// Walks the page's tags: each must be one the templates use, with the
// templates' attributes, quoted values ending where the template ends them.
void CheckMarkup(std::string_view page) {
  // Each pass starts at a '<' and leaves i just past the tag's '>', so the next search starts
  // after it; a '<' inside a quoted value is passed over together with that value.
  for (size_t i = page.find('<'); i != std::string_view::npos; i = page.find('<', i)) {
    const size_t at = i++;
    // A closing tag is checked against the same name list, and anything before its '>' goes
    // through the same attribute rules.
    if (i < page.size() && page[i] == '/') ++i;
    // A '<' followed by a blank, '!' or any other non-letter gives an empty name and faults as an
    // unknown tag.
    const std::string_view name = Word(page, i);
    if (!OneOf(name, {"html", "head", "title", "body", "div", "h1", "h2", "h3", "p", "a", "img", "table", "tr",
                      "td", "th", "br"}))
      Fault("unknown tag", page, at);
    for (;;) {
      while (i < page.size() && page[i] == ' ') ++i;
      if (i >= page.size()) Fault("tag not closed", page, at);
      if (page[i] == '>') {
        ++i;
        break;
      }
      const std::string_view attr = Word(page, i);
      if (!OneOf(attr, {"id", "ID", "class", "title", "href", "src", "alt", "bgcolor", "colspan"}))
        Fault("unknown attribute", page, at);
      // A bare attribute such as "checked" has no '=' and faults.
      if (i >= page.size() || page[i] != '=') Fault("attribute without value", page, at);
      ++i;
      std::string_view value;
      if (i < page.size() && page[i] == '"') {
        // The value runs to the next double quote wherever it stands, so a quote from the report
        // inside a value ends it early and the rest is read as more attributes or as the tag's
        // end.
        const size_t close = page.find('"', i + 1);
        if (close == std::string_view::npos) Fault("quote not closed", page, at);
        value = page.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // Only the row colours of the settings stand unquoted.
        const size_t from = i;
        while (i < page.size() && (IsLetter(page[i]) || page[i] == '#')) ++i;
        value = page.substr(from, i - from);
        // The value is taken before the check so i moves past it; any attribute other than bgcolor
        // without quotes faults, even with an empty value.
        if (attr != "bgcolor") Fault("unquoted value", page, at);
      }
      if ((attr == "href" || attr == "src") && !RelativeLink(value)) Fault("link leaves the site", page, at);
    }
  }
}

// What the templates themselves put there: the credit line's own link, and
// tags a page leaves unfilled ("{<F8>}" of a record without that field).
// A "<" from a report never comes out raw, so neither can be forged.
std::string WithoutTemplateMarks(std::string page) {
  // The credit link carries target=_new, an attribute CheckMarkup does not know, in an unquoted
  // value, so each copy is cut down to a plain "<a>" first.
  const std::string link = std::string("<a href=") + SignLinkUrl + " target=_new>";
  // Each search starts again from the top; "<a>" cannot hold the link, so the loop ends.
  for (size_t p; (p = page.find(link)) != std::string::npos;) page.replace(p, link.size(), "<a>");
  // Only "{<" followed by letters or digits and then ">}" is removed: "{<F8>}" goes, while "{<x
  // y>}" stays, and its "<x" is then checked as a tag.
  for (size_t p = 0; (p = page.find("{<", p)) != std::string::npos;) {
    size_t end = p + 2;
    while (end < page.size() && IsLetter(page[end])) ++end;
    if (end < page.size() && page[end] == '>' && end + 1 < page.size() && page[end + 1] == '}') {
      // p stays where it was, so marks that stand back to back are all removed.
      page.erase(p, end + 2 - p);
    } else {
      p += 2;
    }
  }
  return page;
}

// A page that was never written cannot be read and is passed over; a checked page is deleted, so a
// later input cannot check a stale copy.
void CheckPageFile(const std::string& path) {
  std::string page;
  if (!ReadWholeFile(RealDisk(), path, page)) return;
  CheckMarkup(WithoutTemplateMarks(page));
  DeleteFileAt(RealDisk(), path);
}

// ---- The site ----------------------------------------------------------------------

std::string ScratchRoot() {
  // /dev/shm is taken when it exists, else TMPDIR when set and non-empty, else /tmp.
  if (DirExists(RealDisk(), "/dev/shm")) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

struct TFuzzSite {
  // The process id in the name keeps parallel fuzzing processes in folders of their own.
  std::string Dir = ScratchRoot() + "/varno_page_fuzz_" + std::to_string(getpid());
  TSettings Settings;
  // Left empty; it is passed to each page context and to the list run.
  std::string ProcName;
  TQuietObserver Observer;
  std::unique_ptr<TRunInputs> Inputs;
  std::unique_ptr<TRunLists> Lists;

  TFuzzSite() {
    // ForceDirs creates each folder together with its parents.
    for (const char* sub : {"/templates", "/base", "/input", "/www/configs", "/www/images"}) ForceDirs(RealDisk(), Dir + sub);
    const std::string tpl = Dir + "/templates/";
    const std::string base = Dir + "/base/";
    Save(tpl + "sh_start.txt", kStart);
    Save(tpl + "sh_list.txt", kList);
    Save(tpl + "sh_sublist.txt", kSubList);
    Save(tpl + "sh_end.txt", kEnd);
    Save(tpl + "sh_sort.txt", kSort);
    Save(tpl + "sh_sort_l.txt", kSortLine);
    // Summary templates 6 to 10, one pair each, matching the svod6 to svod10 pages that
    // BuildSummaries checks.
    for (int n = 6; n <= 10; ++n) {
      Save(tpl + "sh_svod" + std::to_string(n) + ".txt", kSummary);
      Save(tpl + "sh_svod" + std::to_string(n) + "_l.txt", kSummaryLine);
    }
    // User summary templates 1 to 3; the main template's path also goes into Settings.TplUSvod.
    for (int k = 1; k <= 3; ++k) {
      Settings.TplUSvod[k] = tpl + "sh_Usvod" + std::to_string(k) + ".txt";
      Save(Settings.TplUSvod[k], kSummary);
      Save(tpl + "sh_Usvod" + std::to_string(k) + "_l.txt", kSummaryLine);
    }
    Save(base + "winBIOS", kWinBios);
    Save(base + "AwrdBios", kAwardBios);
    Save(base + "AmiBios", kAmiBios);
    Save(base + "Chipsets", kChipsets);
    Save(base + "IntelID", kIntelId);
    Save(base + "SMART", kSmart);
    Save(base + "MAClist", kMacList);
    // Picture files with no lines, there only so that they exist.
    for (const char* picture : {"com.gif", "default.gif", "hardware.gif", "port.gif", "printer.gif"})
      Save(Dir + "/www/images/" + picture, {});

    Settings.TestMode = 1;  // the step trace runs too
    Settings.TemplatesDir = Dir + "/templates";
    Settings.BaseDir = Dir + "/base";
    Settings.FilesDir = Dir + "/input";
    Settings.WwwDir = Dir + "/www";
    // Comes after the four folders are set; ConfigsDir, which Convert and BuildSummaries read, is
    // set nowhere else in this file.
    std::string missing;
    DerivePaths(RealDisk(), Settings, missing);
    Settings.IpSubnets = TStringList({"192.168.0.1-192.168.1.255=Department one",
                                      "10.0.0.0-10.255.255.255=Department two"});
    NormaliseIpSubnets(*Settings.IpSubnets);
    // Three user sorts over different sections; the neighbour's Device_0 begins with the text of
    // the first entry of list 1, and its System value with that of the first entry of list 2.
    Settings.UserSortSection[1] = "Windows_Devices";
    Settings.UserSortLists[1] = TStringList({"Printer \\\\", "Printer IP_", "Display*"});
    Settings.UserSortSection[2] = "Info";
    Settings.UserSortLists[2] = TStringList({"Windows XP", "Windows 7", "Windows"});
    Settings.UserSortSection[3] = "Hardware";
    Settings.UserSortLists[3] = TStringList({"*"});
    Settings.NoInSoftSvod = TStringList({"Hotfix"});

    // Inputs are built once and serve every input; only the run lists are replaced per input, by
    // Reset.
    Inputs = std::make_unique<TRunInputs>(Settings, RealDisk(), RealClock());
    Inputs->Credit = "Varno2HTML converter";
    LoadPageInputs(*Inputs, TStringList({"Hardware", "Windows_Devices", "Windows_Soft", "Windows_StartUp", "Internet",
                                         "Config_changes", "S.M.A.R.T."}));
  }

  static void Save(const std::string& path, const std::vector<std::string>& lines) {
    TStringList(lines).SaveToFile(RealDisk(), path, false);
  }

  // Builds the computer page of the report at path under the given name.
  void Convert(const std::string& path, const std::string& name) {
    std::unique_ptr<TkvIniFile> report;
    try {
      // Only EVarnoError is caught, so any other exception from the reader reaches the fuzzer as a
      // failure.
      report = std::make_unique<TkvIniFile>(RealDisk(), path, true);
    } catch (const EVarnoError&) {
      return;  // the run skips a report it cannot open
    }
    // TestMode is 1 here, so the second argument is true.
    TPageContext page(ProcName, Settings.TestMode > 0);
    // Works into the current run lists, which BuildSummaries later ends and reads; Reset must come
    // first.
    ProcessFlie(*Inputs, *Lists, page, name, *report, true);
    // The page is name plus ".htm" in ConfigsDir; ReportName refuses "/", "." and "..", so the
    // path stays in that folder.
    CheckPageFile(Settings.ConfigsDir + "/" + name + ".htm");
  }

  void BuildSummaries() {
    // The lists are ended before the list run reads them.
    Lists->EndPass();
    TProducedFiles produced;
    TListPagesRun run(Settings, RealDisk(), RealClock(), Inputs->Credit, *Lists, Observer, ProcName, 2, produced);
    SortPages(run);
    SummaryPages(run);
    UserSummaryPages(run);
    // Pages not written this time fail to read and are passed over, and so are usvod4 and usvod5,
    // for which no template exists.
    for (int n = 1; n <= 5; ++n) CheckPageFile(Settings.ConfigsDir + "/sort" + std::to_string(n) + ".htm");
    for (int n = 6; n <= 10; ++n) CheckPageFile(Settings.ConfigsDir + "/svod" + std::to_string(n) + ".htm");
    for (int k = 1; k <= 5; ++k) CheckPageFile(Settings.ConfigsDir + "/usvod" + std::to_string(k) + ".htm");
  }

  // Each input starts from empty run lists.
  void Reset() { Lists = std::make_unique<TRunLists>(); }
};

std::string ReportName(std::string_view input) {
  constexpr std::string_view kPrefix = "NAME=";
  // Without the prefix the report is called "PC".
  if (input.substr(0, kPrefix.size()) != kPrefix) return "PC";
  std::string_view name = input.substr(kPrefix.size());
  // The name ends at the first CR or LF: "NAME=box\r\n[Info]..." gives "box".
  name = name.substr(0, name.find_first_of("\r\n"));
  if (name.empty() || name.size() > 100 || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return "PC";
  return std::string(name);
}

TFuzzSite* Site() {
  // Runs on the first call only, so the site is built and the exit hook registered once per
  // process; the hook's call to Site() returns the pointer already made.
  static TFuzzSite* site = [] {
    auto* s = new TFuzzSite();  // lives for the process; its folder goes at exit
    std::atexit([] { std::filesystem::remove_all(Site()->Dir); });
    return s;
  }();
  return site;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzSite* site = Site();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string reportPath = site->Dir + "/input/report";
  const std::string neighbourPath = site->Dir + "/input/neighbour";
  // An input that cannot be written is skipped.
  if (!WriteFileAtomic(RealDisk(), reportPath, std::string(input), false)) return 0;
  // The neighbour's text never changes, so it is written once per process.
  if (!FileExists(RealDisk(), neighbourPath)) WriteFileAtomic(RealDisk(), neighbourPath, kNeighbour, false);

  site->Reset();
  const std::string name = ReportName(input);
  site->Convert(reportPath, name);
  // When the report took the name NEIGHBOUR the neighbour becomes NEIGHBOUR2, so the two never
  // share a page.
  site->Convert(neighbourPath, name == "NEIGHBOUR" ? "NEIGHBOUR2" : "NEIGHBOUR");
  site->BuildSummaries();
  return 0;
}

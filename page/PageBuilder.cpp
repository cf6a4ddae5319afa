#include "page/PageBuilder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "page/IpAddress.h"
#include "page/UserSorts.h"
#include "page/Values.h"
#include "storage/kvStrUtils.h"
#include "template/MacLookup.h"
#include "template/Primitives.h"

namespace {

// The 26 header values of a computer page, in the order of their tags.
enum TTag {
  aInvN, aInfo, aOS, aCompName, aUser, aIP, aMB, aBIOS, aMemory, mMAC, mCPU, mVideo, mMonitor,
  mHDD, mCDROM, mNet, aTitle, aHDDtotal, aRights, aCPUfreq, CPUcolor, MEMcolor, HDDcolor, ScoreImg,
  ScoreTxt, aDate, kTagCount
};

const std::array<const char*, kTagCount> kTagNames = {
    "aInvN", "aInfo",     "aOS",     "aCompName", "aUser",     "aIP",      "aMB",      "aBIOS",    "aMemory",
    "mMAC",  "mCPU",      "mVideo",  "mMonitor",  "mHDD",      "mCDROM",   "mNet",     "aTitle",   "aHDDtotal",
    "aRights", "aCPUfreq", "CPUcolor", "MEMcolor", "HDDcolor", "ScoreImg", "ScoreTxt", "aDate"};

using TTagValues = std::array<std::string, kTagCount>;

const std::array<std::string, kTagCount>& TagTexts() {
  static const std::array<std::string, kTagCount> texts = [] {
    std::array<std::string, kTagCount> t;
    for (int i = 0; i < kTagCount; ++i) t[i] = std::string("{<") + kTagNames[i] + ">}";
    return t;
  }();
  return texts;
}

const std::string kComputerWord = "\xCA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0 ";  // "Компьютер "
const std::string kUnknownUser = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED";  // "Неизвестен"

// Device values begin with a type word; the entry starts after it.
struct TDeviceType {
  const char* word;
  TTag tag;
  size_t entryFrom;  // 1-based
};
const std::array<TDeviceType, 5> kDeviceTypes = {{{"CDROM ", mCDROM, 7},
                                                  {"DISPLAY ", mVideo, 9},
                                                  {"HDD ", mHDD, 5},
                                                  {"MONITOR ", mMonitor, 9},
                                                  {"NET ", mNet, 5}}};

// The raw report values that the run-wide lines use besides the tag values.
struct TRawValues {
  std::string invN;  // the inventory number as read, before any page escaping
  std::string user;
  std::string recDate;
  std::string mac;
  std::string rights;
};

// A record text: every field closed by "|".
std::string Record(std::initializer_list<std::string> fields) {
  std::string r;
  for (const auto& f : fields) {
    r += f;
    r += '|';
  }
  return r;
}

// The six empty fields that close the lines of the summary lists.
const char* const kSixEmptyFields = "||||||";

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
  std::string r;
  size_t from = 0;
  for (size_t p; (p = text.find(what, from)) != std::string::npos; from = p + what.size()) {
    r.append(text, from, p - from);
    r += with;
  }
  r.append(text, from, std::string::npos);
  return r;
}

std::string PageValue(const std::string& v) {
  return v.empty() || v == " " ? "&nbsp;" : SpecSymbols(v.substr(0, kMaxShownValue));
}

void AppendEntry(std::string& tag, const std::string& entry) {
  if (tag.empty()) tag = entry;
  else tag += "|" + entry;
}

class TPageBuilder {
 public:
  TPageBuilder(const TRunInputs& in, TRunLists& lists, TPageContext& page, const std::string& file,
               TkvIniFile& report, TComputerFacts* facts)
      : in_(in), lists_(lists), page_(page), file_(file), report_(report), facts_(facts) {}

  void Run(bool changed, TPendingPage* pending, const TStringList* changes) {
    Start();
    ReadIdentity();
    ReadRightsAndAddresses();
    ReadDevices();
    ReadProcessorAndDrives();
    CollectFacts();
    MakeMarksAndPageValues();
    if (changed) {
      StartPage();
      if (pending) {
        HandPageOver(*pending);
        if (changes) pending->Changes = *changes;
      } else {
        BuildPageBody(in_, page_, file_, report_, page_.WorkList2, changes ? *changes : TStringList());
        OutHTML_SaveToFile(in_.Disk, page_, ComputerPagePath(in_.Settings, file_));
      }
    }
    AppendRunWideLines();
  }

 private:
  std::string Read(const std::string& section, const std::string& key, const std::string& def) {
    page_.Steps.MarkRead(section, key);
    return report_.ReadString(section, key, def);
  }

  void Mark() { page_.Steps.Mark(); }

  void Start() {
    page_.Steps.BeginFile(file_);
    Mark();
    page_.WorkList.Clear();
    page_.OutHTML.Clear();
  }

  void ReadIdentity() {
    tags_[aCompName] = Read("Info", "Computer_Name", "");
    // The [Info] number wins; [InventoryData] is its fallback, and the
    // computer name the last one. A key present but empty stays empty.
    const std::string inventoryData = Read("InventoryData", "InventoryNumber", kComputerWord + tags_[aCompName]);
    raw_.invN = Read("Info", "InventoryNumber", inventoryData);
    tags_[aInvN] = raw_.invN;
    std::string info;
    for (int i = 1; i <= 5; ++i) info += " " + Read("Info", "Param_" + std::to_string(i), "");
    tags_[aInfo] = Trim(info);
    raw_.recDate = Read("Info", "Record_Date", "");
    tags_[aDate] = raw_.recDate;
    tags_[aOS] = Read("Info", "System", "");
    raw_.user = Read("Info", "Current_User_Name", "");
    raw_.rights = Read("Info", "User_Rights", "?");
    tags_[aUser] = raw_.user + " ( Login as " + raw_.rights + " )";
    tags_[aIP] = Read("Info", "IP_Addr", "");
    tags_[aBIOS] = Read("Computer", "BIOS", "");
    tags_[aMB] = Trim(Read("Hardware", "Board Product", "") + " " + in_.Board->Motherboard(tags_[aBIOS]));
    tags_[aMemory] = Read("Computer", "Memory_in_Mb", "0");
    tags_[aHDDtotal] = Read("Computer", "Total_HDD_in_Mb", "0");
    tags_[aCPUfreq] = Read("Computer", "CPU_Freq_in_MHz", "0");
    Mark();
  }

  void ReadRightsAndAddresses() {
    // Fixed colours of the rights mark; an administrator outranks a power user.
    const std::string rights = UpperCaseAscii(raw_.rights);
    if (Contains(rights, "ADMIN")) tags_[aRights] = "ffbec7";
    else if (Contains(rights, "POWER")) tags_[aRights] = "b2fecd";
    else tags_[aRights] = "e6e6e6";

    raw_.mac = Read("Info", "MAC_Addr", "");
    tags_[mMAC] = Trim(raw_.mac + " " + MAClist(in_.MacVendors, raw_.mac));
    tags_[aTitle] = raw_.invN.size() >= 2 ? raw_.invN : kComputerWord + tags_[aCompName];
    Mark();
    for (int i = 1; i <= 5; ++i) {
      const std::string v = Read("Info", "MAC_Addr" + std::to_string(i), "");
      if (v.empty()) break;
      tags_[mMAC] += "|" + v + " " + MAClist(in_.MacVendors, v);
    }
  }

  void ReadDevices() {
    for (int i = 0; i <= 99; ++i) {
      const std::string v = Read("Current_Config", "Device_" + std::to_string(i), "");
      if (v.empty()) break;
      const std::string head = UpperCaseAscii(Copy(v, 1, 10));
      for (const auto& type : kDeviceTypes) {
        if (StartsWith(head, type.word)) {
          AppendEntry(tags_[type.tag], CopyFrom(v, type.entryFrom));
          break;
        }
      }
    }
    Mark();
  }

  void ReadProcessorAndDrives() {
    tags_[mCPU] = Read("Computer", "CPU", "");
    page_.WorkList.Clear();
    report_.ReadSectionKeys("Computer", page_.WorkList);
    page_.WorkList2.Clear();
    for (const auto& key : page_.WorkList) {
      if (Contains(key, "CPU.")) {
        tags_[mCPU] += "|" + CopyFrom(key, 5) + " : " + Read("Computer", key, "");
      } else if (Contains(key, "Drive_")) {
        // A bare drive letter ("C: ") says nothing worth a row.
        std::string v = Read("Computer", key, "");
        if (v.size() > 3) page_.WorkList2.Add(v);
      }
    }
    Mark();
  }

  // The computer's facts for the health page, the exports, the catalog and
  // the search index: the report's own reading, not the page's values.
  void CollectFacts() {
    lists_.AddComputer(facts_ ? std::move(*facts_) : ReadComputerFacts(in_, file_, report_));
  }

  void MakeMarksAndPageValues() {
    const TPerformanceMarks marks =
        PerformanceMarks(in_.Settings, tags_[aCPUfreq], tags_[aMemory], tags_[aHDDtotal], tags_[mCPU]);
    tags_[CPUcolor] = marks.CPUcolor;
    tags_[MEMcolor] = marks.MEMcolor;
    tags_[HDDcolor] = marks.HDDcolor;
    tags_[ScoreImg] = marks.ScoreImg;
    tags_[ScoreTxt] = marks.ScoreTxt;
    for (auto& v : tags_) v = PageValue(v);
    Mark();
  }

  void StartPage() {
    Mark();
    WriteHeader();
  }

  // The header and the drive lines go to a page worker. The steps the worker
  // takes are counted here, so the run-wide lines' steps are numbered as if
  // this thread had built the whole page.
  void HandPageOver(TPendingPage& pending) {
    pending.File = file_;
    pending.Header = std::move(page_.OutHTML);
    page_.OutHTML.Clear();
    pending.Drives = std::move(page_.WorkList2);
    page_.WorkList2.Clear();
    pending.StepText = page_.Steps.Text();
    pending.StepCounter = page_.Steps.Counter();
    page_.Steps.Skip(kPageBodySteps);
  }

  void WriteHeader() {
    const auto& tagTexts = TagTexts();
    for (const auto& line : in_.StartTemplate) {
      if (!Contains(line, "{<")) {
        page_.OutHTML.Add(line);
        continue;
      }
      // Every tag begins with "{<": a tag is in the line only at one of the
      // places of "{<", which are few, so each tag is looked for there.
      std::string filled = line;
      std::vector<size_t> opens;
      const auto findOpens = [&] {
        opens.clear();
        for (size_t p = filled.find("{<"); p != std::string::npos; p = filled.find("{<", p + 1)) opens.push_back(p);
      };
      findOpens();
      for (int i = 0; i < kTagCount && !opens.empty(); ++i) {
        const std::string& tag = tagTexts[i];
        if (std::none_of(opens.begin(), opens.end(), [&](size_t p) { return filled.compare(p, tag.size(), tag) == 0; }))
          continue;
        filled = Replace(filled, tag, tags_[i]);
        findOpens();
      }
      page_.OutHTML.Add(filled);
    }
  }

  // The values of this computer's run-wide lines. Raw report texts are
  // escaped here, before they enter any record.
  struct TLineValues {
    std::string file, name, ip, ipKey, date, dateKey, invN, user, recDate, mac, userText;
    std::string cpuName, cpu, memory, hddTotal, memory5, cpuFreq5, memClass, memClassText;
    std::string scoreTxt, mHdd, mCdrom, mVideo, boardProduct, vendor, serial, subnetName;
  };

  TLineValues LineValues() {
    TLineValues v;
    // The file name enters the records only to link to the computer's page;
    // a browser decodes it as a URL path, not as text.
    v.file = UrlPathSegment(ComputerPageBase(file_));
    v.name = tags_[aCompName];
    // Only the first of several addresses keys the lists.
    v.ip = StrBefore(tags_[aIP], ' ');
    tags_[aIP] = v.ip;
    v.ipKey = ConvertIP(v.ip);
    v.date = tags_[aDate];
    v.dateKey = DateKey(v.date);
    v.invN = tags_[aInvN];
    v.user = EscapeRaw(raw_.user);
    v.recDate = EscapeRaw(raw_.recDate);
    v.mac = EscapeRaw(raw_.mac);
    v.userText = UserText();
    v.cpuName = EscapeRaw(Read("Computer", "CPU.BrandName", Read("Computer", "CPU", "CPU unknown")));
    v.cpu = EscapeRaw(Read("Computer", "CPU", " "));
    v.memory = tags_[aMemory];
    v.hddTotal = tags_[aHDDtotal];
    v.memory5 = PadLeft(v.memory, 5, '0');
    v.cpuFreq5 = PadLeft(tags_[aCPUfreq], 5, '0');
    v.memClass = MemoryClass(v.memory);
    v.memClassText = CopyFrom(v.memClass, 3);
    v.scoreTxt = tags_[ScoreTxt];
    v.mHdd = tags_[mHDD];
    v.mCdrom = tags_[mCDROM];
    v.mVideo = tags_[mVideo];
    v.boardProduct = EscapeRaw(Read("Hardware", "Board Product", " "));
    std::string vendor = OemFilter(Read("Hardware", "System vendor", " "));
    if (vendor.size() < 2) vendor = OemFilter(Read("Hardware", "Board vendor", " "));
    v.vendor = EscapeRaw(vendor);
    v.serial = EscapeRaw(OemFilter(Read("Hardware", "System ser.N", " ")));
    // A subnet's name comes from the settings as written.
    if (HasSubnets()) v.subnetName = EscapeRaw(GetIPsubnetName(*in_.Settings.IpSubnets, v.ip));
    return v;
  }

  // The user's name with the informative parameters, without repeating the
  // name when the parameters already hold it; an unknown user shows blank.
  std::string UserText() {
    std::string x = EscapeRaw(Read("Info", "Current_User_Name", "?"));
    const std::string& info = tags_[aInfo];
    if (Pos(x, info) > 0) x = info;
    else x += " " + info;
    return ReplaceAll(x, kUnknownUser, " ");
  }

  bool HasSubnets() const { return in_.Settings.IpSubnets && !in_.Settings.IpSubnets->Empty(); }

  void AppendRunWideLines() {
    const TLineValues v = LineValues();
    lists_.Computers.back().ListRecord = Record({v.name, v.file, v.invN, v.userText, v.date});
    Mark();
    auto& sort = lists_.SortLists;
    sort[1].Add(Record({v.name + "_" + v.ipKey, v.name, v.ip, "IP: " + v.ip + " " + v.user + " " + v.recDate, v.file}));
    Mark();
    sort[2].Add(Record(
        {v.user + "_" + v.name, v.user, v.name, "IP: " + v.ip + " Host: " + v.name + " " + v.recDate, v.file}));
    Mark();
    sort[3].Add(Record(
        {v.dateKey + "_" + v.name, v.recDate, v.name, "IP: " + v.ip + " Host: " + v.name + " " + v.user, v.file}));
    Mark();
    sort[4].Add(Record(
        {v.ipKey + "_" + v.dateKey, v.ip, v.name, "Host: " + v.name + " " + v.user + " " + v.recDate, v.file}));
    Mark();
    sort[5].Add(Record({v.mac, v.mac, v.mac + " ? ", "IP: " + v.ip + " " + v.user + " " + v.recDate, v.file}));
    Mark();

    auto& svod = lists_.SvodLists;
    svod[6].Add(Record({v.dateKey, v.invN, v.date, v.file, v.userText, v.name, v.ip, v.mac}) + kSixEmptyFields);
    Mark();
    // Collected under NOSOFT too, so that the lines are the same in every
    // run; NOSOFT leaves the software outputs as they were.
    AppendSoftware();
    Mark();
    svod[8].Add(Record({v.cpuName + "_" + v.memory + "_" + v.hddTotal, v.memory5 + "_" + v.scoreTxt, v.cpuName,
                        v.file, v.memory, v.mHdd, v.hddTotal, v.mCdrom, v.mVideo, v.name, v.boardProduct, v.vendor,
                        v.serial}) +
                kSixEmptyFields);
    Mark();
    svod[9].Add(Record({v.memClass, v.memory5 + "_" + v.cpuFreq5 + "_" + v.scoreTxt, v.memClassText, v.file,
                        v.memory, v.mHdd, v.hddTotal, v.mCdrom, v.cpu, v.name, v.boardProduct, v.vendor, v.serial}) +
                kSixEmptyFields);
    if (HasSubnets()) {
      svod[10].Add(Record({v.subnetName + v.ipKey, v.ipKey, v.subnetName, v.file, v.ip, v.name, v.userText, v.invN,
                           v.date}) +
                   kSixEmptyFields);
    }
    Mark();

    const std::string computerLine = Record({v.name, v.file, v.invN, v.userText, v.date, v.ip, v.mac, v.cpu,
                                             v.memory, v.hddTotal, v.boardProduct});
    RunUserSorts(in_, lists_, page_, report_, computerLine);
  }

  bool ExcludedFromSoftSummary(std::string_view title) const {
    for (const auto& part : in_.Settings.NoInSoftSvod)
      if (!part.empty() && title.find(part) != std::string_view::npos) return true;
    return false;
  }

  void AppendSoftware() {
    // The computer's owner record is held once for all its titles; it is
    // registered with its first title only.
    int computer = -1;
    int listed = 0;
    // Win_Soft_0, Win_Soft_1 ... up to the first one missing or empty, read
    // in one walk over the section.
    page_.Steps.MarkRead("Windows_Soft", "Win_Soft_0");
    for (const std::string_view raw : report_.ReadNumberedValues("Windows_Soft", "Win_Soft_", 10000)) {
      if (listed >= in_.Settings.Programs) break;
      if (ExcludedFromSoftSummary(raw)) continue;
      ++listed;
      const int title = lists_.AddSoftTitle(raw);
      if (computer < 0) computer = lists_.SoftOwners.AddComputer(lists_.Computers.back().ListRecord);
      lists_.SoftOwners.Add(title, computer);
    }
  }

  const TRunInputs& in_;
  TRunLists& lists_;
  TPageContext& page_;
  const std::string& file_;
  TkvIniFile& report_;
  TComputerFacts* facts_;
  TTagValues tags_;
  TRawValues raw_;
};

}  // namespace

void ProcessFlie(const TRunInputs& in, TRunLists& lists, TPageContext& page, const std::string& file,
                 TkvIniFile& report, bool changed, TPendingPage* pending, const TStringList* changes,
                 TComputerFacts* facts) {
  TPageBuilder(in, lists, page, file, report, facts).Run(changed, pending, changes);
}

namespace {

const std::string kChangesTag = "{<Changes>}";

// A footer line with the changes tag: the text around the tag, with the
// changes lines in its place; nothing of a line that holds the tag alone
// when there are no changes.
void AddChangesLine(TPageContext& page, const std::string& line, const TStringList& changes) {
  const size_t at = line.find(kChangesTag);
  const std::string before = line.substr(0, at), after = line.substr(at + kChangesTag.size());
  if (!Trim(before).empty()) page.OutHTML.Add(before);
  page.OutHTML.AddStrings(changes);
  if (!Trim(after).empty()) page.OutHTML.Add(after);
}

}  // namespace

void BuildPageBody(const TRunInputs& in, TPageContext& page, const std::string& file, TkvIniFile& report,
                   TStringList& drives, const TStringList& changes) {
  page.Steps.Mark();
  page.SNumber = 0;
  MakeSubList(in.Sections, page, drives, page.WorkList, "Drives", false);
  MakeSection(in.Sections, page, page.WorkList, page.WorkList2, "Drives", false);
  page.OutHTML.AddStrings(std::move(page.WorkList2));
  page.Steps.Mark();
  SectionCreate(in.Sections, page, report);
  page.Steps.Mark();
  const std::string fileName = EscapeRaw(file);
  for (const auto& line : in.EndTemplate) {
    if (Contains(line, kChangesTag)) {
      AddChangesLine(page, line, changes);
      continue;
    }
    page.OutHTML.Add(TkvSign(in.Clock, Replace(CheckNumber(line, page.SNumber), "{<FileName>}", fileName), in.Credit));
  }
}

namespace {

// The names of the run's own pages in the configs folder, now and to come.
constexpr const char* kOwnPages[] = {"sort1", "sort2", "sort3", "sort4", "sort5", "svod6", "svod7", "svod8",
                                     "svod9", "svod10", "usvod1", "usvod2", "usvod3", "usvod4", "usvod5",
                                     "index", "health", "soft", "changes", "search"};
constexpr char kPageMark = '~';
constexpr size_t kMaxFileName = 255;

bool IsOwnPageName(const std::string& file) {
  for (const char* own : kOwnPages)
    if (LowerCaseAscii(file) == own) return true;
  return false;
}

}  // namespace

std::string ComputerPageBase(const std::string& file) {
  if (IsOwnPageName(file) || (!file.empty() && file.back() == kPageMark)) return file + kPageMark;
  return file;
}

bool PageNameUsable(const std::string& file) { return ComputerPageBase(file).size() + 4 <= kMaxFileName; }

std::string ComputerPagePath(const TSettings& settings, const std::string& file) {
  return settings.ConfigsDir + "/" + ComputerPageBase(file) + ".htm";
}

// Pages are not synced one by one; the run syncs once before the state file
// is written back.
void OutHTML_SaveToFile(IDisk& disk, const TPageContext& page, const std::string& path) {
  if (!page.OutHTML.Empty()) page.OutHTML.SaveToFile(disk, path, false);
}

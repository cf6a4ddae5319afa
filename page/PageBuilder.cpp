#include "page/PageBuilder.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "convert/PagePipeline.h"
#include "convert/RunState.h"
#include "page/IpAddress.h"
#include "page/UserSorts.h"
#include "page/Values.h"
#include "platform/Platform.h"
#include "storage/kvStrUtils.h"
#include "template/MacLookup.h"
#include "template/Motherboard.h"
#include "template/Primitives.h"
#include "template/Sections.h"
#include "widgets/kvProgress.h"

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

// The text as the string lists compare it: equal folded texts are equal lines.
std::string Folded(const std::string& text) {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = FoldCase(static_cast<unsigned char>(c));
    return t;
  }();
  std::string r = text;
  for (char& c : r) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return r;
}

std::string PageValue(const std::string& v) { return v.empty() || v == " " ? "&nbsp;" : SpecSymbols(v); }

void LoadTemplateOnce(std::optional<TStringList>& tpl, const std::string& path) {
  if (tpl) return;
  TStringList lines;
  lines.LoadFromFile(path);
  tpl = std::move(lines);
}

void AppendEntry(std::string& tag, const std::string& entry) {
  if (tag.empty()) tag = entry;
  else tag += "|" + entry;
}

class TPageBuilder {
 public:
  TPageBuilder(TRunState& run, const std::string& file, TkvIniFile& report)
      : run_(run), file_(file), report_(report) {}

  void Run() {
    Start();
    if (!run_.ListsWanted) {
      AdvanceProgress();
      return;
    }
    ReadIdentity();
    ReadRightsAndAddresses();
    ReadDevices();
    ReadProcessorAndDrives();
    MakeMarksAndPageValues();
    LoadTemplateOnce(run_.ListTemplate, run_.Settings.TplList);
    LoadTemplateOnce(run_.SubListTemplate, run_.Settings.TplSubList);
    LoadTemplateOnce(run_.EndTemplate, run_.Settings.TplEnd);
    if (run_.FileChanged) {
      StartPage();
      if (owned_ && run_.PageWorkers > 0) {
        HandPageOver();
      } else {
        WritePageBody(run_, file_, report_, run_.WorkList2);
        AppendRunWideLines();
      }
    } else {
      AppendRunWideLines();
    }
    AdvanceProgress();
  }

  // The builder may hand the report over to a page worker.
  void Own(std::unique_ptr<TkvIniFile> report) { owned_ = std::move(report); }

 private:
  std::string Read(const std::string& section, const std::string& key, const std::string& def) {
    return ReadReport(run_, report_, section, key, def);
  }

  void Start() {
    run_.StepBase = "ProcessFile(" + file_ + "),step";
    StepMark(run_);
    run_.Write2Log("Read data from file " + file_);
    run_.WorkList.Clear();
    run_.BlockLines.Clear();
    run_.OutHTML.Clear();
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
    if (!run_.Board) run_.Board = std::make_unique<TBoardLookup>(run_.Settings);
    tags_[aMB] = Trim(Read("Hardware", "Board Product", "") + " " + run_.Board->Motherboard(tags_[aBIOS]));
    tags_[aMemory] = Read("Computer", "Memory_in_Mb", "0");
    tags_[aHDDtotal] = Read("Computer", "Total_HDD_in_Mb", "0");
    tags_[aCPUfreq] = Read("Computer", "CPU_Freq_in_MHz", "0");
    StepMark(run_);
  }

  void ReadRightsAndAddresses() {
    // Fixed colours of the rights mark; an administrator outranks a power user.
    const std::string rights = UpperCaseAscii(raw_.rights);
    if (Contains(rights, "ADMIN")) tags_[aRights] = "ffbec7";
    else if (Contains(rights, "POWER")) tags_[aRights] = "b2fecd";
    else tags_[aRights] = "e6e6e6";

    raw_.mac = Read("Info", "MAC_Addr", "");
    tags_[mMAC] = Trim(raw_.mac + " " + MAClist(run_.MacVendors, raw_.mac));
    tags_[aTitle] = raw_.invN.size() >= 2 ? raw_.invN : kComputerWord + tags_[aCompName];
    StepMark(run_);
    for (int i = 1; i <= 5; ++i) {
      const std::string v = Read("Info", "MAC_Addr" + std::to_string(i), "");
      if (v.empty()) break;
      tags_[mMAC] += "|" + v + " " + MAClist(run_.MacVendors, v);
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
    StepMark(run_);
  }

  void ReadProcessorAndDrives() {
    tags_[mCPU] = Read("Computer", "CPU", "");
    run_.WorkList.Clear();
    report_.ReadSectionKeys("Computer", run_.WorkList);
    run_.WorkList2.Clear();
    for (const auto& key : run_.WorkList) {
      if (Contains(key, "CPU.")) {
        tags_[mCPU] += "|" + CopyFrom(key, 5) + " : " + Read("Computer", key, "");
      } else if (Contains(key, "Drive_")) {
        // A bare drive letter ("C: ") says nothing worth a row.
        std::string v = Read("Computer", key, "");
        if (v.size() > 3) run_.WorkList2.Add(v);
      }
    }
    StepMark(run_);
  }

  void MakeMarksAndPageValues() {
    const TPerformanceMarks marks =
        PerformanceMarks(run_.Settings, tags_[aCPUfreq], tags_[aMemory], tags_[aHDDtotal], tags_[mCPU]);
    tags_[CPUcolor] = marks.CPUcolor;
    tags_[MEMcolor] = marks.MEMcolor;
    tags_[HDDcolor] = marks.HDDcolor;
    tags_[ScoreImg] = marks.ScoreImg;
    tags_[ScoreTxt] = marks.ScoreTxt;
    for (auto& v : tags_) v = PageValue(v);
    StepMark(run_);
  }

  void StartPage() {
    run_.AnyFileChanged = true;
    StepMark(run_);
    LoadTemplateOnce(run_.StartTemplate, run_.Settings.TplStart);
    WriteHeader();
  }

  // The header and the drive lines go with the report to a page worker; this
  // thread reads what the run-wide lines need from the report first, then
  // lets go of it.
  void HandPageOver() {
    TPageJob job;
    job.File = file_;
    job.Header = std::move(run_.OutHTML);
    run_.OutHTML.Clear();
    job.Drives = std::move(run_.WorkList2);
    run_.WorkList2.Clear();
    AppendRunWideLines();
    job.Report = std::move(owned_);
    if (!run_.Pages) run_.Pages = std::make_unique<TPagePipeline>(run_, run_.PageWorkers);
    run_.Pages->Submit(std::move(job));
  }

  void WriteHeader() {
    const auto& tagTexts = TagTexts();
    for (const auto& line : *run_.StartTemplate) {
      if (!Contains(line, "{<")) {
        run_.OutHTML.Add(line);
        continue;
      }
      std::string filled = line;
      for (int i = 0; i < kTagCount; ++i)
        if (Contains(filled, tagTexts[i])) filled = Replace(filled, tagTexts[i], tags_[i]);
      run_.OutHTML.Add(filled);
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
    v.file = UrlPathSegment(file_);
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
    if (HasSubnets()) v.subnetName = GetIPsubnetName(*run_.Settings.IpSubnets, v.ip);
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

  bool HasSubnets() const { return run_.Settings.IpSubnets && !run_.Settings.IpSubnets->Empty(); }

  void AppendRunWideLines() {
    const TLineValues v = LineValues();
    StepMark(run_);
    auto& sort = run_.SortLists;
    sort[1].Add(Record({v.name + "_" + v.ipKey, v.name, v.ip, "IP: " + v.ip + " " + v.user + " " + v.recDate, v.file}));
    StepMark(run_);
    sort[2].Add(Record(
        {v.user + "_" + v.name, v.user, v.name, "IP: " + v.ip + " Host: " + v.name + " " + v.recDate, v.file}));
    StepMark(run_);
    sort[3].Add(Record(
        {v.dateKey + "_" + v.name, v.recDate, v.name, "IP: " + v.ip + " Host: " + v.name + " " + v.user, v.file}));
    StepMark(run_);
    sort[4].Add(Record(
        {v.ipKey + "_" + v.dateKey, v.ip, v.name, "Host: " + v.name + " " + v.user + " " + v.recDate, v.file}));
    StepMark(run_);
    sort[5].Add(Record({v.mac, v.mac, v.mac + " ? ", "IP: " + v.ip + " " + v.user + " " + v.recDate, v.file}));
    StepMark(run_);

    auto& svod = run_.SvodLists;
    svod[6].Add(Record({v.dateKey, v.invN, v.date, v.file, v.userText, v.name, v.ip, v.mac}) + kSixEmptyFields);
    StepMark(run_);
    if (!run_.Settings.NoSoft) AppendSoftware(v);
    StepMark(run_);
    svod[8].Add(Record({v.cpuName + "_" + v.memory + "_" + v.hddTotal, v.memory5 + "_" + v.scoreTxt, v.cpuName,
                        v.file, v.memory, v.mHdd, v.hddTotal, v.mCdrom, v.mVideo, v.name, v.boardProduct, v.vendor,
                        v.serial}) +
                kSixEmptyFields);
    StepMark(run_);
    svod[9].Add(Record({v.memClass, v.memory5 + "_" + v.cpuFreq5 + "_" + v.scoreTxt, v.memClassText, v.file,
                        v.memory, v.mHdd, v.hddTotal, v.mCdrom, v.cpu, v.name, v.boardProduct, v.vendor, v.serial}) +
                kSixEmptyFields);
    if (HasSubnets()) {
      svod[10].Add(Record({v.subnetName + v.ipKey, v.ipKey, v.subnetName, v.file, v.ip, v.name, v.userText, v.invN,
                           v.date}) +
                   kSixEmptyFields);
    }
    StepMark(run_);

    const std::string computerLine = Record({v.name, v.file, v.invN, v.userText, v.date, v.ip, v.mac, v.cpu,
                                             v.memory, v.hddTotal, v.boardProduct});
    RunUserSorts(run_, report_, computerLine);
  }

  bool ExcludedFromSoftSummary(const std::string& title) const {
    for (const auto& part : run_.Settings.NoInSoftSvod)
      if (!part.empty() && Contains(title, part)) return true;
    return false;
  }

  void AppendSoftware(const TLineValues& v) {
    // The computer's owner record is held once for all its titles; it is
    // registered with its first title only.
    int computer = -1;
    std::string key = "Win_Soft_";
    for (int i = 0; i <= 9999; ++i) {
      key.resize(9);
      key += std::to_string(i);
      const std::string raw = Read("Windows_Soft", key, "");
      if (raw.empty()) break;
      if (ExcludedFromSoftSummary(raw)) continue;
      const int title = SoftTitle(raw);
      if (computer < 0) computer = run_.SoftOwners.AddComputer(Record({v.name, v.file, v.invN, v.userText, v.date}));
      run_.SoftOwners.Add(title, computer);
    }
  }

  // The id of the escaped and tagged title; a title met for the first time in
  // the run also enters the title list.
  int SoftTitle(const std::string& raw) {
    const int known = run_.SoftOwners.FindTitle(raw);
    if (known >= 0) return known;
    TSoftTitle t;
    t.Title = EscapeRaw(raw);
    t.Tag = "[" + CRC(t.Title) + "]";
    AddOnce(run_.SvodLists[7], run_.SoftTitleKeys, t.Title);
    return run_.SoftOwners.AddTitle(raw, std::move(t));
  }


  void AdvanceProgress() {
    run_.Progress.SetText(file_);
    run_.Progress.SetPosition(run_.Progress.Position() + 1);
    run_.Platform.ProcessMessages();
  }

  TRunState& run_;
  const std::string& file_;
  TkvIniFile& report_;
  std::unique_ptr<TkvIniFile> owned_;
  TTagValues tags_;
  TRawValues raw_;
};

}  // namespace

void StepMark(TRunState& run) {
  if (run.Settings.TestMode <= 0) return;
  run.ProcName = run.StepBase + std::to_string(run.StepCounter);
  ++run.StepCounter;
}

std::string ReadReport(TRunState& run, TkvIniFile& report, const std::string& section, const std::string& key,
                       const std::string& def) {
  if (run.Settings.TestMode > 0)
    run.ProcName = run.StepBase + std::to_string(run.StepCounter) + "[" + section + "\\" + key + "]";
  return report.ReadString(section, key, def);
}

void AddOnce(TStringList& list, std::unordered_set<std::string>& keys, const std::string& line) {
  if (keys.insert(Folded(line)).second) list.Add(line);
}

void ProcessFlie(TRunState& run, const std::string& file, TkvIniFile& report) {
  TPageBuilder(run, file, report).Run();
}

void ProcessFlie(TRunState& run, const std::string& file, std::unique_ptr<TkvIniFile> report) {
  TkvIniFile& opened = *report;
  TPageBuilder builder(run, file, opened);
  builder.Own(std::move(report));
  builder.Run();
}

void WritePageBody(TRunState& run, const std::string& file, TkvIniFile& report, TStringList& drives) {
  StepMark(run);
  run.SNumber = 0;
  MakeSubList(run, drives, run.WorkList, "Drives", false);
  MakeSection(run, run.WorkList, run.WorkList2, "Drives", false);
  run.OutHTML.AddStrings(std::move(run.WorkList2));
  StepMark(run);
  SectionCreate(run, report);
  StepMark(run);
  const std::string fileName = EscapeRaw(file);
  for (const auto& line : *run.EndTemplate)
    run.OutHTML.Add(TkvSign(Replace(CheckNumber(line, run.SNumber), "{<FileName>}", fileName)));
  if (!run.OutHTML.Empty()) OutHTML_SaveToFile(run, run.Settings.ConfigsDir + "/" + file + ".htm");
}

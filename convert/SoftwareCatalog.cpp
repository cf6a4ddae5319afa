#include "convert/SoftwareCatalog.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "convert/Licenses.h"
#include "convert/SiteIndex.h"
#include "convert/SoftwareOwners.h"
#include "convert/SortPages.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "storage/CaseFold.h"
#include "storage/Digest.h"
#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

// Roles of the lines of sh_soft_l.txt. The last two lead to the one-page
// software summary, shown only when that is on disk: a note with its size,
// and, for a summary past what a browser opens, one that points to the
// exports instead (a template of five lines has only the first).
enum TCatalogLine { clGroupOpen, clTitle, clGroupClose, clJump, clSummaryNote, kCatalogLines, clLargeSummaryNote = 5 };



uint64_t Fnv64(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The letter a title is filed under: its first character in capitals, or
// "#" for anything that is no letter.
std::string FirstLetter(const std::string& title) {
  if (title.empty()) return "#";
  unsigned char c = static_cast<unsigned char>(title[0]);
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if (c >= 0xE0) c = static_cast<unsigned char>(c - 32);
  if (c == 0xB8) c = 0xA8;
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || c == 0xA8;
  return letter ? std::string(1, static_cast<char>(c)) : "#";
}

std::string LetterId(const std::string& letter) {
  char id[8];
  std::snprintf(id, sizeof id, "l%02X", static_cast<unsigned char>(letter[0]));
  return id;
}

// Writes path unless it already holds what page shows; true when written.
bool WriteIfChanged(IDisk& disk, const std::string& path, const std::string& page) {
  std::string old;
  if (ReadWholeFile(disk, path, old) && SameButCreditTime(old, page)) return false;
  if (!WriteFileAtomic(disk, path, page, false)) throw EFCreateError(path, FailureCause(disk, path));
  return true;
}

TStringList Load(IDisk& disk, const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(disk, path);
  return lines;
}

// A title of the catalog with its page's file name.
struct TTitle {
  TCatalogTitle Title;
  std::string Page;
  std::string License{};  // the licences that cover it, as markup; "" for none
};

std::vector<TTitle> CollectTitles(const TListPagesRun& run) {
  std::vector<TTitle> titles;
  for (TCatalogTitle& t : CatalogTitles(run.Lists, run.Settings.NoInSoftSvod)) {
    std::string page = TitlePageName(t.Text);
    titles.push_back({std::move(t), std::move(page)});
  }
  return titles;
}

// A row template cut at its field tags {<F1>}..{<F5>}, so that each row is
// put together by appending, once per computer of every title.
class TRowTemplate {
 public:
  explicit TRowTemplate(const std::string& line) {
    size_t from = 0;
    for (size_t at = line.find("{<F"); at != std::string::npos; at = line.find("{<F", at + 1)) {
      if (at + 5 > line.size() || line[at + 3] < '1' || line[at + 3] > '5' || line.compare(at + 4, 2, ">}") != 0)
        continue;
      Parts_.push_back({line.substr(from, at - from), line[at + 3] - '1'});
      from = at + 6;
    }
    Parts_.push_back({line.substr(from), -1});
  }

  void AppendRow(const std::string& record, std::string& out) const {
    PosFields(record, 5, Fields_);
    for (const TPart& p : Parts_) {
      out += p.Text;
      if (p.Field >= 0) out += Fields_[p.Field];
    }
    out += "\r\n";
  }

  // Puts together the row of every computer: a computer has a row on each of
  // its hundreds of titles' pages, the same every time. The rows are made
  // once, before the pages, which may then be made on several threads.
  void MakeRows(const std::vector<TComputerFacts>& computers) {
    Rows_.resize(computers.size());
    RowDigests_.resize(computers.size());
    for (size_t i = 0; i < Rows_.size(); ++i) {
      AppendRow(computers[i].ListRecord, Rows_[i]);
      RowDigests_[i] = Fnv64(Rows_[i]);
    }
  }
  const std::string& RowOf(int computer) const { return Rows_[static_cast<size_t>(computer)]; }

  // The rows of these computers, in this order, as one number: a title page
  // whose rows give the number they gave before is made again the same.
  uint64_t RowsDigest(const std::vector<int>& computers) const {
    uint64_t digest = computers.size();
    for (int computer : computers) {
      digest = (digest ^ RowDigests_[static_cast<size_t>(computer)]) * 0x9E3779B97F4A7C15ull;
      digest ^= digest >> 29;
    }
    return digest;
  }

 private:
  struct TPart {
    std::string Text;  // literal text before the field
    int Field;         // 0-based field, -1 after the last
  };
  std::vector<TPart> Parts_;
  mutable std::vector<std::string_view> Fields_;
  std::vector<std::string> Rows_;  // by computer
  std::vector<uint64_t> RowDigests_;  // by computer
};

// The title page template cut once at its tags ({<Title>}, {<Count>},
// {<Sign>} and the rows' line {<SoftData>}), so that each of the thousands of
// title pages is put together by appending. A title, escaped, holds no ">",
// so filling one tag never makes another.
class TTitlePageTemplate {
 public:
  explicit TTitlePageTemplate(const TStringList& page) {
    for (const std::string& line : page) {
      if (line.find("{<SoftData>}") != std::string::npos) {
        parts_.push_back({TPiece::Rows, {}});
        continue;
      }
      CutLine(line);
      AddText("\r\n");
    }
  }

  std::string Page(const IClock& clock, const TTitle& t, const TRowTemplate& row, const std::string& credit) const {
    std::string out, sign;
    const std::string count = std::to_string(t.Title.Computers.size());
    // A page of a title on thousands of computers grows to megabytes: its
    // room is taken once rather than grown row by row.
    size_t rows = 0;
    for (int computer : t.Title.Computers) rows += row.RowOf(computer).size();
    out.reserve(literalSize_ + rows + 1024);
    for (const TPart& p : parts_) {
      switch (p.Piece) {
        case TPiece::Text: out += p.Text; break;
        case TPiece::Title: out += t.Title.Text; break;
        case TPiece::Count: out += count; break;
        case TPiece::Sign:
          if (sign.empty()) sign = CreditLine(DateTimeText(clock), credit);
          out += sign;
          break;
        case TPiece::Rows:
          for (int computer : t.Title.Computers) out += row.RowOf(computer);
          break;
        case TPiece::License: out += t.License; break;
      }
    }
    return out;
  }

 private:
  enum class TPiece { Text, Title, Count, Sign, Rows, License };
  struct TPart {
    TPiece Piece;
    std::string Text;  // for Text
  };

  void CutLine(const std::string& line) {
    static const std::pair<const char*, TPiece> kTags[] = {
        {"{<Title>}", TPiece::Title}, {"{<Count>}", TPiece::Count}, {"{<Sign>}", TPiece::Sign},
        {"{<License>}", TPiece::License}};
    size_t from = 0;
    for (;;) {
      size_t at = std::string::npos, length = 0;
      TPiece piece = TPiece::Text;
      for (const auto& [tag, tagPiece] : kTags) {
        const size_t found = line.find(tag, from);
        if (found < at) at = found, length = std::char_traits<char>::length(tag), piece = tagPiece;
      }
      if (at == std::string::npos) break;
      if (at > from) AddText(line.substr(from, at - from));
      parts_.push_back({piece, {}});
      from = at + length;
    }
    if (from < line.size()) AddText(line.substr(from));
  }

  void AddText(std::string text) {
    literalSize_ += text.size();
    parts_.push_back({TPiece::Text, std::move(text)});
  }

  std::vector<TPart> parts_;
  size_t literalSize_ = 0;
};

// What a title page is made from: the program, settings and templates
// (madeWith), the title, its licences and its computers' rows.
std::string TitlePageDigest(const std::string& madeWith, const TTitle& t, const TRowTemplate& row) {
  const uint64_t rows = row.RowsDigest(t.Title.Computers);
  return TDigest()
      .Add(madeWith)
      .Add(t.Title.Text)
      .Add(t.License)
      .Add(std::string_view(reinterpret_cast<const char*>(&rows), sizeof rows))
      .Hex();
}

// The files of the folder of title pages by name, with their sizes and times.
using TFolderFiles = std::map<std::string, TDirEntry>;
TFolderFiles ListFolder(IDisk& disk, const std::string& folder) {
  TFolderFiles files;
  for (TDirEntry& e : ListFiles(disk, folder)) files.emplace(e.name, std::move(e));
  return files;
}

TFileStat StatOf(const TDirEntry& e) { return {TFileKind::Regular, e.size, e.mtimeSec, e.mtimeNsec}; }

// Writes the title pages that changed, on the run's thread and up to
// `workers` more: the pages are independent of each other, and at thousands
// of titles their file operations take most of the time. A page an earlier
// run made from what it would be made from now, still in the folder as that
// run left it, is not made at all: one report collected again changes the
// rows of its own titles, and the others' thousands of pages need not be
// read to see that. Each page goes to Produced with its stamp. The first
// failure stops every thread and is thrown here. The number of pages
// written.
int WriteTitlePages(TListPagesRun& run, const std::string& folder, const std::vector<TTitle>& titles,
                    const TFolderFiles& present, const TTitlePageTemplate& page, const TRowTemplate& row,
                    const std::string& madeWith) {
  const bool trustRecord = !run.Settings.AllFiles && run.MadeBefore && !run.TitlePagesMadeWith.empty();
  const int workers = run.Workers;
  std::atomic<size_t> next{0};
  std::atomic<int> written{0};
  std::atomic<bool> failed{false};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto writePages = [&] {
    try {
      for (size_t i = next++; i < titles.size() && !failed; i = next++) {
        ThrowIfStopped();
        const std::string path = folder + "/" + titles[i].Page;
        const std::string digest = TitlePageDigest(madeWith, titles[i], row);
        const auto listed = present.find(titles[i].Page);
        TFileStat file = listed == present.end() ? TFileStat() : StatOf(listed->second);
        const bool upToDate =
            trustRecord && file.kind == TFileKind::Regular && run.MadeBefore(path) == MadeFromStamp(digest, file);
        if (!upToDate && WriteIfChanged(run.Disk, path, page.Page(run.Clock, titles[i], row, run.Credit))) {
          ++written;
          file = run.Disk.Stat(path);
        }
        run.Produced.Add(path, MadeFromStamp(digest, file));
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> threads;
  const size_t wanted = std::min<size_t>(static_cast<size_t>(std::max(workers, 0)), titles.size() / 64);
  for (size_t t = 0; t < wanted; ++t) threads.emplace_back(writePages);
  writePages();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return written;
}

// The note that leads to svod7.htm with its size; none when the page is
// not there to lead to.
std::string SummaryNote(const TListPagesRun& run, const TStringList& lines) {
  const std::optional<int64_t> size = SoftwareSummarySize(run.Disk, run.Settings);
  if (!size) return "";
  const bool tooLarge = TooLargeForBrowser(*size) && lines.Count() > clLargeSummaryNote;
  return Replace(lines[tooLarge ? clLargeSummaryNote : clSummaryNote], "{<Size>}", SizeText(*size));
}

void WriteCatalogPage(TListPagesRun& run, const TStringList& page, const TStringList& lines,
                      const std::vector<TTitle>& titles) {
  (void)lines[kCatalogLines - 1];  // a short line template fails here, before any writing
  const std::string note = SummaryNote(run, lines);
  std::string jumps, groups, letter;
  for (const TTitle& title : titles) {
    const TCatalogTitle& t = title.Title;
    const std::string first = FirstLetter(t.Text);
    if (first != letter) {
      if (!letter.empty()) groups.append(lines[clGroupClose]).append("\r\n");
      letter = first;
      const std::string shown = EscapeRaw(letter);
      jumps += Replace(Replace(lines[clJump], "{<Letter>}", shown), "{<LetterId>}", LetterId(letter));
      groups.append(Replace(Replace(lines[clGroupOpen], "{<Letter>}", shown), "{<LetterId>}", LetterId(letter)))
          .append("\r\n");
    }
    std::string row = Replace(lines[clTitle], "{<TitlePage>}", std::string(kTitleFolder) + "/" + title.Page);
    row = Replace(Replace(row, "{<Title>}", t.Text), "{<Count>}", std::to_string(t.Computers.size()));
    row = Replace(row, "{<License>}", title.License);
    groups.append(row).append("\r\n");
  }
  if (!letter.empty()) groups.append(lines[clGroupClose]).append("\r\n");
  TAtomicFileWriter out = OpenListPage(run, "soft.htm");
  for (const std::string& t : page) {
    if (t.find("{<SoftData>}") != std::string::npos) {
      if (!groups.empty()) groups.resize(groups.size() - 2);
      out.Append(groups);
      continue;
    }
    const std::string line = Replace(Replace(t, "{<Letters>}", jumps), "{<SummaryNote>}", note);
    out.Append(TkvSign(run.Clock,
                       WithUserSummaries(run.Disk, Replace(line, "{<aSum>}", std::to_string(titles.size())), run.Settings, ""),
                       run.Credit));
  }
  CommitListPage(run, out);
}

// Whether name is one of ours: "t", 16 lower-case hex digits, ".htm".
bool IsTitlePageName(const std::string& name) {
  if (name.size() != 21 || name[0] != 't' || name.compare(17, 4, ".htm") != 0) return false;
  for (size_t i = 1; i < 17; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f')) return false;
  return true;
}

// Removes the title pages of titles the run does not have any more: those
// an earlier run wrote, never a file someone else put there.
int RemoveGoneTitles(const TListPagesRun& run, const std::string& folder, const TFolderFiles& present,
                     const std::set<std::string>& kept) {
  int removed = 0;
  for (const auto& [name, file] : present) {
    if (kept.count(name) || !IsTitlePageName(name)) continue;
    if (!run.WroteBefore || !run.WroteBefore(std::string(kTitleFolder) + "/" + name)) continue;
    if (DeleteFileAt(run.Disk, folder + "/" + name)) ++removed;
  }
  return removed;
}

// A JavaScript string of text in UTF-8 (the index starts with a byte-order
// mark, by which a browser reads it as UTF-8 whatever the page's charset),
// cut to kSearchValueChars characters: the index is for finding, and one
// report's long values must not make it everyone's download. Quotes,
// backslashes, control characters and "<" (no "</script>" can end it) are
// escaped.
void AppendJsText(std::string& out, std::string_view text, std::string& utf8) {
  utf8.clear();
  const bool decoded = AppendWindows1251AsUtf8(utf8, text);
  const std::string_view s = decoded ? std::string_view(utf8) : text;
  const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '<' && c != '"' && c != '\\'; };
  out += '"';
  size_t chars = 0;
  for (size_t i = 0; i < s.size() && chars < kSearchValueChars;) {
    // Plain characters go in as a run.
    size_t end = i;
    while (end < s.size() && chars < kSearchValueChars && plain(static_cast<unsigned char>(s[end]))) ++end, ++chars;
    out.append(s.data() + i, end - i);
    i = end;
    if (i == s.size() || chars == kSearchValueChars) break;
    // The text is well-formed UTF-8 (iconv made it): a lead byte and its
    // continuation bytes go together.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = !decoded ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    len = std::min(len, s.size() - i);
    if (len > 1) {
      out.append(s.data() + i, len);
    } else if (c >= 0x80) {
      out += "\\uFFFD";  // a byte no character stands for
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
    i += len;
    ++chars;
  }
  out += '"';
}

}  // namespace

std::string TitlePageName(const std::string& title) {
  char name[32];
  std::snprintf(name, sizeof name, "t%016llx.htm", static_cast<unsigned long long>(Fnv64(Folded(title))));
  return name;
}

TCatalogCount WriteSoftwareCatalog(TListPagesRun& run) {
  TCatalogCount count;
  const TSettings& s = run.Settings;
  const std::string catalog = s.TemplatesDir + "/sh_soft.txt", titlePage = s.TemplatesDir + "/sh_softtitle.txt";
  const std::string catalogLines = ChangeFileExt(catalog, "_l.txt"), titleLines = ChangeFileExt(titlePage, "_l.txt");
  for (const std::string& path : {catalog, catalogLines, titlePage, titleLines}) {
    if (FileExists(run.Disk, path)) continue;
    run.Observer.Log("Software catalog skipped: no template " + path);
    return count;
  }
  run.ProcName = "Software";
  std::vector<TTitle> titles = CollectTitles(run);
  if (run.Licenses)
    for (TTitle& t : titles) t.License = run.Licenses->TextOf(t.Title.Text);
  WriteCatalogPage(run, Load(run.Disk, catalog), Load(run.Disk, catalogLines), titles);

  const std::string folder = s.ConfigsDir + "/" + kTitleFolder;
  ForceDirs(run.Disk, folder);
  // Title pages live in soft/, one folder below the other pages.
  TStringList titleTemplate;
  TDigest madeWith;
  madeWith.Add(run.TitlePagesMadeWith);
  for (const std::string& line : Load(run.Disk, titlePage)) {
    titleTemplate.Add(WithUserSummaries(run.Disk, line, s, "../"));
    madeWith.Add(titleTemplate[titleTemplate.Count() - 1]);
  }
  const TTitlePageTemplate page(titleTemplate);
  const TStringList lines = Load(run.Disk, titleLines);
  TRowTemplate row(lines[0]);
  madeWith.Add(lines[0]);
  row.MakeRows(run.Lists.Computers);
  std::set<std::string> kept;
  for (const TTitle& t : titles) kept.insert(t.Page);
  const TFolderFiles present = ListFolder(run.Disk, folder);
  count.Written = WriteTitlePages(run, folder, titles, present, page, row, madeWith.Hex());
  count.TitlePages = static_cast<int>(titles.size());
  count.Removed = RemoveGoneTitles(run, folder, present, kept);
  run.PagesWritten += count.Written;
  run.Observer.Log("Software catalog: " + std::to_string(count.TitlePages) + " titles, " +
                   std::to_string(count.Written) + " title pages written, " + std::to_string(count.Removed) +
                   " removed");
  return count;
}

bool WriteSearchPage(TListPagesRun& run, bool withSoftware) {
  const std::string pageTemplate = run.Settings.TemplatesDir + "/sh_search.txt";
  if (!FileExists(run.Disk, pageTemplate)) {
    run.Observer.Log("Search page skipped: no template " + pageTemplate);
    return false;
  }
  run.ProcName = "Search";
  {
    TAtomicFileWriter page = OpenListPage(run, "search.htm");
    for (const std::string& line : Load(run.Disk, pageTemplate))
      page.Append(TkvSign(run.Clock, WithUserSummaries(run.Disk, line, run.Settings, ""), run.Credit));
    CommitListPage(run, page);
  }
  TAtomicFileWriter out = OpenListPage(run, "search-index.js");
  out.Append("\xEF\xBB\xBF// The search index of the site, made with its pages: kind, text, page (UTF-8).");
  out.Append("VarnoSearch.load([");
  std::string line, utf8;
  const auto entry = [&](const char* kind, const std::string& text, const std::string& page) {
    if (text.empty()) return;
    line.assign("[\"").append(kind).append("\",");
    AppendJsText(line, text, utf8);
    line += ',';
    AppendJsText(line, page, utf8);
    line += "],";
    out.Append(line);
  };
  for (const TComputerFacts& c : run.Lists.Computers) {
    const std::string page = UrlPathSegment(c.Page.substr(0, c.Page.size() - 4)) + ".htm";
    entry("computer", c.Name.empty() ? c.File : c.Name, page);
    // The report's file name too, when the computer calls itself otherwise
    // (a Cyrillic name in a report named in Latin letters).
    if (!c.Name.empty() && Folded(c.Name) != Folded(c.File)) entry("computer", c.File, page);
    entry("user", c.User, page);
    for (const std::string& ip : c.IPs) entry("ip", ip, page);
    for (const TAdapter& a : c.Adapters) entry("mac", a.MAC, page);
    entry("inventory", c.InventoryNumber, page);
  }
  // Each title of the catalog once, in the spelling met first, leading to
  // its page.
  if (withSoftware)
    for (const TCatalogTitle& t : CatalogTitles(run.Lists, run.Settings.NoInSoftSvod, TTitleComputers::Without))
      entry("software", t.Raw, std::string(kTitleFolder) + "/" + TitlePageName(t.Text));
  out.Append("]);");
  CommitListPage(run, out);
  return true;
}

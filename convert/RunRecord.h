#pragma once
// The run's record (varno_w.manifest beside the program): what the site's
// outputs were made from and which files the runs wrote. A computer page
// keeps the digest of the inputs it was built with and when its list of
// changes ages; each group of outputs (list pages, health, catalog ...)
// keeps the digests of the inputs it was built from and the files it made.
// A run removes only files named here: a file the program never wrote is
// never touched.
//
// The file is text, one entry a line, fields separated by tabs; bytes a
// field cannot hold are written as "%" and two hex digits. A record that
// cannot be read as one is taken as none (the run then rebuilds everything
// and removes nothing it did not write itself).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"

class TRunRecord {
 public:
  // A computer page: the digest of what it was built from, and from when
  // (seconds, the run's local clock) it shows a list of changes that has
  // aged (0: never).
  struct TPage {
    std::string File;  // relative to the configs folder
    std::string Digest;
    int64_t Expires = 0;
  };
  // A report that was read and found to be no report the site can show.
  struct TSkip {
    std::string Date;  // the report's date when it was read
    std::string Reason;
  };
  // A group of outputs: the digests of its inputs when it was built, and
  // the files it made (relative to the configs folder), with what a file
  // was made from where its writer tells (a title page: its computers' rows).
  struct TGroup {
    std::map<std::string, std::string> Inputs;
    std::vector<std::string> Files;
    std::map<std::string, std::string> Made{};  // by file
  };

  TRunRecord(IDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {}

  // Reads the record. A missing or unreadable one leaves it empty; Why()
  // then says what was found.
  void Load();
  bool Existed() const { return existed_; }
  // Takes the record as none (why says so): it is of another site.
  void Disown(const std::string& why);
  const std::string& Why() const { return why_; }

  // The configs folder the files are relative to. The files of a record
  // made for another folder are not this site's.
  const std::string& ConfigsDir() const { return configsDir_; }
  void SetConfigsDir(const std::string& folder);

  const TPage* PageOf(const std::string& report) const;
  void SetPage(const std::string& report, TPage page);
  void ForgetPage(const std::string& report);
  const std::map<std::string, TPage>& Pages() const { return pages_; }

  const TSkip* SkipOf(const std::string& report) const;
  void SetSkip(const std::string& report, TSkip skip);
  void ForgetSkip(const std::string& report);
  // A report converted with less in the lists than it holds (its date and
  // what was left out), told on the health page while it stays so.
  const TSkip* CutOf(const std::string& report) const;
  void SetCut(const std::string& report, TSkip cut);
  void ForgetCut(const std::string& report);

  const TGroup* GroupOf(const std::string& name) const;
  void SetGroup(const std::string& name, TGroup group);
  const std::map<std::string, TGroup>& Groups() const { return groups_; }

  // Whether a run wrote the file (relative to the configs folder): a
  // computer page or a file of a group.
  bool Wrote(const std::string& file) const;

  // Replaces the file (atomically, synced). False when it cannot be written.
  bool Save();

  // A file name as the record keeps it: relative to the configs folder, with
  // no way out of it. "" when path is not inside it.
  static std::string RelativeName(const std::string& configsDir, const std::string& path);

 private:
  void Clear();
  bool Parse(const std::string& text);

  IDisk& disk_;
  std::string path_;
  bool existed_ = false;
  std::string why_;
  std::string configsDir_;
  std::map<std::string, TPage> pages_;  // by report name
  std::map<std::string, TSkip> skips_;  // by report name
  std::map<std::string, TSkip> cuts_;   // by report name
  std::map<std::string, TGroup> groups_;
  std::set<std::string> pageFiles_;     // the files of pages_
  std::set<std::string> groupFiles_;    // the files of groups_
};

// A field of any bytes written as one tab-separated field of a line, as the
// record writes its own, and read back (false for a field no write made).
std::string EscapedRecordField(std::string_view field);
bool UnescapedRecordField(std::string_view field, std::string& out);
std::vector<std::string_view> SplitRecordLine(std::string_view line);

#pragma once
// The INI document through which every INI-syntax file is read and written:
// the settings file, the report files, the state file and the SMART list.
// The whole file is loaded on construction; changes live in memory until
// UpdateFile writes the document back in canonical form. Destroying a
// document never writes: what was not saved is dropped.
//
// A writable document keeps its file open from the load to its destruction,
// letting others only read it: a second writable document on the same file,
// in this process or another, fails to load with "Cannot open file %s", while
// read-only documents still load. Write-back replaces the file atomically (a
// new file beside it, synced, renamed over it), and the new file takes over
// the sharing before the rename, so the file under that name is guarded
// without a gap.
//
// The text is windows-1251 bytes. A document opened for a report or for the
// settings file may take a file saved as UTF-8 or UTF-16 (TTextSource, see
// storage/TextEncoding.h): its text is converted to windows-1251 before it is
// read, SourceEncoding names what it was, and a write-back writes
// windows-1251 without a byte-order mark.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "storage/StringList.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"

class TSectionList;  // the section index (defined in kvIniFile.cpp)

class TkvIniFile {
 public:
  // (section name, lines of the earlier section, lines of the later one) ->
  // true keeps the earlier section, false keeps the later one.
  using TDuplicateSectionEvent =
      std::function<bool(const std::string&, const TStringList&, const TStringList&)>;

  // Throws EInOutError "Cannot open file %s" when an existing file cannot be opened.
  // The file lives on disk.
  TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly);
  // The same for a text that may come in another encoding; TTextSource::Bytes
  // is the form above. Also throws EInOutError when the text is to be
  // converted and the C library has no converter for its encoding.
  TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, TTextSource source);
  TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, bool skipComments, bool skipNoEqual,
             bool trimEqual, bool stripQuotes, TDuplicateSectionEvent onDuplicateSection = nullptr);
  // A read-only document of text, loaded by the same rules as a file. It
  // reads and writes no file and takes no share lock: for files the caller
  // read itself (the state file, which no reader may lock).
  static std::unique_ptr<TkvIniFile> FromText(std::string_view text);
  // A read-only document of the file at fileName, read whole without taking
  // or honouring any share lock, so that no other account can keep the
  // program from reading it (the settings file). A missing file gives an
  // empty document; one that cannot be read throws EInOutError ("Cannot open
  // file ...").
  static std::unique_ptr<TkvIniFile> ReadUnshared(IDisk& disk, const std::string& fileName, TTextSource source);
  ~TkvIniFile();
  TkvIniFile(const TkvIniFile&) = delete;
  TkvIniFile& operator=(const TkvIniFile&) = delete;

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  // ReadString of prefix + "0", prefix + "1", ... up to the first key that is
  // missing or empty, at most `count` keys: the numbered lists of a report
  // (programs, devices). A section written in that order is read in one walk
  // over its lines, with no look-up per key. The values are views into the
  // document's lines, valid until it is next changed.
  std::vector<std::string_view> ReadNumberedValues(const std::string& section, const std::string& prefix, int count);
  int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def);
  void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
  bool ReadBool(const std::string& section, const std::string& ident, bool def);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  // visit(name, value) for every line of the section in file order, with
  // the names ReadSectionKeys lists and the values ReadString gives for
  // them, in one walk over the lines. The views last until the document
  // changes.
  void ForEachValue(const std::string& section,
                    const std::function<void(std::string_view name, std::string_view value)>& visit);
  // Appends the key names of the section in file order (the list is not cleared).
  void ReadSectionKeys(const std::string& section, TStringList& list);
  // The same names as views into the document, valid until it changes
  // (names is cleared first).
  void ReadSectionKeyViews(const std::string& section, std::vector<std::string_view>& names);
  // The section's lines as loaded ("name=value"), as views into the document
  // that last until it changes (lines is cleared first).
  void ReadSectionLineViews(const std::string& section, std::vector<std::string_view>& lines);
  // The values ForEachValue gives for the section, sorted with letter case
  // ignored and each once (the first spelling kept), as SortedDistinct
  // orders them. Made once until the section changes; the views last until
  // the document changes.
  const std::vector<std::string_view>& SortedDistinctValues(const std::string& section);
  // How many lines the section has (0 for a section that is not there).
  size_t SectionLineCount(const std::string& section);
  void ReadSections(TStringList& list);
  // Merges the section's lines into list: the file's lines first, then the
  // list's lines whose names the section does not have.
  void ReadSectionValues(const std::string& section, TStringList& list);
  void WriteSectionValues(const std::string& section, const TStringList& list);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& ident);
  void GetStrings(TStringList& list);
  // Writes the document back when it changed. True when the file holds the
  // document afterwards (or the document has no file to write: read-only
  // changes live only in memory); false when the write-back failed, and the
  // changes stay unsaved.
  bool UpdateFile();
  // The document in its write-back layout: each section that has lines as
  // "[name]", its lines and an empty line, every line ended by CR LF.
  std::string Text() const;

  const std::string& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  bool ReadOnly() const { return readOnly_; }
  // The encoding the file's text was converted from ("UTF-8", "UTF-16LE",
  // "UTF-16BE"); "" when it was read as windows-1251 bytes.
  const std::string& SourceEncoding() const { return sourceEncoding_; }

 private:
  // A read-only document with no file (FromText).
  TkvIniFile();
  // Behind every public form.
  TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, TTextSource source, bool skipComments,
             bool skipNoEqual, bool trimEqual, bool stripQuotes, TDuplicateSectionEvent onDuplicateSection);

  struct Impl;
  std::string fileName_;
  bool readOnly_ = false;
  bool modified_ = false;
  std::string sourceEncoding_;
  std::unique_ptr<Impl> impl_;
};

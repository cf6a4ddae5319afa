#pragma once
// The S.M.A.R.T. blocks of a computer page: one block per disk, built from
// the report's S.M.A.R.T. section and the SMART reference list.
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/kvIniFile.h"

struct TSectionInputs;  // template/Sections.h
struct TPageContext;    // template/PageContext.h

// The SMART reference list: attribute names and help texts in the chosen
// language (English where that has none), the labels of the values, the
// critical attributes and the records that only hold defaults. Loaded once;
// read-only afterwards, so every page worker may look up at once.
class TSmartLookup {
 public:
  // A lookup of nothing: the pages show no S.M.A.R.T. blocks.
  TSmartLookup() = default;
  // Reads the list at path; a missing file gives a lookup of nothing.
  // Throws EInOutError when the file is there but cannot be read.
  TSmartLookup(IDisk& disk, const std::string& path);

  bool Enabled() const { return enabled_; }
  // The name (key "n") or help text (key "nh") of an attribute.
  std::string AttrText(const std::string& key) const;
  // The same for attribute n (0-255) without a look-up: AttrText of "n" and
  // of "nh".
  const std::string& AttrName(int n) const;
  const std::string& AttrHelp(int n) const;
  // Attribute n's key on a page ("SMART_5", "_(Critical)" after it when the
  // list calls it critical) and its name line ("<key> Name : <name>", and
  // " Help : <help>" when it has help), made once when the list is read.
  const std::string& AttrKey(int n) const;
  const std::string& AttrNameLine(int n) const;

  std::string Critical = ",1,5,10,184,188,196,197,198,201,";
  std::string SkipThis = ".<V>0 <W>0 <T>0 <R>0.<V>100 <W>100 <T>0 <R>0.<V>200 <W>200 <T>0 <R>0.";
  std::string Section = "S.M.A.R.T.";
  std::string LabelValue = "Value";
  std::string LabelThreshold = "Treshhold";
  std::string LabelWorst = "Worst";
  std::string LabelRaw = "Raw";
  std::string UnknownName = "unknown";

 private:
  using TTexts = std::unordered_map<std::string, std::string>;  // folded key -> text
  static TTexts ReadTexts(TkvIniFile& ini, const std::string& section);

  // What the list gives for the names and help texts of attributes 0-255
  // (the found flags say whether it gives anything), looked up once.
  struct TAttribute {
    std::string name, help, key, nameLine;
    bool hasName = false;
  };
  std::vector<TAttribute> attributes_;

  bool enabled_ = false;
  TTexts chosen_, english_;
};

// Appends one block per shown disk to page.OutHTML.
void SectionSMART(const TSectionInputs& in, TPageContext& page, TkvIniFile& report);

// An attribute's value record ("<V>98 <W>90 <T>36 <R>12") read into its
// parts; -1 where a number is missing.
struct TSmartRecord {
  long long Value = -1, Worst = -1, Threshold = -1;
  long long RawNumber = -1;  // the digits the raw part begins with
  std::string Raw;           // the raw part as reported, trimmed
};
TSmartRecord ParseSmartRecord(const std::string& record);
// The drive's own verdict, as smartmontools reads it: an attribute whose
// normalized value has fallen to or below a non-zero threshold is failing.
// A threshold of 0 marks an attribute that never fails.
bool SmartFailing(const TSmartRecord& record);

#pragma once
// The S.M.A.R.T. blocks of a computer page: one block per disk, built from
// the report's S.M.A.R.T. section and the SMART reference file.
#include <memory>
#include <string>

#include "storage/kvIniFile.h"

struct TRunState;

struct TSmartState {
  bool SmartEnabled = true;
  std::unique_ptr<TkvIniFile> SmartIni;
  std::string SmartLanguage = "ENG";
  std::string SmartCritical = ",1,5,10,184,188,196,197,198,201,";
  std::string SmartSkipThis = ".<V>0 <W>0 <T>0 <R>0.<V>100 <W>100 <T>0 <R>0.<V>200 <W>200 <T>0 <R>0.";
  std::string SmartSection = "S.M.A.R.T.";
  std::string SmartLabelValue = "Value";
  std::string SmartLabelThreshold = "Treshhold";
  std::string SmartLabelWorst = "Worst";
  std::string SmartLabelRaw = "Raw";
  std::string SmartUnknownName = "unknown";
};

// Appends one block per shown disk to run.OutHTML.
void SectionSMART(TRunState& run, TkvIniFile& report);
// The name (key "n") or help text (key "nh") of an attribute.
std::string SmartAttrText(TSmartState& smart, const std::string& key);

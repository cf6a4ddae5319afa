#pragma once
// Board and chipset names decoded from a BIOS identification text through the
// reference lists winBIOS, AwrdBios, AmiBios, Chipsets and IntelID.
#include <string>

#include "storage/Settings.h"
#include "storage/StringList.h"

class TBoardLookup {
 public:
  // Loads the six lists from the settings' reference paths (missing files
  // give empty lists).
  explicit TBoardLookup(const TSettings& settings);
  // The board text for a BIOS text, possibly empty.
  std::string Motherboard(const std::string& biosText) const;

  TStringList WinBiosList, AwardBiosList, AmiBiosList, ChipsetList, AmiChipsetList, IntelIdList;
};

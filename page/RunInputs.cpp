/*
 * Fills the run's read-only inputs once, before the per-file pass. LoadPageInputs reads every file
 * through in.Disk at the paths named in in.Settings, and each helper returns a freshly built list.
 * The S.M.A.R.T. look-up is loaded before the health attribute numbers, because those numbers join
 * the watched list with its critical list.
 */
#include "page/RunInputs.h"

#include "page/ComputerFacts.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

TStringList LoadTemplate(IDisk& disk, const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(disk, path);
  return lines;
}

TStringList PictureNames(IDisk& disk, const std::string& imagesDir) {
  TStringList names;
  // Only .gif files count. Names are lowercased before sorting, so the sorted order does not
  // depend on how the disk spells them.
  for (const TDirEntry& e : ListFiles(disk, imagesDir, ".gif")) names.Add(LowerCaseAscii(e.name));
  names.Sort();
  return names;
}

TStringList MacVendors(IDisk& disk, const std::string& path) {
  TStringList vendors;
  // A missing vendor file leaves the list empty and does not raise an error.
  if (FileExists(disk, path)) vendors.LoadFromFile(disk, path);
  return vendors;
}

std::string UserSortFirstChars(const TSettings& settings) {
  std::string chars;
  for (int k = 1; k <= 5; ++k) {
    const auto& patterns = settings.UserSortLists[k];
    // A user sort with no pattern list adds no characters. Repeated first characters only make the
    // later find slower.
    if (!patterns) continue;
    for (const auto& p : *patterns)
      if (!p.empty()) chars += p[0];
  }
  return chars;
}


}  // namespace

void LoadPageInputs(TRunInputs& in, TStringList sectionNames) {
  const TSettings& s = in.Settings;
  IDisk& disk = in.Disk;
  in.StartTemplate = LoadTemplate(disk, s.TplStart);
  in.EndTemplate = LoadTemplate(disk, s.TplEnd);
  TSectionInputs& sections = in.Sections;
  sections.ListTemplate = LoadTemplate(disk, s.TplList);
  sections.SubListTemplate = LoadTemplate(disk, s.TplSubList);
  sections.ImageNames = PictureNames(disk, s.ImagesDir);
  sections.RowColorOdd = ColourValue(s.Matraz1);
  sections.RowColorEven = ColourValue(s.Matraz2);
  // The reference list names the attributes on the health page too.
  sections.Smart = TSmartLookup(disk, s.RefSMART);
  sections.SectionNames = std::move(sectionNames);
  in.MacVendors = MacVendors(disk, s.RefMAClist);
  in.Board = std::make_unique<const TBoardLookup>(disk, s);
  in.UserSortFirstChars = UserSortFirstChars(s);
  in.WatchedAttributes = AttributeNumbers(s.SmartWatched);
  // This needs sections.Smart to be loaded already. With SmartWatched "5" and Critical "197", the
  // text becomes "5,197".
  in.HealthAttributes = AttributeNumbers(s.SmartWatched + "," + sections.Smart.Critical);
}

#pragma once
// Section rendering: report sections, S.M.A.R.T. blocks and the Drives block
// become grouped tables through the templates sh_sublist.txt and sh_list.txt.
#include <string>

#include "storage/StringList.h"
#include "storage/kvIniFile.h"
#include "template/PageContext.h"
#include "template/Smart.h"

// What the section blocks of every computer page are made of. Loaded before
// the per-file pass and read-only from then on, so page workers share it.
struct TSectionInputs {
  TStringList ListTemplate;     // sh_list.txt
  TStringList SubListTemplate;  // sh_sublist.txt
  TStringList ImageNames;       // lower-case *.gif names of the images folder, sorted
  TStringList SectionNames;     // the report sections a page shows, in order
  std::string RowColorOdd, RowColorEven;  // the row colours (matraz_1, matraz_2)
  TSmartLookup Smart;
};

// Renders source lines as rows (with group headers when grouped) into dest.
// May rewrite S.M.A.R.T. name lines of source in place. Changes SNumber.
void MakeSubList(const TSectionInputs& in, TPageContext& page, TStringList& source, TStringList& dest,
                 const std::string& sectionName, bool grouped);
// Wraps content in the section frame of sh_list.txt into dest; content is
// taken over (left empty). SNumber + 1.
void MakeSection(const TSectionInputs& in, TPageContext& page, TStringList& content, TStringList& dest,
                 const std::string& sectionName, bool grouped);
// Renders lines as one grouped block titled `title` (rows, then the section
// frame) and appends it to page.OutHTML; lines is used up. SNumber moves on.
void AppendSectionBlock(const TSectionInputs& in, TPageContext& page, TStringList& lines, const std::string& title);
// Appends a block for every configured section of the report to page.OutHTML.
void SectionCreate(const TSectionInputs& in, TPageContext& page, TkvIniFile& report);

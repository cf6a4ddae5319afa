#pragma once
// Section rendering: report sections, S.M.A.R.T. blocks and the Drives block
// become grouped tables through the templates sh_sublist.txt and sh_list.txt.
#include <string>

#include "storage/StringList.h"
#include "storage/kvIniFile.h"

struct TRunState;

// Renders source lines as rows (with group headers when grouped) into dest.
// May rewrite S.M.A.R.T. name lines of source in place. Changes SNumber.
void MakeSubList(TRunState& run, TStringList& source, TStringList& dest, const std::string& sectionName,
                 bool grouped);
// Wraps content in the section frame of sh_list.txt into dest; content is
// taken over (left empty). SNumber + 1.
void MakeSection(TRunState& run, TStringList& content, TStringList& dest, const std::string& sectionName,
                 bool grouped);
// Appends a block for every configured section of the report to run.OutHTML.
void SectionCreate(TRunState& run, TkvIniFile& report);

#pragma once
// The administrator's user sorts: items collected from a report section by
// word or prefix patterns, for the user summary pages.
#include <string>

#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "storage/kvIniFile.h"
#include "template/PageContext.h"

// Runs user sorts 1..5 for one computer; computerLine is its line on the
// user summary pages.
void RunUserSorts(const TRunInputs& in, TRunLists& lists, TPageContext& page, TkvIniFile& report,
                  const std::string& computerLine);

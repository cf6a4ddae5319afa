#pragma once
// The five sort pages, the five summary pages and the user summary pages,
// built from the run's lists after the per-file pass.
#include "convert/ListPage.h"

void SortPages(TListPagesRun& run);         // sort1.htm .. sort5.htm
void SummaryPages(TListPagesRun& run);      // svod6.htm .. svod10.htm
// The same, the software summary (svod7.htm) and the others chosen apart.
void SummaryPages(TListPagesRun& run, bool lists, bool softwareSummary);
void UserSummaryPages(TListPagesRun& run);  // usvod1.htm .. usvod5.htm

#pragma once
// The five sort pages, the five summary pages and the user summary pages,
// built from the run-wide lists after the per-file pass.
struct TRunState;

void SortPages(TRunState& run);         // sort1.htm .. sort5.htm
void SummaryPages(TRunState& run);      // svod6.htm .. svod10.htm
void UserSummaryPages(TRunState& run);  // usvod1.htm .. usvod5.htm

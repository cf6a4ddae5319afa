// Placeholder until the sort and summary pages land.
#include "convert/SortPages.h"

void SortPages(TRunState&) {}
void SummaryPages(TRunState&) {}
void UserSummaryPages(TRunState&) {}

// Placeholder until section rendering lands.
#include "template/Sections.h"

#include "convert/RunState.h"

void MakeSubList(TRunState&, TStringList&, TStringList& dest, const std::string&, bool) { dest.Clear(); }
void MakeSection(TRunState&, const TStringList&, TStringList& dest, const std::string&, bool) { dest.Clear(); }
void SectionCreate(TRunState&, TkvIniFile&) {}

#include "template/Smart.h"

#include "convert/RunState.h"

void SectionSMART(TRunState&, TkvIniFile&) {}

std::string SmartAttrText(TSmartState& smart, const std::string&) { return smart.SmartUnknownName; }

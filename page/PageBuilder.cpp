// Placeholder until the page builder lands.
#include "page/PageBuilder.h"

#include "convert/RunState.h"

void ProcessFlie(TRunState&, const std::string&, TkvIniFile&) {}

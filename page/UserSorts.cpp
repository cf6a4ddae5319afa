// Placeholder until the user sorts land.
#include "page/UserSorts.h"

#include "convert/RunState.h"

void RunUserSorts(TRunState&, TkvIniFile&, const std::string&) {}

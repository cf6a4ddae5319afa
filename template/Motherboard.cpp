#include "template/Motherboard.h"

TBoardLookup::TBoardLookup(const TSettings&) {}

std::string TBoardLookup::Motherboard(const std::string&) const { return {}; }

// Placeholder until the MAC look-up lands.
#include "template/MacLookup.h"

bool AcceptMAC(const std::string& a) { return a.size() == 12; }
std::string MAClist(const TStringList&, const std::string&) { return {}; }

// Placeholder until the IP routines land.
#include "page/IpAddress.h"

std::string ConvertIP(const std::string& t) { return t; }
std::string GetIPsubnetName(const TStringList&, const std::string&) { return "UnNamed subNet(s)"; }
void NormaliseIpSubnets(TStringList&) {}

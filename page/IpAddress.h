#pragma once
// IPv4 addresses in their sortable normal form, and subnet names.
#include <string>

#include "storage/StringList.h"

// Every group padded with "0" to three characters ("192.168.0.1" ->
// "192.168.000.001"); groups between the third and the last are dropped.
std::string ConvertIP(const std::string& text);
// The name of the first IP_SUBNETS line whose range holds the address, or
// "UnNamed subNet(s)".
std::string GetIPsubnetName(const TStringList& ipSubnets, const std::string& address);
// Rewrites both bounds of every "from-to=name" line into normal form.
void NormaliseIpSubnets(TStringList& ipSubnets);

#pragma once
// MAC addresses: which reports are converted, and adapter makers by prefix.
#include <string>

#include "storage/StringList.h"

// True exactly when the address is 12 characters long.
bool AcceptMAC(const std::string& address);
// "( " + maker + " )" for the address's first six characters, or "".
std::string MAClist(const TStringList& macVendors, const std::string& address);

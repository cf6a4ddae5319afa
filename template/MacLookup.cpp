#include "template/MacLookup.h"

#include <string_view>

#include "storage/kvStrUtils.h"

namespace {

constexpr int kCoarseStep = 100;
constexpr size_t kPrefixLength = 6;

// The lines [low, high] that can hold the key, found by looking at every
// hundredth line of the list, which is in ascending order of its prefixes.
void CoarseRange(const TStringList& vendors, const std::string& key, int& low, int& high) {
  low = 0;
  high = vendors.Count() - 1;
  for (int i = 0; i < vendors.Count(); i += kCoarseStep) {
    const int order = key.compare(std::string_view(vendors[i]).substr(0, kPrefixLength));
    if (order == 0) {
      low = i;
      return;
    }
    if (order < 0) {
      high = i;
      return;
    }
    low = i;
  }
}

}  // namespace

bool AcceptMAC(const std::string& address) { return address.size() == 12; }

std::string MAClist(const TStringList& macVendors, const std::string& address) {
  const std::string key = UpperCaseAscii(address.substr(0, kPrefixLength));
  // An empty address has no maker.
  if (key.empty()) return {};
  int low = 0, high = 0;
  CoarseRange(macVendors, key, low, high);
  for (int i = low; i <= high; ++i) {
    const std::string& line = macVendors[i];
    if (StartsWith(line, key)) return "( " + CopyFrom(line, kPrefixLength + 1) + " )";
  }
  return {};
}

#include "page/IpAddress.h"

#include <string_view>
#include <vector>

#include "page/Values.h"
#include "storage/kvStrUtils.h"

namespace {

const char* const kUnnamedSubnet = "UnNamed subNet(s)";

// A range line "from-to=name" cut at its first "-" and first "=".
struct TRangeLine {
  bool valid = false;
  std::string_view from, to;
  size_t eq = 0;  // 0-based position of the first "="
};

TRangeLine SplitRangeLine(const std::string& line) {
  TRangeLine r;
  const size_t dash = line.find('-');
  const size_t eq = line.find('=');
  if (dash == std::string::npos || eq == std::string::npos) return r;
  r.valid = true;
  const std::string_view text = line;
  r.from = text.substr(0, dash);
  // A "=" before the "-" leaves the upper bound empty.
  if (eq > dash) r.to = text.substr(dash + 1, eq - dash - 1);
  r.eq = eq;
  return r;
}

}  // namespace

std::string ConvertIP(const std::string& text) {
  const TDottedGroups parts = SplitAtDots(text, 3);
  std::string result;
  for (size_t i = 0; i < 3; ++i) {
    // A group that is not there stays empty, unpadded.
    if (i < parts.groups.size()) result += PadLeft(parts.groups[i], 3);
    result += '.';
  }
  result += PadLeft(parts.tail, 3);
  return result;
}

std::string GetIPsubnetName(const TStringList& ipSubnets, const std::string& address) {
  const std::string key = ConvertIP(address);
  for (const std::string& line : ipSubnets) {
    const TRangeLine range = SplitRangeLine(line);
    // Normal-form addresses compare as plain byte texts.
    if (range.valid && range.from <= key && key <= range.to) return line.substr(range.eq + 1, kRestLimit);
  }
  return kUnnamedSubnet;
}

void NormaliseIpSubnets(TStringList& ipSubnets) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(ipSubnets.Count()));
  for (const std::string& line : ipSubnets) {
    const TRangeLine range = SplitRangeLine(line);
    if (!range.valid) {
      lines.push_back(line);
      continue;
    }
    lines.push_back(ConvertIP(std::string(range.from)) + "-" + ConvertIP(std::string(range.to)) + line.substr(range.eq, kRestLimit));
  }
  ipSubnets.Clear();
  for (const std::string& line : lines) ipSubnets.Add(line);
}

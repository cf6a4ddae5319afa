// Runs the text primitives and value routines on arbitrary lines and records.
#include <cstdint>
#include <string>

#include "page/IpAddress.h"
#include "page/Values.h"
#include "storage/Errors.h"
#include "template/MacLookup.h"
#include "template/Primitives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Split the input into a line, a tag and a value at the first two NULs.
  const size_t a = input.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
  const std::string line = input.substr(0, a);
  const std::string tag = a == std::string::npos ? "{<F2>}" : input.substr(a + 1, b - a - 1);
  const std::string value = b == std::string::npos ? "v|w" : input.substr(b + 1);

  (void)Replace(line, tag, value);
  // n runs from -1 to 15, so a negative position and positions past the line's fields are both
  // tried.
  for (int n = -1; n < 16; ++n) (void)PosN(line, n);
  (void)ReplaceNum(line, tag, value, 2);
  (void)CheckNumber(line, 1003);
  (void)SpecSymbols(line);
  (void)EscapeRaw(line);
  (void)CRC(line);
  (void)ConvertIP(line);
  (void)DateKey(line);
  (void)MemoryClass(line);
  (void)OemFilter(line);
  (void)FirstNumber(line);
  (void)AcceptMAC(line);
  // The input line joins the subnet list, so a malformed range reaches lookup and normalisation.
  TStringList subnets({"010.000.000.001-010.000.000.255=Lab", line});
  (void)GetIPsubnetName(subnets, value);
  NormaliseIpSubnets(subnets);
  TStringList vendors({"00000C Cisco", "0050BA D-Link", line});
  (void)MAClist(vendors, value);
  TSettings settings;
  try {
    (void)PerformanceMarks(settings, line, value, tag, line);
  } catch (const EVarnoError&) {
  }
  return 0;
}

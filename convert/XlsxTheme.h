#pragma once
// xl/theme/theme1.xml of a spreadsheet book, as a spreadsheet expects it.
#include <string_view>

extern const std::string_view kXlsxTheme;

// Built against the storage layer only: its own header builds, the header of
// a higher layer must not be found.
#include "storage/StringList.h"
#include "convert/Conversion.h"

int LayerProbe() { return TStringList().Count(); }

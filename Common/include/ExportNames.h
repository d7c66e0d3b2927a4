// Decorated names by which modules bind each other's exports with
// GetProcAddress: the Itanium mangling of the declarations given beside each.
#pragma once

namespace ExportNames {

// bool MUI_GetString(int id, CJuxString& out)
inline constexpr char MUI_GetString[] = "_Z13MUI_GetStringiR10CJuxString";

}  // namespace ExportNames

// The colour-set file "icolors.ini": 8-bit text, the 16 bytes
// "[SorvelColors]\r\n", then entries 1 to 21 as "%d=%06X" lines separated by
// CR LF (the last without). Reading takes the six hexadecimal digits after
// the i-th "=" as entry i, whatever number stands in front of it.
#pragma once

#include <windows.h>

#include "CJuxString.h"

// False when the file is missing, the header differs or an entry is cut
// short; entries parsed before the failure are already in `colors`.
bool ReadColorsFile(const WCHAR* path, COLORREF colors[21]);
// Replaces the file whole, mode 0600, never through a planted link
// (temporary file, flush, rename); false on any error, and the old file stays.
bool WriteColorsFile(const WCHAR* path, const COLORREF colors[21]);

// ReadColorsFile of <programDir>Skins/<skin>/icolors.ini.
bool ReadSkinColors(const CJuxString& programDir, const WCHAR* skin, COLORREF colors[21]);
// The same beside the running program.
bool ReadSkinColors(const WCHAR* skin, COLORREF colors[21]);

// True when <folder>/icolors.ini exists.
bool SkinFolderHasColors(const CJuxString& folder);
// True when <programDir>Smilies/<set>/_define.ini exists.
bool SmileyFolderHasDefine(const CJuxString& programDir, const CJuxString& set);

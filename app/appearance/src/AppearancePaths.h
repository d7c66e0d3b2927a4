// File-system paths of the appearance folders.
#pragma once

#include <string>

#include "CJuxString.h"

namespace AppearancePaths {

// UTF-8 path for the C library, with every '\' turned into '/'.
std::string ToFsPath(const CJuxString& path);
// True for a name usable as one folder name: not empty, not "." or "..",
// without separators.
bool IsPlainName(const CJuxString& name);
// True when the file exists (a file search finds it).
bool FileExists(const CJuxString& path);

}  // namespace AppearancePaths

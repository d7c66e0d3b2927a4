// A file path given as UTF-16 turned into the UTF-8 path the file system
// takes, with '\' turned into '/'.
#pragma once

#include "wintypes.h"

#include <string>

class CPathName
{
public:
    // Sets ERROR_INVALID_PARAMETER (null) or ERROR_PATH_NOT_FOUND (empty) and
    // returns false when there is no usable path.
    static bool FromWide(LPCWSTR path, std::string* out);

    // Converts UTF-8 text (a file name) to UTF-16.
    static std::u16string ToWide(const std::string& text);
};

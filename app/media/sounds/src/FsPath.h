// Paths of the C library from the program's text paths.
#pragma once

#include <string>

#include "CJuxString.h"

// UTF-8, with every '\' turned into '/'.
std::string ToFsPath(const CJuxString& path);

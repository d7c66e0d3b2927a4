// File names of history files from names that come from the network: a
// character that could leave the History folder or confuse the file system
// (path separators, control characters, NUL) and '%' itself become "%XX", so
// two different names never share a file.
#pragma once

#include "CJuxString.h"

CJuxString EscapeHistoryNamePart(const CJuxString& part);

// "<protocol>_<own account>_<contact's account>.jhx"; empty when any part is.
CJuxString MakeHistoryFileName(const CJuxString& protocol, const CJuxString& ownAccount,
                               const CJuxString& contactAccount);

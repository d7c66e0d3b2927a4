// What the user is told about a contact's history file, in the program's
// language (English when the pack has none).
#pragma once

#include <windows.h>

#include "CJuxString.h"

// A message could not be saved: who, the file, and the system's reason.
CJuxString HistoryNotSavedNotice(const CJuxString& contact, const CJuxString& file, DWORD error);
// A damaged file was moved aside as `aside`; kept messages went on in the new file.
CJuxString HistoryMovedAsideNotice(const CJuxString& contact, const CJuxString& aside, int kept);

// The last part of a path (after its last '/').
CJuxString HistoryFileNameOf(const CJuxString& path);

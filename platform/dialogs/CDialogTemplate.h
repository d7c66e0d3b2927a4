// A dialog template read from its in-memory form (DLGTEMPLATE and its items).
// Reading checks every field against the end of the data when a size is known.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "windlg.h"

namespace jux::dialogs {

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;
    std::u16string title;
    WORD titleOrdinal = 0;  // non-zero: the title names a resource (an icon)
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD menuOrdinal = 0;
    std::u16string menuName;
    std::u16string className;
    std::u16string title;
    WORD pointSize = 0;
    std::u16string faceName;
    std::vector<DialogItem> items;

    // `size` 0: unknown (the caller's own template in memory).
    static std::optional<DialogTemplate> Read(const void* data, size_t size);
};

}  // namespace jux::dialogs

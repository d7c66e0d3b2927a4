// An account's 35 extended statuses, rows 0 to 34 for the numbers 1 to 35.
// Texts change only through SetText. The list has no lock: the account
// serialises the picker's writes with its own reads.
#pragma once

#include "XStatusEntry.h"

#include <vector>

class XStatusList {
public:
    static constexpr unsigned Count = 35;

    XStatusList();

    // The number (1 to 35) of the first GUID of the sequence that is an
    // extended status; 0 when none is.
    int IndexOf(const BYTE* guids, unsigned count) const;
    bool GetText(unsigned row, CJuxString& name, CJuxString& description) const;
    bool SetText(unsigned row, const CJuxString& name, const CJuxString& description);
    // The row's capability; null past the end.
    const XStatusEntry* GetEntry(unsigned row) const { return row < Count ? &m_rows[row] : nullptr; }

private:
    std::vector<XStatusEntry> m_rows;
};

// Working with a dialog's controls by id, and the dialog's tab and group order.
#include <cstdlib>
#include <string>

#include "DialogState.h"

namespace {

DWORD StyleOf(HWND hwnd);

// The dialog's controls in creation order (new windows go on top, so this is
// the z-order from the bottom). A visible child dialog (a page, made with
// WS_EX_CONTROLPARENT) stands for its own controls.
void CollectControls(HWND parent, std::vector<HWND>* out, int depth) {
    for (HWND c = GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV)) {
        // A control parent without children counts as an ordinary control. One with children is
        // never listed itself.
        const bool container = (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(c, GW_CHILD);
        // A hidden or disabled page drops out together with its controls, and so does a page
        // nested more than 8 levels deep.
        if (container && depth < 8 && IsWindowVisible(c) && IsWindowEnabled(c)) {
            CollectControls(c, out, depth + 1);
        } else if (!container) {
            out->push_back(c);
        }
    }
}

std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    CollectControls(dialog, &out, 0);
    return out;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool Usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

int IndexOf(const std::vector<HWND>& list, HWND hwnd) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == hwnd) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> list = Controls(dialog);
    const int n = static_cast<int>(list.size());
    if (n == 0) {
        return nullptr;
    }
    int at = IndexOf(list, control);
    if (at < 0) {
        // An unlisted control starts just outside the wanted end: the first step forward goes from
        // n - 1 to 0, the first step back from 0 to n - 1.
        at = previous ? 0 : n - 1;
    }
    // The last step, n, comes back to the starting control, so a lone tab stop finds itself.
    for (int step = 1; step <= n; ++step) {
        // The added n keeps the index from going negative: from 0 one step back with n = 5 gives
        // -1, then 4.
        const int i = ((at + (previous ? -step : step)) % n + n) % n;
        HWND c = list[static_cast<size_t>(i)];
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) {
            return c;
        }
    }
    // With no usable tab stop the caller gets its own argument back, which may be null.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> list = Controls(dialog);
    const int n = static_cast<int>(list.size());
    const int at = IndexOf(list, control);
    if (at < 0) {
        return nullptr;
    }
    // The group runs from a WS_GROUP control up to the next one.
    int first = at;
    // The control itself may be the one that starts the group. Without a WS_GROUP mark the group
    // starts at the first control.
    while (first > 0 && !(StyleOf(list[static_cast<size_t>(first)]) & WS_GROUP)) {
        --first;
    }
    // This end is exclusive: it stops on the next group's first control or at n.
    int last = at + 1;
    while (last < n && !(StyleOf(list[static_cast<size_t>(last)]) & WS_GROUP)) {
        ++last;
    }
    const int size = last - first;
    for (int step = 1; step < size; ++step) {
        // Wraps inside the group: for indexes 2 to 4, a step forward from 4 gives 2 + (2 + 1) % 3
        // = 2. Stopping before size leaves out the control itself.
        const int i = first + (((at - first) + (previous ? -step : step)) % size + size) % size;
        if (Usable(list[static_cast<size_t>(i)])) {
            return list[static_cast<size_t>(i)];
        }
    }
    return control;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits read differently: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // when not.
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Parses optional spaces, a minus sign if signed, digits and trailing spaces. Failure returns 0
// just like the number 0, so only translated tells them apart; it turns TRUE after the last test.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) {
        *translated = FALSE;
    }
    WCHAR buffer[32];
    if (!GetDlgItemTextW(dialog, id, buffer, 32)) {
        return 0;
    }
    const WCHAR* p = buffer;
    while (*p == u' ') {
        ++p;
    }
    bool negative = false;
    if (isSigned && *p == u'-') {
        negative = true;
        ++p;
    }
    if (*p < u'0' || *p > u'9') {
        return 0;
    }
    unsigned long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - u'0');
        // Testing after each digit keeps the 64-bit value from overflowing on long input. The
        // signed limit is the size of the lowest int, one more than the highest.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) {
            return 0;
        }
    }
    while (*p == u' ') {
        ++p;
    }
    // Rejects leftover text such as "12a", and a positive 2147483648, which the loop lets through
    // because -2147483648 is valid.
    if (*p || (isSigned && !negative && value > 0x7FFFFFFFull)) {
        return 0;
    }
    if (translated) {
        *translated = TRUE;
    }
    // Negative numbers come back as their two's complement bits: -5 gives 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        return FALSE;
    }
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // A missing control reads as 0, the same as BST_UNCHECKED.
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    bool found = false;
    for (int id = firstId; id <= lastId; ++id) {
        HWND item = GetDlgItem(dialog, id);
        if (item) {
            // Ids without a control are skipped, and the others are cleared except checkId. If
            // checkId has no control the range ends up with nothing checked and the result is
            // FALSE.
            SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
            found = found || id == checkId;
        }
    }
    return found;
}

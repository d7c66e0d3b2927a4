// The date-time picker: a date or time in editable fields, with an optional
// check box (DTS_SHOWNONE) whose cleared state means "no date".
#pragma once

#include <string>
#include <vector>

#include "CControl.h"

namespace jux::controls {

class CDateTimePicker : public CControl {
public:
    explicit CDateTimePicker(HWND hwnd);
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Text of `st` in `format` (d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy,
    // h, hh, H, HH, m, mm, s, ss, t, tt, 'quoted'); field ids per character out.
    static std::u16string Format(const SYSTEMTIME& st, const std::u16string& format, std::vector<char>* fields);
    static bool IsValid(const SYSTEMTIME& st);

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    bool HasCheck() const { return Style() & DTS_SHOWNONE; }
    std::u16string CurrentFormat() const;
    RECT CheckRect() const;
    RECT ArrowRect() const;
    RECT TextRect() const;
    // Adds `delta` to the selected field, keeping the date valid.
    void StepField(int delta);
    void SetNone(bool none);
    void Changed();
    int FieldAt(int x);

    SYSTEMTIME m_time{};
    bool m_none = false;
    char m_field = 'd';  // selected field: 'y', 'M', 'd', 'H', 'm', 's'
    std::u16string m_format;
};

}  // namespace jux::controls

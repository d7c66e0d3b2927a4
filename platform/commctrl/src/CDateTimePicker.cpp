/*
 * Shows a date or time as text made of fields, which the user selects and steps with the mouse or
 * keys. Format turns the time into text plus one field tag per unit, and painting, hit-testing and
 * the arrow keys all work from those tags, so they agree for any format string. StepField changes
 * the selected field and SetNone the check box; both redraw and then notify the parent. Values set
 * by message are checked and stored without a notification.
 */
#include "CDateTimePicker.h"

#include <algorithm>

namespace jux::controls {

namespace {

const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                     u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kDays[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The index wraps, so month 0 reads December's length instead of running off the table.
int DaysIn(int y, int m) {
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kLen[(m - 1 + 12) % 12];
}

// Sakamoto's weekday, 0 = Sunday.
int Weekday(int y, int m, int d) {
    // Offsets for the month. January and February count with the year before, so a leap day comes
    // last: for 29 February 2024, y is 2023 and 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which leaves
    // 4, Thursday. The month must be 1 to 12, as this index does not wrap.
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Pads with zeros but never cuts: 7 at width 2 gives 07, and 12 at width 1 stays 12.
std::u16string Num(int v, int width) {
    std::u16string s;
    std::string d = std::to_string(v);
    for (int i = static_cast<int>(d.size()); i < width; ++i) s += u'0';
    for (char c : d) s += static_cast<char16_t>(c);
    return s;
}

}  // namespace

CDateTimePicker::CDateTimePicker(HWND hwnd) : CControl(hwnd) {
    GetLocalTime(&m_time);
    m_time.wMilliseconds = 0;
}

// The month is tested before DaysIn uses it. The weekday is not looked at, since the setter works
// it out again.
bool CDateTimePicker::IsValid(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

// Takes the format in runs of one repeated letter, whose length picks the form: for the 5th of a
// month, d gives 5, dd gives 05, and longer runs give the weekday name. If fields is given and
// starts empty, it ends with one tag for each unit of the result, 0 marking literal text; callers
// index both together.
std::u16string CDateTimePicker::Format(const SYSTEMTIME& st, const std::u16string& format, std::vector<char>* fields) {
    std::u16string out;
    auto put = [&](const std::u16string& s, char field) {
        out += s;
        if (fields) fields->insert(fields->end(), s.size(), field);
    };
    for (size_t i = 0; i < format.size();) {
        char16_t c = format[i];
        size_t n = 1;
        while (i + n < format.size() && format[i + n] == c) ++n;
        switch (c) {
            case u'd':
                if (n >= 4) put(kDays[Weekday(st.wYear, st.wMonth, st.wDay)], 'd');
                else if (n == 3) put(std::u16string(kDays[Weekday(st.wYear, st.wMonth, st.wDay)]).substr(0, 3), 'd');
                else put(Num(st.wDay, static_cast<int>(n)), 'd');
                break;
            case u'M':
                if (n >= 4) put(kMonths[(st.wMonth + 11) % 12], 'M');
                else if (n == 3) put(std::u16string(kMonths[(st.wMonth + 11) % 12]).substr(0, 3), 'M');
                else put(Num(st.wMonth, static_cast<int>(n)), 'M');
                break;
            // One or two letters show the year within its century, so 2005 gives 5 or 05; longer
            // runs show four digits.
            case u'y': put(n <= 2 ? Num(st.wYear % 100, static_cast<int>(n)) : Num(st.wYear, 4), 'y'); break;
            case u'H': put(Num(st.wHour, static_cast<int>(std::min<size_t>(n, 2))), 'H'); break;
            // Hours 0 and 12 both show as 12, and 13 shows as 1. The tag is H as for the 24-hour
            // form, so StepField needs only one hour case.
            case u'h': put(Num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, static_cast<int>(std::min<size_t>(n, 2))), 'H'); break;
            case u'm': put(Num(st.wMinute, static_cast<int>(std::min<size_t>(n, 2))), 'm'); break;
            case u's': put(Num(st.wSecond, static_cast<int>(std::min<size_t>(n, 2))), 's'); break;
            // Tagged as the hour, so selecting AM or PM steps the hour too.
            case u't': put(n == 1 ? (st.wHour < 12 ? u"A" : u"P") : (st.wHour < 12 ? u"AM" : u"PM"), 'H'); break;
            case u'\'': {
                // Quoted text is copied without its quotes, and a missing closing quote takes the
                // rest of the format. The position is set past the quote here, so the usual
                // advance is skipped.
                size_t end = format.find(u'\'', i + 1);
                if (end == std::u16string::npos) end = format.size();
                put(format.substr(i + 1, end - i - 1), 0);
                i = end + 1;
                continue;
            }
            default: put(format.substr(i, n), 0); break;
        }
        i += n;
    }
    return out;
}

std::u16string CDateTimePicker::CurrentFormat() const {
    if (!m_format.empty()) return m_format;
    DWORD s = Style();
    // This style has more than one bit and shares one with DTS_UPDOWN, so the whole mask must
    // match.
    if ((s & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
    if (s & DTS_LONGDATEFORMAT) return u"dddd, MMMM dd, yyyy";
    return u"M/d/yyyy";
}

RECT CDateTimePicker::CheckRect() const {
    RECT c;
    GetClientRect(Hwnd(), &c);
    int s = Scale(13);
    int top = (c.top + c.bottom - s) / 2;
    return HasCheck() ? RECT{c.left + Scale(3), top, c.left + Scale(3) + s, top + s} : RECT{0, 0, 0, 0};
}

RECT CDateTimePicker::ArrowRect() const {
    RECT c;
    GetClientRect(Hwnd(), &c);
    return RECT{c.right - Scale(16), c.top, c.right, c.bottom};
}

RECT CDateTimePicker::TextRect() const {
    RECT c;
    GetClientRect(Hwnd(), &c);
    RECT check = CheckRect();
    return RECT{(HasCheck() ? check.right : c.left) + Scale(4), c.top, ArrowRect().left, c.bottom};
}

// Measures ever longer prefixes and takes the first whose right edge lies beyond x. Literal text
// and points past the end give 0, which the mouse handler takes as no field; a point left of the
// text gets the first unit's tag.
int CDateTimePicker::FieldAt(int x) {
    std::vector<char> fields;
    std::u16string text = Format(m_time, CurrentFormat(), &fields);
    HDC dc = GetDC(Hwnd());
    HGDIOBJ old = SelectObject(dc, Font());
    int left = TextRect().left;
    int found = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        SIZE sz{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i + 1), &sz);
        if (x < left + sz.cx) {
            found = fields[i];
            break;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(Hwnd(), dc);
    return found;
}

// Reached only through SetNone and StepField, that is, from user input.
void CDateTimePicker::Changed() {
    NMDATETIMECHANGE nm{};
    nm.dwFlags = m_none ? GDT_NONE : GDT_VALID;
    nm.st = m_time;
    Notify(DTN_DATETIMECHANGE, &nm.nmhdr);
}

// An unchanged state sends nothing, so the parent hears only of real changes.
void CDateTimePicker::SetNone(bool none) {
    if (m_none != none) {
        m_none = none;
        Redraw();
        Changed();
    }
}

// Steps one field without carrying into the next: minute 59 plus 1 becomes 0 and the hour stays.
// The year stops at its limits, the same ones IsValid uses, while the others wrap. With the value
// switched off nothing changes.
void CDateTimePicker::StepField(int delta) {
    if (m_none) {
        return;
    }
    SYSTEMTIME t = m_time;
    auto wrap = [](int v, int lo, int hi) { return v < lo ? hi : v > hi ? lo : v; };
    switch (m_field) {
        case 'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999)); break;
        case 'M': t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12)); break;
        case 'd': t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth))); break;
        case 'H': t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23)); break;
        case 'm': t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59)); break;
        case 's': t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59)); break;
        default: return;
    }
    // A new month or year may lack the old day: 31 January stepped up a month becomes 28 or 29
    // February. The weekday is worked out after this, from the final date.
    t.wDay = static_cast<WORD>(std::min(static_cast<int>(t.wDay), DaysIn(t.wYear, t.wMonth)));
    t.wDayOfWeek = static_cast<WORD>(Weekday(t.wYear, t.wMonth, t.wDay));
    m_time = t;
    Redraw();
    Changed();
}

void CDateTimePicker::Paint(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    RECT frame = client;
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (HasCheck()) {
        RECT box = CheckRect();
        FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
        if (!m_none) {
            HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(2)), GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ old = SelectObject(dc, pen);
            int w = box.right - box.left;
            POINT pts[3] = {{box.left + w / 5, box.top + w / 2}, {box.left + w * 2 / 5, box.top + w * 7 / 10},
                            {box.left + w * 4 / 5, box.top + w / 4}};
            Polyline(dc, pts, 3);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    std::vector<char> fields;
    std::u16string text = Format(m_time, CurrentFormat(), &fields);
    RECT t = TextRect();
    SetBkMode(dc, TRANSPARENT);
    // Without focus, or with the value switched off, no field is highlighted.
    bool focused = GetFocus() == Hwnd() && !m_none;
    int x = t.left;
    int y = (t.top + t.bottom) / 2;
    TEXTMETRICW tm{};
    // The base class has already selected the control's font, so widths here match those FieldAt
    // measures.
    GetTextMetricsW(dc, &tm);
    y -= tm.tmHeight / 2;
    // Draw run by run so that the selected field can be highlighted.
    for (size_t i = 0; i < text.size();) {
        // A run ends where the tag changes. In h:mm:ss tt the hour and the AM/PM mark are separate
        // runs with the same tag, so both light up together.
        size_t j = i;
        while (j < text.size() && fields[j] == fields[i]) ++j;
        SIZE sz{};
        GetTextExtentPoint32W(dc, text.c_str() + i, static_cast<int>(j - i), &sz);
        bool sel = focused && fields[i] == m_field;
        if (sel) {
            RECT hl{x, y, x + sz.cx, y + tm.tmHeight};
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, GetSysColor(m_none ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TextOutW(dc, x, y, text.c_str() + i, static_cast<int>(j - i));
        x += sz.cx;
        i = j;
    }
    RECT a = ArrowRect();
    // The halves meet at the height where the mouse handler tells up from down.
    RECT up{a.left, a.top, a.right, (a.top + a.bottom) / 2}, down{a.left, up.bottom, a.right, a.bottom};
    FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &up, EDGE_RAISED, BF_RECT);
    DrawEdge(dc, &down, EDGE_RAISED, BF_RECT);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(m_none ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int k = 0; k < 2; ++k) {
        const RECT& r = k == 0 ? up : down;
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, s = std::max(2, Scale(3));
        // The sign flips the triangle: at -1 the base lies below the centre and the tip above it.
        int d = k == 0 ? -1 : 1;
        POINT tri[3] = {{cx - s, cy - d * s / 2}, {cx + s, cy - d * s / 2}, {cx, cy + d * s / 2}};
        Polygon(dc, tri, 3);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

LRESULT CDateTimePicker::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // The first field selected is the hour in a time picker and the day otherwise.
            m_field = (Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT ? 'H' : 'd';
            return 0;
        case DTM_GETSYSTEMTIME: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!st) return GDT_ERROR;
            // The caller's structure is left untouched when no value is set.
            if (HasCheck() && m_none) return GDT_NONE;
            *st = m_time;
            return GDT_VALID;
        }
        case DTM_SETSYSTEMTIME: {
            if (wParam == GDT_NONE) {
                // Without a check box the user could not switch the value back on, so no value is
                // refused.
                if (!HasCheck()) return FALSE;
                m_none = true;
                Redraw();
                return TRUE;
            }
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (wParam != GDT_VALID || !st || !IsValid(*st)) return FALSE;
            m_time = *st;
            // The caller's weekday is ignored and derived from the date, so the stored time stays
            // consistent.
            m_time.wDayOfWeek = static_cast<WORD>(Weekday(st->wYear, st->wMonth, st->wDay));
            m_none = false;
            Redraw();
            return TRUE;
        }
        case DTM_SETFORMATW:
            // A null or empty format clears the custom one, and CurrentFormat goes back to the
            // style's default.
            m_format = TextOf(reinterpret_cast<LPCWSTR>(lParam));
            Redraw();
            return TRUE;
        // Without this a dialog would use the arrow keys to move the focus between controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: Redraw(); return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(Hwnd());
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT box = CheckRect(), arrows = ArrowRect();
            // Widens the target around the small box. Without a check box this leaves a small area
            // at the corner, so HasCheck is tested as well.
            InflateRect(&box, Scale(3), Scale(3));
            if (HasCheck() && PtInRect(&box, pt)) {
                SetNone(!m_none);
            } else if (PtInRect(&arrows, pt)) {
                StepField(pt.y < (arrows.top + arrows.bottom) / 2 ? 1 : -1);
            } else if (int f = FieldAt(pt.x)) {
                m_field = static_cast<char>(f);
                // Picking a field switches the value on again, which also notifies the parent.
                if (m_none && HasCheck()) SetNone(false);
                Redraw();
            }
            return 0;
        }
        case WM_KEYDOWN: {
            static const char kDateOrder[] = "Mdy";
            switch (wParam) {
                case VK_UP: StepField(1); break;
                case VK_DOWN: StepField(-1); break;
                case VK_SPACE: if (HasCheck()) SetNone(!m_none); break;
                case VK_LEFT:
                case VK_RIGHT: {
                    std::vector<char> fields;
                    Format(m_time, CurrentFormat(), &fields);
                    std::string order;
                    // Lists each field once, in the order shown: M/d/yyyy gives Mdy, and h:mm:ss
                    // tt gives Hms, as the AM/PM mark repeats H.
                    for (char f : fields) if (f && order.find(f) == std::string::npos) order += f;
                    // A format of literal text alone has no fields, and the remainder below must
                    // not divide by 0.
                    if (order.empty()) order = kDateOrder;
                    size_t at = order.find(m_field);
                    // Moves around in a circle: in Mdy, right from y gives (2 + 1) % 3 = 0, M, and
                    // left from M gives (0 + 2) % 3 = 2, y. A field the format does not show
                    // starts again at the first.
                    at = at == std::string::npos ? 0 : (wParam == VK_RIGHT ? at + 1 : at + order.size() - 1) % order.size();
                    m_field = order[at];
                    Redraw();
                    break;
                }
                default: break;
            }
            return 0;
        }
        default: break;
    }
    return CControl::Proc(msg, wParam, lParam);
}

}  // namespace jux::controls

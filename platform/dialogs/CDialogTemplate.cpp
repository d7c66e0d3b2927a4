/*
 * Decodes a dialog template from raw bytes into a DialogTemplate with its items. Read takes the
 * fields in their stored order through one Reader, whose position and ok flag carry over from call
 * to call. Once a read fails the flag stays down and further Get calls return zero values, so the
 * header can be read without a test after each field. Read looks at the flag in the item loop and
 * at the end, and a failure gives nullopt instead of a partial template.
 */
#include "CDialogTemplate.h"

#include <cstring>

namespace jux::dialogs {
namespace {

// Reads little fields from the template; a known size bounds every read.
class Reader {
public:
    // Size 0 means unknown and becomes SIZE_MAX, so the bounds tests then pass for any real
    // template.
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size ? size : SIZE_MAX) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    // Rounds the offset from the template's start, not the address: 22 becomes 24, and 24 stays.
    void AlignTo(size_t n) { m_pos = (m_pos + n - 1) / n * n; }

    template <class T>
    T Get() {
        T v{};
        // AlignTo can step past the end, for example to 24 of 22 bytes. The unsigned subtraction
        // then wraps to a huge number, and the second comparison catches that.
        if (!m_ok || m_size - m_pos < sizeof(T) || m_pos > m_size) {
            m_ok = false;
            return v;
        }
        std::memcpy(&v, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }

    std::u16string String() {
        std::u16string s;
        for (;;) {
            auto c = Get<WORD>();
            if (!m_ok || c == 0) {
                return s;
            }
            // With an unknown size this cap is what stops a string that has no closing zero.
            if (s.size() > 4096) {
                m_ok = false;
                return s;
            }
            s += static_cast<char16_t>(c);
        }
    }

    // 0x0000: nothing; 0xFFFF: an ordinal; otherwise a string.
    void StringOrOrdinal(std::u16string* text, WORD* ordinal) {
        WORD first;
        if (!Peek(&first)) {
            return;
        }
        if (first == 0xFFFF) {
            Get<WORD>();
            // The ordinal is consumed even when the caller passes no place for it, so the next
            // field lines up.
            const WORD v = Get<WORD>();
            if (ordinal) {
                *ordinal = v;
            }
            return;
        }
        *text = String();
    }

    bool Peek(WORD* out) {
        const size_t at = m_pos;
        *out = Get<WORD>();
        // Only the position goes back; a failed read keeps the ok flag down.
        m_pos = at;
        return m_ok;
    }

    void Skip(size_t n) {
        // Needs a position not past the end, which holds after a successful Get.
        if (m_size - m_pos < n) {
            m_ok = false;
            return;
        }
        m_pos += n;
    }

    const BYTE* Here() const { return m_data + m_pos; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

std::u16string ClassFromAtom(WORD atom) {
    switch (atom) {
        case 0x80: return u"BUTTON";
        case 0x81: return u"EDIT";
        case 0x82: return u"STATIC";
        case 0x83: return u"LISTBOX";
        case 0x84: return u"SCROLLBAR";
        case 0x85: return u"COMBOBOX";
        default: return u"";
    }
}

}  // namespace

std::optional<DialogTemplate> DialogTemplate::Read(const void* data, size_t size) {
    if (!data) {
        return std::nullopt;
    }
    Reader r(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    t.style = r.Get<DWORD>();
    t.exStyle = r.Get<DWORD>();
    const WORD count = r.Get<WORD>();
    t.x = r.Get<short>();
    t.y = r.Get<short>();
    t.cx = r.Get<short>();
    t.cy = r.Get<short>();
    r.StringOrOrdinal(&t.menuName, &t.menuOrdinal);
    WORD classAtom = 0;
    // An ordinal class is read but not kept. The name stays empty, and CreateDialogFromData then
    // takes the standard dialog class.
    r.StringOrOrdinal(&t.className, &classAtom);
    t.title = r.String();
    // Size and face are stored only under this flag; reading them without it would shift the
    // items.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.Get<WORD>();
        t.faceName = r.String();
    }
    for (WORD i = 0; i < count && r.ok(); ++i) {
        r.AlignTo(4);
        DialogItem item;
        item.style = r.Get<DWORD>();
        item.exStyle = r.Get<DWORD>();
        item.x = r.Get<short>();
        item.y = r.Get<short>();
        item.cx = r.Get<short>();
        item.cy = r.Get<short>();
        item.id = r.Get<WORD>();
        WORD atom = 0;
        r.StringOrOrdinal(&item.className, &atom);
        if (atom) {
            item.className = ClassFromAtom(atom);
        }
        r.StringOrOrdinal(&item.title, &item.titleOrdinal);
        const WORD extra = r.Get<WORD>();
        if (extra && r.ok()) {
            // The start is noted first, but the bytes are copied only after Skip has confirmed
            // that they lie inside the data.
            const BYTE* at = r.Here();
            r.Skip(extra);
            if (r.ok()) {
                item.creationData.assign(at, at + extra);
            }
        }
        t.items.push_back(std::move(item));
    }
    if (!r.ok()) {
        return std::nullopt;
    }
    return t;
}

}  // namespace jux::dialogs

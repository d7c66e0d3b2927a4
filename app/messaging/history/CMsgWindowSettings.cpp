/*
 * Keeps the message window's options in step between the settings store, the fields, the font
 * handles and the owner window. The kKeys table ties each stored key to a field and a kind of
 * value, and Load and Save both walk it through Codec; the replies are stored apart, as one
 * property bag. Load sets the defaults first, so a missing key keeps its default, and makes the
 * fonts only after their records are read. The setters store a value and, where the window must
 * react, call Apply with a code for the part that changed.
 */
#include "CMsgWindowSettings.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "CPropertyBag.h"
#include "CSettingsManager.h"
#include "HIDPI.h"
#include "ServiceGuids.h"
#include "VolumeKeyHook.h"

namespace {

// The value goes through a local, so a failed read leaves the default in field. The unsigned cast
// makes a stored 0xFF read as 255 rather than -1.
void ReadFlag(CSettingsManager& store, const char16_t* key, int& field)
{
    char value = 0;
    if (store.ReadByte(GuiGuid, CJuxString(key), &value))
        field = static_cast<unsigned char>(value);
}

void ReadNumber(CSettingsManager& store, const char16_t* key, int& field)
{
    int value = 0;
    if (store.ReadDword(GuiGuid, CJuxString(key), &value))
        field = value;
}

void ReadText(CSettingsManager& store, const char16_t* key, CJuxString& field)
{
    CJuxString value;
    if (store.ReadString(GuiGuid, CJuxString(key), value))
        field = value;
}

// A stored record of 92 bytes or fewer over the default; a longer value
// does not fit and leaves the default.
void ReadFont(CSettingsManager& store, const char16_t* key, LOGFONTW& field)
{
    // Starts as a copy of the default, so a shorter stored record replaces only the leading bytes
    // and the rest keeps its default.
    LOGFONTW value = field;
    unsigned size = sizeof value;
    if (!store.ReadBinary(GuiGuid, CJuxString(key), &value, &size))
        return;
    // The stored bytes may fill the whole face name without a terminator, and later users read it
    // as a string.
    value.lfFaceName[LF_FACESIZE - 1] = 0;
    field = value;
}

void WriteFlag(CSettingsManager& store, const char16_t* key, int field)
{
    // Only the low 8 bits are stored: 256 would come back as 0.
    char value = static_cast<char>(field & 0xFF);
    store.WriteByte(GuiGuid, CJuxString(key), &value);
}

void WriteNumber(CSettingsManager& store, const char16_t* key, int field)
{
    store.WriteDword(GuiGuid, CJuxString(key), &field);
}

void WriteFont(CSettingsManager& store, const char16_t* key, const LOGFONTW& field)
{
    int size = sizeof field;
    store.WriteBinary(GuiGuid, CJuxString(key), &field, &size);
}

CJuxString Decimal(int value)
{
    // The longest int, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CJuxString(text, 65001);
}

}  // namespace

CMsgWindowSettings::CMsgWindowSettings(IMsgSettingsOwner* owner, CSettingsManager* settings)
    : owner(owner), m_settings(settings)
{
    headFont = DefaultFont(12, FW_BOLD);
    head2Font = DefaultFont(12, FW_NORMAL);
    textFont = DefaultFont(14, FW_NORMAL);
    editFont = textFont;
    Load();
}

CMsgWindowSettings::~CMsgWindowSettings()
{
    Save();
    // By reference, so the null is written back into m_fonts. Windows still using a handle from
    // the getters must be done with it by now.
    for (HFONT& font : m_fonts) {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
}

LOGFONTW CMsgWindowSettings::DefaultFont(int height, int weight)
{
    // Zeroed in full, because ReplaceFont compares records byte by byte, including what follows
    // the face name.
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Tahoma";
    std::memcpy(font.lfFaceName, face, sizeof face);
    return font;
}

int CMsgWindowSettings::ScaleFontHeight(int height)
{
    // Adding 48, half of 96, rounds to the nearest pixel: 14 at 120 dpi gives 1728 / 96 = 18. The
    // sign is set aside because division truncates toward zero, and -14 would otherwise give -17.
    int magnitude = (std::abs(height) * g_HIDPI_LogPixelsY + 48) / 96;
    return height < 0 ? -magnitude : magnitude;
}

// Resets fields only. The font handles still match the old records until CreateFonts runs, and the
// replies stay empty until the caller fills them.
void CMsgWindowSettings::SetDefaults()
{
    formatting = MsgFormatting{};
    formatting.ownName = CJuxString(u"I");
    editor = EditorOptions{};
    smilies = SmiliesOptions{};
    toolbar = ToolbarOptions{};
    replyOptions = ReplyOptions{};
    control = ControlOptions{};
    history = HistoryOptions{};
    headFont = DefaultFont(12, FW_BOLD);
    head2Font = DefaultFont(12, FW_NORMAL);
    textFont = DefaultFont(14, FW_NORMAL);
    editFont = textFont;
    replies.RemoveAll();
}

// Appends without clearing, so the list must be empty when this is called.
void CMsgWindowSettings::AddDefaultReplies()
{
    replies.Append(CJuxString(u"Привет"));
    replies.Append(CJuxString(u"Как дела?"));
    replies.Append(CJuxString(u"Пока"));
}

namespace {

// The 26 keys in the order they are read and written ("Replies" is last).
enum class KeyKind { Flag, Number, Text, Font };

// The pointer from field has lost its type, so kind must match the member: int for Flag and
// Number, CJuxString for Text, LOGFONTW for Font. The compiler does not check this.
struct KeySpec {
    const char16_t* key;
    KeyKind kind;
    void* (*field)(CMsgWindowSettings&);
};

// A lambda without captures converts to a plain function pointer, so one constant table serves
// every settings object.
#define JUX_FIELD(member) [](CMsgWindowSettings& s) -> void* { return &s.member; }
// One row is enough to have an option both loaded and saved. Changing a key's text orphans the
// value already stored under the old one.
const KeySpec kKeys[] = {
    {u"Show names", KeyKind::Flag, JUX_FIELD(formatting.showNames)},
    {u"Show time", KeyKind::Flag, JUX_FIELD(formatting.showTime)},
    {u"Msg from newl", KeyKind::Flag, JUX_FIELD(formatting.textOnNewLine)},
    {u"Your name", KeyKind::Text, JUX_FIELD(formatting.ownName)},
    {u"Max line", KeyKind::Number, JUX_FIELD(editor.maxLines)},
    {u"Show SB", KeyKind::Flag, JUX_FIELD(editor.showSendButton)},
    {u"SendOnEnter", KeyKind::Flag, JUX_FIELD(editor.sendOnEnter)},
    {u"Head font", KeyKind::Font, JUX_FIELD(headFont)},
    {u"Head2 font", KeyKind::Font, JUX_FIELD(head2Font)},
    {u"Text font", KeyKind::Font, JUX_FIELD(textFont)},
    {u"Edit font", KeyKind::Font, JUX_FIELD(editFont)},
    {u"Smailes Num", KeyKind::Number, JUX_FIELD(smilies.maxSmileys)},
    {u"DlgCompactMode", KeyKind::Flag, JUX_FIELD(smilies.compactDialog)},
    {u"Show TB", KeyKind::Flag, JUX_FIELD(toolbar.showToolbar)},
    {u"Show TB Smaily", KeyKind::Flag, JUX_FIELD(toolbar.showSmiliesButton)},
    {u"Show TB Send", KeyKind::Flag, JUX_FIELD(toolbar.showSendButton)},
    {u"SendRepliesImmediately", KeyKind::Flag, JUX_FIELD(replyOptions.sendImmediately)},
    {u"RepliesInContextMenu", KeyKind::Flag, JUX_FIELD(replyOptions.inContextMenu)},
    {u"CaretLeftRight", KeyKind::Flag, JUX_FIELD(control.caretLeftRight)},
    {u"CaretUpDown", KeyKind::Flag, JUX_FIELD(control.caretUpDown)},
    {u"VolumeForScroll", KeyKind::Flag, JUX_FIELD(control.volumeForScroll)},
    {u"Left key", KeyKind::Flag, JUX_FIELD(control.leftKey)},
    {u"Reverse keys", KeyKind::Flag, JUX_FIELD(control.reverseKeys)},
    {u"ShowHist", KeyKind::Flag, JUX_FIELD(history.showHistory)},
    {u"ShowHistNum", KeyKind::Number, JUX_FIELD(history.count)},
};
#undef JUX_FIELD

// How each kind of value is read into its field and written from it.
struct KeyCodec {
    void (*read)(CSettingsManager&, const char16_t*, void*);
    void (*write)(CSettingsManager&, const char16_t*, void*);
};

const KeyCodec& Codec(KeyKind kind)
{
    // Indexed by the value of KeyKind, so the entries must stay in the order Flag, Number, Text,
    // Font.
    static const KeyCodec codecs[] = {
        {[](CSettingsManager& s, const char16_t* k, void* f) { ReadFlag(s, k, *static_cast<int*>(f)); },
         [](CSettingsManager& s, const char16_t* k, void* f) { WriteFlag(s, k, *static_cast<int*>(f)); }},
        {[](CSettingsManager& s, const char16_t* k, void* f) { ReadNumber(s, k, *static_cast<int*>(f)); },
         [](CSettingsManager& s, const char16_t* k, void* f) { WriteNumber(s, k, *static_cast<int*>(f)); }},
        {[](CSettingsManager& s, const char16_t* k, void* f) { ReadText(s, k, *static_cast<CJuxString*>(f)); },
         [](CSettingsManager& s, const char16_t* k, void* f) {
             s.WriteString(GuiGuid, CJuxString(k), *static_cast<CJuxString*>(f));
         }},
        {[](CSettingsManager& s, const char16_t* k, void* f) { ReadFont(s, k, *static_cast<LOGFONTW*>(f)); },
         [](CSettingsManager& s, const char16_t* k, void* f) { WriteFont(s, k, *static_cast<LOGFONTW*>(f)); }},
    };
    return codecs[static_cast<int>(kind)];
}

}  // namespace

void CMsgWindowSettings::Load()
{
    // Calling Load again therefore drops changes not yet saved.
    SetDefaults();
    if (!m_settings) {
        CreateFonts();
        AddDefaultReplies();
        return;
    }
    CSettingsManager& store = *m_settings;
    for (const KeySpec& spec : kKeys)
        Codec(spec.kind).read(store, spec.key, spec.field(*this));
    // Must follow the loop: the handles are made from the records just read.
    CreateFonts();
    LoadReplies();
}

// A bag that was read, even an empty or damaged one, is the whole list; only
// a missing or unreadable value gives the three defaults.
void CMsgWindowSettings::LoadReplies()
{
    int size = 0;
    if (!m_settings->ReadSize(GuiGuid, CJuxString(u"Replies"), &size) || size < 0) {
        AddDefaultReplies();
        return;
    }
    std::vector<unsigned char> buffer;
    try {
        // The extra byte keeps data() a real pointer when the stored size is 0.
        buffer.resize(static_cast<size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    unsigned length = static_cast<unsigned>(size);
    if (!m_settings->ReadBinary(GuiGuid, CJuxString(u"Replies"), buffer.data(), &length)) {
        AddDefaultReplies();
        return;
    }
    CPropertyBag bag;
    // An empty value skips parsing and leaves the bag empty, so no replies are added.
    if (length > 0)
        bag.Parse(buffer.data(), length);
    for (unsigned i = 0; i < bag.GetCount(); ++i) {
        // Items are found by name, not position, and the first gap ends the list: with "0", "1"
        // and "3" stored, only two replies load.
        const CPropertyItem* item = bag.Find(Decimal(static_cast<int>(i)));
        if (!item)
            break;
        replies.Append(item->GetString());
    }
}

void CMsgWindowSettings::Save()
{
    if (!m_settings)
        return;
    CSettingsManager& store = *m_settings;
    for (const KeySpec& spec : kKeys)
        Codec(spec.kind).write(store, spec.key, spec.field(*this));
    SaveReplies();
}

// Writes the bag even when there are no replies, so a list the user emptied stays empty at the
// next start instead of getting the defaults back.
void CMsgWindowSettings::SaveReplies()
{
    CPropertyBag bag;
    for (int i = 0; i < replies.Count(); ++i) {
        CPropertyItem item(Decimal(i), nullptr, 0);
        item.SetString(replies[i]);
        // Stops rather than skips, since LoadReplies would not read past a missing number.
        if (!bag.Insert(item))
            break;
    }
    std::vector<unsigned char> buffer(bag.GetSerializedSize() + 1);
    int size = static_cast<int>(bag.Serialize(buffer.data(), static_cast<unsigned>(buffer.size())));
    m_settings->WriteBinary(GuiGuid, CJuxString(u"Replies"), buffer.data(), &size);
}

void CMsgWindowSettings::CreateFonts()
{
    // In the order of FontSlot, because the slot number picks the record.
    const LOGFONTW* records[FontCount] = {&headFont, &head2Font, &textFont, &editFont};
    for (int slot = 0; slot < FontCount; ++slot) {
        // Lets Load run more than once without leaking fonts; handles fetched earlier become
        // invalid.
        if (m_fonts[slot])
            DeleteObject(m_fonts[slot]);
        m_fonts[slot] = CreateScaledFont(*records[slot]);
    }
}

HFONT CMsgWindowSettings::CreateScaledFont(const LOGFONTW& font)
{
    // Scales a copy. If the stored height were scaled, each save and load at 144 dpi would enlarge
    // the font again: 12, 18, 27.
    LOGFONTW scaled = font;
    scaled.lfHeight = ScaleFontHeight(scaled.lfHeight);
    return CreateFontIndirectW(&scaled);
}

// stored is the member itself, so assigning to it updates the settings. The new handle is in place
// before Apply, and the owner must fetch it again because the old one is already deleted.
void CMsgWindowSettings::ReplaceFont(FontSlot slot, LOGFONTW& stored, const LOGFONTW& font, int apply)
{
    if (std::memcmp(&stored, &font, sizeof font) == 0)
        return;
    stored = font;
    if (m_fonts[slot])
        DeleteObject(m_fonts[slot]);
    m_fonts[slot] = CreateScaledFont(stored);
    Apply(apply);
}

// The codes used here are 1 for formatting and the log's fonts, 2 for the input and its font, 3
// for the toolbar and 4 for key control.
void CMsgWindowSettings::Apply(int what)
{
    if (owner)
        owner->ApplySettings(what);
}

void CMsgWindowSettings::SetFormatting(const MsgFormatting& value)
{
    if (formatting == value)
        return;
    formatting = value;
    Apply(1);
}

void CMsgWindowSettings::SetHeadFont(const LOGFONTW& font) { ReplaceFont(Head, headFont, font, 1); }
void CMsgWindowSettings::SetHead2Font(const LOGFONTW& font) { ReplaceFont(Head2, head2Font, font, 1); }
void CMsgWindowSettings::SetTextFont(const LOGFONTW& font) { ReplaceFont(Text, textFont, font, 1); }
void CMsgWindowSettings::SetEditFont(const LOGFONTW& font) { ReplaceFont(Edit, editFont, font, 2); }

void CMsgWindowSettings::SetEditorOptions(const EditorOptions& value)
{
    // Worked out before the assignment overwrites the old values. A change of sendOnEnter alone is
    // stored without a new layout.
    bool relayout = value.maxLines != editor.maxLines || value.showSendButton != editor.showSendButton;
    editor = value;
    if (relayout)
        Apply(2);
}

// Stored without Apply, so the owner is not told of the change.
void CMsgWindowSettings::SetSmiliesOptions(const SmiliesOptions& value) { smilies = value; }

void CMsgWindowSettings::SetToolbarOptions(const ToolbarOptions& value)
{
    if (toolbar == value)
        return;
    toolbar = value;
    Apply(3);
}

void CMsgWindowSettings::SetControlOptions(const ControlOptions& value)
{
    // Comes before the equality test, so the target is refreshed even when no option changed, for
    // instance after the owner's window did.
    SetVolumeScrollTarget(value.volumeForScroll && owner ? owner->GetVolumeScrollWindow() : nullptr);
    if (control == value)
        return;
    control = value;
    Apply(4);
}

void CMsgWindowSettings::SetHistoryOptions(const HistoryOptions& value) { history = value; }

void CMsgWindowSettings::AddRepliesToMenu(CJuxArray<CMenuItemInfo>& items, int firstId) const
{
    for (int i = 0; i < replies.Count(); ++i)
        items.Append(CMenuItemInfo(replies[i], static_cast<DWORD>(firstId + i), 0));
}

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

bool ReadFlag(CSettingsManager& store, const char16_t* key, int& field)
{
    char value = 0;
    if (!store.ReadByte(GuiGuid, CJuxString(key), &value))
        return false;
    field = static_cast<unsigned char>(value);
    return true;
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
    LOGFONTW value = field;
    unsigned size = sizeof value;
    if (!store.ReadBinary(GuiGuid, CJuxString(key), &value, &size))
        return;
    value.lfFaceName[LF_FACESIZE - 1] = 0;
    field = value;
}

void WriteFlag(CSettingsManager& store, const char16_t* key, int field)
{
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
    for (HFONT& font : m_fonts) {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
}

LOGFONTW CMsgWindowSettings::DefaultFont(int height, int weight)
{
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
    int magnitude = (std::abs(height) * g_HIDPI_LogPixelsY + 48) / 96;
    return height < 0 ? -magnitude : magnitude;
}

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

void CMsgWindowSettings::AddDefaultReplies()
{
    replies.Append(CJuxString(u"Привет"));
    replies.Append(CJuxString(u"Как дела?"));
    replies.Append(CJuxString(u"Пока"));
}

void CMsgWindowSettings::Load()
{
    SetDefaults();
    if (!m_settings) {
        CreateFonts();
        AddDefaultReplies();
        return;
    }
    CSettingsManager& store = *m_settings;
    ReadFlag(store, u"Show names", formatting.showNames);
    ReadFlag(store, u"Show time", formatting.showTime);
    ReadFlag(store, u"Msg from newl", formatting.textOnNewLine);
    ReadText(store, u"Your name", formatting.ownName);
    ReadNumber(store, u"Max line", editor.maxLines);
    ReadFlag(store, u"Show SB", editor.showSendButton);
    ReadFlag(store, u"SendOnEnter", editor.sendOnEnter);
    ReadFont(store, u"Head font", headFont);
    ReadFont(store, u"Head2 font", head2Font);
    ReadFont(store, u"Text font", textFont);
    ReadFont(store, u"Edit font", editFont);
    CreateFonts();
    ReadNumber(store, u"Smailes Num", smilies.maxSmileys);
    ReadFlag(store, u"DlgCompactMode", smilies.compactDialog);
    ReadFlag(store, u"Show TB", toolbar.showToolbar);
    ReadFlag(store, u"Show TB Smaily", toolbar.showSmiliesButton);
    ReadFlag(store, u"Show TB Send", toolbar.showSendButton);
    ReadFlag(store, u"SendRepliesImmediately", replyOptions.sendImmediately);
    ReadFlag(store, u"RepliesInContextMenu", replyOptions.inContextMenu);
    ReadFlag(store, u"CaretLeftRight", control.caretLeftRight);
    ReadFlag(store, u"CaretUpDown", control.caretUpDown);
    ReadFlag(store, u"VolumeForScroll", control.volumeForScroll);
    ReadFlag(store, u"Left key", control.leftKey);
    ReadFlag(store, u"Reverse keys", control.reverseKeys);
    ReadFlag(store, u"ShowHist", history.showHistory);
    ReadNumber(store, u"ShowHistNum", history.count);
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
    if (length > 0)
        bag.Parse(buffer.data(), length);
    for (unsigned i = 0; i < bag.GetCount(); ++i) {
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
    WriteFlag(store, u"Show names", formatting.showNames);
    WriteFlag(store, u"Show time", formatting.showTime);
    WriteFlag(store, u"Msg from newl", formatting.textOnNewLine);
    store.WriteString(GuiGuid, CJuxString(u"Your name"), formatting.ownName);
    WriteNumber(store, u"Max line", editor.maxLines);
    WriteFlag(store, u"Show SB", editor.showSendButton);
    WriteFlag(store, u"SendOnEnter", editor.sendOnEnter);
    WriteFont(store, u"Head font", headFont);
    WriteFont(store, u"Head2 font", head2Font);
    WriteFont(store, u"Text font", textFont);
    WriteFont(store, u"Edit font", editFont);
    WriteNumber(store, u"Smailes Num", smilies.maxSmileys);
    WriteFlag(store, u"DlgCompactMode", smilies.compactDialog);
    WriteFlag(store, u"Show TB", toolbar.showToolbar);
    WriteFlag(store, u"Show TB Smaily", toolbar.showSmiliesButton);
    WriteFlag(store, u"Show TB Send", toolbar.showSendButton);
    WriteFlag(store, u"SendRepliesImmediately", replyOptions.sendImmediately);
    WriteFlag(store, u"RepliesInContextMenu", replyOptions.inContextMenu);
    WriteFlag(store, u"CaretLeftRight", control.caretLeftRight);
    WriteFlag(store, u"CaretUpDown", control.caretUpDown);
    WriteFlag(store, u"VolumeForScroll", control.volumeForScroll);
    WriteFlag(store, u"Left key", control.leftKey);
    WriteFlag(store, u"Reverse keys", control.reverseKeys);
    WriteFlag(store, u"ShowHist", history.showHistory);
    WriteNumber(store, u"ShowHistNum", history.count);
    SaveReplies();
}

void CMsgWindowSettings::SaveReplies()
{
    CPropertyBag bag;
    for (int i = 0; i < replies.Count(); ++i) {
        CPropertyItem item(Decimal(i), nullptr, 0);
        item.SetString(replies[i]);
        if (!bag.Insert(item))
            break;
    }
    std::vector<unsigned char> buffer(bag.GetSerializedSize() + 1);
    int size = static_cast<int>(bag.Serialize(buffer.data(), static_cast<unsigned>(buffer.size())));
    m_settings->WriteBinary(GuiGuid, CJuxString(u"Replies"), buffer.data(), &size);
}

void CMsgWindowSettings::CreateFonts()
{
    const LOGFONTW* records[FontCount] = {&headFont, &head2Font, &textFont, &editFont};
    for (int slot = 0; slot < FontCount; ++slot) {
        if (m_fonts[slot])
            DeleteObject(m_fonts[slot]);
        LOGFONTW scaled = *records[slot];
        scaled.lfHeight = ScaleFontHeight(scaled.lfHeight);
        m_fonts[slot] = CreateFontIndirectW(&scaled);
    }
}

void CMsgWindowSettings::ReplaceFont(FontSlot slot, LOGFONTW& stored, const LOGFONTW& font, int apply)
{
    if (std::memcmp(&stored, &font, sizeof font) == 0)
        return;
    stored = font;
    if (m_fonts[slot])
        DeleteObject(m_fonts[slot]);
    LOGFONTW scaled = stored;
    scaled.lfHeight = ScaleFontHeight(scaled.lfHeight);
    m_fonts[slot] = CreateFontIndirectW(&scaled);
    Apply(apply);
}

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
    bool relayout = value.maxLines != editor.maxLines || value.showSendButton != editor.showSendButton;
    editor = value;
    if (relayout)
        Apply(2);
}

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

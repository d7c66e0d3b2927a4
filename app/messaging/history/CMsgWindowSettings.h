// The message window's options: formatting of the chat log, the four fonts,
// the input, smileys, the bottom toolbar, predefined replies, soft keys and
// key use, and history in new tabs. 26 keys in the GuiGuid section of the
// settings store, read by the constructor and written by the destructor.
//
// The record owns the four font handles, made from copies of the stored
// records scaled to the screen's vertical density (the stored lfHeight stays
// in 96-dpi pixels); readers take the handles through the getters and must
// not delete them. A setter that changes a font replaces its handle.
//
// Threads: GUI thread only; no lock.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "CMenuItemInfo.h"
#include "IMsgSettingsOwner.h"
#include "MsgWindowOptions.h"

class CSettingsManager;

class CMsgWindowSettings {
public:
    // Keeps the owner (may be null: nothing is re-applied and the volume keys
    // get no target) and loads from the store (null: every default).
    CMsgWindowSettings(IMsgSettingsOwner* owner, CSettingsManager* settings);
    // Saves, then deletes the fonts.
    ~CMsgWindowSettings();
    CMsgWindowSettings(const CMsgWindowSettings&) = delete;
    CMsgWindowSettings& operator=(const CMsgWindowSettings&) = delete;

    void Load();
    void Save();

    void SetFormatting(const MsgFormatting& value);
    void SetHeadFont(const LOGFONTW& font);
    void SetHead2Font(const LOGFONTW& font);
    void SetTextFont(const LOGFONTW& font);
    void SetEditFont(const LOGFONTW& font);
    void SetEditorOptions(const EditorOptions& value);
    void SetSmiliesOptions(const SmiliesOptions& value);
    void SetToolbarOptions(const ToolbarOptions& value);
    // Always points the volume keys at the owner's window (or at none when
    // volumeForScroll is off), then stores and re-applies what changed.
    void SetControlOptions(const ControlOptions& value);
    void SetHistoryOptions(const HistoryOptions& value);

    // One plain item per reply, command ids firstId + index.
    void AddRepliesToMenu(CJuxArray<CMenuItemInfo>& items, int firstId) const;

    HFONT GetHeadFontHandle() const { return m_fonts[Head]; }
    HFONT GetHead2FontHandle() const { return m_fonts[Head2]; }
    HFONT GetTextFontHandle() const { return m_fonts[Text]; }
    HFONT GetEditFontHandle() const { return m_fonts[Edit]; }

    // sign(h) * ((|h| * dpi + 48) / 96) with the screen's vertical density.
    static int ScaleFontHeight(int height);
    // A new font of that record, its height scaled; the caller deletes it.
    static HFONT CreateScaledFont(const LOGFONTW& font);
    static LOGFONTW DefaultFont(int height, int weight);

    IMsgSettingsOwner* owner;
    MsgFormatting formatting;
    EditorOptions editor;
    SmiliesOptions smilies;
    ToolbarOptions toolbar;
    ReplyOptions replyOptions;
    ControlOptions control;
    HistoryOptions history;
    LOGFONTW headFont;
    LOGFONTW head2Font;
    LOGFONTW textFont;
    LOGFONTW editFont;
    // The settings sheet's Replies page writes these two directly.
    CJuxArray<CJuxString> replies{10};

private:
    enum FontSlot { Head, Head2, Text, Edit, FontCount };

    void SetDefaults();
    void LoadReplies();
    void SaveReplies();
    void AddDefaultReplies();
    void CreateFonts();
    void ReplaceFont(FontSlot slot, LOGFONTW& stored, const LOGFONTW& font, int apply);
    void Apply(int what);

    CSettingsManager* m_settings;
    HFONT m_fonts[FontCount] = {};
};

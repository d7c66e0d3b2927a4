// The appearance manager: the interface language, the chosen skin with the
// list of known skins and their colour schemes, the chosen smiley set, and
// the image service of skin and plug-in pictures with the skin's background.
//
// It registers itself under AppearanceGuid; plug-ins reach its image service
// (CImageService, the first base, at the same address as the manager) and
// the program's modules reach the manager through Instance().
//
// Threads: construction, ApplySettings, the lists, the colour operations and
// destruction run on the GUI thread. GetString may be called from any thread
// while the GUI thread switches the language: the pack is swapped under an
// exclusive lock. The image service operations may be called from any thread
// (the image table has its own lock; the background brush lock is taken
// before it).
//
// Smiley sets: the manager keeps the chosen set's name and the text-smileys
// mode, falls back to the default set when the chosen folder lacks its
// definition file, and tells the message window around a change. Loading
// the set itself belongs to the smiley-set module.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <windows.h>

#include "AppearanceSettings.h"
#include "CImageService.h"
#include "CImageTable.h"
#include "CJuxArray.h"
#include "CJuxString.h"
#include "CLocalization.h"
#include "CSkinList.h"
#include "CSmileySet.h"
#include "ColorScheme.h"
#include "JUX_GUID.h"

namespace Services {
class CServicesManager;
}
class CSettingsManager;

// What the manager asks of other modules; the defaults reach them through the
// services manager. Every hook may be left empty.
struct AppearanceManagerHooks {
    // Name of the protocol plug-in with that GUID and its folder (with a
    // trailing separator); false when no plug-in has that GUID.
    std::function<bool(const JUX_GUID& protocol, CJuxString& name, CJuxString& folder)> findProtocol;
    // Stops every smiley animation before the smiley set is replaced.
    std::function<void()> stopAnimations;
    // Tells the user of a skin or smiley picture that was skipped; any thread.
    std::function<void(const CJuxString& text)> notifyWarning;
};

class CAppearanceManager final : public CImageService {
public:
    static constexpr char16_t DefaultSkin[] = u"Jux PDA skin";
    static constexpr char16_t DefaultSmileys[] = u"Jux PDA smilies";
    static constexpr char16_t DefaultLanguage[] = u"English";

    // programDir defaults to GetAppDir() and must end with a separator.
    explicit CAppearanceManager(Services::CServicesManager* services, const CJuxString* programDir = nullptr,
                                AppearanceManagerHooks hooks = {});
    ~CAppearanceManager();
    CAppearanceManager(const CAppearanceManager&) = delete;
    CAppearanceManager& operator=(const CAppearanceManager&) = delete;

    // The one manager of the program, null before it is made and after it is gone.
    static CAppearanceManager* Instance();

    // Image service.
    int DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                  BYTE alpha) override;
    int AddImage(JUX_GUID protocol, const CJuxString& fileName) override;
    void ReleaseImage(unsigned index) override;
    HBRUSH GetBackgroundBrush(int index) override;
    HBITMAP CreateBackgroundBitmap(int index, HWND wnd) override;

    // Text of the main program's language pack; false when it has none.
    bool GetString(int id, CJuxString& out);
    // Text of the main program's language pack, or `english` when it has none.
    CJuxString Text(int id, const char16_t* english);
    // The same through Instance(); `english` while there is no manager.
    static CJuxString TextOf(int id, const char16_t* english);
    // Tells the user, as the manager's own warnings are told; any thread.
    void Warn(const CJuxString& text);
    // What the chat is drawn on when the skin has no background picture to
    // show: white, or black behind a light message text colour.
    COLORREF PlainBackground();
    // The language in use; safe from any thread.
    CJuxString GetLanguage();

    const AppearanceSettings& GetSettings() const { return m_settings; }
    // The current smiley set once its loader has finished (empty in
    // text-smileys mode). Never null after construction. The pointer stays
    // good only until the GUI thread replaces the set: other threads use
    // AcquireSmileySet.
    CSmileySet* GetSmileySet();
    // The same, shared: the set lives on while the caller holds it, even
    // when a settings change replaces it meanwhile. Any thread.
    std::shared_ptr<CSmileySet> AcquireSmileySet();
    void ApplySettings(const AppearanceSettings& settings);
    // The colours of the current skin, read at paint time. Never null.
    const ColorScheme* GetColorScheme() const { return m_colorScheme; }

    // The first stored colours of the skin, or its icolors.ini.
    bool GetSkinColors(const CJuxString& skin, COLORREF colors[21]);
    // Stores the colours of the skin (a new entry when it has none); 1.
    int SetSkinColors(const CJuxString& skin, const COLORREF colors[21]);

    // The colour-set file operations of the colour-scheme editor.
    static bool ReadSkinColors(const CJuxString& skin, COLORREF colors[21]);
    static bool ReadColorsFile(const WCHAR* path, COLORREF colors[21]);
    static bool WriteColorsFile(const WCHAR* path, const COLORREF colors[21]);

    // Append new heap copies of the names (free each with delete[]); false
    // when the folder search finds nothing at all.
    bool ListSkins(CJuxArray<WCHAR*>& out);
    bool ListSmileySets(CJuxArray<WCHAR*>& out);
    bool ListLanguages(CJuxArray<WCHAR*>& out);

    // Wiring done by start-up once the other modules exist.
    // The id of "Lan changed", which the GUI client declares.
    void SetLanguageChangedEvent(int eventId) { m_langChangedEvent = eventId; }
    // The message window told about smiley-set changes.
    void SetMessageWindow(HWND wnd) { m_messageWindow = wnd; }

    // Writes the settings and the skins' colours to the settings store,
    // which saves them soon; the destructor writes them too.
    void SaveSettings();

    // Image table, for the program's own checks.
    CImageTable& GetImageTable() { return m_images; }

private:
    void LoadSettings();
    // Folders under Skins that hold a colour file; false when Skins is missing or empty.
    bool FindSkinFolders(std::vector<CJuxString>& out);
    void SelectDefaultSkin();
    void PointAtCurrentSkin();
    void ChooseSmileySet();
    void ApplySmileys(const AppearanceSettings& s);
    void CreateSmileySet();
    // Swaps in the new set (may be null); the old one goes with its last holder.
    void SetSmileySet(std::shared_ptr<CSmileySet> set);
    void ReplaceSmileySet();
    void ChangeLanguage(const CJuxString& language);
    void SendSmiliesChanged(WPARAM phase);
    HBRUSH BuildBackgroundBrush();
    CSettingsManager* GetSettingsStore();
    CSkinList::ColorReader ColorReader() const;
    bool FindProtocol(const JUX_GUID& protocol, CJuxString& name, CJuxString& folder);

    Services::CServicesManager* m_services;
    AppearanceManagerHooks m_hooks;
    CJuxString m_programDir;
    int m_clientId = 0;
    AppearanceSettings m_settings;
    CSkinList m_skins;
    const ColorScheme* m_colorScheme = nullptr;
    CImageTable m_images;
    std::mutex m_brushLock;
    HBRUSH m_background = nullptr;
    std::shared_mutex m_langLock;
    std::unique_ptr<CLocalization> m_localization;
    int m_langChangedEvent = 0;
    HWND m_messageWindow = nullptr;
    // Guards m_smileySet while it is handed out or replaced.
    std::mutex m_smileyLock;
    std::shared_ptr<CSmileySet> m_smileySet;
};

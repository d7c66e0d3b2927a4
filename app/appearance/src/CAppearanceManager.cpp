// Construction, settings, language, skins and smiley-set choice.
#include "CAppearanceManager.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "AppDir.h"
#include "AppearanceMessages.h"
#include "AppearancePaths.h"
#include "CEventArgString.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ColorsFile.h"
#include "ServiceGuids.h"

namespace {

std::atomic<CAppearanceManager*> g_instance{nullptr};

const CJuxString KeySkin(u"Skin");
// The store is read and written by these exact spellings; a renamed key would lose the saved
// value.
const CJuxString KeySmileys(u"Smailes");
const CJuxString KeyTextSmileys(u"Text Smailes");
const CJuxString KeyLanguage(u"Lang");
const CJuxString KeySkins(u"Skins");

CJuxString ProgramDirOr(const CJuxString* programDir)
{
    return programDir ? *programDir : GetAppDir();
}

WCHAR* HeapCopy(const CJuxString& text)
{
    auto* copy = new (std::nothrow) WCHAR[text.GetLength() + 1];
    if (!copy)
        return nullptr;
    if (text.GetLength() > 0)
        std::memcpy(copy, text.GetUnits(), sizeof(WCHAR) * text.GetLength());
    copy[text.GetLength()] = 0;
    return copy;
}

// Names of the folder search `pattern`, each kept when `keep` holds; false
// when the search finds nothing at all.
template <class Keep>
bool SearchNames(const CJuxString& pattern, std::vector<CJuxString>& out, Keep keep)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE || !find)
        return false;
    do {
        CJuxString name(data.cFileName);
        if (keep(name, data))
            out.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

// A name whose copy cannot be allocated is left out. The result only passes on the search outcome,
// so true does not promise that a name was appended.
bool AppendCopies(const std::vector<CJuxString>& names, bool found, CJuxArray<WCHAR*>& out)
{
    for (const CJuxString& name : names) {
        if (WCHAR* copy = HeapCopy(name))
            out.Append(copy);
    }
    return found;
}

}  // namespace

CAppearanceManager::CAppearanceManager(Services::CServicesManager* services, const CJuxString* programDir,
                                       AppearanceManagerHooks hooks)
    : m_services(services), m_hooks(std::move(hooks)), m_programDir(ProgramDirOr(programDir)),
      m_images(m_programDir)
{
    LoadSettings();
    m_images.InitSkinImages();
    // The callback looks its text up when a warning is made, not here; while m_localization is
    // still null, Text gives the English wording.
    m_images.SetFallback(CJuxString(DefaultSkin), m_hooks.notifyWarning,
                         [this](int id, const char16_t* english) { return Text(id, english); });
    m_images.SetSkin(m_settings.skin);

    m_localization = std::make_unique<CLocalization>(m_programDir + CJuxString(u"Langs"), CJuxString(u"Jux_"));
    m_localization->ChangeLang(m_settings.language);
    // Reads back the language the pack reports, so the settings name what is in use rather than
    // what was asked for.
    m_localization->GetCurLang(m_settings.language);

    ChooseSmileySet();
    CreateSmileySet();
    // Others see the manager only once it is whole.
    if (m_services)
        m_clientId = m_services->RegisterClient(AppearanceGuid, static_cast<CImageService*>(this));
    g_instance.store(this);
}

// Access through Instance() and the services is withdrawn before the parts go. The settings are
// saved while the skin list is still filled, since after RemoveAll there would be no colours left
// to write.
CAppearanceManager::~CAppearanceManager()
{
    CAppearanceManager* self = this;
    // Clears the pointer only if it still names this object, so another manager stored since then
    // stays reachable.
    g_instance.compare_exchange_strong(self, nullptr);
    if (m_services && m_clientId)
        m_services->UnregisterClient(m_clientId);
    SaveSettings();
    // Points into an entry of m_skins, so it is cleared before the entries go.
    m_colorScheme = nullptr;
    m_skins.RemoveAll();
    m_images.ReleaseAll();
    {
        std::lock_guard<std::mutex> guard(m_brushLock);
        if (m_background)
            DeleteObject(m_background);
        m_background = nullptr;
    }
    std::unique_lock<std::shared_mutex> lang(m_langLock);
    m_localization.reset();
}

CAppearanceManager* CAppearanceManager::Instance()
{
    return g_instance.load();
}

CSettingsManager* CAppearanceManager::GetSettingsStore()
{
    return m_services ? static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)) : nullptr;
}

// The callable holds its own copy of the program folder and so does not depend on the manager's
// lifetime. The leading :: picks the free function over the static member of the same name.
CSkinList::ColorReader CAppearanceManager::ColorReader() const
{
    CJuxString programDir = m_programDir;
    return [programDir](const CJuxString& skin, COLORREF colors[21]) {
        return ::ReadSkinColors(programDir, skin, colors);
    };
}

// Starts from the defaults and lets each stored value that can be read replace its own, so one
// missing key does not disturb the others. Whichever path is taken, m_colorScheme is set on
// return.
void CAppearanceManager::LoadSettings()
{
    CSettingsManager* store = GetSettingsStore();
    m_settings.skin = DefaultSkin;
    m_settings.smileys = DefaultSmileys;
    m_settings.textSmileys = 0;
    m_settings.language = DefaultLanguage;
    if (!store) {
        SelectDefaultSkin();
        return;
    }
    CJuxString text;
    if (store->ReadString(AppearanceGuid, KeySkin, text))
        m_settings.skin = text;
    if (store->ReadString(AppearanceGuid, KeySmileys, text))
        m_settings.smileys = text;
    if (store->ReadString(AppearanceGuid, KeyLanguage, text))
        m_settings.language = text;
    char textSmileys = 0;
    if (store->ReadByte(AppearanceGuid, KeyTextSmileys, &textSmileys))
        m_settings.textSmileys = textSmileys != 0 ? 1 : 0;

    int size = 0;
    if (store->ReadSize(AppearanceGuid, KeySkins, &size) && size > 0) {
        std::vector<unsigned char> buffer(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        if (store->ReadBinary(AppearanceGuid, KeySkins, buffer.data(), &length))
            m_skins.Load(buffer.data(), length, ColorReader());
    }
    if (SkinEntry* entry = m_skins.Find(m_settings.skin))
        m_colorScheme = &entry->colors;

    std::vector<CJuxString> folders;
    FindSkinFolders(folders);
    // If the current scheme belongs to an entry being dropped, the pointer would dangle; the
    // callback clears it, and the default skin is chosen below.
    m_skins.Prune(folders, [this](SkinEntry* entry) {
        if (&entry->colors == m_colorScheme)
            m_colorScheme = nullptr;
    });
    if (!m_colorScheme)
        SelectDefaultSkin();
}

// Tries the default skin's stored entry, then the first entry in the list, and last a new entry
// read from the default folder. The setting follows the entry taken, so SaveSettings later writes
// the replacement, not the earlier choice.
void CAppearanceManager::SelectDefaultSkin()
{
    m_settings.skin = DefaultSkin;
    if (SkinEntry* entry = m_skins.Find(m_settings.skin)) {
        m_colorScheme = &entry->colors;
    } else if (SkinEntry* first = m_skins.GetAt(0)) {
        m_settings.skin = first->name;
        m_colorScheme = &first->colors;
    } else {
        m_colorScheme = &m_skins.AppendFromFolder(m_settings.skin, ColorReader())->colors;
    }
}

// Stored colours win over the skin folder, which is read only when the list has no entry.
// ApplySettings calls this even when the skin is unchanged, so the pointer is looked up afresh.
void CAppearanceManager::PointAtCurrentSkin()
{
    SkinEntry* entry = m_skins.Find(m_settings.skin);
    if (!entry)
        entry = m_skins.AppendFromFolder(m_settings.skin, ColorReader());
    m_colorScheme = &entry->colors;
}

void CAppearanceManager::SaveSettings()
{
    CSettingsManager* store = GetSettingsStore();
    if (!store)
        return;
    store->WriteString(AppearanceGuid, KeySkin, m_settings.skin);
    store->WriteString(AppearanceGuid, KeySmileys, m_settings.smileys);
    store->WriteString(AppearanceGuid, KeyLanguage, m_settings.language);
    const char textSmileys = m_settings.textSmileys ? 1 : 0;
    store->WriteByte(AppearanceGuid, KeyTextSmileys, &textSmileys);
    std::vector<unsigned char> skins = m_skins.Serialize();
    const int size = static_cast<int>(skins.size());
    store->WriteBinary(AppearanceGuid, KeySkins, skins.data(), &size);
}

// Works on the differences from the current record. The scheme pointer is renewed last because it
// is looked up by the skin name set above.
void CAppearanceManager::ApplySettings(const AppearanceSettings& s)
{
    // A skin name that is not one folder name is ignored.
    if (s.skin != m_settings.skin && AppearancePaths::IsPlainName(s.skin)) {
        m_settings.skin = s.skin;
        m_images.SetSkin(m_settings.skin);
    }
    if (s.language != m_settings.language)
        ChangeLanguage(s.language);
    ApplySmileys(s);
    PointAtCurrentSkin();
}

// Switches the pack, then takes the language the pack reports as the new setting. A failed switch
// leaves the setting alone, and one that ends on the same language fires no event.
void CAppearanceManager::ChangeLanguage(const CJuxString& language)
{
    CJuxString current;
    {
        std::unique_lock<std::shared_mutex> guard(m_langLock);
        if (!m_localization || !m_localization->ChangeLang(language) || !m_localization->GetCurLang(current))
            return;
    }
    {
        // GetLanguage reads this setting from other threads under the shared lock, so writing it
        // needs the exclusive one.
        std::unique_lock<std::shared_mutex> guard(m_langLock);
        if (current == m_settings.language)
            return;
        m_settings.language = current;
    }
    // Fired with the lock released: a handler asking for text takes the shared lock, and one
    // thread must not lock this mutex twice.
    if (m_services && m_langChangedEvent)
        m_services->FireEvent(m_langChangedEvent, CreateStringEventArg(current), nullptr, false);
}

bool CAppearanceManager::GetString(int id, CJuxString& out)
{
    std::shared_lock<std::shared_mutex> guard(m_langLock);
    return m_localization && m_localization->GetString(id, out);
}

CJuxString CAppearanceManager::Text(int id, const char16_t* english)
{
    CJuxString text;
    return GetString(id, text) ? text : CJuxString(english);
}

CJuxString CAppearanceManager::TextOf(int id, const char16_t* english)
{
    CAppearanceManager* appearance = Instance();
    return appearance ? appearance->Text(id, english) : CJuxString(english);
}

void CAppearanceManager::Warn(const CJuxString& text)
{
    if (m_hooks.notifyWarning)
        m_hooks.notifyWarning(text);
}

CJuxString CAppearanceManager::GetLanguage()
{
    std::shared_lock<std::shared_mutex> guard(m_langLock);
    return m_settings.language;
}

// The name changes only when the default set can really be used. If both folders lack their
// definition it stays, and CreateSmileySet makes an empty set. In text mode the name is kept
// unchecked until pictures return.
void CAppearanceManager::ChooseSmileySet()
{
    if (m_settings.textSmileys)
        return;
    if (SmileyFolderHasDefine(m_programDir, m_settings.smileys))
        return;
    const CJuxString fallback(DefaultSmileys);
    if (m_settings.smileys != fallback && SmileyFolderHasDefine(m_programDir, fallback))
        m_settings.smileys = fallback;
}

// SendMessageW returns only after the window has handled the message, so at phase 0 the window is
// done before the old set is dropped.
void CAppearanceManager::SendSmiliesChanged(WPARAM phase)
{
    if (m_messageWindow)
        SendMessageW(m_messageWindow, WM_SMILIES_CHANGED, phase, 0);
}

// The set is rebuilt when text mode is switched on or off, or when the picture set changes. If
// text mode stays on, a change from set A to set B only stores the name; B is loaded once text
// mode ends.
void CAppearanceManager::ApplySmileys(const AppearanceSettings& s)
{
    const int wanted = s.textSmileys ? 1 : 0;
    if (wanted == 1) {
        m_settings.smileys = s.smileys;
        if (m_settings.textSmileys == 0) {
            m_settings.textSmileys = 1;
            ReplaceSmileySet();
        }
    } else if (m_settings.textSmileys == 1) {
        // In text mode the current set is the empty one, so no animations are stopped and no phase
        // 0 is sent here.
        SetSmileySet(nullptr);
        m_settings.smileys = s.smileys;
        // Must be cleared before the next two calls, since both take their text-mode branch while
        // it is 1.
        m_settings.textSmileys = 0;
        ChooseSmileySet();
        CreateSmileySet();
        SendSmiliesChanged(1);
    } else if (s.smileys != m_settings.smileys) {
        m_settings.smileys = s.smileys;
        ChooseSmileySet();
        ReplaceSmileySet();
        SendSmiliesChanged(1);
    }
}

// The order protects users of the old set: animations stop and the window hears phase 0 before the
// manager lets go of it.
void CAppearanceManager::ReplaceSmileySet()
{
    if (m_hooks.stopAnimations)
        m_hooks.stopAnimations();
    SendSmiliesChanged(0);
    SetSmileySet(nullptr);
    CreateSmileySet();
}

void CAppearanceManager::CreateSmileySet()
{
    if (m_settings.textSmileys || !SmileyFolderHasDefine(m_programDir, m_settings.smileys))
        SetSmileySet(std::make_shared<CSmileySet>());
    else
        SetSmileySet(std::make_shared<CSmileySet>(
            m_settings.smileys, &m_programDir, m_hooks.notifyWarning,
            [this](int id, const char16_t* english) { return Text(id, english); }));
}

void CAppearanceManager::SetSmileySet(std::shared_ptr<CSmileySet> set)
{
    {
        std::lock_guard<std::mutex> guard(m_smileyLock);
        m_smileySet.swap(set);
    }
    // The old set (now in `set`) goes here unless a reader still holds it.
}

// Takes its share under the lock but waits for the loader outside it, so a slow load does not keep
// the GUI thread from swapping sets. The share keeps the set alive during the wait.
std::shared_ptr<CSmileySet> CAppearanceManager::AcquireSmileySet()
{
    std::shared_ptr<CSmileySet> set;
    {
        std::lock_guard<std::mutex> guard(m_smileyLock);
        set = m_smileySet;
    }
    if (set)
        set->WaitLoaded();
    return set;
}

CSmileySet* CAppearanceManager::GetSmileySet()
{
    return AcquireSmileySet().get();
}

// Stored colours come before the skin's file. The size is taken from the entry's array because the
// parameter, despite its [21], is only a pointer.
bool CAppearanceManager::GetSkinColors(const CJuxString& skin, COLORREF colors[21])
{
    if (SkinEntry* entry = m_skins.Find(skin)) {
        std::memcpy(colors, entry->colors.colors, sizeof(entry->colors.colors));
        return true;
    }
    return ::ReadSkinColors(m_programDir, skin, colors);
}

// An existing entry is overwritten in place, so if it belongs to the current skin, the next paint
// through m_colorScheme shows the new colours. They reach the store only with SaveSettings.
int CAppearanceManager::SetSkinColors(const CJuxString& skin, const COLORREF colors[21])
{
    ColorScheme scheme;
    std::memcpy(scheme.colors, colors, sizeof(scheme.colors));
    if (SkinEntry* entry = m_skins.Find(skin))
        entry->colors = scheme;
    else
        m_skins.Append(skin, scheme);
    return 1;
}

bool CAppearanceManager::ReadSkinColors(const CJuxString& skin, COLORREF colors[21])
{
    CAppearanceManager* manager = Instance();
    return ::ReadSkinColors(manager ? manager->m_programDir : GetAppDir(), skin, colors);
}

bool CAppearanceManager::ReadColorsFile(const WCHAR* path, COLORREF colors[21])
{
    return ::ReadColorsFile(path, colors);
}

bool CAppearanceManager::WriteColorsFile(const WCHAR* path, const COLORREF colors[21])
{
    return ::WriteColorsFile(path, colors);
}

bool CAppearanceManager::FindSkinFolders(std::vector<CJuxString>& out)
{
    return SearchNames(m_programDir + CJuxString(u"Skins/*"), out, [this](const CJuxString& name, const auto& data) {
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
               SkinFolderHasColors(m_programDir + CJuxString(u"Skins/") + name);
    });
}

bool CAppearanceManager::ListSkins(CJuxArray<WCHAR*>& out)
{
    std::vector<CJuxString> names;
    const bool found = FindSkinFolders(names);
    return AppendCopies(names, found, out);
}

bool CAppearanceManager::ListSmileySets(CJuxArray<WCHAR*>& out)
{
    std::vector<CJuxString> names;
    const CJuxString pattern = m_programDir + CJuxString(u"Smilies/*");
    // Uses the same test as ChooseSmileySet, so a set listed here is not swapped for the default
    // when it is chosen.
    const bool found = SearchNames(pattern, names, [this](const CJuxString& name, const auto& data) {
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && SmileyFolderHasDefine(m_programDir, name);
    });
    return AppendCopies(names, found, out);
}

bool CAppearanceManager::ListLanguages(CJuxArray<WCHAR*>& out)
{
    // Jux_<language>.so: the prefix's length is cut, not compared.
    const int prefix = 4;
    const int extension = CJuxString(CLocalization::PackExtension).GetLength();
    std::vector<CJuxString> names;
    const CJuxString pattern = m_programDir + CJuxString(u"Langs/*") + CJuxString(CLocalization::PackExtension);
    const bool found = SearchNames(pattern, names, [&](const CJuxString& name, const auto&) {
        // A name must be longer than both parts together, or the cut below would leave nothing.
        // With a three-unit extension, Jux_English.so has 14 units, and Substring(4, 14 - 4 - 3)
        // gives the 7 of English.
        return name.GetLength() > prefix + extension;
    });
    for (CJuxString& name : names)
        name = name.Substring(prefix, name.GetLength() - prefix - extension);
    return AppendCopies(names, found, out);
}

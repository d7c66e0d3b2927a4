/*
 * Keeps skin and plug-in pictures in one indexed table and loads each from its file when it is
 * first drawn. Skin entries are created by InitSkinImages, which must run before Add accepts
 * plug-in pictures. SetSkin and the release calls drop only loaded pictures; entries are never
 * erased, so an index stays valid for the table's life. Public operations on the entries take
 * m_lock, while PathOf and LoadLocked rely on their caller holding it. A skin picture that fails
 * to load is replaced from the default skin where possible, and the user is told once per path.
 */
#include "CImageTable.h"

#include <algorithm>

#include "CPngImage.h"
#include "SkinImages.h"

namespace {

// The position in this array is the picture's index, so its order must match the SkinImage
// constants.
const char16_t* const SkinFiles[SkinImage::Count] = {
    u"jux_status_at_home.png",      u"jux_status_at_work.png",      u"jux_status_away.png",
    u"jux_status_connecting.png",   u"jux_status_depression.png",   u"jux_status_dnd.png",
    u"jux_status_evil.png",         u"jux_status_freeforchat.png",  u"jux_status_ifa.png",
    u"jux_status_invisible.png",    u"jux_status_lunch.png",        u"jux_status_na.png",
    u"jux_status_occupied.png",     u"jux_status_offline.png",      u"jux_status_online.png",
    u"jux_cl_close_all_groups.png", u"jux_cl_create_new_group.png", u"jux_cl_delete_contact.png",
    u"jux_cl_delete_group.png",     u"jux_cl_group_closed.png",     u"jux_cl_group_opened.png",
    u"jux_cl_move_to_group.png",    u"jux_cl_msg_im.png",           u"jux_cl_msg_im_out.png",
    u"jux_cl_msg_im_out_ack.png",   u"jux_cl_msg_im_offline.png",   u"jux_cl_msg_send.png",
    u"jux_cl_open_all_groups.png",  u"jux_cl_rename_contact.png",   u"jux_cl_rename_group.png",
    u"jux_cl_root_closed.png",      u"jux_cl_root_opened.png",      u"jux_cl_user_dets.png",
    u"jux_cl_history.png",          u"jux_cl_copy.png",             u"jux_mw_background.png",
    u"jux_mw_quote.png",            u"jux_mw_reply.png",            u"jux_mw_cut.png",
    u"jux_mw_paste.png",            u"jux_mw_smiles.png",           u"jux_mw_clear.png",
    u"jux_mw_close_tab.png",        u"jux_mw_right_arrow.png",      u"jux_mw_left_arrow.png",
    u"jux_pref_contacts.png",       u"jux_pref_events.png",         u"jux_pref_antispam.png",
    u"jux_pref_sounds.png",         u"jux_pref_interface.png",      u"jux_pref_accounts.png",
    u"jux_pref_connection.png",     u"jux_misc_empty.png",          u"jux_misc_info.png",
    u"jux_misc_update.png",         u"jux_misc_save_as.png",        u"jux_misc_delete.png",
    u"jux_misc_warning.png",        u"jux_misc_open_folder.png",    u"jux_misc_play_preview.png",
    u"jux_mmenu_quit.png",          u"jux_mmenu_about.png",         u"jux_mmenu_prefs.png",
    u"jux_mmenu_hide_groups.png",   u"jux_mmenu_show_groups.png",   u"jux_mmenu_show_all.png",
    u"jux_mmenu_show_online.png",   u"jux_mmenu_details.png",       u"jux_mmenu_find.png",
};

}  // namespace

CImageTable::CImageTable(const CJuxString& programDir) : m_programDir(programDir)
{
    m_entries.reserve(SkinImage::Count + 10);
}

CImageTable::~CImageTable() = default;

const char16_t* CImageTable::SkinFileName(unsigned index)
{
    return index < SkinImage::Count ? SkinFiles[index] : nullptr;
}

// A second call does nothing, which keeps entries and indexes already handed out.
void CImageTable::InitSkinImages()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_entries.empty())
        return;
    m_entries.resize(SkinImage::Count);
    for (unsigned i = 0; i < SkinImage::Count; ++i)
        m_entries[i].name = CJuxString(SkinFiles[i]);
}

// Dropping the pictures is enough to change the skin: the entries keep their file names, and
// PathOf puts the new folder in front at the next draw. Plug-in pictures do not depend on the skin
// and stay loaded.
void CImageTable::SetSkin(const CJuxString& skin)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_skin = skin;
    for (unsigned i = 0; i < SkinImage::Count && i < m_entries.size(); ++i)
        m_entries[i].picture.reset();
}

void CImageTable::ReleaseSkinImages()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (unsigned i = 0; i < SkinImage::Count && i < m_entries.size(); ++i)
        m_entries[i].picture.reset();
}

void CImageTable::ReleaseAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (Entry& entry : m_entries)
        entry.picture.reset();
}

unsigned CImageTable::GetCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<unsigned>(m_entries.size());
}

CJuxString CImageTable::PathOf(unsigned index) const
{
    if (index >= SkinImage::FirstPluginImage)
        return m_entries[index].path;
    return m_programDir + CJuxString(u"Skins/") + m_skin + CJuxString(u"/") + m_entries[index].name;
}

void CImageTable::SetFallback(const CJuxString& defaultSkin, std::function<void(const CJuxString&)> warn,
                              TextLookup text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_defaultSkin = defaultSkin;
    m_warn = std::move(warn);
    m_text = std::move(text);
}

// The limit is two screenfuls: 1920 by 1080 allows 4,147,200 pixels. Clamping at 0 keeps a
// negative metric from becoming a huge unsigned number, and an unknown screen size sets no
// practical limit.
uint64_t CImageTable::MaxSkinPicturePixels()
{
    const uint64_t screen = static_cast<uint64_t>(std::max(GetSystemMetrics(SM_CXSCREEN), 0)) *
                            static_cast<uint64_t>(std::max(GetSystemMetrics(SM_CYSCREEN), 0));
    return screen > 0 ? 2 * screen : UINT64_MAX;
}

// Fills the entry's picture and returns the warning to show, or an empty string. The caller must
// hold m_lock and shows the warning itself after releasing it. Afterwards the picture is non-null
// even when loading failed, so Draw can use it directly.
CJuxString CImageTable::LoadLocked(unsigned index)
{
    Entry& entry = m_entries[index];
    if (index >= SkinImage::FirstPluginImage) {
        // Plug-in pictures get no pixel limit, no fallback and no warning.
        entry.picture = std::make_unique<CPngImage>(PathOf(index));
        return CJuxString();
    }
    const CJuxString path = PathOf(index);
    auto picture = std::make_unique<CPngImage>(path, MaxSkinPicturePixels());
    // Without a default skin name, as before SetFallback, an empty picture is accepted silently.
    if (!picture->IsEmpty() || m_defaultSkin.GetLength() == 0) {
        entry.picture = std::move(picture);
        return CJuxString();
    }
    // Chat text is drawn over these pictures: a hole would hide it.
    if (!(m_skin == m_defaultSkin)) {
        auto fallback = std::make_unique<CPngImage>(
            m_programDir + CJuxString(u"Skins/") + m_defaultSkin + CJuxString(u"/") + entry.name,
            MaxSkinPicturePixels());
        if (!fallback->IsEmpty())
            picture = std::move(fallback);
    }
    // Still empty here when the default skin's picture failed too, or when the current skin is the
    // default and there was nothing else to try.
    const bool replaced = !picture->IsEmpty();
    entry.picture = std::move(picture);
    // The set of warned paths is not cleared by SetSkin, so returning to a skin does not repeat
    // its warnings.
    if (!m_warned.insert(path).second)
        return CJuxString();
    return LookUpText(m_text, 238, u"The skin picture ") + m_skin + CJuxString(u"/") + entry.name +
           (replaced ? LookUpText(m_text, 239,
                                  u" could not be loaded (damaged, or too large for this screen); the default "
                                  u"skin's picture is shown instead.")
                     : LookUpText(m_text, 240,
                                  u" could not be loaded (damaged, or too large for this screen), and the default "
                                  u"skin has none to show instead."));
}

// Returns 0 only for an index outside the table; an empty picture still counts as drawn. Drawing
// happens under the lock so that another thread's Release cannot destroy the picture midway.
int CImageTable::Draw(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                      BYTE alpha)
{
    CJuxString notice;
    std::function<void(const CJuxString&)> warn;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (index >= m_entries.size())
            return 0;
        Entry& entry = m_entries[index];
        // A file that fails stays an empty picture until it is released.
        if (!entry.picture) {
            notice = LoadLocked(index);
            // Copied under the lock and called after it, so the callback may use the table itself
            // without deadlock.
            warn = m_warn;
        }
        entry.picture->Draw(dc, left, top, right, bottom, alphaBlend, alpha);
    }
    if (notice.GetLength() && warn)
        warn(notice);
    return 1;
}

// Asking again for the same key raises the count and returns the same index. The search starts at
// the first plug-in entry, so a key cannot match a skin picture. An entry released down to 0 is
// found again and reused, and its file is loaded at the next draw.
int CImageTable::Add(const CJuxString& key, const CJuxString& folder, const CJuxString& fileName)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = SkinImage::FirstPluginImage; i < m_entries.size(); ++i) {
        if (m_entries[i].name == key) {
            ++m_entries[i].references;
            return static_cast<int>(i);
        }
    }
    if (m_entries.size() < SkinImage::FirstPluginImage)
        return -1;
    Entry entry;
    entry.name = key;
    entry.references = 1;
    entry.path = folder + fileName;
    m_entries.push_back(std::move(entry));
    return static_cast<int>(m_entries.size() - 1);
}

// After two Adds of one key, the first Release leaves the count at 1 and the picture loaded; the
// second brings it to 0 and frees the picture. Skin pictures are not counted, so a single call
// drops them until the next draw.
void CImageTable::Release(unsigned index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= m_entries.size())
        return;
    Entry& entry = m_entries[index];
    if (index >= SkinImage::FirstPluginImage) {
        // Keeps a surplus release from taking the count below 0.
        if (entry.references > 0)
            --entry.references;
        if (entry.references != 0)
            return;
    }
    entry.picture.reset();
}

int CImageTable::GetReferences(unsigned index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return index < m_entries.size() ? m_entries[index].references : 0;
}

// Also true for a picture whose file failed to load, since an empty picture object is kept for it.
bool CImageTable::IsLoaded(unsigned index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return index < m_entries.size() && m_entries[index].picture != nullptr;
}

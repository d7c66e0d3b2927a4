/*
 * Holds what the plug-in's accounts share: the account list, the services manager, the registered
 * pictures, the translated texts and a cached table of status rows. Pictures are registered on
 * first need and released with the last account; the status table is built from texts and pictures
 * and dropped when either changes. Each shared item has its own lock, and the table is built with
 * none of them held by the caller.
 */
#include "CVupPlugin.h"

#include <dlfcn.h>
#include <climits>
#include <cstdlib>

#include <cstdio>

#include "CImageService.h"
#include "CLocalization.h"
#include "CServicesManager.h"
#include "CVupTexts.h"
#include "ServiceGuids.h"
#include "VupAccount.h"
#include "XStatusPicker.h"

namespace {

// The position is the picture number used by kStatusRows and Picture, so reordering or inserting
// names shifts the pictures of every status.
const char* const kPictures[37] = {
    "vup_proto.png",
    "vup_proto_small.png",
    "vup_status_offline.png",
    "vup_status_aim_offline.png",
    "vup_status_connecting.png",
    "vup_status_online.png",
    "vup_status_jux.png",
    "vup_status_aim_online.png",
    "vup_status_invisible.png",
    "vup_status_ifa.png",
    "vup_status_ffc.png",
    "vup_status_evil.png",
    "vup_status_depres.png",
    "vup_status_at_home.png",
    "vup_status_at_work.png",
    "vup_status_lunch.png",
    "vup_status_away.png",
    "vup_status_na.png",
    "vup_status_occupied.png",
    "vup_status_dnd.png",
    "vup_status_notinlist.png",
    "vup_status_aim_notinlist.png",
    "vup_status_vis4all.png",
    "vup_status_vis4vis.png",
    "vup_status_vis4all_except_invis.png",
    "vup_status_vis4cl.png",
    "vup_status_invis4all.png",
    "vup_privacy_vislist.png",
    "vup_privacy_invislist.png",
    "vup_privacy_ignlist.png",
    "vup_privacy_add_to_vis.png",
    "vup_privacy_add_to_invis.png",
    "vup_privacy_add_to_ignore.png",
    "vup_auth.png",
    "vup_cl_need_auth.png",
    "vup_update_cl.png",
    "vup_add_contact.png",
};

// The text id is looked up in the current language and the fallback is used when that fails. Up to
// two pictures are shown together, for instance 5 and 16, online and away, for "Away".
struct StatusRow {
    int textId;
    const char* fallback;
    int pictures[2];
};

// Indexed by status code; picture -1 ends a list.
const StatusRow kStatusRows[15] = {
    {14, "Offline", {2, -1}},          {4, "Connecting", {4, -1}},     {15, "Online", {5, -1}},
    {10, "Invisible", {5, 8}},         {9, "Invisible for all", {9, -1}}, {8, "Free 4 chat", {5, 10}},
    {7, "Evil", {5, 11}},              {5, "Depression", {5, 12}},      {1, "@ Home", {5, 13}},
    {2, "@ Work", {5, 14}},            {11, "Lunch", {5, 15}},          {3, "Away", {5, 16}},
    {12, "Not available", {5, 17}},    {13, "Occupied", {5, 18}},       {6, "Do not disturb", {5, 19}},
};

}  // namespace

CVupPlugin& CVupPlugin::Instance()
{
    static CVupPlugin plugin;
    return plugin;
}

void CVupPlugin::Load()
{
    {
        std::unique_lock<std::shared_mutex> lock(m_langLock);
        // GetPluginFolder returns its path with the closing slash, so the folder name is simply
        // appended.
        m_localization = std::make_unique<CLocalization>(GetPluginFolder() + CJuxString(u"Langs"), CJuxString(u"Vup_"));
    }
    CVupTexts::SetSource(this);
    XStatusPicker::SetHost(this);
}

void CVupPlugin::Unload()
{
    // The outside users of this object are detached first, so they no longer ask it for texts or
    // accounts while these are taken down.
    XStatusPicker::SetHost(nullptr);
    CVupTexts::SetSource(nullptr);
    m_accounts.Clear();
    ReleaseImages();
    ClearStatusTable();
    std::unique_lock<std::shared_mutex> lock(m_langLock);
    m_localization.reset();
}

// Gives the registered pictures back to the image service and empties the list, so a later
// RegisterImages starts anew. Calling it again finds an empty list and releases nothing.
void CVupPlugin::ReleaseImages()
{
    // The list is moved out under the lock and released outside it, so the image service is not
    // called while m_imagesLock is held.
    CJuxArray<int> images(10);
    {
        std::lock_guard<std::mutex> lock(m_imagesLock);
        images = m_images;
        m_images.RemoveAll();
    }
    Services::CServicesManager* services = GetServices();
    auto* imageService = services ? static_cast<CImageService*>(services->GetClient(AppearanceGuid)) : nullptr;
    for (int i = 0; imageService && i < images.Count(); ++i) {
        if (images[i] >= 0)
            imageService->ReleaseImage(static_cast<unsigned>(images[i]));
    }
    // Cached rows carry picture numbers that have just been released, so they must go too.
    ClearStatusTable();
}

void CVupPlugin::SetServices(Services::CServicesManager* services)
{
    std::lock_guard<std::mutex> lock(m_servicesLock);
    m_services = services;
}

Services::CServicesManager* CVupPlugin::GetServices()
{
    std::lock_guard<std::mutex> lock(m_servicesLock);
    return m_services;
}

// Takes ownership and returns the account's queue id as its handle, or 0 when there is no account
// or it has no queue.
unsigned CVupPlugin::AddAccount(std::unique_ptr<VupAccount> account)
{
    if (!account || account->GetQueueId() == 0)
        return 0;
    // Read before the pointer is moved into the list, since account is empty afterwards.
    const auto handle = static_cast<unsigned>(account->GetQueueId());
    m_accounts.Insert(handle, std::move(account));
    return handle;
}

void CVupPlugin::RemoveAccount(unsigned handle)
{
    // Back once no callback still uses it; destroyed here, where it joins its threads.
    if (!m_accounts.Take(handle))
        return;
    // The pictures go with the last account, while the program's services
    // that registered them are surely still there.
    if (m_accounts.IsEmpty()) {
        // The pictures must go before the services pointer is cleared, because ReleaseImages finds
        // the image service through it.
        ReleaseImages();
        SetServices(nullptr);
    }
}

std::shared_ptr<VupAccount> CVupPlugin::FindAccount(int accountNo)
{
    return m_accounts.FindIf([accountNo](const VupAccount& account) { return account.GetAccountNo() == accountNo; });
}

// The key is the account number itself carried in a pointer; it is converted back and never
// dereferenced.
std::shared_ptr<IXStatusAccount> CVupPlugin::FindAccount(const void* key)
{
    return FindAccount(static_cast<int>(reinterpret_cast<intptr_t>(key)));
}

void CVupPlugin::RegisterImages()
{
    // Held for the whole registration, so two threads asking at once cannot add the pictures
    // twice. GetServices takes m_servicesLock inside it, so code holding that lock must not ask
    // for m_imagesLock.
    std::lock_guard<std::mutex> lock(m_imagesLock);
    if (m_images.Count() > 0)
        return;
    Services::CServicesManager* services = GetServices();
    auto* imageService = services ? static_cast<CImageService*>(services->GetClient(AppearanceGuid)) : nullptr;
    // Leaves the list empty, so the next call tries again once the service is there.
    if (!imageService)
        return;
    for (int n = 0; n < PictureCount; ++n) {
        char name[40];
        if (n < 37)
            std::snprintf(name, sizeof name, "%s", kPictures[n]);
        else
            std::snprintf(name, sizeof name, "vup_X%02d.png", n - 37);
        m_images.Append(imageService->AddImage(VupProtocolGuid, CJuxString(name, 65001)));
    }
}

const CJuxArray<int>* CVupPlugin::GetImages()
{
    std::lock_guard<std::mutex> lock(m_imagesLock);
    return m_images.Count() ? &m_images : nullptr;
}

// Returns a copy made under the lock, which stays usable when the shared list is emptied later.
CJuxArray<int> CVupPlugin::CopyImages()
{
    std::lock_guard<std::mutex> lock(m_imagesLock);
    return m_images;
}

int CVupPlugin::Picture(int n)
{
    // Called before the lock is taken, because it locks the same non-recursive mutex itself.
    RegisterImages();
    std::lock_guard<std::mutex> lock(m_imagesLock);
    if (m_images.Count() == 0 || n < 0)
        return -1;
    return m_images.At(n);
}

bool CVupPlugin::ChangeLang(const CJuxString& language)
{
    bool changed;
    {
        std::unique_lock<std::shared_mutex> lock(m_langLock);
        changed = m_localization && m_localization->ChangeLang(language);
    }
    // The cached rows hold texts of the former language; clearing them makes the next GetStatusRow
    // build them anew. m_langLock is released by then.
    ClearStatusTable();
    return changed;
}

bool CVupPlugin::GetString(int id, CJuxString& out)
{
    // A shared lock lets many threads read texts together, while a language change or unload waits
    // for them.
    std::shared_lock<std::shared_mutex> lock(m_langLock);
    return m_localization && m_localization->GetString(id, out);
}

CJuxString CVupPlugin::Text(int id, const char* fallback)
{
    CJuxString text;
    if (!GetString(id, text))
        text = CJuxString(fallback, 65001);
    return text;
}

// Makes one row per status code, in code order, so a row's index is its code. Code 11 takes text
// 3, or "Away" without a translation, and pictures 5 and 16.
CJuxArray<AccountStatusInfo> CVupPlugin::BuildStatusTable()
{
    RegisterImages();
    CJuxArray<AccountStatusInfo> rows(15);
    for (int code = 0; code < 15; ++code) {
        AccountStatusInfo row;
        row.status = code;
        row.text = Text(kStatusRows[code].textId, kStatusRows[code].fallback);
        for (int picture : kStatusRows[code].pictures) {
            if (picture >= 0)
                row.images.Append(Picture(picture));
        }
        rows.Append(row);
    }
    return rows;
}

// Answers from the cached table when it is complete and otherwise builds a new one; false only for
// a status outside 0 to 14.
bool CVupPlugin::GetStatusRow(int status, AccountStatusInfo& out)
{
    if (status < 0 || status >= 15)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        if (m_statusTable.Count() == 15) {
            out = m_statusTable[status];
            return true;
        }
    }
    // Built without m_statusLock, as this calls into the image service and the localization.
    const CJuxArray<AccountStatusInfo> rows = BuildStatusTable();
    out = rows[status];
    // Kept only once the pictures are there, so a table made before the
    // image service is never kept without them.
    if (GetImages()) {
        std::lock_guard<std::mutex> lock(m_statusLock);
        // Another thread may have stored its table meanwhile; that one is then kept.
        if (m_statusTable.Count() == 0)
            m_statusTable = rows;
    }
    return true;
}

void CVupPlugin::ClearStatusTable()
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_statusTable.RemoveAll();
}

// Finds the folder of the library holding this very function by asking the loader about its
// address. The result ends in a slash: "/opt/app/vup.so" gives "/opt/app/". It is empty when the
// path cannot be found.
CJuxString CVupPlugin::GetPluginFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&CVupPlugin::GetPluginFolder), &info) || !info.dli_fname)
        return CJuxString();
    std::string path = info.dli_fname;
    // While the loader runs the library's initialisers it still names it by
    // the descriptor it was loaded through (the file's, or its folder's
    // followed by the file name): the real path resolves it.
    if (path.rfind("/proc/self/fd/", 0) == 0) {
        char real[PATH_MAX];
        if (!realpath(path.c_str(), real))
            return CJuxString();
        path = real;
    }
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return CJuxString();
    return CJuxString(path.substr(0, slash + 1).c_str(), 65001);
}

/*
 * Registers the protocol's picture files with the image service and hands out the resulting
 * indices by position; below that, it describes the account statuses with text and picture and
 * builds the status menu from them. Register has to succeed before At returns a usable index. The
 * list of indices is shared, guarded by g_lock, and keeps the order of Files, on which
 * StatusPosition relies.
 */
#include "JabberImages.h"

#include <mutex>
#include <vector>

#include "CImageService.h"
#include "CServicesManager.h"
#include "JabberTexts.h"
#include "ServiceGuids.h"

namespace JabberImages {

// The order matters: the place of a file here is the position that At and StatusPosition use.
const char16_t* const Files[Count] = {
    u"jbr_jabber.png",           u"jbr_jabber.png",          u"jbr_status_offline.png",
    u"jbr_status_connecting.png", u"jbr_status_online.png",  u"jbr_status_invisible.png",
    u"jbr_status_free4chat.png", u"jbr_status_angry.png",    u"jbr_status_depress.png",
    u"jbr_status_athome.png",    u"jbr_status_atwork.png",   u"jbr_status_eating.png",
    u"jbr_status_away.png",      u"jbr_status_NA.png",       u"jbr_status_occupied.png",
    u"jbr_status_DND.png",       u"jbr_status_notinlist.png", u"jbr_cl_need_auth.png",
    u"jbr_request.png",          u"jbr_grant.png",           u"jbr_auth_revoke.png",
};

namespace {

std::mutex g_lock;
std::vector<int> g_images;

CImageService* Service(Services::CServicesManager* services)
{
    return services ? static_cast<CImageService*>(services->GetClient(AppearanceGuid)) : nullptr;
}

}  // namespace

// A filled list means the work is done, so repeated calls cost little. Without the service nothing
// is stored, and a later call tries again.
void Register(Services::CServicesManager* services)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_images.empty())
        return;
    CImageService* service = Service(services);
    if (!service)
        return;
    for (const char16_t* file : Files)
        g_images.push_back(service->AddImage(JabberProtocolGuid, CJuxString(file)));
}

void ReleaseAll(Services::CServicesManager* services)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (CImageService* service = Service(services)) {
        for (int index : g_images) {
            // A negative index stands for no image and must not reach the cast to unsigned.
            if (index >= 0)
                service->ReleaseImage(static_cast<unsigned>(index));
        }
    }
    g_images.clear();
}

// Gives -1 before registration and for negative positions; a position past the end gives the last
// picture. The empty check also keeps size() - 1 from wrapping around.
int At(int position)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_images.empty() || position < 0)
        return -1;
    return g_images[std::min(static_cast<size_t>(position), g_images.size() - 1)];
}

CJuxArray<int> All()
{
    std::lock_guard<std::mutex> lock(g_lock);
    CJuxArray<int> all;
    for (int index : g_images)
        all.Append(index);
    return all;
}

// Statuses 5 to 14 sit one place further on in Files: 12 gives 13, jbr_status_NA.png. Status 4 and
// unknown ones give -1.
int StatusPosition(int status)
{
    switch (status) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    default: return status >= 5 && status <= 14 ? status + 1 : -1;
    }
}

}  // namespace JabberImages

namespace StatusTable {

namespace {

struct Row {
    int status;
    int textId;
    const char16_t* text;
};

constexpr Row kRows[] = {
    {0, 12, u"Offline"},     {1, 3, u"Connecting"}, {2, 13, u"Online"},     {3, 8, u"Invisible"},
    {5, 7, u"Free 4 chat"},  {6, 6, u"Evil"},        {7, 4, u"Depression"}, {8, 0, u"@ Home"},
    {9, 1, u"@ Work"},       {10, 9, u"Lunch"},      {11, 2, u"Away"},      {12, 10, u"Not available"},
    {13, 11, u"Occupied"},   {14, 5, u"Do not disturb"},
};

const Row* FindRow(int status)
{
    for (const Row& row : kRows) {
        if (row.status == status)
            return &row;
    }
    return nullptr;
}

}  // namespace

// Status 4 is shown as 3. An unknown status leaves info untouched.
void GetStatusInfo(int status, AccountStatusInfo& info)
{
    if (status == 4)
        status = 3;
    const Row* row = FindRow(status);
    if (!row)
        return;
    info.status = status;
    info.text = JabberTexts::Get(row->textId, row->text);
    info.images.RemoveAll();
    info.images.Append(JabberImages::At(JabberImages::StatusPosition(status)));
}

void AppendStatusMenu(CJuxArray<CMenuItemInfo>& items, int requested, MenuItemCallback callback)
{
    // Menu order, with -1 for a separator. Status 1 is not offered.
    const int order[] = {5, 6, 7, 8, 9, -1, 10, 11, 12, 13, 14, -1, 2, 3, -1, 0};
    for (int status : order) {
        if (status < 0) {
            items.Append(CMenuItemInfo(CMenuItemInfo::Separator));
            continue;
        }
        AccountStatusInfo info;
        GetStatusInfo(status, info);
        CMenuItemInfo item(info.text, reinterpret_cast<void*>(callback), status == requested ? 1 : 0);
        item.icons = info.images;
        // The status travels in param, and the callback gets it from there.
        item.param = status;
        items.Append(item);
    }
}

}  // namespace StatusTable

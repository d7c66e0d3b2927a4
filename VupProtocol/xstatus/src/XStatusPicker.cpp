#include "XStatusPicker.h"

#include <atomic>

#include "CServicesManager.h"
#include "CXStatusDialog.h"
#include "IXStatusAccount.h"
#include "IXStatusPickerHost.h"
#include "ServiceGuids.h"

namespace {

std::atomic<IXStatusPickerHost*> g_host{nullptr};

}  // namespace

namespace XStatusPicker {

void SetHost(IXStatusPickerHost* host) { g_host.store(host); }

IXStatusPickerHost* GetHost() { return g_host.load(); }

CImageService* GetImageService() {
    IXStatusPickerHost* host = GetHost();
    Services::CServicesManager* services = host ? host->GetServices() : nullptr;
    return services ? static_cast<CImageService*>(services->GetClient(AppearanceGuid)) : nullptr;
}

}  // namespace XStatusPicker

void OnXStatusMenuItem(const void* key) {
    IXStatusPickerHost* host = XStatusPicker::GetHost();
    std::shared_ptr<IXStatusAccount> account = host ? host->FindAccount(key) : nullptr;
    if (!account) {
        return;
    }

    // The pictures of the numbers 0 to 35; a position past the end of the
    // plug-in's array takes its last entry.
    CJuxArray<int> images(10);
    const CJuxArray<int>* all = host->GetImages();
    if (all && all->Count() > 0) {
        for (int number = 0; number < XStatusPicker::PictureCount; ++number) {
            images.Append(all->At(XStatusPicker::FirstImage + number));
        }
    }

    // The dialog edits a copy of the texts; only the chosen status's texts go
    // back to the account, which guards its list against its own thread.
    XStatusList list;
    account->GetXStatusList(list);
    CXStatusDialog dialog(nullptr, &list, account->GetXStatus(), &images);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const int number = dialog.GetCurrent();
    CJuxString name;
    CJuxString description;
    const auto row = static_cast<unsigned>(number - 1);
    if (list.GetText(row, name, description)) {
        account->SetXStatusText(row, name, description);
    }
    account->SetXStatus(number);
}

int OnXStatusMenuCommand(int, INT_PTR key) {
    OnXStatusMenuItem(reinterpret_cast<const void*>(key));
    return 0;
}

// The state that every account of the loaded Vup plug-in shares: the
// services manager, the language pack, the accounts by handle, the
// registered pictures and the status table.
//
// Threads: the protocols manager adds and removes accounts; menu callbacks
// look them up on the GUI thread and hold them while they run; accounts read texts, pictures and the
// status table from their queue threads. Each part has its own lock, and no
// lock is held while another module is called, except the image service
// during the one-time picture registration.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "AccountStatusInfo.h"
#include "CJuxArray.h"
#include "CLendingMap.h"
#include "CJuxString.h"
#include "IVupTextSource.h"
#include "IXStatusPickerHost.h"

class CLocalization;
class VupAccount;

class CVupPlugin final : public IXStatusPickerHost, public IVupTextSource {
public:
    static constexpr int PictureCount = 73;

    static CVupPlugin& Instance();

    // Library load and unload.
    void Load();
    void Unload();

    void SetServices(Services::CServicesManager* services);
    Services::CServicesManager* GetServices() override;

    // Takes the account; its handle (queue id), 0 when it has no queue.
    unsigned AddAccount(std::unique_ptr<VupAccount> account);
    // Deletes the account with this handle once no caller holds it any
    // more; nothing for an unknown one.
    void RemoveAccount(unsigned handle);
    // The account, kept alive for as long as the caller holds it.
    std::shared_ptr<VupAccount> FindAccount(int accountNo);
    std::shared_ptr<IXStatusAccount> FindAccount(const void* key) override;

    // Pictures: registered once with the image service.
    void RegisterImages();
    // Gives every registered picture back to the image service.
    void ReleaseImages();
    const CJuxArray<int>* GetImages() override;
    CJuxArray<int> CopyImages();
    // The image index of picture n; its last entry past the end, -1 when none.
    int Picture(int n);

    // Language pack.
    bool ChangeLang(const CJuxString& language);
    bool GetString(int id, CJuxString& out) override;
    CJuxString Text(int id, const char* fallback);

    // The row of a status code; false for a code outside 0 to 14.
    bool GetStatusRow(int status, AccountStatusInfo& out);
    void ClearStatusTable();

    // The plug-in's folder with its trailing '/'; empty when unknown.
    static CJuxString GetPluginFolder();

private:
    CVupPlugin() = default;
    CJuxArray<AccountStatusInfo> BuildStatusTable();

    std::mutex m_servicesLock;
    Services::CServicesManager* m_services = nullptr;

    CLendingMap<unsigned, VupAccount> m_accounts;

    std::mutex m_imagesLock;
    CJuxArray<int> m_images{10};

    std::shared_mutex m_langLock;
    std::unique_ptr<CLocalization> m_localization;

    std::mutex m_statusLock;
    CJuxArray<AccountStatusInfo> m_statusTable{15};
};

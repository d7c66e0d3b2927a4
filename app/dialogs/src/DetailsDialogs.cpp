/*
 * Runs the contact and account details dialogs modally and lets other threads ask an open one to
 * reload. Each kind has one window slot guarded by g_lock, filled when the dialog initialises and
 * cleared when it ends. Reload posts a message to that window and does not touch the dialog
 * object.
 */
#include "DetailsDialogs.h"

#include <mutex>

#include "CAccountDetailsDialog.h"
#include "CContactDetailsDialog.h"

namespace {

// The open dialogs' windows, for the reloads from other threads.
std::mutex g_lock;
HWND g_contactDialog = nullptr;
HWND g_accountDialog = nullptr;

// Keeps the open dialog's window known while it runs.
template <class Dialog>
class OpenDialog final : public Dialog {
public:
    OpenDialog(HWND parent, int item, HWND& slot) : Dialog(parent, item), m_slot(slot) {}
    void OnInitDialog() override
    {
        {
            // Filled before the base initialises, so a reload requested meanwhile already finds
            // the window.
            std::lock_guard<std::mutex> lock(g_lock);
            m_slot = this->GetHwnd();
        }
        Dialog::OnInitDialog();
    }
    int EndDialog(int code) override
    {
        HWND window = this->GetHwnd();
        int ended = Dialog::EndDialog(code);
        if (ended) {
            std::lock_guard<std::mutex> lock(g_lock);
            if (m_slot == window)
                m_slot = nullptr;
        }
        return ended;
    }

private:
    HWND& m_slot;
};

template <class Dialog>
void Show(HWND parent, int item, HWND& slot)
{
    OpenDialog<Dialog> dialog(parent, item, slot);
    dialog.DoModal();
    std::lock_guard<std::mutex> lock(g_lock);
    // Cleared here too, in case the dialog went away without a successful EndDialog.
    slot = nullptr;
}

void Reload(HWND& slot, int item)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (slot)
        PostMessageW(slot, CDetailsDialog::kReloadMessage, static_cast<WPARAM>(item), 0);
}

}  // namespace

void ShowContactDetails(HWND parent, int contact) { Show<CContactDetailsDialog>(parent, contact, g_contactDialog); }

void ShowAccountDetails(HWND parent, int accountNo) { Show<CAccountDetailsDialog>(parent, accountNo, g_accountDialog); }

void ReloadContactDetails(int contact) { Reload(g_contactDialog, contact); }

void ReloadAccountDetails(int accountNo) { Reload(g_accountDialog, accountNo); }

/*
 * Sorts the events of the manager's queue by sender, then by name, and calls the matching manager
 * method. A sender other than the core, the manager itself or the GUI is taken to be reporting for
 * an account.
 */
#include "CProtocolsEventsClient.h"

#include "CProtocolsManager.h"
#include "ProtocolsInternal.h"
#include "ServiceGuids.h"

int CProtocolsEventsClient::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                                    CEventArg* second)
{
    if (sender == CoreGuid) {
        if (name == CJuxString(u"Loaded"))
            m_manager.OnLoaded();
        return 0;
    }
    if (sender == ProtocolsGuid) {
        if (name == CJuxString(ProtocolsInternal::OwnStatusChanged)) {
            m_manager.OnOwnStatusChanged(first, second);
        } else if (name == CJuxString(ProtocolsInternal::OwnDeleteAccount) && first) {
            int accountNo = static_cast<int>(ProtocolsInternal::IntValue(first));
            // -2 tells that the account was unknown, for instance when its deletion was posted
            // twice.
            return m_manager.DestroyDeletedAccount(accountNo) ? 0 : -2;
        }
        return 0;
    }
    if (sender == GuiGuid) {
        if (name == CJuxString(u"Lan changed"))
            m_manager.OnLanguageChanged(first);
        return 0;
    }
    m_manager.OnReport(sender, name, first, second);
    return 0;
}

// The main window layer's events client, on the "GUI" queue's thread: keeps
// the status toolbar and the tray icon in step with the accounts, asks the
// main window to rebuild its soft-key menus, starts the daily update check
// and forwards detail and search results to the dialogs waiting for them.
#pragma once

#include "CEventsClient.h"

class CGuiEventsClient final : public CEventsClient {
public:
    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

private:
    void OnLoaded();
    void OnProtocolsEvent(const CJuxString& name, CEventArg* first, CEventArg* second);
};

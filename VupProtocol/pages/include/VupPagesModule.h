// The page lists of the Vup plug-in's page files, registered with the
// accounts' page requests (VupPageHooks) while the plug-in is loaded.
#pragma once

namespace VupPagesModule {

// "Get account details dlg info" and "Get contact details dlg info".
void RegisterPages();
void UnregisterPages();

}  // namespace VupPagesModule

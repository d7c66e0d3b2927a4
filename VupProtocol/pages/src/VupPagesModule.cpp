// What the plug-in's pages set up when the plug-in library loads: the lookup
// tables from their files beside the library, and the page lists the
// accounts offer.
#include "CVupPlugin.h"
#include "LookupTable.h"
#include "VupPagesModule.h"

namespace {

struct PagesLifetime {
    PagesLifetime()
    {
        LoadLookupTables(CVupPlugin::GetPluginFolder());
        VupPagesModule::RegisterPages();
    }
    ~PagesLifetime() { VupPagesModule::UnregisterPages(); }
} g_pagesLifetime;

}  // namespace

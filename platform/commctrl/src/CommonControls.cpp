// Registration of the common control classes.
#include "CDateTimePicker.h"
#include "CListView.h"
#include "CToolbar.h"
#include "CTrackbar.h"
#include "CUpDown.h"

namespace jux::controls {
namespace {

bool RegisterAll() {
    bool ok = CControl::Register<CToolbar>(TOOLBARCLASSNAME);
    ok = CControl::Register<CListView>(WC_LISTVIEW) && ok;
    ok = CControl::Register<CTrackbar>(TRACKBAR_CLASS, 0) && ok;
    ok = CControl::Register<CUpDown>(UPDOWN_CLASS, 0) && ok;
    ok = CControl::Register<CDateTimePicker>(DATETIMEPICK_CLASS, 0) && ok;
    return ok;
}

// Dialog templates may name these classes before anyone asks for them.
const bool g_registered = RegisterAll();

}  // namespace
}  // namespace jux::controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        return FALSE;
    }
    return jux::controls::RegisterAll();
}

void InitCommonControls() {
    jux::controls::RegisterAll();
}

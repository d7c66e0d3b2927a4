/*
 * Sends each popup through one program-wide tracker slot, or to the system while the slot is
 * empty.
 */
#include "MsgPopupMenu.h"

namespace {

MsgPopupTracker& Tracker()
{
    static MsgPopupTracker tracker;
    return tracker;
}

}  // namespace

void SetMsgPopupTracker(MsgPopupTracker tracker) { Tracker() = std::move(tracker); }

UINT TrackMsgPopup(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    // Without this flag the system call returns only success, not the chosen command.
    flags |= TPM_RETURNCMD;
    if (Tracker())
        return Tracker()(menu, flags, x, y, owner);
    return static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
}

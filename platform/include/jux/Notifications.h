// What the shell holds of a notification, for tests.
#pragma once

#include <string>

#include "../aygshell.h"

namespace jux::test {

// The title and HTML body of the notification with that class and id; false
// when the shell holds none.
bool GetNotificationText(const CLSID& clsid, DWORD id, std::u16string& title, std::u16string& html);

}  // namespace jux::test

// Contact statuses that accounts answered to requests nobody waits for. Any
// thread puts an answer in; the first answer after the window last took them
// wakes it with a posted message, and the window's thread takes them all.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include <windows.h>

#include "ContactStatus.h"

class ContactStatusInbox {
public:
    ContactStatusInbox(HWND window, UINT message) : m_window(window), m_message(message) {}

    void Put(int contact, const ContactStatus& status);
    std::vector<std::pair<int, ContactStatus>> Take();
    // Later answers wake nobody.
    void Close();

private:
    std::mutex m_lock;
    HWND m_window;
    UINT m_message;
    std::vector<std::pair<int, ContactStatus>> m_answers;
};

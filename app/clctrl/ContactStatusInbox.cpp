#include "ContactStatusInbox.h"

void ContactStatusInbox::Put(int contact, const ContactStatus& status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_window)
        return;
    m_answers.emplace_back(contact, status);
    // Only the step from empty to one answer posts; later ones ride on that message until Take
    // empties the list, and after Close nothing is kept.
    if (m_answers.size() == 1)
        PostMessageW(m_window, m_message, 0, 0);
}

std::vector<std::pair<int, ContactStatus>> ContactStatusInbox::Take()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_answers, {});
}

void ContactStatusInbox::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = nullptr;
    m_answers.clear();
}

/*
 * Forwards warnings and new-version notices to a target until it is detached.
 */
#include "CWarningRelay.h"

#include "CNotificationsManager.h"

void CWarningRelay::Warn(const CJuxString& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_target)
        m_target->NotifyWarning(text);
}

void CWarningRelay::NewVersion(int build)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_target)
        m_target->NotifyNewVersion(build);
}

// Waits for a call in progress; later calls do nothing.
void CWarningRelay::Detach()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_target = nullptr;
}

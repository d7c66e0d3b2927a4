/*
 * Passes notices to the target under one lock, so Detach cannot return while another thread is
 * still using the target.
 */
#include "CWarningRelay.h"

#include "CNotificationsManager.h"

void CWarningRelay::Warn(const CJuxString& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_target)
        m_target->NotifyWarning(text);
    else if (!m_detached)
        m_waiting.push_back(text);
}

void CWarningRelay::Attach(CNotificationsManager* target)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_target = target;
    // Still under the lock, so kept warnings reach the target before newer ones.
    for (const CJuxString& text : m_waiting)
        m_target->NotifyWarning(text);
    m_waiting.clear();
}

void CWarningRelay::NewVersion(int build)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Unlike a warning, this news is not kept when there is no target.
    if (m_target)
        m_target->NotifyNewVersion(build);
}

void CWarningRelay::Detach()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_target = nullptr;
    m_detached = true;
    m_waiting.clear();
}

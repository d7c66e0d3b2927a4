/*
 * Passes each alert from the contact-list control on to the sounds service or the notifications
 * manager. The pointer is tested on each call, so an alert whose manager is missing is dropped
 * silently.
 */
#include "CClAlerts.h"

#include "CNotificationsManager.h"
#include "CSoundsManager.h"

void CClAlerts::PlaySound(int sound)
{
    // Zero and negative numbers play nothing, which also keeps a negative one from turning into a
    // huge unsigned number in the cast.
    if (m_sounds && sound > 0)
        m_sounds->PlaySound(static_cast<unsigned>(sound));
}

void CClAlerts::NotifyMessage(int serial, int image, int contact, const CJuxString& text)
{
    if (m_notifications)
        m_notifications->NotifyMessage(serial, image, contact, text);
}

void CClAlerts::NotifyContactOnline(int contact)
{
    if (m_notifications)
        m_notifications->NotifyContactOnline(contact);
}

void CClAlerts::NotifyContactOffline(int contact)
{
    if (m_notifications)
        m_notifications->NotifyContactOffline(contact);
}

void CClAlerts::RemoveContact(int contact)
{
    if (m_notifications)
        m_notifications->RemoveContact(contact);
}

void CClAlerts::Warn(const CJuxString& text)
{
    if (m_notifications)
        m_notifications->NotifyWarning(text);
}

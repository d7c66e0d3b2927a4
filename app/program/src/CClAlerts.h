// The contact-list control's sounds and bubbles, through the program's
// sounds service and notifications manager (either may be missing).
#pragma once

#include "IClAlerts.h"

class CSoundsManager;
class CNotificationsManager;

class CClAlerts final : public IClAlerts {
public:
    CClAlerts(CSoundsManager* sounds, CNotificationsManager* notifications)
        : m_sounds(sounds), m_notifications(notifications)
    {
    }

    void PlaySound(int sound) override;
    void NotifyMessage(int serial, int image, int contact, const CJuxString& text) override;
    void NotifyContactOnline(int contact) override;
    void NotifyContactOffline(int contact) override;
    void RemoveContact(int contact) override;
    void Warn(const CJuxString& text) override;

private:
    CSoundsManager* m_sounds;
    CNotificationsManager* m_notifications;
};

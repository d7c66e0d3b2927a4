// Keep-alive frames while online, the reconnect after a failure with the
// rotation through the built-in servers, and the login time-out.
#include "CEventArgInt.h"
#include "CFlapPacket.h"
#include "CServicesManager.h"
#include "CVupPlugin.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ServiceGuids.h"
#include "VupAccount.h"
#include "VupEngineEvents.h"
#include "VupServers.h"

// Stops an earlier run first, so repeated calls do not leave two loops sending. The loop lasts
// until Sleep returns false.
void VupAccount::StartKeepAlive()
{
    m_keepAlive.Stop();
    m_keepAlive.Start([this] {
        while (m_keepAlive.Sleep(KeepAlivePeriodMs)) {
            // A pass while not online sends nothing but keeps the loop alive for later.
            if (m_status.load() < Protocols::StatusOnline)
                continue;
            Send([](WORD sequence, BYTE* buffer) {
                CFlapPacket frame(5, sequence, 0);
                return frame.Pack(buffer);
            });
        }
    });
}

void VupAccount::ScheduleReconnect()
{
    if (!m_settings.GetKeepAlive())
        return;
    if (!m_keepServer) {
        // The attempt never got online: the next login tries the next server.
        int next = (m_settings.GetLastServerIndex() + 1) % 256;
        // Wraps at the end of the list: with 8 servers, index 7 moves to 8 and then to 0. The
        // remainder above already keeps the value within a BYTE.
        if (next >= m_servers.Count())
            next = 0;
        m_settings.SetLastServerIndex(static_cast<BYTE>(next));
    }
    m_reconnect.Stop();
    // Copied before the start, so the task works with the values of this moment even if the
    // account's status changes during the delay.
    const int status = m_savedStatus.load();
    Services::CServicesManager* services = m_env.services;
    const int queue = m_queueId;
    m_reconnect.Start([this, status, services, queue] {
        if (status < Protocols::StatusOnline || !services)
            return;
        // A false result means that the wait was cut short, as by CancelReconnect, and then no
        // reconnect is posted.
        if (!m_reconnect.Sleep(ReconnectDelayMs))
            return;
        services->PostEvent(queue, ProtocolsGuid, CJuxString(Protocols::Events::SetStatus), new CEventArgInt(status),
                            nullptr, false);
    });
}

void VupAccount::CancelReconnect() { m_reconnect.Stop(); }

void VupAccount::StartLoginTimer()
{
    m_loginTimer.Stop();
    // The number ties the timer to this login; OnLoginTimeout compares it when the event arrives.
    const int login = m_loginNumber;
    m_loginTimer.Start([this, login] {
        if (m_loginTimer.Sleep(LoginTimeoutMs))
            PostToSelf(VupEvents::LoginTimeout, new CEventArgInt(login));
    });
}

// The event may arrive late. If login 4 timed out but login 5 is already running, the numbers
// differ and nothing happens; the same holds once the account is no longer connecting.
void VupAccount::OnLoginTimeout(int login)
{
    if (login != m_loginNumber || m_status.load() != Protocols::StatusConnecting || m_requestedStatus == 0)
        return;
    LoginFailed(ConnectionWarning(108, "Socket connect error"), true);
}

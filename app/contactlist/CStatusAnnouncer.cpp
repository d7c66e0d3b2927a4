/*
 * Limits how many counted status announcements exist at once to Window. Report hands one out
 * directly while there is room; otherwise it keeps the contact's latest status in m_waiting and
 * its turn in m_order. When a counted argument is destroyed, live drops and the thread in Run
 * wakes to call m_fireNext; TakeNext hands over the contact that has waited longest. The shared
 * lock guards the counter, the stop flag and both containers.
 */
#include "CStatusAnnouncer.h"

#include <new>

#include "CStatusEventArg.h"

// An announcement that counts itself down when it goes.
class CCountedStatusEventArg final : public CStatusEventArg {
public:
    CCountedStatusEventArg(const ContactStatus& status, std::shared_ptr<CStatusAnnouncer::Shared> shared)
        : CStatusEventArg(status), m_shared(std::move(shared))
    {
    }

protected:
    // Takes the shared lock, so the last Release must not happen while that lock is held. The
    // shared_ptr keeps lock and counter alive for an argument that outlives the announcer.
    ~CCountedStatusEventArg() override
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        --m_shared->live;
        m_shared->wake.notify_all();
    }

private:
    std::shared_ptr<CStatusAnnouncer::Shared> m_shared;
};

namespace {

// Takes a reference and drops it, so an argument nobody has referenced yet goes through its own
// Release.
void Free(CStatusEventArg* arg)
{
    if (arg) {
        arg->AddRef();
        arg->Release();
    }
}

}  // namespace

CStatusAnnouncer::CStatusAnnouncer(std::function<void()> fireNext)
    : m_fireNext(std::move(fireNext)), m_shared(std::make_shared<Shared>()), m_thread([this] { Run(); })
{
}

CStatusAnnouncer::~CStatusAnnouncer()
{
    Stop();
}

void CStatusAnnouncer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->stop = true;
        m_shared->wake.notify_all();
    }
    // Must not run on the announcer's own thread, which cannot join itself. A second Stop finds
    // nothing to join.
    if (m_thread.joinable())
        m_thread.join();
    std::map<int, CStatusEventArg*> waiting;
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        waiting.swap(m_waiting);
        m_order.clear();
    }
    for (auto& [contact, status] : waiting)
        Free(status);
}

// The caller holds the shared lock, since live changes here. A failed allocation gives null and is
// not counted.
CStatusEventArg* CStatusAnnouncer::Counted(const ContactStatus& status)
{
    CStatusEventArg* arg = new (std::nothrow) CCountedStatusEventArg(status, m_shared);
    if (arg)
        ++m_shared->live;
    return arg;
}

bool CStatusAnnouncer::Report(int contact, const ContactStatus& status, CStatusEventArg*& now)
{
    CStatusEventArg* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        auto waiting = m_waiting.find(contact);
        // A contact already waiting keeps waiting even if there is room now, so its newer status
        // cannot overtake its turn.
        if (waiting == m_waiting.end() && m_shared->live < Window) {
            now = Counted(status);
            return true;
        }
        CStatusEventArg* arg = CreateStatusEventArg(status);
        if (waiting != m_waiting.end()) {
            // Only the latest status survives: A then B for contact 7 leaves B, still at 7's old
            // place in m_order.
            replaced = waiting->second;
            waiting->second = arg;
        } else {
            m_waiting.emplace(contact, arg);
            m_order.push_back(contact);
            m_shared->wake.notify_all();
        }
    }
    Free(replaced);
    return false;
}

bool CStatusAnnouncer::TakeNext(int& contact, CStatusEventArg*& status)
{
    CStatusEventArg* waitingStatus = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        if (m_order.empty() || m_shared->live >= Window)
            return false;
        contact = m_order.front();
        m_order.pop_front();
        auto waiting = m_waiting.find(contact);
        waitingStatus = waiting->second;
        m_waiting.erase(waiting);
        // Waiting arguments are uncounted; the counted copy made here takes up the room in the
        // window.
        status = waitingStatus ? Counted(waitingStatus->GetStatus()) : nullptr;
    }
    Free(waitingStatus);
    return true;
}

void CStatusAnnouncer::Run()
{
    std::unique_lock<std::mutex> lock(m_shared->lock);
    for (;;) {
        m_shared->wake.wait(lock, [this] { return m_shared->stop || (!m_order.empty() && m_shared->live < Window); });
        if (m_shared->stop)
            return;
        // Unlocked so that m_fireNext can call TakeNext, which takes the same non-recursive lock.
        lock.unlock();
        m_fireNext();
        lock.lock();
    }
}

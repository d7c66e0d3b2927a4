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

void Free(CStatusEventArg* arg)
{
    if (arg) {
        arg->AddRef();
        arg->Release();
    }
}

}  // namespace

CStatusAnnouncer::CStatusAnnouncer(Fire fire)
    : m_fire(std::move(fire)), m_shared(std::make_shared<Shared>()), m_thread([this] { Run(); })
{
}

CStatusAnnouncer::~CStatusAnnouncer()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->stop = true;
        m_shared->wake.notify_all();
    }
    m_thread.join();
    for (auto& [contact, status] : m_waiting)
        Free(status);
}

void CStatusAnnouncer::Report(int contact, const ContactStatus& status)
{
    CStatusEventArg* arg = CreateStatusEventArg(status);
    CStatusEventArg* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        auto [waiting, added] = m_waiting.try_emplace(contact, arg);
        if (added) {
            m_order.push_back(contact);
            m_shared->wake.notify_all();
        } else {
            replaced = waiting->second;
            waiting->second = arg;
        }
    }
    Free(replaced);
}

void CStatusAnnouncer::Run()
{
    std::unique_lock<std::mutex> lock(m_shared->lock);
    for (;;) {
        m_shared->wake.wait(lock, [this] { return m_shared->stop || (!m_order.empty() && m_shared->live < Window); });
        if (m_shared->stop)
            return;
        const int contact = m_order.front();
        m_order.pop_front();
        auto waiting = m_waiting.find(contact);
        CStatusEventArg* status = waiting->second;
        m_waiting.erase(waiting);
        CStatusEventArg* sent =
            status ? new (std::nothrow) CCountedStatusEventArg(status->GetStatus(), m_shared) : nullptr;
        if (sent)
            ++m_shared->live;
        lock.unlock();
        Free(status);
        m_fire(contact, sent);
        lock.lock();
    }
}

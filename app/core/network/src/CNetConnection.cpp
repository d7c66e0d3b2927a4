#include "CNetConnection.h"

#include <system_error>

#include "CNetWorker.h"

namespace {
constexpr int kEFail = static_cast<int>(0x80004005u);
}

CNetConnection::CNetConnection(const NetEventTarget& target) : m_target(target) {}

CNetConnection::~CNetConnection()
{
    Close();
}

void CNetConnection::ThreadEntry(std::shared_ptr<CNetWorker> worker)
{
    worker->Run();
}

int CNetConnection::Open(const ConnectionSettings& settings)
{
    // Asked on the opener's thread (the owner's, as a rule), before any lock.
    NetEventTarget target = m_target;
    if (target.ownerNames)
        target.owner = target.ownerNames(target.ownerQueue);
    std::lock_guard<std::mutex> guard(m_openLock);
    CloseLocked();
    auto worker = std::make_shared<CNetWorker>(target, settings, this);
    int error = worker->Prepare();
    if (error != 0) {
        return error;
    }
    // Known before the thread starts: its first "Receive" may be handled,
    // and read from, before this call returns.
    {
        std::lock_guard<std::mutex> workerGuard(m_workerLock);
        m_worker = worker;
    }
    try {
        m_thread = std::thread(&CNetConnection::ThreadEntry, worker);
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> workerGuard(m_workerLock);
            m_worker.reset();
        }
        worker->ReleaseSocket(true);
        return kEFail;
    }
    return 0;
}

void CNetConnection::Close()
{
    std::lock_guard<std::mutex> guard(m_openLock);
    CloseLocked();
}

void CNetConnection::CloseLocked()
{
    std::shared_ptr<CNetWorker> worker;
    {
        std::lock_guard<std::mutex> workerGuard(m_workerLock);
        worker = std::move(m_worker);
    }
    if (!worker) {
        return;
    }
    worker->RequestStop();
    bool ended = worker->WaitEnded(CloseWaitMs);
    if (ended) {
        m_thread.join();
    } else {
        // Still inside a name lookup, a connect or this owner's own "Receive"
        // handler: it ends by itself, closes the descriptor and frees its state.
        m_thread.detach();
    }
    worker->ReleaseSocket(ended);
}

std::shared_ptr<CNetWorker> CNetConnection::Worker() const
{
    std::lock_guard<std::mutex> guard(m_workerLock);
    return m_worker;
}

int CNetConnection::QueueSend(const void* data, int size)
{
    std::shared_ptr<CNetWorker> worker = Worker();
    return worker ? worker->QueueSend(data, size) : -1;
}

int CNetConnection::Read(void* buffer, int size)
{
    std::shared_ptr<CNetWorker> worker = Worker();
    return worker ? worker->Read(buffer, size) : 0;
}

int CNetConnection::GetBytesAvailable() const
{
    std::shared_ptr<CNetWorker> worker = Worker();
    return worker ? worker->BytesAvailable() : 0;
}

int CNetConnection::SetKeepAlive(int on)
{
    std::shared_ptr<CNetWorker> worker = Worker();
    return worker ? worker->SetKeepAlive(on) : -1;
}

int CNetConnection::GetReceiveBufferSize() const
{
    std::shared_ptr<CNetWorker> worker = Worker();
    return worker ? worker->ReceiveBufferSize() : 0;
}

/*
 * Counts status arguments on their way: Counted makes an argument that shares ownership of the
 * window, its destructor calls Released, and that wakes one thread in WaitForRoom. The window must
 * itself be held by a shared_ptr, or shared_from_this throws, and it lives at least as long as its
 * last argument.
 */
#include "CStatusWindow.h"

#include <chrono>
#include <new>

#include "CStatusEventArg.h"

// The status argument that counts down its window when it goes.
class CCountedStatusEventArg final : public CStatusEventArg {
public:
    CCountedStatusEventArg(const ContactStatus& status, std::shared_ptr<CStatusWindow> window)
        : CStatusEventArg(status), m_window(std::move(window))
    {
    }

protected:
    ~CCountedStatusEventArg() override { m_window->Released(); }

private:
    std::shared_ptr<CStatusWindow> m_window;
};

CStatusEventArg* CStatusWindow::Counted(const ContactStatus& status)
{
    auto* arg = new (std::nothrow) CCountedStatusEventArg(status, shared_from_this());
    if (arg) {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_live;
    }
    return arg;
}

void CStatusWindow::WaitForRoom(int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The result is dropped, so a caller cannot tell room from a timeout.
    m_room.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_live < Size; });
}

int CStatusWindow::Live()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live;
}

void CStatusWindow::Released()
{
    std::lock_guard<std::mutex> lock(m_lock);
    --m_live;
    m_room.notify_one();
}

/*
 * Stands in for the surroundings of a Vup account, so that tests control its time, settings and
 * network and can read what it reports. Code under test sleeps on FakeClock until a test moves the
 * time, and keeps its values in MemorySettings as raw bytes. ManagerRecorder turns the events it
 * receives into text lines that a test waits for, and RecordingNetwork keeps the bytes handed to
 * Send. Each of these guards its data with its own mutex, because the test and the account's
 * threads use them at the same time.
 */
#include "VupTestSupport.h"

#include <chrono>
#include <thread>

#include "CAccountStatusEventArg.h"
#include "CEventArgString.h"
#include "CServicesManager.h"
#include "CStopSignal.h"

namespace VupTest {

// 65001 is the Windows code page number of UTF-8. The buffer belongs to the string class, so it is
// copied before it goes back through FreeBuffer; a null buffer gives an empty result.
std::string Utf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    std::string out = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return out;
}

CJuxString Text(const std::string& utf8) { return CJuxString(utf8.c_str(), 65001); }

// Polls every 5 ms of real time. The condition is tested before the deadline, so one that already
// holds succeeds whatever the limit. It runs without a lock, so it must do its own locking.
bool WaitUntil(const std::function<bool()>& done, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Returns true when the fake time has reached the due time and false when the stop signal ended
// the sleep. The due time is fixed on entry, under the same lock that registers the sleeper, so a
// test that sees the sleeper counted can advance the clock without losing time.
bool FakeClock::Sleep(CStopSignal& stop, int ms)
{
    long long due;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        due = m_now + ms;
        m_lengths.insert(ms);
    }
    bool passed = false;
    for (;;) {
        // Tested before the time, so a sleep that is both stopped and due counts as stopped.
        if (stop.IsSet())
            break;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_now >= due) {
                passed = true;
                break;
            }
        }
        // Waits on the signal for 2 ms of real time, without holding the lock, so that Advance can
        // get in and a stop is noticed early.
        stop.WaitFor(2);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Erases through the iterator to take out a single entry. Erasing by value would also remove
    // other sleepers of the same length.
    m_lengths.erase(m_lengths.find(ms));
    return passed;
}

// Wakes nobody itself: each sleeper notices the new time at its next look, up to a few
// milliseconds later.
void FakeClock::Advance(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_now += ms;
}

// A length of 0 counts all sleepers, any other value only those that asked for exactly that many
// milliseconds.
int FakeClock::Sleepers(int length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(length ? m_lengths.count(length) : m_lengths.size());
}

namespace {

// Copies the UTF-16 units so that the map compares keys by content.
std::u16string Key(const CJuxString& key) { return std::u16string(key.GetUnits(), key.GetLength()); }

}  // namespace

// A width of 0 accepts any size. With another width, a value of a different size is treated as
// missing, and out keeps its content in both cases of failure.
bool MemorySettings::Get(int account, const CJuxString& key, size_t width, std::vector<BYTE>& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_values.find({account, Key(key)});
    if (it == m_values.end() || (width && it->second.size() != width))
        return false;
    out = it->second;
    return true;
}

// Replaces the whole value, so a key can change its width: a byte written over a word makes
// GetWord fail from then on.
void MemorySettings::Set(int account, const CJuxString& key, const BYTE* data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values[{account, Key(key)}] = std::vector<BYTE>(data, data + size);
}

bool MemorySettings::GetString(int account, const CJuxString& key, CJuxString& out)
{
    std::vector<BYTE> value;
    if (!Get(account, key, 0, value))
        return false;
    out = CJuxString(reinterpret_cast<const char*>(value.data()), static_cast<int>(value.size()), 65001);
    return true;
}

bool MemorySettings::GetBinary(int account, const CJuxString& key, std::vector<BYTE>& out)
{
    return Get(account, key, 0, out);
}

bool MemorySettings::GetWord(int account, const CJuxString& key, WORD& out)
{
    std::vector<BYTE> value;
    if (!Get(account, key, 2, value))
        return false;
    // Low byte first, matching SetWord: 5190 is 0x1446, stored as 0x46, 0x14 and read as 70 + 20 *
    // 256. The width of 2 passed to Get guarantees that both bytes exist.
    out = static_cast<WORD>(value[0] | value[1] << 8);
    return true;
}

bool MemorySettings::GetByte(int account, const CJuxString& key, BYTE& out)
{
    std::vector<BYTE> value;
    if (!Get(account, key, 1, value))
        return false;
    out = value[0];
    return true;
}

void MemorySettings::SetString(int account, const CJuxString& key, const CJuxString& value)
{
    const std::string utf8 = Utf8(value);
    Set(account, key, reinterpret_cast<const BYTE*>(utf8.data()), utf8.size());
}

void MemorySettings::SetBinary(int account, const CJuxString& key, const BYTE* data, int size)
{
    // A negative size is turned into 0 here, since the cast alone would make it a huge count.
    Set(account, key, data, size > 0 ? static_cast<size_t>(size) : 0);
}

void MemorySettings::SetWord(int account, const CJuxString& key, WORD value)
{
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    Set(account, key, bytes, 2);
}

void MemorySettings::SetByte(int account, const CJuxString& key, BYTE value) { Set(account, key, &value, 1); }

// The result is empty both for a missing key and for a stored empty value, so tests can't tell
// these two apart with it.
std::vector<BYTE> MemorySettings::Raw(int account, const std::string& key)
{
    std::vector<BYTE> value;
    Get(account, Text(key), 0, value);
    return value;
}

ManagerRecorder::ManagerRecorder(Services::CServicesManager& services) : m_services(services)
{
    m_queueId = m_services.CreateQueue(this, CJuxString(u"Manager"));
}

// Uses the services, so they must outlive the recorder.
ManagerRecorder::~ManagerRecorder() { m_services.DestroyQueue(m_queueId); }

// Writes one line per event: "Status changed" gets the status number and "Warning" its text, for
// example "Status changed 2". The casts rely on the event name to tell the argument's type;
// without a second argument the bare name is kept.
int ManagerRecorder::OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg*, CEventArg* second)
{
    std::string line = Utf8(name);
    if (line == "Status changed" && second)
        line += " " + std::to_string(static_cast<CAccountStatusEventArg*>(second)->GetInfo().status);
    else if (line == "Warning" && second)
        line += " " + Utf8(static_cast<CEventArgString*>(second)->GetString());
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(line);
    }
    // Notifies after the lock is released, so a woken WaitFor can take it at once.
    m_changed.notify_all();
    return 0;
}

// Returns a copy, so the caller can go through it while new events arrive.
std::vector<std::string> ManagerRecorder::Events()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

void ManagerRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
}

// Searches all lines since the last Clear, including those that came before the call, and wants
// the whole line to match. The predicate runs with the lock held, so no event slips in between the
// look and the wait.
bool ManagerRecorder::WaitFor(const std::string& line, int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        for (const std::string& seen : m_events) {
            if (seen == line)
                return true;
        }
        return false;
    });
}

// Copies the bytes, because the caller's buffer need not last beyond the call. The connection is
// ignored: packets are kept in the order of sending, whichever connection they were meant for.
int RecordingNetwork::Send(CNetConnection*, const BYTE* data, int size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sent.emplace_back(data, data + size);
    return 0;
}

std::vector<std::vector<BYTE>> RecordingNetwork::Sent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
}

}  // namespace VupTest

// What the Vup engine tests share: a clock the test moves, settings in a
// map, a queue that records what an account reports to the protocols
// manager, and a network that records what is sent.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CEventsClient.h"
#include "CJuxString.h"
#include "IVupClock.h"
#include "IVupNetwork.h"
#include "IVupSettingsStore.h"

namespace Services {
class CServicesManager;
}

namespace VupTest {

std::string Utf8(const CJuxString& text);
CJuxString Text(const std::string& utf8);
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);

// Time moves only when the test says so.
class FakeClock final : public IVupClock {
public:
    bool Sleep(CStopSignal& stop, int ms) override;
    // Moves time on and waits until the sleepers that are due have woken.
    void Advance(int ms);
    // Threads sleeping right now; with a length, those that asked for it.
    int Sleepers(int length = 0);

private:
    std::mutex m_lock;
    long long m_now = 0;
    std::multiset<int> m_lengths;
};

class MemorySettings final : public IVupSettingsStore {
public:
    bool GetString(int account, const CJuxString& key, CJuxString& out) override;
    bool GetBinary(int account, const CJuxString& key, std::vector<BYTE>& out) override;
    bool GetWord(int account, const CJuxString& key, WORD& out) override;
    bool GetByte(int account, const CJuxString& key, BYTE& out) override;
    void SetString(int account, const CJuxString& key, const CJuxString& value) override;
    void SetBinary(int account, const CJuxString& key, const BYTE* data, int size) override;
    void SetWord(int account, const CJuxString& key, WORD value) override;
    void SetByte(int account, const CJuxString& key, BYTE value) override;

    // The stored bytes of a key; empty when missing.
    std::vector<BYTE> Raw(int account, const std::string& key);

private:
    bool Get(int account, const CJuxString& key, size_t width, std::vector<BYTE>& out);
    void Set(int account, const CJuxString& key, const BYTE* data, size_t size);

    std::mutex m_lock;
    std::map<std::pair<int, std::u16string>, std::vector<BYTE>> m_values;
};

// A queue standing for the protocols manager's: "Status changed 2",
// "Warning <text>".
class ManagerRecorder final : public CEventsClient {
public:
    explicit ManagerRecorder(Services::CServicesManager& services);
    ~ManagerRecorder();
    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;
    int QueueId() const { return m_queueId; }
    std::vector<std::string> Events();
    void Clear();
    bool WaitFor(const std::string& line, int ms = 5000);

private:
    Services::CServicesManager& m_services;
    int m_queueId = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// A network that only records: every Send becomes one entry.
class RecordingNetwork final : public IVupNetwork {
public:
    bool IsAvailable() override { return true; }
    CNetConnection* Create(int) override { return reinterpret_cast<CNetConnection*>(0x1000 + ++m_created); }
    bool Has(CNetConnection*) override { return true; }
    void Destroy(CNetConnection*) override {}
    int Open(CNetConnection*, const CJuxString&, int) override { return -1; }  // never connects
    void SetKeepAlive(CNetConnection*) override {}
    int Send(CNetConnection*, const BYTE* data, int size) override;
    int Read(CNetConnection*, BYTE*, int) override { return 0; }
    int BytesAvailable(CNetConnection*) override { return 0; }

    std::vector<std::vector<BYTE>> Sent();

private:
    std::mutex m_lock;
    int m_created = 0;
    std::vector<std::vector<BYTE>> m_sent;
};

}  // namespace VupTest

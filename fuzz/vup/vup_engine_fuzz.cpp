// Arbitrary server bytes through a Vup account's frame reader and dispatcher:
// the account logs in over a network that only hands it the input, in up to
// three "Receive" events, on its own queue thread as in the program.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CServicesManager.h"
#include "IVupNetwork.h"
#include "IVupSettingsStore.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "VupAccount.h"

namespace {

char g_connection;  // the one connection's address

// Serves the input and swallows what the account sends; never connects.
class InputNetwork final : public IVupNetwork {
public:
    void Load(const uint8_t* data, size_t size) { m_input.assign(data, data + size); }
    bool IsAvailable() override { return true; }
    CNetConnection* Create(int) override { return reinterpret_cast<CNetConnection*>(&g_connection); }
    bool Has(CNetConnection*) override { return true; }
    void Destroy(CNetConnection*) override {}
    int Open(CNetConnection*, const CJuxString&, int) override { return 0; }
    void SetKeepAlive(CNetConnection*) override {}
    int Send(CNetConnection*, const BYTE*, int) override { return 0; }
    int Read(CNetConnection*, BYTE* buffer, int size) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const int n = std::min<int>(size, static_cast<int>(m_available));
        std::memcpy(buffer, m_input.data() + m_read, static_cast<size_t>(n));
        m_read += static_cast<size_t>(n);
        m_available -= static_cast<size_t>(n);
        return n;
    }
    int BytesAvailable(CNetConnection*) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(m_available);
    }
    // Lets the next count bytes of the input arrive.
    void Arrive(size_t count)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_available += std::min(count, m_input.size() - m_read - m_available);
    }

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_input;
    size_t m_read = 0;
    size_t m_available = 0;
};

class FixedSettings final : public IVupSettingsStore {
public:
    bool GetString(int, const CJuxString& key, CJuxString& out) override
    {
        if (!(key == CJuxString(u"Account name")))
            return false;
        out = CJuxString(u"10001");
        return true;
    }
    bool GetBinary(int, const CJuxString& key, std::vector<BYTE>& out) override
    {
        if (!(key == CJuxString(u"Account password")))
            return false;
        out.assign(16, 0x5A);
        return true;
    }
    bool GetWord(int, const CJuxString&, WORD&) override { return false; }
    bool GetByte(int, const CJuxString&, BYTE&) override { return false; }
    void SetString(int, const CJuxString&, const CJuxString&) override {}
    void SetBinary(int, const CJuxString&, const BYTE*, int) override {}
    void SetWord(int, const CJuxString&, WORD) override {}
    void SetByte(int, const CJuxString&, BYTE) override {}
};

struct World {
    Services::CServicesManager services;
    CContactList list{&services};
    FixedSettings settings;
    World()
    {
        services.PostEvent(list.GetQueueId(), ProtocolsGuid, CJuxString(Protocols::Events::Added), new CEventArgInt(1),
                           nullptr, true);
    }
};

void Post(Services::CServicesManager& services, int queue, const JUX_GUID& sender, const char16_t* name,
          CEventArg* first)
{
    services.PostEvent(queue, sender, CJuxString(name), first, nullptr, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = new World();
    if (size < 2 || size > 70000)
        return 0;
    InputNetwork network;
    network.Load(data + 2, size - 2);
    VupAccountEnv env;
    env.services = &world->services;
    env.network = &network;
    env.settings = &world->settings;
    auto account = std::make_unique<VupAccount>(1, 0, env);
    const int queue = account->GetQueueId();
    Post(world->services, queue, ProtocolsGuid, Protocols::Events::Create, nullptr);
    Post(world->services, queue, ProtocolsGuid, Protocols::Events::SetStatus, new CEventArgInt(2));
    // The input arrives cut at the two points the first bytes give.
    const size_t body = size - 2;
    const size_t cuts[3] = {body * data[0] / 255, body * data[1] / 255, body};
    for (size_t cut : cuts) {
        network.Arrive(cut);
        Post(world->services, queue, NetworkServiceGuid, u"Receive",
             new CEventArgInt(reinterpret_cast<intptr_t>(&g_connection)));
        // An own event the frames may have asked for, handled in turn.
        Post(world->services, queue, VupProtocolGuid, u"Fuzz barrier", nullptr);
    }
    Post(world->services, queue, ProtocolsGuid, Protocols::Events::Destroy, nullptr);
    account.reset();
    return 0;
}

// The real program under floods from the scripted servers, each printed
// beside its target:
// - vup_flood: a server-side list of 65,535 items (take-in target: 1 s),
//   then 100,000 online and offline notices of the list's contacts and
//   10,000 messages from strangers;
// - jabber_flood: a login roster of 50,000 items (take-in target: 1 s),
//   then 10,000 subscription requests from strangers and 100,000 presences
//   of one contact, each with a new resource.
// A list is taken in once the list control shows all of it. Throughout, the
// GUI answers a tap every 100 ms (target: 99th percentile
// under 100 ms) and private memory is sampled every second; then the
// program quits (target: 3 s) and starts again without the server, and its
// list must hold the contacts it was given and at most the strangers' cap
// (200) of the strangers who wrote, the history folder at most that many
// files.
// JUX_FLOOD_SECONDS (20) is how long the flood is watched.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "CScriptedOscarServer.h"
#include "ProgramCopy.h"
#include "ScriptedServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kOwner[] = "10001";
constexpr char kPassword[] = "secret";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int FloodSeconds()
{
    const char* value = std::getenv("JUX_FLOOD_SECONDS");
    return value && *value ? std::atoi(value) : 20;
}

std::vector<std::string> Environment()
{
    return {"JUX_HEADLESS=1", "JUX_SCREEN=240x320@96", "SDL_AUDIODRIVER=dummy", "SDL_DISKAUDIOFILE="};
}

// "count": contacts in the contact list; "shown": those the list control shows.
int Count(ProgramCopy& copy, const char* what = "count")
{
    const std::string reply = copy.Ask(what, 60000);
    return reply.rfind("err", 0) == 0 ? -1 : std::atoi(reply.c_str());
}

// What a run saw: tap answer times, peak memory, the take-in.
struct Watch {
    std::vector<double> taps;
    long peakKb = 0;
    double takeInMs = -1;
    bool stalled = false;

    // Taps every `every` ms until done() (asked after each tap) or the time
    // is up.
    void Run(ProgramCopy& copy, int seconds, const std::function<bool()>& done = {}, int every = 100)
    {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        auto nextSample = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(every));
            const auto before = Clock::now();
            if (copy.Ask("tap 60 12", 30000).rfind("err", 0) == 0) {
                stalled = true;
                return;
            }
            taps.push_back(Ms(Clock::now() - before));
            if (Clock::now() >= nextSample) {
                peakKb = std::max(peakKb, copy.PrivateKb());
                nextSample += std::chrono::seconds(1);
            }
            if (done && done())
                return;
        }
    }
    double Percentile(double p) const
    {
        if (taps.empty())
            return 0;
        std::vector<double> sorted = taps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    }
};

// The time the quit took; -1 when it did not end.
double TimedQuit(ProgramCopy& copy)
{
    const auto before = Clock::now();
    return copy.Quit() ? Ms(Clock::now() - before) : -1;
}

// Starts again without the server: the contacts the list holds then.
int RestartAndCount(ProgramCopy& copy, int expected)
{
    if (!copy.Launch(Environment()) || !copy.StartProgram())
        return -1;
    int kept = -1;
    copy.Until("count", [&](const std::string& reply) {
        kept = std::atoi(reply.c_str());
        return kept >= expected;
    }, 60000);
    // Anything beyond the expected count is a stranger saved.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kept = Count(copy);
    copy.Quit();
    return kept;
}

void Report(benchmark::State& state, const char* name, const Watch& watch, double quitMs, int kept, int expected,
            int historyFiles)
{
    state.counters["tap_p99_ms"] = watch.Percentile(0.99);
    state.counters["take_in_ms"] = watch.takeInMs;
    state.counters["peak_MB"] = watch.peakKb / 1024.0;
    state.counters["quit_ms"] = quitMs;
    state.counters["kept"] = kept;
    state.counters["history_files"] = historyFiles;
    std::printf("%s: list taken in after %.0f ms (target: 1000 ms); tap answered in %.1f ms median, %.1f ms at the "
                "99th percentile, %.1f ms worst (target: 100 ms at the 99th percentile)%s; private memory %.1f MB "
                "peak; quit in %.0f ms (target: 3000 ms); after the restart %d contacts (target: the %d given and "
                "at most 200 strangers) and %d history files (target: at most 200)\n",
                name, watch.takeInMs, watch.Percentile(0.5), watch.Percentile(0.99), watch.Percentile(1.0),
                watch.stalled ? ", then it stopped answering" : "", watch.peakKb / 1024.0, quitMs, kept, expected,
                historyFiles);
}

void BM_VupFlood(benchmark::State& state)
{
    constexpr int kGroups = 650;
    constexpr int kContacts = 65535 - kGroups;
    constexpr int kNotices = 100000;
    constexpr int kStrangers = 10000;
    for (auto _ : state) {
        CScriptedOscarServer::Account account;
        account.password = kPassword;
        for (int g = 0; g < kGroups; ++g)
            account.list.push_back({"Group " + std::to_string(g), static_cast<uint16_t>(g + 1), 0, 1, {}});
        for (int c = 0; c < kContacts; ++c)
            account.list.push_back({std::to_string(30000000 + c), static_cast<uint16_t>(c % kGroups + 1),
                                    static_cast<uint16_t>(c + 1), 0, {}});
        account.listPackets = 260;
        auto server = std::make_unique<CScriptedOscarServer>();
        server->SetAccount(kOwner, account);
        ProgramCopy copy;
        if (!copy.Launch(Environment()) || !copy.StartProgram() ||
            copy.Ask(std::string("add vup ") + kOwner + " " + kPassword + " 127.0.0.1 " +
                     std::to_string(server->Port())).rfind("err", 0) == 0) {
            state.SkipWithError("the program did not start with its account");
            return;
        }
        Watch watch;
        const auto asked = Clock::now();
        copy.Ask("status all 2");
        watch.Run(copy, 120, [&] {
            if (Count(copy, "shown") < kContacts)
                return false;
            watch.takeInMs = Ms(Clock::now() - asked);
            return true;
        }, 20);
        std::thread flood([&] {
            for (int n = 0; n < kNotices; ++n) {
                const std::string contact = std::to_string(30000000 + n % kContacts);
                server->PushTo(kOwner, 2, n % 2 ? OscarServerFrames::UserOffline(contact)
                                                : OscarServerFrames::UserOnline(contact, 0, {}));
                if (n % (kNotices / kStrangers) == 0) {
                    const std::string stranger = std::to_string(50000000 + n);
                    server->PushTo(kOwner, 2, OscarServerFrames::IncomingPlainMessage(
                                                  stranger, "buy now " + stranger, static_cast<uint32_t>(n)));
                }
            }
        });
        watch.Run(copy, FloodSeconds());
        const double quitMs = TimedQuit(copy);
        flood.join();
        server.reset();
        const int kept = RestartAndCount(copy, kContacts);
        Report(state, "vup_flood", watch, quitMs, kept, kContacts, copy.HistoryFiles());
    }
}

// The scripted XMPP peer's side: a PLAIN login, the roster, then the floods;
// what the program sends is read on a thread of its own from then on.
class JabberFloodPeer {
public:
    JabberFloodPeer(int contacts, int strangers, int resources)
        : m_thread([this, contacts, strangers, resources] { Run(contacts, strangers, resources); })
    {
    }
    ~JabberFloodPeer()
    {
        m_stop = true;
        m_thread.join();
        if (m_drain.joinable())
            m_drain.join();
    }
    int Port() const { return m_server.Port(); }
    Clock::time_point RosterSentAt() const { return Clock::time_point(Clock::duration(m_rosterSent.load())); }

private:
    // Contact c's user part, in base 36.
    static std::string Name(int c)
    {
        std::string name;
        do {
            name.insert(name.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[c % 36]);
            c /= 36;
        } while (c > 0);
        return name;
    }
    std::string Id(const std::string& iq)
    {
        std::smatch match;
        return std::regex_search(iq, match, std::regex("id='([^']*)'")) ? match[1].str() : std::string();
    }
    void Run(int contacts, int strangers, int resources)
    {
        const std::string header =
            "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
            "xmlns:stream='http://etherx.jabber.org/streams' from='example.org' id='s1' version='1.0'>";
        if (!m_server.Accept(60000))
            return;
        m_server.ReadUntil("version='1.0'>", 30000);
        m_server.Send(header + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                               "<mechanism>PLAIN</mechanism></mechanisms></stream:features>");
        m_server.ReadUntil("</auth>", 30000);
        m_server.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        m_server.ReadUntil("version='1.0'>", 30000);
        m_server.Send(header + "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                               "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>");
        const std::string bind = Id(m_server.ReadUntil("</iq>", 30000));
        m_server.Send("<iq type='result' id='" + bind + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                      "<jid>owner@example.org/Jux PDA</jid></bind></iq>");
        const std::string session = Id(m_server.ReadUntil("</iq>", 30000));
        m_server.Send("<iq type='result' id='" + session + "'/>");
        const std::string roster = Id(m_server.ReadUntil("jabber:iq:roster'/></iq>", 30000));
        std::string items;
        // Short items: the whole roster stays under the client's 1 MB stanza limit.
        for (int c = 0; c < contacts; ++c)
            items += "<item jid='" + Name(c) + "@e'/>";
        m_rosterSent = Clock::now().time_since_epoch().count();
        m_server.Send("<iq type='result' id='" + roster + "'><query xmlns='jabber:iq:roster'>" + items +
                      "</query></iq>");
        m_drain = std::thread([this] {
            while (!m_stop)
                m_server.ReadUntil(std::string(1, '\x01'), 200);
        });
        std::string batch;
        for (int n = 0; n < strangers + resources && !m_stop; ++n) {
            if (n < strangers)
                batch += "<presence from='s" + std::to_string(n) + "@spam.example' type='subscribe'/>";
            else
                batch += "<presence from='" + Name(0) + "@e/r" + std::to_string(n) + "'/>";
            if (batch.size() > 16384) {
                m_server.Send(batch);
                batch.clear();
            }
        }
        m_server.Send(batch);
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    ScriptedServer m_server;
    std::atomic<Clock::rep> m_rosterSent{0};
    std::atomic<bool> m_stop{false};
    std::thread m_drain;
    std::thread m_thread;
};

void BM_JabberFlood(benchmark::State& state)
{
    constexpr int kContacts = 50000;
    for (auto _ : state) {
        auto peer = std::make_unique<JabberFloodPeer>(kContacts, 10000, 100000);
        ProgramCopy copy;
        if (!copy.Launch(Environment()) || !copy.StartProgram() ||
            copy.Ask("add jabber owner " + std::string(kPassword) + " example.org 127.0.0.1 " +
                     std::to_string(peer->Port()) + " plain").rfind("err", 0) == 0) {
            state.SkipWithError("the program did not start with its account");
            return;
        }
        copy.Ask("status all 2");
        Watch watch;
        watch.Run(copy, 120, [&] {
            if (Count(copy, "shown") < kContacts)
                return false;
            watch.takeInMs = Ms(Clock::now() - peer->RosterSentAt());
            return true;
        }, 20);
        watch.Run(copy, FloodSeconds());
        const double quitMs = TimedQuit(copy);
        peer.reset();
        const int kept = RestartAndCount(copy, kContacts);
        Report(state, "jabber_flood", watch, quitMs, kept, kContacts, copy.HistoryFiles());
    }
}

}  // namespace

BENCHMARK(BM_VupFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_JabberFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The real program as its own process, fed by the scripted OSCAR server:
// - load: 1,000 incoming messages a second for 60 s (JUX_LOAD_SECONDS) to
//   one Vup account with the chat open: every one in the history file and
//   the chat, private memory sampled every second, and the time the GUI
//   takes to answer a tap every 100 ms (target: within 100 ms);
// - load_closed: the same flood with the chat closed, then the chat opened:
//   private memory flat after the first seconds (target: 32 MB at the
//   peak), and the chat then shows every message, in order;
// - load_closed_stranger: the same from a stranger, in no list (target:
//   within 8 MB of the start, every message in the history);
// - memory: private memory with a Jabber and a Vup account online, 5,000
//   contacts and 10 open chats of 200 messages each (target: 32 MB);
// - kill: the program killed with SIGKILL at random moments of a load run,
//   20 times (JUX_KILL_ROUNDS): after each restart the settings, the contact
//   list and the history are there, and every message the chat showed
//   before the kill is in the history.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "CScriptedOscarServer.h"
#include "EjabberdServer.h"
#include "ProgramCopy.h"

namespace {

using Clock = std::chrono::steady_clock;
using OscarServerFrames::Text;

// The scripted server's account data and the program's "add vup" command both take the owner and
// password from here, so the two ends of the login agree.
constexpr char kOwner[] = "10001";
constexpr char kPeer[] = "20002";
constexpr char kPassword[] = "secret";

// An unset or empty variable gives the fallback. Other text goes through atoi, so a value without
// leading digits counts as 0, not as the fallback.
int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// The owner's list: `contacts` contacts in groups of 100, the peer first.
CScriptedOscarServer::Account OwnerAccount(int contacts)
{
    CScriptedOscarServer::Account account;
    account.password = kPassword;
    // Rounds up: 5000 contacts give 50 groups and 20 give 1. With 0 contacts the max still leaves
    // one group, so the list holds a group but not the peer, which is how the peer becomes a
    // stranger.
    const int groups = std::max(1, (contacts + 99) / 100);
    for (int g = 0; g < groups; ++g)
        account.list.push_back({"Group " + std::to_string(g), static_cast<uint16_t>(g + 1), 0, 1, {}});
    // Contact c goes to group c / 100 + 1, so 99 is still in group 1 and 100 opens group 2.
    // BM_Memory builds the same names from the same numbers to address its chats, so the two must
    // change together.
    for (int c = 0; c < contacts; ++c) {
        std::string name = c == 0 ? kPeer : std::to_string(30000000 + c);
        account.list.push_back({name, static_cast<uint16_t>(c / 100 + 1), static_cast<uint16_t>(c + 1), 0,
                                {{0x0131, Text("Contact " + name)}}});
    }
    // One packet per 250 contacts, at least one: 5000 contacts are split into 20 packets, while
    // lists of 0, 1 or 20 contacts go out in one.
    account.listPackets = static_cast<size_t>(std::max(1, contacts / 250));
    return account;
}

std::vector<std::string> ProgramEnvironment()
{
    // JUX_BENCH_AUDIO replaces the "dummy" audio driver. It is used as soon as it is set, even
    // when it is empty.
    return {"JUX_HEADLESS=1", "JUX_SCREEN=240x320@96", std::string("SDL_AUDIODRIVER=") + (std::getenv("JUX_BENCH_AUDIO") ? std::getenv("JUX_BENCH_AUDIO") : "dummy"), "SDL_DISKAUDIOFILE="};
}

// Numbers n of the "<tag><n>;" marks in the text, in the order they come.
std::vector<int> MarksInOrder(const std::string& text, const std::string& tag)
{
    std::vector<int> found;
    // The search resumes one character after each hit, so a tag that turns up inside other words
    // is just passed over: the "m" of ".com/7" has no digit after it and adds nothing.
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        size_t end = at + tag.size();
        size_t digits = end;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        // A mark counts only with at least one digit and the closing ";". "m12;" gives 12, while a
        // text that breaks off at "m12" gives nothing, so a cut number is not taken for a smaller
        // message.
        if (digits > end && digits < text.size() && text[digits] == ';')
            found.push_back(std::atoi(text.c_str() + end));
    }
    return found;
}

// The set drops repeats, so its size is the number of different messages found. A message that
// appears twice counts once; where repeats or order matter, use MarksInOrder.
std::set<int> Marks(const std::string& text, const std::string& tag)
{
    const std::vector<int> found = MarksInOrder(text, tag);
    return std::set<int>(found.begin(), found.end());
}

bool Online(ProgramCopy& copy, size_t accounts)
{
    // The reply is read as name, protocol and status triples. The count starts afresh for each
    // reply and must equal the wanted number exactly, so with two accounts expected one online is
    // not enough. The limit is 60 s.
    return copy.Until("accounts", [&](const std::string& text) {
        std::istringstream in(text);
        size_t online = 0;
        // Status 2 is what the runs ask for with "status all 2"; lower values count as not yet
        // online.
        for (std::string name, protocol, status; in >> name >> protocol >> status;)
            online += std::atoi(status.c_str()) >= 2;
        return online == accounts;
    }, 60000);
}

// Starts the copy with the owner's Vup account (made on the first start)
// online and the chat with the peer open.
bool StartOwner(ProgramCopy& copy, CScriptedOscarServer& server, bool first, std::string& error, bool openChat = true)
{
    // BM_Kill calls this repeatedly on one ProgramCopy and one server. The account is added only
    // when `first` is set, so later starts depend on what the program saved, and on the server
    // still listening on the port given then.
    if (!copy.Launch(ProgramEnvironment()) || !copy.StartProgram()) {
        error = "the program did not start";
        return false;
    }
    // A command has failed when its reply begins with "err"; rfind with position 0 tests just the
    // start, so "err" further inside a reply does not matter.
    if (first && copy.Ask(std::string("add vup ") + kOwner + " " + kPassword + " 127.0.0.1 " +
                          std::to_string(server.Port())).rfind("err", 0) == 0) {
        error = "no Vup account";
        return false;
    }
    copy.Ask("status all 2");
    if (!Online(copy, 1)) {
        error = "the account did not go online";
        return false;
    }
    // Repeated on each start, because each start is a new login and the peer's presence has to be
    // announced to it again.
    server.PushTo(kOwner, 2, OscarServerFrames::UserOnline(kPeer, 0, {}));
    // JUX_LOAD_NOCHAT keeps the chat closed even where the caller asked for it open. Being set is
    // enough, whatever its value.
    if (!openChat || std::getenv("JUX_LOAD_NOCHAT"))
        return true;
    if (!copy.Until("open " + std::string(kPeer), [](const std::string&) { return true; }, 20000)) {
        error = "no chat with the peer";
        return false;
    }
    return true;
}

// Sends "<tag><n>;" messages from the peer at `perSecond` until stopped or
// `count` were sent.
class Sender {
public:
    // The thread starts in the constructor and uses the server by reference, so the server must
    // outlive the Sender. The tag is copied into the thread.
    Sender(CScriptedOscarServer& server, std::string tag, int perSecond, int count)
        : m_thread([this, &server, tag, perSecond, count] {
              const auto start = Clock::now();
              for (int n = 0; n < count && !m_stop; ++n) {
                  // The default text carries a smiley and a web address; JUX_LOAD_PLAIN swaps them
                  // for plain words. Either way the mark and its ";" come first, which is what the
                  // counting functions look for.
                  const std::string extra = std::getenv("JUX_LOAD_PLAIN") ? " plain text here and more text"
                                                                          : " :-) http://example.com/" + std::to_string(n);
                  server.PushTo(kOwner, 2, OscarServerFrames::IncomingPlainMessage(
                                               kPeer, tag + std::to_string(n) + ";" + extra, static_cast<uint32_t>(n)));
                  // Raised only after the push, so Sent() does not run ahead of what was handed to
                  // the server. The runs use it to see when the flood is over.
                  m_sent = n + 1;
                  // Waits for a point counted from the start, not for a fixed pause. At 1000 a
                  // second message 499 is followed by a wait until 500 ms; if pushes were slow the
                  // wait returns at once and the sender catches up. The LL keeps the product in 64
                  // bits, since n can near a million.
                  std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (n + 1) / perSecond));
              }
          })
    {
    }
    // Joins the thread before the members it uses are destroyed, also when a run returns early in
    // the middle of a flood.
    ~Sender() { Stop(); }
    // May be called more than once: after the first join the thread is no longer joinable, so the
    // destructor's call after an explicit Stop does nothing. The thread sees the flag at its next
    // message, so Stop can wait for one push and one pause.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Sent() const { return m_sent; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    // Must stay the last member. Members are initialized in the order they are declared, and the
    // thread reads m_stop and writes m_sent as soon as it runs.
    std::thread m_thread;
};

// The owner's account online with one contact (none: the peer is a
// stranger), its chat open or not; false (the run skipped) when the program
// did not get there.
bool StartLoadRun(benchmark::State& state, CScriptedOscarServer& server, ProgramCopy& copy, bool openChat,
                  int contacts = 1)
{
    // The account has to be on the server before the program logs in with it.
    server.SetAccount(kOwner, OwnerAccount(contacts));
    std::string error;
    if (StartOwner(copy, server, true, error, openChat))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

// The Sender's thread floods while this thread taps and samples memory. Once all is sent, the
// history is polled until it is complete and then the chat is read once. Messages missing at the
// end show up as lower counts, not as a skipped run.
void BM_Load(benchmark::State& state)
{
    const int seconds = EnvInt("JUX_LOAD_SECONDS", 60);
    const int total = seconds * 1000;
    for (auto _ : state) {
        CScriptedOscarServer server;
        ProgramCopy copy;
        if (!StartLoadRun(state, server, copy, true))
            return;
        const long startKb = copy.PrivateKb();
        long peakKb = startKb;
        std::vector<double> taps;
        {
            // The inner block bounds the flood: leaving it joins the sending thread before the
            // results are collected.
            Sender sender(server, "m", 1000, total);
            auto nextSample = Clock::now();
            while (sender.Sent() < total) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Only the question and its answer are timed, not the 100 ms pause. Taps therefore
                // come every 100 ms plus the answer time, at most about 600 in 60 s.
                const auto before = Clock::now();
                if (copy.Ask("tap 60 12", 30000).rfind("err", 0) == 0) {
                    state.SkipWithError("the program stopped answering");
                    return;
                }
                taps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
                if (Clock::now() >= nextSample) {
                    peakKb = std::max(peakKb, copy.PrivateKb());
                    // Moves on from the planned time, not from now, so one slow answer does not
                    // shift the later samples.
                    nextSample += std::chrono::seconds(1);
                }
            }
        }
        // Everything is in the history and in the chat, once the program has caught up.
        std::set<int> history;
        std::set<int> chat;
        // The program may lag behind the sender, so it gets up to 120 s more. Each question
        // fetches the whole history again, hence the 500 ms pause between them.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline) {
            history = Marks(copy.Ask("history " + std::string(kPeer), 60000), "m");
            if (static_cast<int>(history.size()) == total)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        chat = Marks(copy.Ask("chat " + std::string(kPeer), 60000), "m");
        const long endKb = copy.PrivateKb();
        peakKb = std::max(peakKb, endKb);
        copy.Quit();

        // The worst and median values below rely on this order. With 600 taps the median is
        // taps[300]; a run without taps reports 0.
        std::sort(taps.begin(), taps.end());
        const double worst = taps.empty() ? 0 : taps.back();
        const double median = taps.empty() ? 0 : taps[taps.size() / 2];
        state.counters["sent"] = total;
        state.counters["in_history"] = static_cast<double>(history.size());
        state.counters["in_chat"] = static_cast<double>(chat.size());
        state.counters["tap_worst_ms"] = worst;
        state.counters["tap_median_ms"] = median;
        state.counters["start_MB"] = startKb / 1024.0;
        state.counters["peak_MB"] = peakKb / 1024.0;
        std::printf("load: %d sent, %zu in the history, %zu in the chat (target: all); tap answered in %.1f ms "
                    "median, %.1f ms worst (target: 100 ms); private memory %.1f MB at the start, %.1f MB peak\n",
                    total, history.size(), chat.size(), median, worst, startKb / 1024.0, peakKb / 1024.0);
    }
}

// Argument 1: the peer is a stranger.
void BM_LoadChatClosed(benchmark::State& state)
{
    const int seconds = EnvInt("JUX_LOAD_SECONDS", 60);
    const int total = seconds * 1000;
    const bool stranger = state.range(0) == 1;
    for (auto _ : state) {
        CScriptedOscarServer server;
        ProgramCopy copy;
        if (!StartLoadRun(state, server, copy, false, stranger ? 0 : 1))
            return;
        const long startKb = copy.PrivateKb();
        std::vector<long> samples;  // one a second
        {
            Sender sender(server, "c", 1000, total);
            // The first sample is due after one second, so samples[i] belongs to about second i +
            // 1. The figures after 5 s and the printed series depend on this.
            auto nextSample = Clock::now() + std::chrono::seconds(1);
            while (sender.Sent() < total) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (Clock::now() >= nextSample) {
                    samples.push_back(copy.PrivateKb());
                    nextSample += std::chrono::seconds(1);
                }
            }
        }
        // Read before waiting for the program to catch up, so it shows what the flood itself left
        // in memory.
        const long floodEndKb = copy.PrivateKb();
        // Once the program has caught up (the last message waits), the chat opens.
        const std::string last = "c" + std::to_string(total - 1) + ";";
        // Messages go out in number order, so the last one waiting, "c59999;" in a 60 s run, marks
        // the end of the flood. If it does not show up in time the chat is opened anyway and the
        // counts tell the result.
        copy.Until("pending", [&](const std::string& p) { return p.find(last) != std::string::npos; }, 120000);
        const bool opened = copy.Ask("open " + std::string(kPeer), 60000).rfind("err", 0) != 0;
        // Taken before the chat and history are asked for, so building those long replies does not
        // enter the figure.
        const long openKb = copy.PrivateKb();
        const std::vector<int> chat = MarksInOrder(copy.Ask("chat " + std::string(kPeer), 120000), "c");
        const std::set<int> history = Marks(copy.Ask("history " + std::string(kPeer), 60000), "c");
        copy.Quit();

        // In order means exactly the numbers 0 to total - 1. The size test catches lost or
        // repeated messages, the loop a swap: 0, 2, 1 has the right size for 3 but fails at index
        // 1.
        bool inOrder = static_cast<int>(chat.size()) == total;
        for (size_t i = 0; inOrder && i < chat.size(); ++i)
            inOrder = chat[i] == static_cast<int>(i);
        long peakKb = std::max(startKb, std::max(floodEndKb, openKb));
        for (long kb : samples)
            peakKb = std::max(peakKb, kb);
        // The fifth sample, about 5 s into the flood. A run too short to have one uses the
        // starting value.
        const long earlyKb = samples.size() > 4 ? samples[4] : startKb;
        std::string series;
        // Lists each tenth sample: index 9 prints as "10 s", index 19 as "20 s". Whole megabytes
        // are cut, not rounded, so 20479 kB prints as 19 MB.
        for (size_t i = 9; i < samples.size(); i += 10)
            series += " " + std::to_string(i + 1) + " s: " + std::to_string(samples[i] / 1024) + " MB;";
        state.counters["sent"] = total;
        state.counters["in_history"] = static_cast<double>(history.size());
        state.counters["in_chat"] = static_cast<double>(chat.size());
        state.counters["in_order"] = inOrder ? 1 : 0;
        state.counters["start_MB"] = startKb / 1024.0;
        state.counters["at_5s_MB"] = earlyKb / 1024.0;
        state.counters["flood_end_MB"] = floodEndKb / 1024.0;
        state.counters["peak_MB"] = peakKb / 1024.0;
        state.counters["growth_MB"] = (floodEndKb - startKb) / 1024.0;
        std::printf("%s: %d sent to a closed chat, %zu in the history, %zu in the chat once opened%s "
                    "(target: all, in order); private memory %.1f MB at the start, %.1f MB after 5 s, %.1f MB at "
                    "the flood's end (%.1f MB more; target: 8 MB), %.1f MB with the chat open, %.1f MB peak "
                    "(target: 32 MB, flat after the first seconds);%s\n",
                    stranger ? "load_closed_stranger" : "load_closed", total, history.size(), chat.size(),
                    opened ? (inOrder ? ", in order" : ", out of order") : ", not opened", startKb / 1024.0,
                    earlyKb / 1024.0, floodEndKb / 1024.0, (floodEndKb - startKb) / 1024.0, openKb / 1024.0,
                    peakKb / 1024.0, series.c_str());
    }
}

// Measures a steady state, not a flood: both accounts online, the full list loaded, then the chats
// filled one after another. Nothing is sampled on the way; the result is the single reading at the
// end.
void BM_Memory(benchmark::State& state)
{
    constexpr int kContacts = 5000;
    constexpr int kChats = 10;
    constexpr int kMessages = 200;
    for (auto _ : state) {
        EjabberdServer ejabberd;
        std::string error;
        if (!ejabberd.Start(&error) || !ejabberd.Register("owner", "localhost", kPassword)) {
            state.SkipWithError(("ejabberd: " + error).c_str());
            return;
        }
        CScriptedOscarServer server;
        server.SetAccount(kOwner, OwnerAccount(kContacts));
        ProgramCopy copy;
        if (!copy.Launch(ProgramEnvironment()) || !copy.StartProgram() ||
            copy.Ask("add jabber owner " + std::string(kPassword) + " localhost 127.0.0.1 " +
                     std::to_string(ejabberd.Port())).rfind("err", 0) == 0 ||
            copy.Ask(std::string("add vup ") + kOwner + " " + kPassword + " 127.0.0.1 " +
                     std::to_string(server.Port())).rfind("err", 0) == 0) {
            state.SkipWithError("the program did not start with its accounts");
            return;
        }
        copy.Ask("status all 2");
        // The reply is counted by its line ends, so the run goes on only once at least 5000 lines
        // are there; filling chats earlier would measure a half-loaded list.
        if (!Online(copy, 2) || !copy.Until("contacts", [&](const std::string& list) {
                return std::count(list.begin(), list.end(), '\n') >= kContacts;
            }, 60000)) {
            state.SkipWithError("the accounts did not come online with their list");
            return;
        }
        // Ten chats, each with 200 messages from its contact.
        for (int c = 0; c < kChats; ++c) {
            std::string name = c == 0 ? kPeer : std::to_string(30000000 + c);
            copy.Ask("open " + name);
            for (int n = 0; n < kMessages; ++n) {
                server.PushTo(kOwner, 2, OscarServerFrames::IncomingPlainMessage(
                                             name, "chat " + std::to_string(c) + " message " + std::to_string(n) +
                                                       " :-) http://example.com/" + std::to_string(n),
                                             static_cast<uint32_t>(c * 1000 + n)));
            }
            // Each chat's messages must reach the history before the next chat is opened. A
            // timeout does not stop the run; it goes on to the next chat.
            copy.Until("history " + name, [&](const std::string& h) {
                return std::count(h.begin(), h.end(), '\n') >= kMessages;
            }, 60000);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double mb = copy.PrivateKb() / 1024.0;
        copy.Quit();
        state.counters["private_MB"] = mb;
        std::printf("memory: %.1f MB private with both accounts online, %d contacts and %d chats of %d messages "
                    "(target: 32 MB)\n", mb, kContacts, kChats, kMessages);
    }
}

// Each round starts the program, checks what the round before left behind, then floods and kills
// it. Round 0 has nothing to check and the last round only checks, so 20 kills take 21 starts.
void BM_Kill(benchmark::State& state)
{
    const int rounds = EnvInt("JUX_KILL_ROUNDS", 20);
    for (auto _ : state) {
        CScriptedOscarServer server;
        server.SetAccount(kOwner, OwnerAccount(20));
        ProgramCopy copy;
        // Seeded differently on each run, so the kills, 100 to 3000 ms into the load, fall at
        // other moments each time.
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> moment(100, 3000);
        int failures = 0;
        int shownBeforeKills = 0;
        std::set<int> shown;  // marks of the last round
        std::string problems;
        for (int round = 0; round <= rounds; ++round) {
            std::string error;
            if (!StartOwner(copy, server, round == 0, error)) {
                problems += "round " + std::to_string(round) + ": " + error + "\n";
                ++failures;
                copy.Kill();
                // The first start creates the account; without it the later rounds would have
                // nothing to log in with.
                if (round == 0)
                    break;
                continue;
            }
            if (round > 0) {
                // What the last program showed is in its history; its list and settings came back.
                const std::string accounts = copy.Ask("accounts");
                const std::string contacts = copy.Ask("contacts");
                // The tag names the round before. Its closing "-" keeps rounds apart: "k1-" does
                // not match inside "k11-5;".
                const std::set<int> kept = Marks(copy.Ask("history " + std::string(kPeer), 60000),
                                                 "k" + std::to_string(round - 1) + "-");
                int lost = 0;
                // Checked in one direction only. The history may hold more than was shown, because
                // messages keep arriving between reading the chat and the kill.
                for (int mark : shown)
                    lost += kept.count(mark) == 0;
                if (accounts.find(kOwner) == std::string::npos || contacts.find(kPeer) == std::string::npos ||
                    lost > 0) {
                    ++failures;
                    problems += "round " + std::to_string(round) + ": " + std::to_string(lost) +
                                " shown messages not in the history" +
                                (accounts.find(kOwner) == std::string::npos ? ", account gone" : "") +
                                (contacts.find(kPeer) == std::string::npos ? ", contact gone" : "") + "\n";
                }
            }
            // Leaves the last program running, without a flood, for the normal quit after the
            // loop.
            if (round == rounds)
                break;
            // A million messages at 1000 a second would last over 16 minutes, so the flood cannot
            // run out before the kill.
            Sender sender(server, "k" + std::to_string(round) + "-", 1000, 1000000);
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            // Read while the flood goes on, just before the kill. Only these marks are looked for
            // after the restart; an empty answer would leave nothing to compare, which the
            // shown_before_kills total helps to notice.
            shown = Marks(copy.Ask("chat " + std::string(kPeer), 30000), "k" + std::to_string(round) + "-");
            // The kill comes before Stop so that it hits a program still receiving messages. Stop
            // then has to finish before the next round, or old marks would go to the restarted
            // program.
            copy.Kill();
            sender.Stop();
            shownBeforeKills += static_cast<int>(shown.size());
        }
        copy.Quit();
        state.counters["rounds"] = rounds;
        state.counters["failures"] = failures;
        state.counters["shown_before_kills"] = shownBeforeKills;
        std::printf("kill: %d kills during a load run, %d messages shown before them, %d restarts with something "
                    "missing (target: 0)\n%s", rounds, shownBeforeKills, failures, problems.c_str());
    }
}

}  // namespace

// One iteration each, since a single run already lasts a minute or more by default. Real time is
// used because the work happens in another process, which this process's CPU time does not
// include.
BENCHMARK(BM_Load)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// Argument 0 runs with the peer in the list, argument 1 with the peer as a stranger.
BENCHMARK(BM_LoadChatClosed)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Kill)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();

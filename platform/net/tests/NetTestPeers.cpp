/*
 * Supplies the peers that the network tests talk to, on the loopback interface. Child processes
 * and certificates come from running programs, while scripted servers live inside the test
 * process. A ScriptedServer listens from its constructor on, one thread accepts, and each accepted
 * descriptor goes to a worker thread that runs the script and then closes it. The read and write
 * helpers are what those scripts use on the raw descriptor, and HttpServer is one such script with
 * its request kept under a lock. Destructors do the stopping, so an object's scope decides how
 * long its peer lives.
 */
#include "NetTestPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jux::nettest {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

}  // namespace

// Binding to port 0 makes the kernel choose a port, which getsockname then reads back. The socket
// is closed before returning, so the number is free at that moment but not reserved. The result is
// 0 if binding fails.
int FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// Counts the sleeps, not the time spent connecting: 5000 ms gives at most 250 tries, 20 ms apart.
// A successful probe is a real connection that the peer sees open and close before the test's own.
// A timeout of 0 returns false without trying.
bool WaitForPort(int port, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(port);
        bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        ::close(fd);
        if (up) {
            return true;
        }
        ::usleep(20000);
    }
    return false;
}

bool HasProgram(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // literal pointer.
    char pattern[] = "/tmp/jux-net-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    m_path = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // After a failed mkdtemp the path is the shared /tmp itself, which must not be deleted.
    if (m_path != "/tmp") {
        std::filesystem::remove_all(m_path, ignored);
    }
}

void TempDir::Write(const std::string& name, const std::string& text) const
{
    std::ofstream(File(name), std::ios::binary) << text;
}

Process::Process(const std::vector<std::string>& argv, const std::string& logFile)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv finds the end of the arguments by this null pointer. The other pointers borrow from
    // argv, which stays alive through the call; the first must be a full path, as execv does not
    // search PATH.
    args.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

// SIGTERM gets 100 checks 20 ms apart, about two seconds, before SIGKILL. waitpid also reaps the
// child, so no zombie is left. The early return matters because kill with pid -1 would signal
// every process the user may signal.
Process::~Process()
{
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            return;
        }
        ::usleep(20000);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

// Keeps a reference to dir, so the folder must outlive this object. The name becomes part of a
// shell command and of the file names: "ca" gives ca.pem and ca.key.
TestCa::TestCa(const TempDir& dir, const std::string& name)
    : m_dir(dir), m_name(name), m_cert(dir.File(name + ".pem")), m_key(dir.File(name + ".key"))
{
    m_ok = Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Jux Test " +
               name + "' -keyout " + m_key + " -out " + m_cert) == 0;
}

bool TestCa::Issue(const std::string& prefix, const std::string& dnsName) const
{
    std::string key = m_dir.File(prefix + ".key");
    std::string csr = m_dir.File(prefix + ".csr");
    std::string cert = m_dir.File(prefix + ".pem");
    std::string ext = m_dir.File(prefix + ".ext");
    // The alternative name goes in at the signing step through this file, so it must be written
    // before the second command runs.
    m_dir.Write(prefix + ".ext", "subjectAltName=DNS:" + dnsName + "\n");
    return Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + dnsName +
               "' -keyout " + key + " -out " + csr) == 0 &&
           Run("openssl x509 -req -days 1 -in " + csr + " -CA " + m_cert + " -CAkey " + m_key +
               " -CAcreateserial -extfile " + ext + " -out " + cert) == 0;
}

ScriptedServer::ScriptedServer(Script script) : m_script(std::move(script))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof(addr);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(m_listen, 16);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last: the socket already listens and the port is known, so a client may connect as
    // soon as the constructor returns.
    m_thread = std::thread([this] { Run(); });
}

// The accepting thread is joined first because it alone adds to m_workers; after that the list can
// be walked without a lock. Joining a worker waits for its script, so a script blocked in a read
// holds up destruction until its client closes.
ScriptedServer::~ScriptedServer()
{
    m_stop = true;
    m_thread.join();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    ::close(m_listen);
}

void ScriptedServer::Run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 20 ms limit lets the loop notice m_stop when no client comes.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++m_accepted;
        m_workers.emplace_back([this, fd] {
            m_script(fd);
            ::close(fd);
        });
    }
}

// Reads single bytes so that nothing after the marker is taken from the socket. The text can lack
// the marker if the peer closes, a read fails or the limit is reached.
std::string ReadUntil(int fd, const std::string& marker, size_t limit)
{
    std::string text;
    char c;
    while (text.size() < limit && ::recv(fd, &c, 1, 0) == 1) {
        text += c;
        if (text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0) {
            break;
        }
    }
    return text;
}

std::string ReadBytes(int fd, size_t n)
{
    std::string bytes(n, '\0');
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, bytes.data() + got, n - got, 0);
        if (r <= 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into a false result instead of a SIGPIPE
        // that would end the test process.
        ssize_t w = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w <= 0) {
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

ScriptedServer::Script EchoScript()
{
    return [](int fd) {
        char buffer[65536];
        for (;;) {
            ssize_t r = ::recv(fd, buffer, sizeof(buffer), 0);
            if (r <= 0 || !WriteAll(fd, std::string(buffer, static_cast<size_t>(r)))) {
                return;
            }
        }
    };
}

// m_server is the last member, so the fields its lambda uses exist before a connection can arrive
// and outlive the joined threads. The request is stored before the answer goes out, so a client
// that has the reply finds it in LastRequest. An empty body is still answered, with Content-Length
// 0.
HttpServer::HttpServer(const char* body)
    : m_body(body != nullptr ? body : ""), m_answer(body != nullptr), m_server([this](int fd) {
          std::string request = ReadUntil(fd, "\r\n\r\n");
          {
              std::lock_guard<std::mutex> guard(m_lock);
              m_request = request;
          }
          if (m_answer) {
              WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
          }
      })
{
}

std::string HttpServer::LastRequest() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_request;
}

}  // namespace jux::nettest

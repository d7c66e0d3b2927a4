/*
 * Runs a throwaway ejabberd node for the tests by driving openssl and ejabberdctl through the
 * shell. Start makes a temporary folder, picks the node name and ports, writes certificates and
 * configuration there, hands the folder to the ejabberd user and polls until the node answers.
 * Control builds its command line from the folder and node name, so it works only after Start has
 * set them. Stop ends the node, waits for its port to close and then deletes the folder.
 */
#include "EjabberdServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Succeeds only when the command exits with status 0. The parentheses make the redirection cover a
// whole chain of commands, so error messages from each step land in the captured text.
bool Shell(const std::string& command, std::string* out = nullptr)
{
    FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char buffer[512];
    // Reads to the end of the output before pclose, so a talkative command is not stopped by a
    // full pipe or cut short.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    int status = pclose(pipe);
    if (out)
        *out = text;
    return status == 0;
}

// A completed connection to the loopback address is the test; the connection is closed again at
// once.
bool Listening(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool open = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return open;
}

}  // namespace

// The address is zero-initialised, so bind asks for port 0 and the system picks an unused one,
// which getsockname then reads back. Closing the socket gives the port up for the server to bind.
// The result is 0 if either call fails.
int EjabberdServer::FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// The arguments reach the shell as they stand, so callers must quote values with spaces, as
// Register does. Folder and node name are given each time so that ejabberdctl addresses this node
// and not an installed one.
bool EjabberdServer::Control(const std::string& arguments, std::string* out)
{
    std::string command = "runuser -u ejabberd -- /usr/sbin/ejabberdctl --config-dir " + m_folder + " --config " +
                          m_folder + "/ejabberd.yml --spool " + m_folder + "/spool --logs " + m_folder +
                          "/logs --node " + m_node + "@localhost " + arguments;
    return Shell(command, out);
}

bool EjabberdServer::Start(std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!fs::exists("/usr/sbin/ejabberdctl"))
        return fail("ejabberd is not installed");
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char name[] = "/tmp/jux_ejabberd_XXXXXX";
    if (!mkdtemp(name))
        return fail("no temporary folder");
    m_folder = name;
    std::random_device random;
    // Process id and random number together keep the node names of parallel or repeated test
    // programs apart.
    m_node = "juxtest" + std::to_string(getpid()) + "x" + std::to_string(random() % 100000);
    m_port = FreePort();
    m_tlsPort = FreePort();
    // The first port is already released when the second is asked for, so the system may offer the
    // same one again.
    while (m_tlsPort == m_port)
        m_tlsPort = FreePort();
    m_caFile = m_folder + "/ca.pem";

    // Makes a self-signed CA, then a server key and a certificate signed by that CA for the name
    // localhost. The chain stops at the first step that fails, and its output becomes the reason.
    const std::string& d = m_folder;
    std::string certificates =
        "cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
        "-subj '/CN=Jux test CA' && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj '/CN=localhost' && printf 'subjectAltName=DNS:localhost\\n' > server.ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext && cat server.pem server.key > server-combined.pem";
    std::string output;
    if (!Shell(certificates, &output))
        return fail("certificates: " + output);
    // Each of these streams is a temporary that closes at the end of its statement, so the files
    // are complete on disk before the server starts.
    std::ofstream(d + "/ejabberdctl.cfg") << "ERLANG_NODE=" << m_node << "@localhost\n"
                                          << "INET_DIST_INTERFACE=127.0.0.1\nERL_EPMD_ADDRESS=127.0.0.1\n";
    std::ofstream(d + "/inetrc") << "{lookup,[\"file\",\"native\"]}.\n{host,{127,0,0,1}, [\"localhost\"]}.\n";
    std::string listener = "    ip: \"127.0.0.1\"\n    module: ejabberd_c2s\n    zlib: true\n"
                           "    max_stanza_size: 262144\n    shaper: none\n";
    // Both listeners end with the same block of settings and differ in port and encryption. The
    // second host switches the stronger mechanisms off, which lets a test force a PLAIN login.
    std::ofstream(d + "/ejabberd.yml")
        << "hosts: [\"localhost\", \"plain.localhost\"]\nloglevel: info\nauth_method: internal\n"
        << "auth_password_format: plain\ndisable_sasl_mechanisms: []\n"
        << "certfiles: [\"" << d << "/server-combined.pem\"]\n"
        << "host_config:\n  \"plain.localhost\":\n    disable_sasl_mechanisms: [\"digest-md5\", \"scram-sha-1\", "
           "\"scram-sha-256\", \"scram-sha-512\", \"x-oauth2\"]\n"
        << "listen:\n  - port: " << m_port << "\n    starttls: false\n" << listener
        << "  - port: " << m_tlsPort << "\n    tls: true\n" << listener
        << "acl:\n  local:\n    user_regexp: \"\"\naccess_rules:\n  local:\n    allow: local\n  c2s:\n    allow: all\n"
        << "modules:\n  mod_roster: {}\n  mod_disco: {}\n  mod_caps: {}\n  mod_ping: {}\n  mod_vcard: {}\n"
        << "  mod_offline: {}\n  mod_last: {}\n  mod_admin_extra: {}\n";
    fs::create_directories(d + "/spool");
    fs::create_directories(d + "/logs");
    // mkdtemp creates a folder only its owner can enter, but the server runs as another user. This
    // comes after all files and subfolders exist so that the change of owner reaches them too.
    if (!Shell("chmod 755 " + d + " && chown -R ejabberd " + d, &output))
        return fail("chown: " + output);
    if (!Control("start", &output))
        return fail("start: " + output);
    // Set before the server is known to answer, so Stop also ends a node that started but never
    // came up.
    m_started = true;
    // Allows 100 pauses of 200 ms, 20 seconds, plus the time the status commands take.
    for (int i = 0; i < 100; ++i) {
        if (Control("status"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return fail("the server did not come up");
}

bool EjabberdServer::Register(const std::string& user, const std::string& host, const std::string& password)
{
    std::string output;
    bool ok = Control("register '" + user + "' '" + host + "' '" + password + "'", &output);
    // A user left from an earlier call counts as success, so registering twice does no harm.
    return ok || output.find("already registered") != std::string::npos;
}

// May be called repeatedly, and the destructor calls it too: the flag and the folder name are
// cleared once dealt with. The folder is removed even when the start failed halfway.
void EjabberdServer::Stop()
{
    if (m_started) {
        Control("stop");
        // The node ends shortly after "stop" answers: its listener goes.
        for (int i = 0; i < 100 && Listening(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_started = false;
    }
    if (!m_folder.empty()) {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // matters because this runs from the destructor.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

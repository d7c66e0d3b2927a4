// A private ejabberd for the tests, on 127.0.0.1 only: its own folder, node
// name and free ports, a CA and server certificate made here, one listener
// without encryption (zlib after login) and one with direct TLS. The host
// "localhost" offers DIGEST-MD5 and PLAIN, the host "plain.localhost" PLAIN
// only. Start it once per test program.
#pragma once

#include <string>

class EjabberdServer {
public:
    EjabberdServer() = default;
    ~EjabberdServer() { Stop(); }
    EjabberdServer(const EjabberdServer&) = delete;
    EjabberdServer& operator=(const EjabberdServer&) = delete;

    // False (with the reason) when the server could not be started.
    bool Start(std::string* error);
    void Stop();

    int Port() const { return m_port; }
    int TlsPort() const { return m_tlsPort; }
    // The CA that signed the server's certificate (for "localhost").
    const std::string& CaFile() const { return m_caFile; }
    bool Register(const std::string& user, const std::string& host, const std::string& password);
    // Runs ejabberdctl with the arguments; its output in out.
    bool Control(const std::string& arguments, std::string* out = nullptr);

    // A port nobody listens on right now.
    static int FreePort();

private:
    std::string m_folder;
    std::string m_node;
    std::string m_caFile;
    int m_port = 0;
    int m_tlsPort = 0;
    bool m_started = false;
};

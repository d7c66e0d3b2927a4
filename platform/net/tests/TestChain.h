// Certificates made with OpenSSL's own calls, for chains the openssl program
// cannot make in one step: past validity dates, a certificate signed by a key
// other than its issuer's, RSA keys.
#pragma once

#include <string>

namespace jux::nettest {

class TestChain {
public:
    enum class Key { Ec, Rsa };

    struct Spec {
        std::string name;           // file prefix and common name
        std::string dnsName;        // subjectAltName; empty for an authority
        std::string issuer;         // prefix of the issuing certificate; empty for a root
        std::string signer;         // prefix whose key signs; empty for the issuer's own key
        Key key = Key::Ec;
        long notBeforeDays = -1;    // relative to now
        long notAfterDays = 2;
    };

    explicit TestChain(std::string folder) : m_folder(std::move(folder)) {}
    // Writes <name>.pem and <name>.key in the folder; false on failure.
    bool Make(const Spec& spec) const;
    // Joins PEM files (a served chain, a trust file).
    bool Join(const std::string& out, std::initializer_list<std::string> names) const;
    std::string File(const std::string& name) const { return m_folder + "/" + name + ".pem"; }
    std::string KeyFile(const std::string& name) const { return m_folder + "/" + name + ".key"; }

private:
    std::string m_folder;
};

}  // namespace jux::nettest

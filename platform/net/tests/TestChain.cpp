/*
 * Builds test certificates in memory and writes them with their keys as PEM files. The files are
 * also the link between calls: Make for a child certificate reads the issuer and signing key that
 * earlier calls left in the folder, so chains are made from the root down. Join then puts several
 * of the certificates into one file.
 */
#include "TestChain.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace jux::nettest {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

EVP_PKEY* NewKey(TestChain::Key type)
{
    return type == TestChain::Key::Rsa ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048))
                                       : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

EVP_PKEY* ReadKey(const std::string& path)
{
    FilePtr f(fopen(path.c_str(), "r"));
    return f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr;
}

X509* ReadCert(const std::string& path)
{
    FilePtr f(fopen(path.c_str(), "r"));
    return f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr;
}

// The context gives OpenSSL the issuer and subject for values that depend on them. X509_add_ext
// stores a copy, so the extension is freed here whether or not adding worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) {
        return false;
    }
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

}  // namespace

bool TestChain::Make(const Spec& spec) const
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(NewKey(spec.key), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) {
        return false;
    }
    std::unique_ptr<X509, decltype(&X509_free)> issuer(spec.issuer.empty() ? nullptr : ReadCert(File(spec.issuer)),
                                                       &X509_free);
    // An explicit signer replaces the issuer's key but not the issuer's name. With issuer
    // "expired-ca" and signer "rogue", the certificate names expired-ca yet its signature does not
    // verify with that key.
    std::string signerName = spec.signer.empty() ? spec.issuer : spec.signer;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> signer(
        signerName.empty() ? nullptr : ReadKey(KeyFile(signerName)), &EVP_PKEY_free);
    // A named issuer that cannot be read is an error; otherwise the result would silently become
    // self-signed.
    if (!spec.issuer.empty() && (!issuer || !signer)) {
        return false;
    }
    static long serial = 1;
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Offsets are seconds from now: -30 days gives -2592000.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.notBeforeDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.notAfterDays * 86400L);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(spec.name.c_str()),
                               -1, -1, 0);
    // A root names itself as issuer, and below it is signed with its own new key.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer.get()) : name);
    bool authority = spec.dnsName.empty();
    bool ok = AddExtension(cert.get(), issuer ? issuer.get() : cert.get(), NID_basic_constraints,
                           authority ? "critical,CA:TRUE" : "CA:FALSE") &&
              AddExtension(cert.get(), issuer ? issuer.get() : cert.get(), NID_key_usage,
                           authority ? "critical,keyCertSign,cRLSign" : "digitalSignature,keyEncipherment") &&
              (authority || AddExtension(cert.get(), issuer.get(), NID_subject_alt_name, "DNS:" + spec.dnsName));
    // Signing comes last because the signature covers all the fields set above; a later change
    // would invalidate it.
    if (!ok || X509_sign(cert.get(), signer ? signer.get() : key.get(), EVP_sha256()) == 0) {
        return false;
    }
    FilePtr certOut(fopen(File(spec.name).c_str(), "w"));
    FilePtr keyOut(fopen(KeyFile(spec.name).c_str(), "w"));
    return certOut && keyOut && PEM_write_X509(certOut.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

// Copies the files in the order given. A missing input returns false with the earlier ones already
// written, and an empty input fails too, because inserting no characters sets the stream's fail
// bit.
bool TestChain::Join(const std::string& out, std::initializer_list<std::string> names) const
{
    std::ofstream file(File(out), std::ios::binary);
    for (const std::string& name : names) {
        std::ifstream in(File(name), std::ios::binary);
        if (!in) {
            return false;
        }
        file << in.rdbuf();
    }
    return static_cast<bool>(file);
}

}  // namespace jux::nettest

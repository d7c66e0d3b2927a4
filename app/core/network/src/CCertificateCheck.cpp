/*
 * Accepts a DER certificate only when its issuer is trusted, the current time lies within its
 * validity period and the host matches it as an IP address or a name.
 */
#include "CCertificateCheck.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

bool CCertificateCheck::Accepts(const BYTE* der, int size, bool issuerTrusted, const std::string& host)
{
    if (!issuerTrusted || der == nullptr || size <= 0 || host.empty()) {
        return false;
    }
    const unsigned char* p = der;
    X509* cert = d2i_X509(nullptr, &p, size);
    if (cert == nullptr) {
        return false;
    }
    bool current = X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 &&
                   X509_cmp_current_time(X509_get0_notAfter(cert)) > 0;
    // Wildcards count only as a whole label: "*.example" may match, "w*.example" does not.
    bool named = X509_check_ip_asc(cert, host.c_str(), 0) == 1 ||
                 X509_check_host(cert, host.c_str(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
    X509_free(cert);
    return current && named;
}

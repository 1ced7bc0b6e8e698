#pragma once

#include <QtCore/QByteArray>

#include <openssl/types.h>

#include <memory>
#include <string>
#include <vector>

struct OpenSslDeleter
{
    void operator()(X509 *certificate) const;
    void operator()(EVP_PKEY *key) const;
};

using X509Pointer = std::unique_ptr<X509, OpenSslDeleter>;
using KeyPointer = std::unique_ptr<EVP_PKEY, OpenSslDeleter>;

// A certificate and its private key, both made in memory.
struct ServerCredentials
{
    X509Pointer certificate;
    KeyPointer key;
    QByteArray certificatePem;
};

// A throwaway certificate authority made at run time, so that no key or certificate is shipped.
// EC P-256 keys keep creating one to a few milliseconds.
class TestCertificateAuthority final
{
public:
    explicit TestCertificateAuthority(const std::string &commonName = "Local Test CA");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority &) = delete;
    TestCertificateAuthority &operator=(const TestCertificateAuthority &) = delete;

    // The authority every HTTPS service uses unless told otherwise; made once per process.
    static const TestCertificateAuthority &shared();

    QByteArray certificatePem() const { return m_certificatePem; }

    // A server certificate signed by this authority. The names are subjectAltName entries
    // ("IP:127.0.0.1", "DNS:localhost"); the default fits a service on the loopback address.
    ServerCredentials issueServerCertificate(const std::vector<std::string> &subjectAltNames = {
                                                 "IP:127.0.0.1", "DNS:localhost"}) const;

    // Adds this authority to Qt's default TLS configuration, so that requests made afterwards
    // accept certificates it issued. Adding it twice is harmless.
    void trustInQt() const;

private:
    X509Pointer m_certificate;
    KeyPointer m_key;
    QByteArray m_certificatePem;
};

/*
 * Builds X.509 certificates with OpenSSL in memory and hands them out as PEM or as owning
 * pointers. The constructor makes a key and a certificate signed with that same key;
 * issueServerCertificate() makes a second pair and signs it with the authority's key. Both paths
 * go through newCertificate() for the common fields, then set the issuer, add extensions and sign,
 * in that order, because the signature covers what was set before it. OpenSSL failures end in
 * fail(), which throws std::runtime_error.
 */
#include "certificate_authority.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

// Takes the oldest entry of OpenSSL's per-thread error queue for the message, so it has to be
// called on the thread where the failing call ran.
[[noreturn]] void fail(const std::string &what)
{
    char reason[256] = {};
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    throw std::runtime_error("test certificate: " + what + ": " + reason);
}

KeyPointer newKey()
{
    KeyPointer key(EVP_EC_gen("P-256"));
    if (!key) {
        fail("EC key generation failed");
    }
    return key;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    // The context tells OpenSSL which certificates to read when a value is computed instead of
    // literal: "hash" needs the subject's public key, "keyid:always" the issuer's key identifier.
    // For the authority itself both arguments are the same certificate.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) {
        fail(std::string("bad extension ") + value);
    }
    // X509_add_ext() stores a copy, so the extension made here is freed whether or not adding it
    // worked, and before fail() can throw.
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    if (added != 1) {
        fail(std::string("cannot add extension ") + value);
    }
}

void setName(X509_NAME *name, const std::string &commonName)
{
    const auto *text = reinterpret_cast<const unsigned char *>(commonName.c_str());
    // The first -1 lets OpenSSL measure the zero-terminated text, the second appends the entry at
    // the end of the name.
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, text, -1, -1, 0) != 1) {
        fail("cannot set the common name");
    }
}

// A certificate with a random serial, valid from an hour ago (clock skew) for a week.
X509Pointer newCertificate(EVP_PKEY *subjectKey, const std::string &commonName)
{
    X509Pointer certificate(X509_new());
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) {
        fail("cannot create a certificate");
    }
    // The serial is a raw pointer, so each way out frees it by hand; BN_free() accepts null. 120
    // random bits are at most 15 bytes, within the 20 bytes RFC 5280 allows for a serial number.
    BIGNUM *serial = BN_new();
    if (!serial || BN_rand(serial, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate.get()))) {
        BN_free(serial);
        fail("cannot set the serial number");
    }
    BN_free(serial);
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7 * 24 * 3600)) {
        fail("cannot set the validity");
    }
    if (X509_set_pubkey(certificate.get(), subjectKey) != 1) {
        fail("cannot set the public key");
    }
    // Only the subject is set here. The caller still has to set the issuer, add the extensions and
    // sign.
    setName(X509_get_subject_name(certificate.get()), commonName);
    return certificate;
}

QByteArray toPem(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio || PEM_write_bio_X509(bio, certificate) != 1) {
        BIO_free(bio);
        fail("cannot write PEM");
    }
    // The pointer leads into the BIO's own buffer, so the bytes are copied into the QByteArray
    // before the BIO is freed.
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

std::string join(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const auto &part : parts) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += part;
    }
    return joined;
}

} // namespace

void OpenSslDeleter::operator()(X509 *certificate) const
{
    X509_free(certificate);
}

void OpenSslDeleter::operator()(EVP_PKEY *key) const
{
    EVP_PKEY_free(key);
}

TestCertificateAuthority::TestCertificateAuthority(const std::string &commonName)
    : m_key(newKey())
{
    // Made in the body because it needs the finished key from the initializer list.
    m_certificate = newCertificate(m_key.get(), commonName);
    X509 *certificate = m_certificate.get();
    if (X509_set_issuer_name(certificate, X509_get_subject_name(certificate)) != 1) {
        fail("cannot set the issuer");
    }
    addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Hashes the public key that newCertificate() has already set. Certificates issued later copy
    // this identifier into their authority key identifier, so it must be present here.
    addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    // X509_sign() returns the signature's size, and 0 on failure.
    if (X509_sign(certificate, m_key.get(), EVP_sha256()) == 0) {
        fail("cannot sign the authority certificate");
    }
    m_certificatePem = toPem(certificate);
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

const TestCertificateAuthority &TestCertificateAuthority::shared()
{
    // Made on the first call; C++ lets one thread initialise a local static while others wait for
    // it.
    static const TestCertificateAuthority authority;
    return authority;
}

ServerCredentials
TestCertificateAuthority::issueServerCertificate(const std::vector<std::string> &subjectAltNames) const
{
    KeyPointer key = newKey();
    X509Pointer certificate = newCertificate(key.get(), "127.0.0.1");
    X509 *issued = certificate.get();
    if (X509_set_issuer_name(issued, X509_get_subject_name(m_certificate.get())) != 1) {
        fail("cannot set the issuer");
    }
    addExtension(issued, m_certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(issued, m_certificate.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(issued, m_certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(issued, m_certificate.get(), NID_subject_key_identifier, "hash");
    // Points at the authority's subject key identifier; "always" makes the extension fail if the
    // issuer has none.
    addExtension(issued, m_certificate.get(), NID_authority_key_identifier, "keyid:always");
    // An empty list leaves the extension out, so the certificate then names its host in the common
    // name alone.
    if (!subjectAltNames.empty()) {
        addExtension(issued, m_certificate.get(), NID_subject_alt_name, join(subjectAltNames).c_str());
    }
    if (X509_sign(issued, m_key.get(), EVP_sha256()) == 0) {
        fail("cannot sign the server certificate");
    }
    ServerCredentials credentials;
    credentials.certificatePem = toPem(issued);
    credentials.certificate = std::move(certificate);
    credentials.key = std::move(key);
    return credentials;
}

void TestCertificateAuthority::trustInQt() const
{
    const QList<QSslCertificate> mine = QSslCertificate::fromData(m_certificatePem, QSsl::Pem);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> trusted = configuration.caCertificates();
    // An authority already in the default configuration is not added again. defaultConfiguration()
    // returns a copy, so the change takes effect only once it is set back.
    if (!mine.isEmpty() && !trusted.contains(mine.first())) {
        configuration.addCaCertificates(mine);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}

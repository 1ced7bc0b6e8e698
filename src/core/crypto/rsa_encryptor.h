#pragma once

#include "core/config/build_environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <openssl/types.h>

#include <memory>

// The asymmetric half of the service's encrypted requests: the per-request AES key travels RSA
// encrypted under the service's public key. The service's key is 512 bits with PKCS#1 v1.5
// padding, far below what anything else should use; it protects only these encrypted requests,
// whose bodies travel inside TLS anyway. Do not reuse this class for other data.
class RsaEncryptor final
{
public:
    // A PEM public key (SubjectPublicKeyInfo; the PKCS#1 form is read too). An unparsable key does
    // not fail here: every encryption fails instead, before anything is sent.
    explicit RsaEncryptor(const QByteArray &publicKeyPem = BuildSettings::compiled().rsaPublicKeyPem);

    // Standard Base64 of the RSA PKCS#1 v1.5 encryption of the text's UTF-8 bytes. Throws
    // FormatError when the key cannot be parsed, ArgumentError when the text does not fit one block.
    QString encryptWithPublicKey(const QString &text) const;

    // The modulus' bit length, or -1 when the key cannot be parsed.
    int getKeyBits() const;

    bool isKeyValid() const { return m_key != nullptr; }

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

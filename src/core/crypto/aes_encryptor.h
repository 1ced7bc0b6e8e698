#pragma once

#include <QtCore/QString>

// The symmetric half of the service's encrypted requests (the sign-in and the administrator's
// password reset). The service dictates AES-256 in ECB mode: ECB leaks repeated blocks, which is
// acceptable only because every request uses a fresh random key and the body already travels
// inside TLS. Use it for these encrypted requests and nothing else.
class AesEncryptor final
{
public:
    // 32 characters, each drawn uniformly from the 62 ASCII letters and digits with the system's
    // cryptographically secure generator; its UTF-8 bytes are the AES-256 key. Never stored.
    static QString generateKey();

    // Standard Base64 (with padding) of AES-256-ECB with PKCS#7 padding over the text's UTF-8
    // bytes. Throws ArgumentError when the key's UTF-8 form is not 32 bytes.
    static QString encrypt(const QString &plainText, const QString &key);

    static constexpr int keyLength = 32;
};

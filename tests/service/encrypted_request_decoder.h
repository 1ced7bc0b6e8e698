#pragma once

#include "service_request.h"

#include <openssl/types.h>

#include <memory>
#include <string>

// What the service does with an encrypted request: RSA-decrypts the "encrypt-key" header with its
// private key to the Base64 text of the AES key, then AES-256-ECB-decrypts the Base64 body with it.
// Every step that fails throws std::runtime_error with what went wrong.
class EncryptedRequestDecoder final
{
public:
    struct Decrypted
    {
        // The AES key text (32 letters and digits).
        std::string aesKey;
        // The body's JSON text exactly as the client encrypted it.
        std::string body;
    };

    // A PEM private key (PKCS#1 or PKCS#8); throws when it cannot be parsed.
    explicit EncryptedRequestDecoder(const std::string &privateKeyPem);

    // The decoder of the demo key pair in keys/ (the build's default public key is its partner).
    static const EncryptedRequestDecoder &demo();
    static std::string demoPrivateKeyPem();

    int keyBits() const;
    // The AES key text inside an "encrypt-key" value.
    std::string decryptKey(const std::string &encryptKey) const;
    // The plain text of a Base64 body under the AES key text.
    static std::string decryptBody(const std::string &encryptedBody, const std::string &aesKey);
    // Both, from a received request's "encrypt-key" header and body.
    Decrypted decrypt(const ServiceRequest &request) const;

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

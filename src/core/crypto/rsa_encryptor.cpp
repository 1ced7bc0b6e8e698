/*
 * Encrypts short texts under an RSA public key that is decoded once, in the constructor, and held
 * for the life of the object. A key that cannot be decoded leaves the pointer null, which
 * getKeyBits reports as -1 and encryptWithPublicKey turns into a FormatError. Encryption checks
 * the length, sets up a fresh context with PKCS#1 v1.5 padding and returns Base64. That padding is
 * random, so the same text gives a different result each time.
 */
#include "core/crypto/rsa_encryptor.h"

#include "core/config/deferred_library.h"
#include "core/errors.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

struct KeyContextDeleter
{
    void operator()(EVP_PKEY_CTX *context) const { APP_CRYPTO(EVP_PKEY_CTX_free)(context); }
};

struct DecoderDeleter
{
    void operator()(OSSL_DECODER_CTX *context) const { APP_CRYPTO(OSSL_DECODER_CTX_free)(context); }
};

// PKCS#1 v1.5 needs 11 bytes of padding in every block.
constexpr int kPkcs1Overhead = 11;

// Returns a key the caller must free, or null when the text is blank, cannot be decoded or holds
// no RSA key.
EVP_PKEY *decodePublicKey(const QByteArray &pem)
{
    if (pem.trimmed().isEmpty()) {
        return nullptr;
    }
    // The decoder context keeps this variable's address and stores the decoded key through it.
    EVP_PKEY *key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderDeleter> decoder(APP_CRYPTO(OSSL_DECODER_CTX_new_for_pkey)(
        &key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder) {
        return nullptr;
    }
    // The decoder moves both the pointer and the length forward as it reads, so it gets local
    // copies.
    const auto *data = reinterpret_cast<const unsigned char *>(pem.constData());
    size_t length = size_t(pem.size());
    if (APP_CRYPTO(OSSL_DECODER_from_data)(decoder.get(), &data, &length) != 1 || !key) {
        // The key may still be null here, which EVP_PKEY_free accepts.
        APP_CRYPTO(EVP_PKEY_free)(key);
        return nullptr;
    }
    if (!APP_CRYPTO(EVP_PKEY_is_a)(key, "RSA")) {
        APP_CRYPTO(EVP_PKEY_free)(key);
        return nullptr;
    }
    return key;
}

[[noreturn]] void failEncryption()
{
    throw StateError(QStringLiteral("RSA encryption failed."));
}

} // namespace

RsaEncryptor::RsaEncryptor(const QByteArray &publicKeyPem)
{
    if (EVP_PKEY *key = decodePublicKey(publicKeyPem)) {
        // The deleter belongs to the shared pointer: copies of the encryptor share one key, and
        // the last one frees it.
        m_key.reset(key, APP_CRYPTO(EVP_PKEY_free));
    }
}

int RsaEncryptor::getKeyBits() const
{
    return m_key ? APP_CRYPTO(EVP_PKEY_get_bits)(m_key.get()) : -1;
}

QString RsaEncryptor::encryptWithPublicKey(const QString &text) const
{
    if (!m_key) {
        throw FormatError(QStringLiteral("The RSA public key cannot be parsed."));
    }
    const QByteArray plain = text.toUtf8();
    const int blockSize = APP_CRYPTO(EVP_PKEY_get_size)(m_key.get());
    // Measured in UTF-8 bytes: a 512-bit key has 64-byte blocks, which leaves room for 53 bytes of
    // text.
    if (plain.size() > blockSize - kPkcs1Overhead) {
        throw ArgumentError(QStringLiteral("text"), QStringLiteral("The text does not fit one RSA block."));
    }
    std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter> context(
        APP_CRYPTO(EVP_PKEY_CTX_new_from_pkey)(nullptr, m_key.get(), nullptr));
    if (!context || APP_CRYPTO(EVP_PKEY_encrypt_init)(context.get()) != 1 ||
        APP_CRYPTO(EVP_PKEY_CTX_set_rsa_padding)(context.get(), RSA_PKCS1_PADDING) != 1) {
        failEncryption();
    }
    const auto *input = reinterpret_cast<const unsigned char *>(plain.constData());
    size_t outputLength = 0;
    // With a null output this call only reports the largest possible size; the second call
    // encrypts and sets the length really written.
    if (APP_CRYPTO(EVP_PKEY_encrypt)(context.get(), nullptr, &outputLength, input, size_t(plain.size())) !=
        1) {
        failEncryption();
    }
    QByteArray cipher(qsizetype(outputLength), Qt::Uninitialized);
    if (APP_CRYPTO(EVP_PKEY_encrypt)(context.get(), reinterpret_cast<unsigned char *>(cipher.data()),
                                     &outputLength, input, size_t(plain.size())) != 1) {
        failEncryption();
    }
    cipher.truncate(qsizetype(outputLength));
    return QString::fromLatin1(cipher.toBase64());
}

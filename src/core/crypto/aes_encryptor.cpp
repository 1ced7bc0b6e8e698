/*
 * Makes random text keys and encrypts text with them through OpenSSL's EVP calls, which are
 * reached through APP_CRYPTO. Encryption turns text and key into UTF-8, runs init, update and
 * final in that order on one context, and returns the joined output as Base64. Nothing is kept
 * between calls; a failed OpenSSL step ends in a StateError, and the context is freed on every
 * path.
 */
#include "core/crypto/aes_encryptor.h"

#include "core/config/deferred_library.h"
#include "core/errors.h"

#include <QtCore/QByteArray>
#include <QtCore/QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Less one for the terminating null, which leaves 62.
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;
// The largest multiple of the alphabet size that fits in 32 bits: draws at or above it are
// rejected, so every character is exactly equally likely (Qt's bounded() scales without rejecting).
constexpr quint64 kAcceptLimit = (quint64(1) << 32) / kAlphabetSize * kAlphabetSize;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { APP_CRYPTO(EVP_CIPHER_CTX_free)(context); }
};

[[noreturn]] void failCipher()
{
    throw StateError(QStringLiteral("AES encryption failed."));
}

} // namespace

QString AesEncryptor::generateKey()
{
    QRandomGenerator *random = QRandomGenerator::system();
    QString key;
    key.reserve(keyLength);
    while (key.size() < keyLength) {
        const quint32 draw = random->generate();
        // 2^32 is 62 × 69273666 + 4, so only the four highest draws are thrown away and the loop
        // rarely repeats.
        if (draw < kAcceptLimit) {
            key.append(QLatin1Char(kAlphabet[draw % kAlphabetSize]));
        }
    }
    return key;
}

QString AesEncryptor::encrypt(const QString &plainText, const QString &key)
{
    const QByteArray keyBytes = key.toUtf8();
    // Counts UTF-8 bytes, not characters. The init call takes no key length and reads 32 bytes
    // from the pointer, so a shorter key would be read past its end.
    if (keyBytes.size() != keyLength) {
        throw ArgumentError(QStringLiteral("key"), QStringLiteral("The AES key must be 32 bytes long."));
    }
    const QByteArray plain = plainText.toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(APP_CRYPTO(EVP_CIPHER_CTX_new)());
    if (!context) {
        failCipher();
    }
    // PKCS#7 padding is the cipher context's default.
    if (APP_CRYPTO(EVP_EncryptInit_ex2)(context.get(), APP_CRYPTO(EVP_aes_256_ecb)(),
                                        reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                                        nullptr, nullptr) != 1) {
        failCipher();
    }
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes become 16, and 16 become
    // 32.
    QByteArray cipher(plain.size() + APP_CRYPTO(EVP_CIPHER_CTX_get_block_size)(context.get()),
                      Qt::Uninitialized);
    int written = 0;
    if (APP_CRYPTO(EVP_EncryptUpdate)(context.get(), reinterpret_cast<unsigned char *>(cipher.data()),
                                      &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                                      int(plain.size())) != 1) {
        failCipher();
    }
    int tail = 0;
    // The final call writes the last padded block, so it must start right after the bytes the
    // update wrote.
    if (APP_CRYPTO(EVP_EncryptFinal_ex)(
            context.get(), reinterpret_cast<unsigned char *>(cipher.data()) + written, &tail) != 1) {
        failCipher();
    }
    cipher.truncate(written + tail);
    return QString::fromLatin1(cipher.toBase64());
}

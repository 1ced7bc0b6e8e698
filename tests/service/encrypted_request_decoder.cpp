/*
 * Decrypts requests whose body is under an AES key that itself travels RSA-encrypted in a header.
 * `decrypt` recovers the key first and passes it to `decryptBody`; both steps undo a Base64 layer
 * through one strict helper. The parsed private key is the only state, and each decryption creates
 * its own OpenSSL context. OpenSSL objects sit in smart pointers, so the exceptions thrown on
 * failure do not leak them.
 */
#include "encrypted_request_decoder.h"

#include <QtCore/QByteArray>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// This deleter and the two below let unique_ptr call the matching OpenSSL free function on each
// way out, exceptions included.
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct KeyContextDeleter
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// Strict decoding: Qt's default would skip illegal characters and return altered bytes, while this
// option reports them. `what` names the input in the message.
std::string fromBase64(const std::string &text, const char *what)
{
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw std::runtime_error(std::string(what) + " is not Base64");
    }
    return decoded.decoded.toStdString();
}

// A non-empty APP_TEST_SOURCE_DIR wins; otherwise the folder is derived from this source's path as
// compiled in, which needs the source tree to be present at run time.
std::filesystem::path keysFolder()
{
    if (const char *source = std::getenv("APP_TEST_SOURCE_DIR"); source && *source) {
        return std::filesystem::path(source) / "tests" / "service" / "keys";
    }
    return std::filesystem::path(__FILE__).parent_path() / "keys";
}

} // namespace

EncryptedRequestDecoder::EncryptedRequestDecoder(const std::string &privateKeyPem)
{
    // The BIO reads the string's memory without copying it, so the string must outlive it, as it
    // does within this constructor.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(privateKeyPem.data(), int(privateKeyPem.size())));
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key) {
        throw std::runtime_error("the private key cannot be parsed");
    }
    // The deleter is stored with the pointer, so copies of the decoder share one key and the last
    // of them frees it.
    m_key.reset(key, EVP_PKEY_free);
}

std::string EncryptedRequestDecoder::demoPrivateKeyPem()
{
    const auto path = keysFolder() / "demo_rsa_private.pem";
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const EncryptedRequestDecoder &EncryptedRequestDecoder::demo()
{
    // Built on first use, once even with several threads; if the key file cannot be read, the
    // exception passes on and the next call tries again.
    static const EncryptedRequestDecoder decoder(demoPrivateKeyPem());
    return decoder;
}

int EncryptedRequestDecoder::keyBits() const
{
    return EVP_PKEY_get_bits(m_key.get());
}

std::string EncryptedRequestDecoder::decryptKey(const std::string &encryptKey) const
{
    const std::string cipher = fromBase64(encryptKey, "encrypt-key");
    std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
        throw std::runtime_error("cannot set up RSA decryption");
    }
    const auto *input = reinterpret_cast<const unsigned char *>(cipher.data());
    size_t length = 0;
    // With no output buffer this only asks for the largest possible size, for example 256 bytes
    // for a 2048-bit key.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &length, input, cipher.size()) != 1) {
        throw std::runtime_error("encrypt-key cannot be decrypted");
    }
    std::string plain(length, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &length, input,
                         cipher.size()) != 1) {
        throw std::runtime_error("encrypt-key cannot be decrypted");
    }
    // The second call sets the real length. A 32-byte AES key is 44 characters of Base64, so 256
    // shrinks to 44 before decoding.
    plain.resize(length);
    return fromBase64(plain, "the decrypted key");
}

std::string EncryptedRequestDecoder::decryptBody(const std::string &encryptedBody, const std::string &aesKey)
{
    // OpenSSL gets only a pointer and reads 32 bytes for AES-256, so a shorter key must be stopped
    // here.
    if (aesKey.size() != 32) {
        throw std::runtime_error("the AES key is not 32 bytes");
    }
    const std::string cipher = fromBase64(encryptedBody, "the body");
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_DecryptInit_ex2(context.get(), EVP_aes_256_ecb(),
                            reinterpret_cast<const unsigned char *>(aesKey.data()), nullptr, nullptr) != 1) {
        throw std::runtime_error("cannot set up AES decryption");
    }
    // Leaves room for a block of 16 bytes beyond the input from each of the two calls below.
    std::string plain(cipher.size() + 32, '\0');
    int written = 0;
    int tail = 0;
    // The final call writes behind the first one's output and removes the padding. A 20-byte text
    // arrives as 32 bytes: the update writes 16, the final call 4, and the resize leaves 20. An
    // empty body has no final block and throws.
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                          reinterpret_cast<const unsigned char *>(cipher.data()), int(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written,
                            &tail) != 1) {
        throw std::runtime_error("the body cannot be decrypted with the key");
    }
    plain.resize(std::size_t(written + tail));
    return plain;
}

EncryptedRequestDecoder::Decrypted EncryptedRequestDecoder::decrypt(const ServiceRequest &request) const
{
    const auto encryptKey = request.header("encrypt-key");
    if (!encryptKey) {
        throw std::runtime_error("the request has no encrypt-key header");
    }
    Decrypted result;
    result.aesKey = decryptKey(*encryptKey);
    result.body = decryptBody(request.body, result.aesKey);
    return result;
}

/*
 * Runs an encrypted request from both ends. The client half makes an AES key, encrypts the JSON
 * with it and wraps the Base64 of the key with RSA; the service's decoder must then give back the
 * same key and text. encryptOnce() performs the client steps in that order, and the size,
 * freshness and round-trip tests start from it. The other tests hold AES to fixed ciphertexts and
 * provoke the refusals: a wrong key length, an unusable public key, a text too long for one RSA
 * block. They share nothing but constants, so they can run in any order.
 */
#include "core/crypto/aes_encryptor.h"
#include "core/crypto/rsa_encryptor.h"
#include "core/errors.h"

#include "service/encrypted_request_decoder.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

namespace {

const QByteArray ecPublicKey = "-----BEGIN PUBLIC KEY-----\n"
                               "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEusSOFJIrXP3BmZv32E8aHLYIG+rX\n"
                               "RzjeOZRDRZ6xgQ1FwBGSWK8IaOtfXfJ3c0W4tZs9JgNpmU0SqH3u5qY7lA==\n"
                               "-----END PUBLIC KEY-----\n";

// The Chinese user name takes 9 bytes in UTF-8 for 3 characters, so a wrong text encoding on
// either side breaks the round trip.
const QString loginJson =
    QStringLiteral(R"({"username":"管理员","password":"p@ss","code":"1234","uuid":"u-1","clientId":"c",)"
                   R"("deviceType":"app","grantType":"password"})");

// What the client does for one encrypted request, with a fresh key.
struct Encrypted
{
    QString key;
    QString body;
    QString encryptKey;
};

Encrypted encryptOnce(const QString &plain)
{
    Encrypted e;
    e.key = AesEncryptor::generateKey();
    e.body = AesEncryptor::encrypt(plain, e.key);
    // RSA gets the Base64 of the key, not the key itself: 32 bytes become 44 characters, which
    // still fit the 53 that one block takes.
    e.encryptKey = RsaEncryptor().encryptWithPublicKey(QString::fromLatin1(e.key.toUtf8().toBase64()));
    return e;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is no test: it fills the table
// for its namesake, which then runs once per row.
class TestCrypto final : public QObject
{
    Q_OBJECT

private slots:
    void generatedKeysUseTheAlphabetUniformly();
    void aesMatchesKnownAnswers_data();
    void aesMatchesKnownAnswers();
    void aesRefusesKeyOfWrongLength();
    void buildKeyIs512Bits();
    void freshKeyPerRequest();
    void serviceDecryptsTheExactJson();
    void unparsableKeyFailsWithFormatError_data();
    void unparsableKeyFailsWithFormatError();
    void textLongerThanOneBlockIsRefused();
};

void TestCrypto::generatedKeysUseTheAlphabetUniformly()
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{32}$"));
    QHash<QChar, int> counts;
    QSet<QString> keys;
    const int keyCount = 2000;
    for (int i = 0; i < keyCount; ++i) {
        const QString key = AesEncryptor::generateKey();
        QVERIFY2(shape.match(key).hasMatch(), qPrintable(key));
        keys.insert(key);
        for (QChar c : key) {
            ++counts[c];
        }
    }
    QCOMPARE(keys.size(), keyCount);
    // 64,000 draws over 62 characters: about 1,032 each; a skewed generator leaves some far off.
    QCOMPARE(counts.size(), 62);
    // The standard deviation is about 32, so both limits lie over seven deviations from the mean
    // and an even generator practically never fails here.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QVERIFY2(it.value() > 800 && it.value() < 1300,
                 qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value())));
    }
}

void TestCrypto::aesMatchesKnownAnswers_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Reference values from `openssl enc -aes-256-ecb -base64`.
    QTest::newRow("short") << QStringLiteral("hello") << QStringLiteral("0123456789abcdef0123456789abcdef")
                           << QStringLiteral("pZwJZBLuy3mDACEQT4YTBw==");
    QTest::newRow("empty is one padding block")
        << QString() << QStringLiteral("0123456789abcdef0123456789abcdef")
        << QStringLiteral("iqNiQf3o3wVNwyXGxpW4ng==");
    // 36 characters are 42 bytes in UTF-8, padded to 48, hence 64 Base64 characters without a
    // closing "=".
    QTest::newRow("utf-8 json") << QStringLiteral(R"({"username":"管理员","password":"p@ss"})")
                                << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
                                << QStringLiteral(
                                       "kU3JTrSlJ/Oi2q/K5WlQnGD2APihg15+zWK4h0Wz23vORV8udw75nTVLBGVfo2qC");
}

void TestCrypto::aesMatchesKnownAnswers()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(AesEncryptor::encrypt(plain, key), expected);
    // Decrypts the reference text, not the output above, so the decoder is held to OpenSSL by
    // itself.
    QCOMPARE(EncryptedRequestDecoder::decryptBody(expected.toStdString(), key.toStdString()),
             plain.toStdString());
}

void TestCrypto::aesRefusesKeyOfWrongLength()
{
    for (const QString &key : {QString(), QStringLiteral("short"), QString(33, QLatin1Char('a')),
                               // 32 characters but more than 32 UTF-8 bytes
                               QString(31, QLatin1Char('a')) + QStringLiteral("é")}) {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, AesEncryptor::encrypt(QStringLiteral("x"), key));
    }
}

void TestCrypto::buildKeyIs512Bits()
{
    const RsaEncryptor rsa;
    QVERIFY(rsa.isKeyValid());
    QCOMPARE(rsa.getKeyBits(), 512);
    // Equal sizes do not prove that the two keys form a pair; serviceDecryptsTheExactJson() does
    // that.
    QCOMPARE(EncryptedRequestDecoder::demo().keyBits(), 512);
    // The Base64 key text (44 characters) fits one 64-byte block: 88 Base64 characters.
    QCOMPARE(encryptOnce(loginJson).encryptKey.size(), 88);
}

void TestCrypto::freshKeyPerRequest()
{
    const Encrypted first = encryptOnce(loginJson);
    const Encrypted second = encryptOnce(loginJson);
    QVERIFY(first.key != second.key);
    // ECB has no random part, so these bodies differ solely because the keys do.
    QVERIFY(first.body != second.body);
    QVERIFY(first.encryptKey != second.encryptKey);
    // PKCS#1 v1.5 padding is random: even the same key text encrypts differently each time.
    const RsaEncryptor rsa;
    QVERIFY(rsa.encryptWithPublicKey(QStringLiteral("same")) !=
            rsa.encryptWithPublicKey(QStringLiteral("same")));
}

void TestCrypto::serviceDecryptsTheExactJson()
{
    const Encrypted e = encryptOnce(loginJson);
    ServiceRequest request;
    request.headers.emplace_back("encrypt-key", e.encryptKey.toStdString());
    request.body = e.body.toStdString();
    const auto decrypted = EncryptedRequestDecoder::demo().decrypt(request);
    // The decoder has to undo the Base64 layer as well, since e.key is the bare key text.
    QCOMPARE(QString::fromStdString(decrypted.aesKey), e.key);
    QCOMPARE(QString::fromStdString(decrypted.body), loginJson);
}

void TestCrypto::unparsableKeyFailsWithFormatError_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray(
        "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    // 60 characters cannot hold even the 64-byte modulus.
    QTest::newRow("truncated") << BuildSettings::compiled().rsaPublicKeyPem.left(60);
    QTest::newRow("not rsa") << ecPublicKey;
}

void TestCrypto::unparsableKeyFailsWithFormatError()
{
    QFETCH(QByteArray, pem);
    const RsaEncryptor rsa(pem);
    QVERIFY(!rsa.isKeyValid());
    QCOMPARE(rsa.getKeyBits(), -1);
    // Constructing with a bad key does not throw; encrypting does. The exception is kept so that
    // its type and its AppError form are both checked on one failure.
    std::exception_ptr failure;
    try {
        rsa.encryptWithPublicKey(QStringLiteral("key"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before the rethrow, which is undefined for a null pointer.
    QVERIFY(failure);
    QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(failure));
    QCOMPARE(AppError::from(failure).message, ErrorTexts::parse);
}

void TestCrypto::textLongerThanOneBlockIsRefused()
{
    // PKCS#1 v1.5 needs 11 of the 64 bytes, leaving 53: 54 characters are refused, 53 pass and
    // give 64 bytes, or 88 Base64 characters.
    QVERIFY_THROWS_EXCEPTION(ArgumentError,
                             RsaEncryptor().encryptWithPublicKey(QString(54, QLatin1Char('k'))));
    QCOMPARE(RsaEncryptor().encryptWithPublicKey(QString(53, QLatin1Char('k'))).size(), 88);
}

APP_TEST_MAIN(TestCrypto)
#include "test_crypto.moc"

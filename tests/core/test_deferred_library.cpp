#include "core/config/deferred_library.h"
#include "core/errors.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

#include <zip.h>

// Libraries loaded at their first call: a function is found in the library of its soname, and a
// library or function that is not there fails with a message naming it.
class TestDeferredLibrary final : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void deferredCallsReachTheLibrary();
};

void TestDeferredLibrary::resolve_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QString>("failure");

#if defined(APP_DEFERRED_LIBRARIES)
    QTest::newRow("a function of the zip reader")
        << QByteArray(APP_ZIP_LIBRARY) << QByteArray("zip_error_init") << QString();
    QTest::newRow("a function of OpenSSL")
        << QByteArray(APP_CRYPTO_LIBRARY) << QByteArray("EVP_aes_256_ecb") << QString();
    QTest::newRow("a function the library lacks")
        << QByteArray(APP_XLSXWRITER_LIBRARY) << QByteArray("workbook_no_such_function")
        << QStringLiteral("The library %1 has no function workbook_no_such_function.")
               .arg(QLatin1String(APP_XLSXWRITER_LIBRARY));
    QTest::newRow("a library that is not there")
        << QByteArray("libcorvane-no-such-library.so.9") << QByteArray("anything")
        << QStringLiteral("The library libcorvane-no-such-library.so.9 cannot be loaded: ");
#endif
}

void TestDeferredLibrary::resolve()
{
#if !defined(APP_DEFERRED_LIBRARIES)
    QSKIP("This build links the libraries.");
#endif
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, symbol);
    QFETCH(QString, failure);
    try {
        const void *address = DeferredLibrary::resolve(file.constData(), symbol.constData());
        QVERIFY2(failure.isEmpty(), "resolved what is not there");
        QVERIFY(address);
        // Found once, the same address every time.
        QCOMPARE(DeferredLibrary::resolve(file.constData(), symbol.constData()), address);
    } catch (const StateError &error) {
        QVERIFY2(!failure.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(failure), qPrintable(error.message()));
    }
}

void TestDeferredLibrary::deferredCallsReachTheLibrary()
{
    // A deferred call is the library's function itself: what it writes through its arguments and
    // returns is the library's.
    zip_error_t error;
    APP_ZIP(zip_error_init_with_code)(&error, ZIP_ER_NOENT);
    QCOMPARE(APP_ZIP(zip_error_code_zip)(&error), ZIP_ER_NOENT);
    QVERIFY(QByteArray(APP_ZIP(zip_error_strerror)(&error)).contains("No such file"));
    APP_ZIP(zip_error_fini)(&error);
}

APP_TEST_GUILESS_MAIN(TestDeferredLibrary)
#include "test_deferred_library.moc"

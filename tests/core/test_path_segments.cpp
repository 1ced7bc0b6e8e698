/*
 * Checks how encodePathSegment turns a text into a single URL path segment, in a strict and a more
 * lenient encoding. One table pairs each text with its two expected results, and a second lists
 * the two texts that must be refused, each tried in both encodings.
 */
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

class TestPathSegments final : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void dotSegmentsRefused_data();
    void dotSegmentsRefused();
};

void TestPathSegments::encodings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("strict");
    QTest::addColumn<QString>("component");
    QTest::newRow("unreserved") << "aZ09-._~"
                                << "aZ09-._~"
                                << "aZ09-._~";
    // The one row where the encodings differ: strict escapes these five marks, uriComponent leaves
    // them as they are.
    QTest::newRow("component marks") << "!*'()"
                                     << "%21%2A%27%28%29"
                                     << "!*'()";
    QTest::newRow("slash and blank") << "a/b c"
                                     << "a%2Fb%20c"
                                     << "a%2Fb%20c";
    QTest::newRow("delimiters") << ",;:@&=+$#?%"
                                << "%2C%3B%3A%40%26%3D%2B%24%23%3F%25"
                                << "%2C%3B%3A%40%26%3D%2B%24%23%3F%25";
    QTest::newRow("UTF-8 bytes") << "编号"
                                 << "%E7%BC%96%E5%8F%B7"
                                 << "%E7%BC%96%E5%8F%B7";
    // Escaping the slashes is enough here: between two %2F the dots no longer form a segment of
    // their own.
    QTest::newRow("dots inside a segment") << "1/../x"
                                           << "1%2F..%2Fx"
                                           << "1%2F..%2Fx";
}

void TestPathSegments::encodings()
{
    QFETCH(QString, text);
    // Without a second argument the encoding is strict.
    QTEST(encodePathSegment(text), "strict");
    QTEST(encodePathSegment(text, PathSegmentEncoding::strict), "strict");
    QTEST(encodePathSegment(text, PathSegmentEncoding::uriComponent), "component");
}

void TestPathSegments::dotSegmentsRefused_data()
{
    QTest::addColumn<QString>("text");
    // Dots are unreserved characters, so escaping leaves them as they are; a text that is nothing
    // but a dot segment has to throw instead.
    QTest::newRow("here") << ".";
    QTest::newRow("up") << "..";
}

void TestPathSegments::dotSegmentsRefused()
{
    QFETCH(QString, text);
    for (const PathSegmentEncoding encoding :
         {PathSegmentEncoding::strict, PathSegmentEncoding::uriComponent}) {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, encodePathSegment(text, encoding));
    }
}

APP_TEST_GUILESS_MAIN(TestPathSegments)
#include "test_path_segments.moc"

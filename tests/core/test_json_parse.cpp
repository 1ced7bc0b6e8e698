/*
 * Holds JsonText's parser against the JSON library's own parse: the same trees, member order and
 * number kinds for good text, and the same failing byte for bad text. On top of that it pins what
 * JsonText adds, namely a depth bound of 128 levels, failures as FormatError with a fixed message,
 * a parse that gives none instead of throwing, sorted canonical text and the text form of doubles.
 * Helpers in the unnamed namespace build nested, wide and list-shaped inputs and turn a failure
 * into a comparable string. One test scans the source tree so that other code keeps going through
 * the bounded parse.
 */
#include "core/errors.h"
#include "core/json.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace {

// `depth` objects one inside the other under the key "a".
std::string nestedObjects(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    // The innermost value is a null, so depth 2 gives {"a":{"a":null}}, with one closing brace for
    // each level opened.
    text += "null";
    return text + std::string(std::size_t(depth), '}');
}

// Empty when the text parses, otherwise the message of the failure. Another kind of exception
// comes back as a marked text, so a comparison with an expected message fails and still shows what
// was thrown.
QString parseFailure(const std::string &text)
{
    try {
        (void)JsonText::parse(text);
    } catch (const FormatError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("<not a FormatError: %1>").arg(QString::fromUtf8(e.what()));
    }
    return {};
}

// An object of `count` members "k0" … whose values are their numbers, with `repeated` given again
// at the end with the value "again".
std::string wideObject(int count, int repeated = -1)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        // The comma goes before each member but the first; count 2 gives {"k0":0,"k1":1}.
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    }
    // The default of -1 repeats nothing, while 0 is a real choice, the first member.
    if (repeated >= 0) {
        text += ",\"k" + std::to_string(repeated) + "\":\"again\"";
    }
    return text + "}";
}

// A list page as the service sends it: rows of thirty members of every kind of value.
std::string listPage(int rows)
{
    std::string text = R"({"code":200,"msg":"查询成功","total":100000,"rows":[)";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        // Each row mixes nulls, whole and fractional numbers, the largest unsigned 64-bit integer,
        // a negative number, nested containers and escapes, so one text covers many paths of the
        // parser at a realistic size.
        text += (i ? "," : "") + std::string(R"({"projectId":)") + n + R"(,"projectNo":"XM)" + n +
                R"(","projectName":"项目 )" + n + R"(","clientProfileId":null,"laborCost":1200.5,)" +
                R"("paymentAmount":0,"big":18446744073709551615,"negative":-7,"done":true,"open":false,)" +
                R"("tags":["a",{"x":[]},[1.0e2,null]],"nested":{"a":{"b":{}}},"empty":"",)" +
                R"("contractFinalPaymentTime":"2026-01-01 00:00:00","remark":"备注\n\"引号\"\u0041")";
        // Sixteen plain members pad the row, so that objects with many keys are covered as well.
        for (int member = 0; member < 16; ++member) {
            text += ",\"extraMember" + std::to_string(member) + "\":\"" + n + "\"";
        }
        text += "}";
    }
    return text + "]}";
}

// The kind of every value in order (object, array, text, signed, unsigned, floating point, ...).
std::string kindsOf(const Json &value)
{
    // One digit for the type, with the children in brackets after a container. The library numbers
    // array 2, signed 5 and unsigned 6, so [1,-1] gives "2(65)".
    std::string kinds(1, char('0' + int(value.type())));
    if (value.is_structured()) {
        kinds += '(';
        for (const Json &child : value) {
            kinds += kindsOf(child);
        }
        kinds += ')';
    }
    return kinds;
}

} // namespace

class TestJsonParse final : public QObject
{
    Q_OBJECT

private slots:
    void boundedParse_data();
    void boundedParse();
    void treeAsTheLibraryBuildsIt_data();
    void treeAsTheLibraryBuildsIt();
    void failsAsTheLibrary_data();
    void failsAsTheLibrary();
    void bytesTheLibraryPassesOver();
    void repeatedKeyKeepsItsFirstPlace();
    void tryParseGivesNone();
    void canonicalTextSortsMembers();
    void everyParseGoesThroughTheBound();
    void numberTextOfADouble_data();
    void numberTextOfADouble();
};

void TestJsonParse::boundedParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
    const QString deep = QStringLiteral("嵌套超过 128 层");
    QTest::newRow("128 arrays") << QString::fromStdString(nestedJsonArrays(128)) << "";
    // One level past the bound; together with the row before, this fixes the limit at exactly 128.
    QTest::newRow("129 arrays") << QString::fromStdString(nestedJsonArrays(129)) << deep;
    QTest::newRow("128 objects") << QString::fromStdString(nestedObjects(128)) << "";
    QTest::newRow("129 objects") << QString::fromStdString(nestedObjects(129)) << deep;
    // Depth, not the number of containers: many siblings at a shallow level pass.
    QTest::newRow("wide and shallow")
        << QStringLiteral("[") + QStringLiteral("[[1]],").repeated(5000) + QStringLiteral("[]]") << "";
    // The 128 arrays sit inside the outer object, which makes 129 levels. The small objects before
    // them are already closed and must not count.
    QTest::newRow("deep after siblings")
        << QStringLiteral(R"({"rows":[{"id":1},{"id":2}],"x":)") +
               QString::fromStdString(nestedJsonArrays(128)) + QStringLiteral("}")
        << deep;
    // A copy or dump of this would overflow the stack.
    QTest::newRow("30,000 arrays") << QString::fromStdString(nestedJsonArrays(30000)) << deep;
    // A double ends near 1.8e308, so this is well-formed JSON that still has to be refused, with a
    // message of its own rather than a byte position.
    QTest::newRow("number beyond a double") << "1e400"
                                            << "数字超出范围";
    QTest::newRow("negative number beyond a double in a member") << R"({"code":200,"amount":-1e400})"
                                                                 << "数字超出范围";
    // Bytes are counted from 1: the brace is byte 1 and the "o" where a key should start is byte
    // 2.
    QTest::newRow("syntax error") << "{oops"
                                  << "第 2 个字节处格式错误";
    QTest::newRow("trailing text") << "[1] x"
                                   << "第 5 个字节处格式错误";
    // Nothing was read, so the failure stands at byte 1, just past the end of the empty text.
    QTest::newRow("empty") << ""
                           << "第 1 个字节处格式错误";
}

void TestJsonParse::boundedParse()
{
    QFETCH(QString, text);
    QFETCH(QString, failure);
    const std::string utf8 = text.toStdString();
    QCOMPARE(parseFailure(utf8), failure);
    // Only rows that parse are dumped back. Their text must already be in the compact form dump
    // writes, without spaces, or the comparison would fail on layout alone.
    if (failure.isEmpty()) {
        QCOMPARE(JsonText::parse(utf8).dump(), utf8);
        // The same text again through the QByteArray overload, which has to give the same result.
        QCOMPARE(JsonText::parse(QByteArray::fromStdString(utf8)).dump(), utf8);
    }
}

void TestJsonParse::treeAsTheLibraryBuildsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("scalar") << "12.50";
    QTest::newRow("text") << R"("二")";
    QTest::newRow("empty containers") << R"({"a":{},"b":[],"c":[{}],"d":[[]]})";
    QTest::newRow("one member") << R"({"a":null})";
    // The later value replaces the earlier one in its old place, so this must dump as
    // {"a":3,"b":2}.
    QTest::newRow("repeated key") << R"({"a":1,"b":2,"a":3})";
    QTest::newRow("repeated key, containers") << R"({"a":[1],"b":{"c":1,"c":2},"a":{"d":[3]}})";
    QTest::newRow("repeated key in an array's object") << R"([{"x":1,"y":2,"x":{"z":0}},{"x":4}])";
    QTest::newRow("forty members") << QString::fromStdString(wideObject(40));
    // The wide objects repeat a key at the start, the end and the middle, so a lookup of earlier
    // keys that works only for small objects or recent members would be noticed.
    QTest::newRow("forty members, the first again") << QString::fromStdString(wideObject(40, 0));
    QTest::newRow("forty members, the last again") << QString::fromStdString(wideObject(40, 39));
    QTest::newRow("a thousand members, one again") << QString::fromStdString(wideObject(1000, 517));
    QTest::newRow("list page") << QString::fromStdString(listPage(100));
    QTest::newRow("objects nested deep")
        << QStringLiteral(R"({"a":{"b":{"c":{"d":1,"e":2},"f":3},"g":4},"h":5})");
    // Each kind of JSON whitespace, in places where it is allowed: around the value, the colon,
    // the commas and inside empty containers.
    QTest::newRow("space everywhere") << " \t\r\n{ \"a\" :\n[ 1 ,\t{ } , [ ] ,\"x\" ] , \"b\":null }\r\n ";
    QTest::newRow("literals") << R"([true,false,null,[true],{"t":false}])";
    // In a raw string the backslashes reach the parser as written, so these are JSON escapes and
    // not C++ ones.
    QTest::newRow("escapes") << R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u00E9\u4e2d\uFFFF","a\u0000b"])";
    QTest::newRow("surrogate pairs") << R"(["\ud83d\ude00","x\uD834\uDD1Ey","\udbff\udfff"])";
    QTest::newRow("UTF-8 at the ends of its ranges")
        << QString::fromUtf8("[\"\x7f\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\","
                             "\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\",\"\xE9\xA1\xB9\xE7\x9B\xAE\"]");
    // Includes the largest signed, smallest signed and largest unsigned 64-bit integers, which all
    // have to stay integers.
    QTest::newRow("integers")
        << R"([0,-0,7,-7,9223372036854775807,-9223372036854775808,18446744073709551615])";
    // The first two are one step past the unsigned and signed limits, where the library changes
    // over to floating point; the kinds compared in the test show whether the parser does too.
    QTest::newRow("integers beyond 64 bits")
        << R"([18446744073709551616,-9223372036854775809,123456789012345678901234567890])";
    QTest::newRow("floats") << R"([0.0,-0.0,1.5,0.1,1e5,1E+5,1e-5,2.5E-3,1200.0,1.7976931348623157e308])";
    // Too small is not an error, unlike too large: 5e-324 is the smallest positive double,
    // 2.4e-324 is less than half of it and rounds to zero, and -1e-400 becomes negative zero.
    QTest::newRow("floats near zero") << R"([1.25e-300,5e-324,2.4e-324,1e-400,-1e-400])";
}

void TestJsonParse::treeAsTheLibraryBuildsIt()
{
    QFETCH(QString, text);
    const std::string utf8 = text.toStdString();
    const Json expected = Json::parse(utf8);
    const Json parsed = JsonText::parse(utf8);
    // Zero and negative zero compare equal here; the dump in the next check tells "0.0" from
    // "-0.0".
    QCOMPARE(parsed, expected);
    // Equal trees may still differ in member order; the text keeps it.
    QCOMPARE(parsed.dump(), expected.dump());
    // And in the kinds of their numbers (1 and 1u compare equal, and dump alike).
    QCOMPARE(kindsOf(parsed), kindsOf(expected));
}

void TestJsonParse::failsAsTheLibrary_data()
{
    // Raw bytes rather than QString, because many rows are not valid UTF-8 and would be altered by
    // a conversion to text.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("overlong two bytes") << QByteArray("[\"\xC0\x80\"]");
    QTest::newRow("overlong three bytes") << QByteArray("[\"\xE0\x80\x80\"]");
    QTest::newRow("encoded surrogate") << QByteArray("[\"\xED\xA0\x80\"]");
    QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xF4\x90\x80\x80\"]");
    QTest::newRow("no lead byte") << QByteArray("[\"\xF5\x80\x80\x80\"]");
    QTest::newRow("lone continuation") << QByteArray("[\"a\x80\"]");
    QTest::newRow("cut sequence") << QByteArray("[\"\xE4\xB8\"]");
    QTest::newRow("cut at the end") << QByteArray("[\"\xE4\xB8");
    QTest::newRow("raw tab in a text") << QByteArray("[\"a\tb\"]");
    // The length is given because a QByteArray made from a bare literal would stop at the NUL and
    // test a cut-off text instead.
    QTest::newRow("raw NUL in a text") << QByteArray("[\"a\0b\"]", 7);
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])");
    // The second escape is valid by itself, but not as the low half the first one needs.
    QTest::newRow("high surrogate, then a letter") << QByteArray(R"(["\ud800\u0041"])");
    QTest::newRow("high surrogate, then text") << QByteArray(R"(["\ud800x"])");
    QTest::newRow("lone low surrogate") << QByteArray(R"(["\udc00"])");
    QTest::newRow("short escape") << QByteArray(R"(["\u12"])");
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])");
    QTest::newRow("unclosed text") << QByteArray(R"(["abc)");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("minus alone") << QByteArray("[-]");
    QTest::newRow("point without digits") << QByteArray("[1.]");
    QTest::newRow("point first") << QByteArray("[.5]");
    QTest::newRow("plus sign") << QByteArray("[+1]");
    QTest::newRow("exponent without digits") << QByteArray("[1e+]");
    QTest::newRow("hexadecimal") << QByteArray("[0x10]");
    QTest::newRow("beyond a double") << QByteArray("[1e400]");
    QTest::newRow("short literal") << QByteArray("[tru]");
    QTest::newRow("long literal") << QByteArray("[nulll]");
    QTest::newRow("capital literal") << QByteArray("[True]");
    QTest::newRow("comma before the end") << QByteArray("[1,]");
    QTest::newRow("comma before the object's end") << QByteArray(R"({"a":1,})");
    QTest::newRow("key without value") << QByteArray(R"({"a"})");
    QTest::newRow("value missing") << QByteArray(R"({"a":})");
    QTest::newRow("number as key") << QByteArray("{1:2}");
    QTest::newRow("no comma") << QByteArray("[1 2]");
    QTest::newRow("two values") << QByteArray(R"("a" "b")");
    QTest::newRow("wrong closer") << QByteArray(R"({"a":[1}})");
    QTest::newRow("unclosed") << QByteArray(R"({"a":[1])");
    QTest::newRow("only space") << QByteArray(" \n ");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("broken byte-order mark") << QByteArray("\xEF\xBB{}");
    // The mark is skipped only as the very first bytes; after a space it is an ordinary syntax
    // error.
    QTest::newRow("byte-order mark after space") << QByteArray(" \xEF\xBB\xBF{}");
}

void TestJsonParse::failsAsTheLibrary()
{
    QFETCH(QByteArray, text);
    const std::string utf8 = text.toStdString();
    // Built from what the library throws instead of being written into each row, so the byte
    // positions stay tied to the library's own count.
    QString expected;
    try {
        const Json parsed = Json::parse(utf8);
        Q_UNUSED(parsed);
    } catch (const Json::parse_error &e) {
        expected = QStringLiteral("第 %1 个字节处格式错误").arg(e.byte);
    } catch (const Json::out_of_range &) {
        expected = QStringLiteral("数字超出范围");
    }
    // Needed because parseFailure also gives an empty text on success: a row that both parsers
    // accept would otherwise pass without testing a failure.
    QVERIFY2(!expected.isEmpty(), "the library reads it");
    QCOMPARE(parseFailure(utf8), expected);
}

void TestJsonParse::bytesTheLibraryPassesOver()
{
    // A byte-order mark before the value, and anything from a NUL after it on, which the library
    // takes for the end of the text.
    for (const std::string &text : {std::string("\xEF\xBB\xBF{\"a\":[1]}"), std::string("[1]\0", 4),
                                    std::string("{\"a\":2} \0x]", 11)}) {
        // The texts with a NUL were built with explicit lengths, 4 and 11 bytes; without them the
        // string would end at the NUL and what follows it would not be tested.
        QCOMPARE(JsonText::parse(text).dump(), Json::parse(text).dump());
    }
}

void TestJsonParse::repeatedKeyKeepsItsFirstPlace()
{
    const Json parsed = JsonText::parse(R"({"a":1,"b":2,"a":{"c":3}})");
    QCOMPARE(parsed.size(), std::size_t(2));
    // The second "a" brings a new value, even of another kind, but does not move behind "b".
    QCOMPARE(parsed.dump(), std::string(R"({"a":{"c":3},"b":2})"));
}

void TestJsonParse::tryParseGivesNone()
{
    // The three refusals each come from a different cause: a number out of range, too much depth,
    // and text that is not JSON.
    QVERIFY(!JsonText::tryParse(std::string_view("1e400")));
    QVERIFY(!JsonText::tryParse(QByteArray::fromStdString(nestedJsonArrays(129))));
    QVERIFY(!JsonText::tryParse(std::string_view("plain text")));
    const std::optional<Json> parsed = JsonText::tryParse(QByteArray(R"({"b":1200.0,"a":[1]})"));
    // Must hold before the value is dereferenced below; a failed check returns from the test here.
    QVERIFY(parsed);
    QCOMPARE(parsed->dump(), std::string(R"({"b":1200.0,"a":[1]})"));
}

void TestJsonParse::canonicalTextSortsMembers()
{
    const Json value = JsonText::parse(R"({"b":1200.0,"a":[{"z":1,"y":"二"}],"c":null})");
    // Members are sorted inside the array's object too, while arrays keep their order and 1200.0
    // keeps its fraction.
    QCOMPARE(JsonText::canonicalText(value), std::string(R"({"a":[{"y":"二","z":1}],"b":1200.0,"c":null})"));
}

// Searches the sources as plain text, so a forbidden call written inside a comment is reported as
// well. JsonText::parse( does not match, because the pattern wants the double colon directly after
// Json.
void TestJsonParse::everyParseGoesThroughTheBound()
{
    // Any other parser of JSON text in the client would take outside text without the depth bound.
    const QRegularExpression directParse(QStringLiteral(
        R"(\b(?:Json|json|ordered_json|basic_json\s*<[^>]*>)\s*::\s*(?:parse|sax_parse|accept|from_cbor|from_msgpack|from_ubjson|from_bjdata|from_bson)\s*\(|QJsonDocument\s*::\s*fromJson|QCborValue\s*::\s*fromCbor)"));
    const QString root = testSourceDir() + QStringLiteral("/src");
    // A wrong root would make the iterator find nothing, so it is checked first, and the message
    // shows the path tried.
    QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    QStringList offenders;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The bounded parse and the readers built on it.
        if (path.endsWith(QLatin1String("/src/core/json.cpp")) ||
            path.endsWith(QLatin1String("/src/core/json_bounded_builder.h"))) {
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts only files really searched, after the two exceptions have been skipped.
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(directParse)) {
            // Cuts the root and the slash after it, which leaves a path such as core/name.cpp for
            // the message.
            offenders.append(path.mid(root.size() + 1));
        }
    }
    // Guards against an empty pass: with few or no files scanned, the list of offenders would be
    // empty without proving anything.
    QVERIFY(files > 100);
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
}

void TestJsonParse::numberTextOfADouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Written out from one millionth up to below 1e21; in exponent form past either end.
    QTest::newRow("500000") << 500000.0 << "500000.0";
    QTest::newRow("1e5") << 1e5 << "100000.0";
    QTest::newRow("123456789012.5") << 123456789012.5 << "123456789012.5";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000.0";
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("1.5e22") << 1.5e22 << "1.5e+22";
    QTest::newRow("1e-6") << 1e-6 << "0.000001";
    QTest::newRow("1e-7") << 1e-7 << "1e-7";
    QTest::newRow("1.25e-7") << 1.25e-7 << "1.25e-7";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("100.00") << 100.00 << "100.0";
    QTest::newRow("-2.675") << -2.675 << "-2.675";
    QTest::newRow("-500000") << -500000.0 << "-500000.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The last check in the test takes both zeros as equal, so the sign is caught only by the text
    // comparison.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
}

void TestJsonParse::numberTextOfADouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(JsonText::formatDouble(value), text);
    // The text must be valid JSON and keep its form through a parse, which ties formatDouble to
    // the text textOf gives for a parsed number.
    QCOMPARE(JsonText::textOf(JsonText::parse(JsonText::toStd(text).c_str())), text);
    // QCOMPARE allows doubles a tiny relative difference, so this shows the right magnitude; the
    // digits themselves are fixed by the first check.
    QCOMPARE(text.toDouble(), value);
}

APP_TEST_GUILESS_MAIN(TestJsonParse)
#include "test_json_parse.moc"

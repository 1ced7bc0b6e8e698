/*
 * Checks how a server reply is read: the envelope with code, message and data, the total of a
 * list, and ids that must stay exact as text. parseResponse turns a body of any JSON kind into one
 * ApiResponse and throws TypeError for envelope fields of the wrong kind. The helpers for code,
 * total and message are lenient and fall back to a default or to nothing. ensureSuccess is the
 * throwing path, which turns a failed envelope into an ApiException. Each table row is parsed from
 * JSON text, so the difference between 200 and 200.0 survives into the test.
 */
#include "core/api_response.h"
#include "core/errors.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

class TestEnvelope final : public QObject
{
    Q_OBJECT

private slots:
    void parseResponse_data();
    void parseResponse();
    void fromJsonRejectsWrongTypes_data();
    void fromJsonRejectsWrongTypes();
    void code_data();
    void code();
    void total_data();
    void total();
    void message();
    void ensureSuccess_data();
    void ensureSuccess();
    void readStringId_data();
    void readStringId();
    void readOptionalStringId();
};

void TestEnvelope::parseResponse_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("success");

    QTest::newRow("data envelope") << R"({"code": 200, "msg": "ok", "data": {"a": 1}})" << 200 << "ok"
                                   << R"({"a":1})" << true;
    QTest::newRow("message key") << R"({"code": 0, "message": "done"})" << 0 << "done"
                                 << "null" << true;
    QTest::newRow("failure") << R"({"code": 500, "msg": "bad"})" << 500 << "bad"
                             << "null" << false;
    // An object with rows or total but no code key counts as a bare list reply. It gets code 200
    // and a default message, and the whole object becomes the data, so total stays reachable.
    QTest::newRow("rows without code") << R"({"rows": [1, 2, 3], "total": 3})" << 200 << "操作成功"
                                       << R"({"rows":[1,2,3],"total":3})" << true;
    QTest::newRow("total only") << R"({"total": 0})" << 200 << "操作成功"
                                << R"({"total":0})" << true;
    // With a code present, only the rows become the data and total is not part of it. If data is
    // there as well, it wins over rows, as the next row shows.
    QTest::newRow("rows with code") << R"({"code": 200, "rows": [{"id": 1}], "total": 3})" << 200 << ""
                                    << R"([{"id":1}])" << true;
    QTest::newRow("rows and data") << R"({"code": 200, "rows": [1], "data": {"x": 2}})" << 200 << ""
                                   << R"({"x":2})" << true;
    // Bodies that are no object have no envelope to judge. They pass through whole as data with
    // code 0, which counts as success, and that holds even for null.
    QTest::newRow("array body") << R"([1, 2])" << 0 << ""
                                << "[1,2]" << true;
    QTest::newRow("text body") << R"("plain")" << 0 << ""
                               << R"("plain")" << true;
    QTest::newRow("null body") << "null" << 0 << ""
                               << "null" << true;
    // An object without code, rows or total is a failure with code -1, unlike a null body.
    QTest::newRow("empty object") << "{}" << -1 << ""
                                  << "null" << false;
    // A code key that is present but null still marks an envelope. The bare list rule does not
    // apply, so the code is -1 and the reply fails, though its rows are still handed on.
    QTest::newRow("null code present") << R"({"code": null, "rows": [], "total": 1})" << -1 << ""
                                       << "[]" << false;
    QTest::newRow("msg null falls to message")
        << R"({"code": 200, "msg": null, "message": "m"})" << 200 << "m"
        << "null" << true;
    // 1200.0 and 1200 must stay apart; the comparison on dumped text would show a lost decimal.
    QTest::newRow("decimal data kept")
        << R"({"code": 200, "data": {"amount": 1200.0, "n": 1200}})" << 200 << ""
        << R"({"amount":1200.0,"n":1200})" << true;
}

void TestEnvelope::parseResponse()
{
    QFETCH(QString, body);
    const ApiResponse response = Envelope::parseResponse(Json::parse(body.toStdString()));
    QTEST(response.code, "code");
    QTEST(response.message, "message");
    QTEST(QString::fromStdString(response.data.dump()), "data");
    QTEST(response.success, "success");
}

void TestEnvelope::fromJsonRejectsWrongTypes_data()
{
    QTest::addColumn<QString>("body");
    // parseResponse refuses a code given as text or float, while Envelope::code accepts both.
    QTest::newRow("text code") << R"({"code": "200"})";
    QTest::newRow("float code") << R"({"code": 200.0})";
    QTest::newRow("number msg") << R"({"code": 200, "msg": 5})";
    QTest::newRow("object message") << R"({"code": 200, "message": {}})";
}

void TestEnvelope::fromJsonRejectsWrongTypes()
{
    QFETCH(QString, body);
    QVERIFY_THROWS_EXCEPTION(TypeError, Envelope::parseResponse(Json::parse(body.toStdString())));
    // Callers that go through AppError see such a TypeError as a parse error.
    QCOMPARE(AppError::from(std::make_exception_ptr(TypeError(QStringLiteral("x")))).type,
             AppErrorType::parse);
}

// Text is read as a number and fractions are cut towards zero, so 200.7 gives 200 and -3.9 gives
// -3, not -4. Whatever cannot be read as a number gives -1, and a bool belongs to that group.
void TestEnvelope::code_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("text") << R"("200")" << 200;
    QTest::newRow("fraction") << "200.7" << 200;
    QTest::newRow("negative fraction") << "-3.9" << -3;
    QTest::newRow("letters") << R"("abc")" << -1;
    QTest::newRow("null") << "null" << -1;
    QTest::newRow("integer") << "0" << 0;
    QTest::newRow("bool") << "true" << -1;
}

void TestEnvelope::code()
{
    QFETCH(QString, value);
    QTEST(Envelope::code(Json::parse(value.toStdString())), "expected");
}

void TestEnvelope::total_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected"); // -1 means absent
    QTest::newRow("integer") << "3" << qint64(3);
    QTest::newRow("whole float") << "12.0" << qint64(12);
    QTest::newRow("text") << R"("42")" << qint64(42);
    // A negative total counts as absent: the result is the -1 that stands for no value, not -5.
    QTest::newRow("negative text") << R"("-5")" << qint64(-1);
    QTest::newRow("negative number") << "-1" << qint64(-1);
    QTest::newRow("garbage") << R"("x")" << qint64(-1);
    QTest::newRow("null") << "null" << qint64(-1);
    // This value is too large for a double to hold exactly, so integers must not pass through one.
    QTest::newRow("large") << "1790000000000000001" << qint64(1790000000000000001LL);
}

void TestEnvelope::total()
{
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    const auto result = Envelope::total(Json::parse(value.toStdString()));
    QCOMPARE(result.value_or(-1), expected);
}

void TestEnvelope::message()
{
    // Null or blank text yields the fallback, other text is trimmed, and a number is written out
    // as text.
    QCOMPARE(Envelope::message(Json("  "), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(Envelope::message(Json(nullptr), QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(Envelope::message(Json(" 保存失败 "), QStringLiteral("x")), QStringLiteral("保存失败"));
    QCOMPARE(Envelope::message(Json(404), QStringLiteral("x")), QStringLiteral("404"));
}

void TestEnvelope::ensureSuccess_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    // Rows that do not throw leave message and code unused, because ensureSuccess() compares them
    // only in the catch branch.
    QTest::newRow("200") << R"({"code": 200})" << false << "" << 0;
    QTest::newRow("text 0") << R"({"code": "0"})" << false << "" << 0;
    QTest::newRow("failure with msg") << R"({"code": 1001, "msg": "名称重复"})" << true << "名称重复" << 1001;
    QTest::newRow("null msg") << R"({"code": 500, "msg": null})" << true << "供应商加载失败" << 500;
    QTest::newRow("blank msg") << R"({"code": 500, "msg": "  "})" << true << "供应商加载失败" << 500;
    QTest::newRow("missing code") << R"({"msg": "x"})" << true << "x" << -1;
    // 200.0 is a failure here and reported as -1, although Envelope::code would cut a fraction
    // down to 200. Text such as "0" is accepted, as the second row shows.
    QTest::newRow("float code") << R"({"code": 200.0})" << true << "供应商加载失败" << -1;
}

void TestEnvelope::ensureSuccess()
{
    QFETCH(QString, body);
    QFETCH(bool, throws);
    try {
        Envelope::ensureSuccess(Json::parse(body.toStdString()), QStringLiteral("供应商加载失败"));
        // Reached only if nothing was thrown, so a row that expects an exception fails here.
        QVERIFY(!throws);
    } catch (const ApiException &e) {
        QVERIFY(throws);
        QTEST(e.message(), "message");
        // -99 stands for a missing body code. It has to differ from -1, which is a real result for
        // an unreadable code.
        QTEST(e.bodyCode().value_or(-99), "code");
        // The failure comes from the body and not from the transport, so no HTTP status is set.
        QVERIFY(!e.httpStatus());
    }
}

void TestEnvelope::readStringId_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("huge integer stays exact") << "1790000000000000001"
                                              << "1790000000000000001";
    QTest::newRow("13 digits") << "1712345678901"
                               << "1712345678901";
    // This is 2^64 - 1, the largest unsigned 64-bit value; read as a signed integer it would turn
    // into -1.
    QTest::newRow("unsigned beyond int64") << "18446744073709551615"
                                           << "18446744073709551615";
    QTest::newRow("negative") << "-12"
                              << "-12";
    // A float keeps its decimal part in the text, so 12.0 and 12 give different ids.
    QTest::newRow("whole float") << "12.0"
                                 << "12.0";
    QTest::newRow("fraction") << "0.1"
                              << "0.1";
    // Ids given as text are kept as they are, unlike messages, which are trimmed.
    QTest::newRow("text kept untrimmed") << R"(" 7 ")"
                                         << " 7 ";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("bool") << "true"
                          << "true";
}

void TestEnvelope::readStringId()
{
    QFETCH(QString, value);
    // The leading colons are needed because the test slot of the same name hides the free function
    // inside this class.
    QTEST(::readStringId(Json::parse(value.toStdString())), "expected");
}

void TestEnvelope::readOptionalStringId()
{
    // Empty text and null both mean that there is no id, where readStringId would give an empty
    // text for null.
    QVERIFY(!::readOptionalStringId(Json("")).has_value());
    QVERIFY(!::readOptionalStringId(Json(nullptr)).has_value());
    QCOMPARE(::readOptionalStringId(Json::parse("1790000000000000001")).value(),
             QStringLiteral("1790000000000000001"));
    QCOMPARE(::readOptionalStringId(Json("a")).value(), QStringLiteral("a"));
}

APP_TEST_GUILESS_MAIN(TestEnvelope)
#include "test_envelope.moc"

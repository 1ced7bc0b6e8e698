/*
 * Checks how a list response is reduced to its rows and a total, whichever of several shapes the
 * body has. readPagePayload looks at the body, then at data, then at data inside data, and gives
 * nothing when no shape fits. The checked readers build on the same bodies: they test the response
 * code first, then the payload, then convert the rows, and report a failure as an ApiException
 * carrying a message and the body's code. The tests compare results on success and the exception's
 * parts on failure.
 */
#include "core/errors.h"
#include "core/net/page_payload.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Smallest row type the typed reader can convert: it needs a static fromJson that returns the row
// or throws.
struct PagedRow
{
    QString id;

    static PagedRow fromJson(const Json &object)
    {
        // A missing id becomes a null value, so it fails the string check below just as a numeric
        // id does. The conditional yields a temporary, which the const reference keeps alive until
        // the function ends.
        const Json &id = object.contains("id") ? object.at("id") : Json();
        if (!id.is_string()) {
            throw FormatError(QStringLiteral("行缺少身份"));
        }
        return PagedRow{QString::fromStdString(id.get<std::string>())};
    }
};

// The order matters: the text for a failed code, then for a body without a usable page, then for
// an item that is not a row.
const PagePayloadTexts texts{QStringLiteral("获取列表失败"), QStringLiteral("列表响应格式异常"),
                             QStringLiteral("列表行格式异常")};

// Flattens the rows to compact JSON joined by commas, so a whole list fits one table column; an
// empty list gives an empty text.
QString rowsText(const QList<Json> &rows)
{
    QStringList parts;
    for (const Json &row : rows) {
        parts.append(QString::fromStdString(row.dump()));
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestPagePayload final : public QObject
{
    Q_OBJECT

private slots:
    void readPagePayload_data();
    void readPagePayload();
    void checkedRows_data();
    void checkedRows();
    void checkedDataObject_data();
    void checkedDataObject();
};

void TestPagePayload::readPagePayload_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<qint64>("total");

    QTest::newRow("top rows") << R"({"rows": [1, 2], "total": 7})" << true << "1,2" << qint64(7);
    // A null under rows does not stop the search, and records is tried next. The total may also
    // come as text.
    QTest::newRow("top records after null rows")
        << R"({"rows": null, "records": [3], "total": "4"})" << true << "3" << qint64(4);
    QTest::newRow("top list, fraction cut") << R"({"list": [], "total": 2.9})" << true << "" << qint64(2);
    // A total of 0 is enough to make an empty page without a list; the next row has no total
    // either and so is no page.
    QTest::newRow("no rows, total 0") << R"({"code": 200, "total": 0})" << true << "" << qint64(0);
    QTest::newRow("no rows, no total") << R"({"code": 200})" << false << "" << qint64(0);
    // The name items is accepted inside data, as a later row shows, but not at the top of the
    // body.
    QTest::newRow("top items are not read") << R"({"items": [1], "total": 1})" << false << "" << qint64(0);
    QTest::newRow("data records, total as text")
        << R"({"code": "200", "data": {"records": [{"a": 1}], "total": "12"}})" << true << R"({"a":1})"
        << qint64(12);
    QTest::newRow("data items with count")
        << R"({"data": {"items": [5], "count": 3}})" << true << "5" << qint64(3);
    // When data has a list but no count of its own, the count is taken from the body around it.
    QTest::newRow("data rows, body totalCount")
        << R"({"data": {"rows": [5]}, "totalCount": 9})" << true << "5" << qint64(9);
    QTest::newRow("data negative totalCount is missing")
        << R"({"data": {"rows": [5], "totalCount": -1}})" << false << "" << qint64(0);
    // A count that is present but unreadable still belongs to data, so the body's 2 is not used in
    // its place.
    QTest::newRow("data's own count stops the fallback")
        << R"({"data": {"rows": [5], "total": "x"}, "count": 2})" << false << "" << qint64(0);
    // A list without a total does not settle the matter: the search goes on to data and returns
    // its list, not the top one.
    QTest::newRow("top rows without total, data count")
        << R"({"rows": [1], "data": {"list": [2], "total": 1}})" << true << "2" << qint64(1);
    QTest::newRow("nested data") << R"({"data": {"data": {"list": [8, 9], "totalCount": 20}}})" << true
                                 << "8,9" << qint64(20);
    // The innermost data must bring its own count; neither of the two totals around it is
    // borrowed.
    QTest::newRow("nested data without its own count")
        << R"({"total": 5, "data": {"total": 5, "data": {"rows": [1]}}})" << false << "" << qint64(0);
    // A bare list has no count beside it, so its length serves as the total.
    QTest::newRow("data list") << R"({"code": 0, "data": [1, 2, 3]})" << true << "1,2,3" << qint64(3);
    QTest::newRow("data text") << R"({"data": "rows"})" << false << "" << qint64(0);
    QTest::newRow("rows not a list") << R"({"rows": {"a": 1}, "total": 1})" << false << "" << qint64(0);
    QTest::newRow("body a list") << R"([1, 2])" << false << "" << qint64(0);
}

void TestPagePayload::readPagePayload()
{
    QFETCH(QString, body);
    QFETCH(bool, found);
    // The leading :: is needed because the slot of the same name would otherwise hide the free
    // function.
    const std::optional<PagePayload> page = ::readPagePayload(Json::parse(body.toStdString()));
    QCOMPARE(page.has_value(), found);
    if (page) {
        QTEST(rowsText(page->rows), "rows");
        QTEST(page->total, "total");
    }
}

void TestPagePayload::checkedRows_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("formatCause");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<qint64>("total");

    QTest::newRow("rows read in order") << R"({"code": 200, "rows": [{"id": "b"}, {"id": "a"}], "total": 30})"
                                        << "" << 200 << false << QStringList{"b", "a"} << qint64(30);
    // Code 0 counts as success just as 200 does.
    QTest::newRow("empty page") << R"({"code": 0, "total": 0})"
                                << "" << 0 << false << QStringList{} << qint64(0);
    // The page itself is fine here, so the failure shows that the code is checked before the
    // payload. A missing code is reported as -1.
    QTest::newRow("no code") << R"({"rows": [], "total": 0})"
                             << "获取列表失败" << -1 << false << QStringList{} << qint64(0);
    // The server's own message is preferred to the general text, and its outer blanks are trimmed.
    QTest::newRow("failed code with msg") << R"({"code": 500, "msg": " 无权访问 "})"
                                          << "无权访问" << 500 << false << QStringList{} << qint64(0);
    QTest::newRow("fractional code") << R"({"code": 200.7, "rows": [], "total": 0})"
                                     << "" << 200 << false << QStringList{} << qint64(0);
    QTest::newRow("no payload") << R"({"code": 200})"
                                << "列表响应格式异常" << 200 << false << QStringList{} << qint64(0);
    // One bad item fails the whole page; the good row before it is not returned.
    QTest::newRow("item no object") << R"({"code": 200, "rows": [{"id": "a"}, 3], "total": 2})"
                                    << "列表行格式异常" << 200 << true << QStringList{} << qint64(0);
    // The message thrown by fromJson reaches the caller, in place of the general row text used for
    // an item that is no object.
    QTest::newRow("row format error") << R"({"code": "200", "data": [{"id": 1}]})"
                                      << "行缺少身份" << 200 << true << QStringList{} << qint64(0);
}

void TestPagePayload::checkedRows()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    try {
        const PagePayloadRows<PagedRow> page =
            readPagePayloadRows<PagedRow>(Json::parse(body.toStdString()), texts);
        // Reached when nothing was thrown, so a row that expects an error fails here and prints
        // the text it was waiting for.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList ids;
        for (const PagedRow &row : page.rows) {
            ids.append(row.id);
        }
        QTEST(ids, "ids");
        QTEST(page.total, "total");
    } catch (const ApiException &failure) {
        QTEST(failure.message(), "error");
        // An exception without a body code gives -99, which keeps it apart from the -1 expected
        // for a body without a code.
        QTEST(failure.bodyCode().value_or(-99), "code");
        QFETCH(bool, formatCause);
        bool causeIsFormat = false;
        if (failure.cause()) {
            try {
                // An exception_ptr cannot be asked for its type, so it is thrown again and caught.
                // No cause, or a cause of another type, leaves the flag false.
                std::rethrow_exception(failure.cause());
            } catch (const FormatError &) {
                causeIsFormat = true;
            } catch (...) {
            }
        }
        QCOMPARE(causeIsFormat, formatCause);
    }
}

void TestPagePayload::checkedDataObject_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");

    QTest::newRow("object") << R"({"code": 200, "data": {"paid": "1.00"}})"
                            << "" << 200;
    QTest::newRow("list") << R"({"code": 200, "data": []})"
                          << "汇总响应格式异常" << 200;
    // Code 0 passes the first check, so the missing data is reported as a format error and not as
    // a failed request.
    QTest::newRow("missing") << R"({"code": 0})"
                             << "汇总响应格式异常" << 0;
    // An empty msg is no message, so the caller's own failure text is used.
    QTest::newRow("failed") << R"({"code": 401, "msg": ""})"
                            << "获取汇总失败" << 401;
}

void TestPagePayload::checkedDataObject()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    const Json parsed = Json::parse(body.toStdString());
    try {
        const CheckedDataObject checked =
            ::checkedDataObject(parsed, QStringLiteral("获取汇总失败"), QStringLiteral("汇总响应格式异常"));
        QVERIFY(error.isEmpty());
        QCOMPARE(QString::fromStdString(checked.data.dump()), QStringLiteral(R"({"paid":"1.00"})"));
        QTEST(checked.code, "code");
    } catch (const ApiException &failure) {
        QTEST(failure.message(), "error");
        QTEST(failure.bodyCode().value_or(-99), "code");
    }
}

APP_TEST_GUILESS_MAIN(TestPagePayload)
#include "test_page_payload.moc"

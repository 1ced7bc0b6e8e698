/*
 * Checks how a project payment is written to JSON and read back, with no widget or server
 * involved. The writing tests start from the valid payment of recordNewPayment(), change a few
 * fields and inspect what toJson() gives; the reading tests go from JSON text through
 * parsedRecord() into readDate() or fromJson(). The two directions treat text differently: writing
 * trims it, reading keeps its blanks. The clock is the one shared state, pinned in init() and
 * released in cleanup().
 */
#include "core/files/upload_result.h"
#include "core/time/app_clock.h"
#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/project_payment_detail_vo.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <optional>

namespace {

// Takes bare JSON values as well as objects, so the readDate() rows can pass null, a number or a
// quoted string.
Json parsedRecord(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Joins the keys in the order the map iterates them, so one string comparison catches a missing,
// extra or moved key.
QString keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it) {
        keys.append(QString::fromStdString(it.key()));
    }
    return keys.join(QLatin1Char(','));
}

// The 250 ms are part of the expected fallback date: a reader that dropped them would give
// 08:15:30.000 and fail the comparison.
const QDateTime fixedNow(QDate(2026, 3, 9), QTime(8, 15, 30, 250));

// Sets no centralSupplierFlag, so the tests see its default N. The amount and the payee carry
// outer blanks to make the trimming in toJson() visible.
ErpProjectPaymentBo recordNewPayment()
{
    ErpProjectPaymentBo payment;
    payment.projectId = QStringLiteral("1001");
    payment.paymentAmount = QStringLiteral("  12.50 ");
    payment.paymentMethod = QStringLiteral("bank_transfer");
    payment.payeeName = QStringLiteral(" 张三 ");
    payment.submitDate = QDateTime(QDate(2024, 5, 1), QTime(14, 30));
    return payment;
}

} // namespace

class TestProjectPaymentRecord final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newPaymentSendsRequiredKeysOnly();
    void optionalTextsTrimmedAndOrdered();
    void submitDateForms_data();
    void submitDateForms();
    void readDate_data();
    void readDate();
    void readsStoredPayment();
    void missingDateAndFlagFallBack_data();
    void missingDateAndFlagFallBack();
    void withAttachmentUrlCopies();
    void detailOfEmptyObject();
};

// Qt Test calls this before each test function and each data row, so the fallback date in
// missingDateAndFlagFallBack() is known in advance.
void TestProjectPaymentRecord::init()
{
    AppClock::setSource([] { return fixedNow; });
}

void TestProjectPaymentRecord::cleanup()
{
    AppClock::resetSource();
}

// Blank optional texts are dropped, not sent as empty strings: three blanks in paymentId or one in
// remark leave no key at all.
void TestProjectPaymentRecord::newPaymentSendsRequiredKeysOnly()
{
    ErpProjectPaymentBo payment = recordNewPayment();
    payment.paymentId = QStringLiteral("   ");
    payment.remark = QStringLiteral(" ");
    payment.deptName = QString();
    payment.attachmentUrl = QStringLiteral("  ");
    const Json body = payment.toJson();
    QCOMPARE(
        keysOf(body),
        QStringLiteral("projectId,paymentAmount,paymentMethod,centralSupplierFlag,payeeName,submitDate"));
    // The amount travels as the trimmed text typed, never as a number.
    QCOMPARE(body.at("paymentAmount"), Json("12.50"));
    QCOMPARE(body.at("payeeName"), Json("张三"));
    QCOMPARE(body.at("centralSupplierFlag"), Json("N"));
    QCOMPARE(body.at("submitDate"), Json("2024-05-01T14:30:00.000"));
}

// The fields are assigned in another order than they are expected in, projectNo last but written
// right after submitDate, so the key order must come from toJson() and not from the caller.
void TestProjectPaymentRecord::optionalTextsTrimmedAndOrdered()
{
    ErpProjectPaymentBo payment = recordNewPayment();
    payment.paymentId = QStringLiteral(" 42 ");
    payment.projectId = QStringLiteral(" 1001 ");
    payment.paymentMethod = QStringLiteral(" credit ");
    payment.centralSupplierFlag = QStringLiteral("Y");
    payment.approveStatus = QStringLiteral("back");
    payment.status = QStringLiteral(" submitted ");
    payment.remark = QStringLiteral("  首付款  ");
    payment.attachmentUrl = QStringLiteral("9001,9002");
    payment.paymentStage = QStringLiteral("advance");
    payment.taxRate = QStringLiteral("13");
    payment.invoiceType = QStringLiteral("special");
    payment.invoiceStatus = QStringLiteral("issued");
    payment.bankAccount = QStringLiteral("6222 0000");
    payment.bankName = QStringLiteral("工行");
    payment.supplierName = QStringLiteral(" 宏建 ");
    payment.supplierId = QStringLiteral("301");
    payment.deptName = QStringLiteral("总部 / 财务部");
    payment.projectManagerNameSnapshot = QStringLiteral("李工");
    payment.projectManagerId = QStringLiteral("77");
    payment.clientPrincipalSnapshot = QStringLiteral("王经理");
    payment.clientNameSnapshot = QStringLiteral("华东建设");
    payment.projectNameSnapshot = QStringLiteral("滨江改造");
    payment.projectNo = QStringLiteral("XM1001");
    const Json body = payment.toJson();
    QCOMPARE(keysOf(body),
             QStringLiteral("paymentId,projectId,paymentAmount,paymentMethod,centralSupplierFlag,payeeName,"
                            "submitDate,projectNo,projectNameSnapshot,clientNameSnapshot,"
                            "clientPrincipalSnapshot,projectManagerId,projectManagerNameSnapshot,deptName,"
                            "supplierId,supplierName,bankName,bankAccount,invoiceStatus,invoiceType,taxRate,"
                            "paymentStage,attachmentUrl,remark,status,approveStatus"));
    QCOMPARE(body.at("paymentId"), Json("42"));
    QCOMPARE(body.at("projectId"), Json("1001"));
    QCOMPARE(body.at("paymentMethod"), Json("credit"));
    QCOMPARE(body.at("supplierName"), Json("宏建"));
    QCOMPARE(body.at("bankAccount"), Json("6222 0000"));
    QCOMPARE(body.at("remark"), Json("首付款"));
    QCOMPARE(body.at("status"), Json("submitted"));
}

void TestProjectPaymentRecord::submitDateForms_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("local with milliseconds")
        << QDateTime(QDate(2024, 5, 1), QTime(14, 30, 5, 7)) << "2024-05-01T14:30:05.007";
    QTest::newRow("utc ends with Z") << QDateTime(QDate(2024, 5, 1), QTime(6, 30), Qt::UTC)
                                     << "2024-05-01T06:30:00.000Z";
    // 14:30 at 8 × 3600 seconds east of UTC is 06:30 UTC; the offset itself is not kept in the
    // text.
    QTest::newRow("offset written as utc")
        << QDateTime(QDate(2024, 5, 1), QTime(14, 30), Qt::OffsetFromUTC, 8 * 3600)
        << "2024-05-01T06:30:00.000Z";
}

void TestProjectPaymentRecord::submitDateForms()
{
    QFETCH(QDateTime, date);
    ErpProjectPaymentBo payment = recordNewPayment();
    payment.submitDate = date;
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(payment.toJson().at("submitDate").get<std::string>()), text);
}

// Each value is JSON source, so strings bring their own quotes inside the raw literal. An invalid
// date in the second column means that readDate() must return nothing.
void TestProjectPaymentRecord::readDate_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDateTime>("date");
    const QDateTime none;
    QTest::newRow("date and time with a blank")
        << R"("2024-05-01 14:30:00")" << QDateTime(QDate(2024, 5, 1), QTime(14, 30));
    QTest::newRow("padded iso with milliseconds")
        << R"("  2024-05-01T14:30:00.123 ")" << QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0, 123));
    QTest::newRow("date alone is midnight") << R"("2024-05-01")" << QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    QTest::newRow("utc") << R"("2024-05-01T06:30:00Z")"
                         << QDateTime(QDate(2024, 5, 1), QTime(6, 30), Qt::UTC);
    QTest::newRow("offset gives utc")
        << R"("2024-05-01T14:30:00+08:00")" << QDateTime(QDate(2024, 5, 1), QTime(6, 30), Qt::UTC);
    // The blank between date and time is accepted as the separator; the second one, before the
    // offset, is not, and the whole text is refused.
    QTest::newRow("only the first blank") << R"("2024-05-01 14:30:00 +08:00")" << none;
    QTest::newRow("day that does not exist") << R"("2024-02-30")" << none;
    QTest::newRow("hour out of range") << R"("2024-05-01 25:00:00")" << none;
    QTest::newRow("text after the date") << R"("2024-05-01x")" << none;
    QTest::newRow("date after text") << R"("on 2024-05-01")" << none;
    QTest::newRow("unpadded month") << R"("2024-5-1")" << none;
    QTest::newRow("word") << R"("昨天")" << none;
    QTest::newRow("blank") << R"("   ")" << none;
    // An unquoted number is no date, although its digits would read as one.
    QTest::newRow("number") << "20240501" << none;
    QTest::newRow("null") << "null" << none;
}

void TestProjectPaymentRecord::readDate()
{
    QFETCH(QString, value);
    QFETCH(QDateTime, date);
    const std::optional<QDateTime> read = ErpProjectPaymentBo::readDate(parsedRecord(value));
    QCOMPARE(read.has_value(), date.isValid());
    if (read) {
        QCOMPARE(*read, date);
        // QDateTime compares instants, so a UTC time read as the equal local time would pass the
        // line above; the spec tells them apart.
        QCOMPARE(read->timeSpec(), date.timeSpec());
    }
}

// Numbers in the stored record become text: 42 gives "42" and 0.5 gives "0.5". Unlike toJson(),
// reading leaves the blanks around the payee name alone.
void TestProjectPaymentRecord::readsStoredPayment()
{
    const ErpProjectPaymentBo payment = ErpProjectPaymentBo::fromJson(parsedRecord(
        R"({"paymentId":42,"projectId":1001,"paymentAmount":100,"paymentMethod":"cash","centralSupplierFlag":"N",)"
        R"("payeeName":" 张三 ","submitDate":"2024-05-01 14:30:00","remark":null,"taxRate":0.5,)"
        R"("bankName":"","paymentStage":"all_issued","approveStatus":"back"})"));
    QCOMPARE(payment.paymentId, std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(payment.projectId, QStringLiteral("1001"));
    QCOMPARE(payment.paymentAmount, QStringLiteral("100"));
    QCOMPARE(payment.payeeName, QStringLiteral(" 张三 "));
    QCOMPARE(payment.submitDate, QDateTime(QDate(2024, 5, 1), QTime(14, 30)));
    QVERIFY(!payment.submitDateMissing);
    // A null value and an absent key both leave the optional without a value, while an empty
    // string, as in bankName, is kept as a present but empty text.
    QVERIFY(!payment.remark);
    QCOMPARE(payment.taxRate, std::optional<QString>(QStringLiteral("0.5")));
    QCOMPARE(payment.bankName, std::optional<QString>(QString()));
    QCOMPARE(payment.paymentStage, std::optional<QString>(QStringLiteral("all_issued")));
    QVERIFY(!payment.supplierId);
    QCOMPARE(ErpProjectPaymentBo::fromJson(parsedRecord(R"({"paymentAmount":100.5})")).paymentAmount,
             QStringLiteral("100.5"));
}

void TestProjectPaymentRecord::missingDateAndFlagFallBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("no date") << R"({"paymentId":"7"})";
    QTest::newRow("not a date") << R"({"paymentId":"7","submitDate":"下周一"})";
    QTest::newRow("null date") << R"({"paymentId":"7","submitDate":null})";
}

// The current time fills the gap, and submitDateMissing tells callers that the stored record gave
// no usable date. Absent required texts become empty strings, and the flag becomes N.
void TestProjectPaymentRecord::missingDateAndFlagFallBack()
{
    QFETCH(QString, stored);
    const ErpProjectPaymentBo payment = ErpProjectPaymentBo::fromJson(parsedRecord(stored));
    QCOMPARE(payment.submitDate, fixedNow);
    QVERIFY(payment.submitDateMissing);
    QCOMPARE(payment.centralSupplierFlag, QStringLiteral("N"));
    QCOMPARE(payment.projectId, QString());
    QCOMPARE(payment.payeeName, QString());
}

// The helper works on a copy: passing nullopt drops the key from the body of the result while the
// source keeps its 9001,9002.
void TestProjectPaymentRecord::withAttachmentUrlCopies()
{
    ErpProjectPaymentBo payment = recordNewPayment();
    payment.attachmentUrl = QStringLiteral("9001,9002");
    const ErpProjectPaymentBo cleared = withAttachmentUrl(payment, std::nullopt);
    QVERIFY(!cleared.attachmentUrl);
    QVERIFY(!cleared.toJson().contains("attachmentUrl"));
    QCOMPARE(payment.attachmentUrl, std::optional<QString>(QStringLiteral("9001,9002")));
    const ErpProjectPaymentBo replaced = withAttachmentUrl(payment, QStringLiteral("9003"));
    // Comparing whole records shows that nothing but the URL changed.
    ErpProjectPaymentBo expected = payment;
    expected.attachmentUrl = QStringLiteral("9003");
    QCOMPARE(replaced, expected);
}

// An empty object equals a default-constructed detail, so absent keys are no error. As in the
// payment record, 100 is read as text and the remark keeps its blanks.
void TestProjectPaymentRecord::detailOfEmptyObject()
{
    QCOMPARE(ProjectPaymentDetailVo::fromJson(Json::object()), ProjectPaymentDetailVo{});
    const ProjectPaymentDetailVo detail = ProjectPaymentDetailVo::fromJson(
        parsedRecord(R"({"paymentId":"42","paymentAmount":100,"remark":" 备注 "})"));
    QCOMPARE(detail.paymentAmount, QStringLiteral("100"));
    QCOMPARE(detail.remark, QStringLiteral(" 备注 "));
}

APP_TEST_GUILESS_MAIN(TestProjectPaymentRecord)
#include "test_project_payment_record.moc"

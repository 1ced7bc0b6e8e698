/*
 * Runs the general payment client code, from JSON mapping up to the repository, against a local
 * HTTP service whose routes are filled from a seed. Tests that need the service build a world,
 * which installs the routes, signs in and keeps the route state, so a test can check both what the
 * client returned and what the service received. The mapping tests need no service and work on
 * payment records and JSON text alone. Table-driven tests pair a data slot with a test slot, and
 * two of them hand their rows to shared payment checks. The last test skips the payment API and
 * sends raw requests to the list, sum, detail and delete routes of both business domains.
 */
#include "core/errors.h"
#include "core/files/upload_result.h"
#include "core/net/api_client.h"
#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/general_payment_api.h"
#include "features/payments/general_payment_detail_vo.h"
#include "features/payments/general_payment_repository.h"

#include "payment_api_checks.h"
#include "service/fault.h"
#include "service/file_routes.h"
#include "service/general_payment_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

Json parsed(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Gives the records that several tests count on by exact value, so a change here moves their
// expectations too. The supplier marked disabled is there to be missing from the options: two are
// seeded, one is expected back.
GeneralPaymentRoutesSeed smallSeed()
{
    GeneralPaymentRoutesSeed seed;
    seed.suppliers = {{{"partnerId", 301}, {"partnerName", "上海宏建建材"}, {"bankName", "工行"}},
                      {{"partnerId", 302}, {"partnerName", "停用供应商"}, {"status", "disabled"}}};
    seed.dictionaries["erp_admin_fee_type"] = {{{"dictValue", "office"}, {"dictLabel", "办公费"}},
                                               {{"dictValue", "travel"}, {"dictLabel", "差旅费"}}};
    // The first payment has a numeric id, a numeric amount and a null bank account, so reading it
    // covers number-to-text and null-to-empty conversion. The id with a slash in the second one
    // exists for the path encoding row of the detail test.
    seed.payments = {{{"paymentId", 42},
                      {"feeType", "office"},
                      {"paymentAmount", 1200.5},
                      {"paymentMethod", "bank_transfer"},
                      {"payeeName", "张三"},
                      {"bankName", "工行"},
                      {"bankAccount", nullptr},
                      {"invoiceStatus", "issued"},
                      {"invoiceType", "special"},
                      {"taxRate", "6"},
                      {"status", "submitted"},
                      {"approveStatus", "approving"}},
                     {{"paymentId", "a/b"}, {"feeType", "travel"}}};
    return seed;
}

// The spaces around several values are deliberate: they prove that toJson trims, for example "
// 12.50 " is sent as "12.50". The bank fields and the optional ids stay unset, so tests can tell
// required keys, which are sent empty, from optional ones, which are left out.
ErpGeneralPaymentBo newPayment()
{
    ErpGeneralPaymentBo payment;
    payment.feeType = QStringLiteral(" office ");
    payment.paymentAmount = QStringLiteral(" 12.50 ");
    payment.paymentMethod = QStringLiteral("bank_transfer");
    payment.payeeName = QStringLiteral(" 张三 ");
    payment.invoiceStatus = QStringLiteral("not_required");
    payment.invoiceType = QStringLiteral("not_required");
    payment.taxRate = QStringLiteral("none");
    payment.remark = QStringLiteral("  三月房租 ");
    return payment;
}

// Joins one service, its signed-in client and the route states for a single test. Each test or
// table row that builds its own world starts from a fresh seed, so submits, edits and deletes
// don't leak into the next one.
struct GeneralApiWorld
{
    // Declared first, so it is built before the route states and destroyed after them.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<GeneralPaymentRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;

    explicit GeneralApiWorld(GeneralPaymentRoutesSeed seed = smallSeed(),
                             ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        // The seed is moved into the routes, so a test must finish changing it before it builds
        // the world. The returned state is kept because later checks read the recorded submits,
        // updates and deletes from it.
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
        files = installFileRoutes(fixture.service);
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    GeneralPaymentApi api() { return GeneralPaymentApi(ApiOperations::of(*fixture.client)); }
    // Gives the path with its query string for the newest request. Call it only after a request
    // has been made, and before the next one, since it looks at the last entry alone.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

// One API operation by name, for tables over every operation.
QCoro::Task<void> run(GeneralPaymentApi api, QString operation)
{
    // Both parameters are taken by value because a coroutine keeps them in its own frame;
    // references could dangle once the task suspends. Results are dropped, so a caller learns only
    // whether the operation completed or failed. An unknown name sends nothing and completes
    // normally, so a misspelt table row would not be reported here.
    if (operation == QLatin1String("suppliers")) {
        co_await api.listSuppliers();
    } else if (operation == QLatin1String("dict")) {
        co_await api.listDict(QStringLiteral("erp_admin_fee_type"));
    } else if (operation == QLatin1String("submit")) {
        co_await api.submit(newPayment().toJson());
    } else if (operation == QLatin1String("update")) {
        co_await api.update(newPayment().toJson());
    } else if (operation == QLatin1String("detail")) {
        // The id has to agree with the path "/erp/admin/payment/42" in the detail row of the
        // fallback table.
        co_await api.getDetail(QStringLiteral("42"));
    }
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// supply rows for the slot of the same name. Renaming one of a pair without the other breaks that
// link.
class TestGeneralPaymentApi final : public QObject
{
    Q_OBJECT

private slots:
    void toJsonKeys_data();
    void toJsonKeys();
    void fromJsonReadsStoredRecord();
    void withAttachmentUrlCopies();
    void detailVoLeavesNullEmpty();
    void readsOptions();
    void dictShapes_data();
    void dictShapes();
    void fallbacks_data();
    void fallbacks();
    void detail_data();
    void detail();
    void repositoryRoundTrip();
    void listRoutesOfBothDomains_data();
    void listRoutesOfBothDomains();
};

void TestGeneralPaymentApi::toJsonKeys_data()
{
    QTest::addColumn<QString>("optional");
    QTest::addColumn<QString>("json");
    // The expected text is cut in two because the supplier keys belong between the payment method
    // and the payee when they are present.
    const QString required = QStringLiteral(R"("feeType":"office","paymentAmount":"12.50",)"
                                            R"("paymentMethod":"bank_transfer",)");
    const QString payee = QStringLiteral(R"("payeeName":"张三","bankName":"","bankAccount":"",)"
                                         R"("invoiceStatus":"not_required","invoiceType":"not_required",)"
                                         R"("taxRate":"none")");
    QTest::newRow("new payment: optional keys absent, required kept empty") << "none"
                                                                            << "{" + required + payee + "}";
    // Expects the same JSON as the row above: an optional text holding only spaces is treated like
    // one that was never set.
    QTest::newRow("blank optional texts left out") << "blank"
                                                   << "{" + required + payee + "}";
    QTest::newRow("stored payment: every optional key, trimmed, in order")
        << "filled"
        << R"({"paymentId":"42",)" + required + R"("supplierId":"301","supplierName":"宏建",)" + payee +
               R"(,"attachmentUrl":"9,10","remark":"备注","status":"submitted","approveStatus":"back"})";
}

// Sets the optional fields in one of three ways, unset, blank or padded, and compares the
// resulting JSON with the row's text.
void TestGeneralPaymentApi::toJsonKeys()
{
    QFETCH(QString, optional);
    ErpGeneralPaymentBo payment = newPayment();
    // The sample payment carries a remark, which would add a key that the first row does not
    // expect.
    payment.remark.reset();
    if (optional != QLatin1String("none")) {
        const bool filled = optional == QLatin1String("filled");
        // Builds an optional that is always set: "42" becomes " 42 " in the filled case and two
        // spaces in the blank case. The filled row therefore checks trimming of the optional
        // fields as well as their presence.
        const auto text = [filled](const char *value) {
            return std::optional<QString>(filled ? QStringLiteral(" %1 ").arg(QString::fromUtf8(value))
                                                 : QStringLiteral("  "));
        };
        payment.paymentId = text("42");
        payment.supplierId = text("301");
        payment.supplierName = text("宏建");
        payment.attachmentUrl = text("9,10");
        payment.remark = text("备注");
        payment.status = text("submitted");
        payment.approveStatus = text("back");
    }
    QFETCH(QString, json);
    // The expected text is parsed and dumped again, so its spacing and formatting cannot cause a
    // mismatch.
    QCOMPARE(QString::fromStdString(payment.toJson().dump()), QString::fromStdString(parsed(json).dump()));
}

// Covers the reading rules. Numbers become text, with 1200.0 keeping its fraction as "1200.0". A
// null or absent required field reads as empty text, while a null or absent optional field stays
// unset.
void TestGeneralPaymentApi::fromJsonReadsStoredRecord()
{
    const ErpGeneralPaymentBo payment = ErpGeneralPaymentBo::fromJson(
        parsed(R"({"paymentId":42,"feeType":"office","paymentAmount":1200.0,"bankAccount":null,)"
               R"("supplierId":null,"remark":" 房租 ","approveStatus":"back"})"));
    QCOMPARE(payment.paymentId, std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(payment.paymentAmount, QStringLiteral("1200.0"));
    QCOMPARE(payment.bankAccount, QString());
    QCOMPARE(payment.payeeName, QString());
    QVERIFY(!payment.supplierId);
    QVERIFY(!payment.status);
    // Reading keeps the spaces; trimming happens only when the payment is written back with
    // toJson.
    QCOMPARE(payment.remark, std::optional<QString>(QStringLiteral(" 房租 ")));
    QCOMPARE(payment.approveStatus, std::optional<QString>(QStringLiteral("back")));
}

void TestGeneralPaymentApi::withAttachmentUrlCopies()
{
    ErpGeneralPaymentBo payment = newPayment();
    payment.attachmentUrl = QStringLiteral("1");
    const ErpGeneralPaymentBo replaced = withAttachmentUrl(payment, QStringLiteral("7,8"));
    QCOMPARE(replaced.attachmentUrl, std::optional<QString>(QStringLiteral("7,8")));
    // Clearing the attachment on both records must make them equal, which shows that the earlier
    // replacement changed no other field. Passing nullopt clears the value rather than keeping the
    // old one.
    QCOMPARE(withAttachmentUrl(replaced, std::nullopt), withAttachmentUrl(payment, std::nullopt));
    QVERIFY(!withAttachmentUrl(replaced, std::nullopt).attachmentUrl);
    QCOMPARE(replaced.remark, payment.remark);
}

void TestGeneralPaymentApi::detailVoLeavesNullEmpty()
{
    const GeneralPaymentDetailVo detail = GeneralPaymentDetailVo::fromJson(
        parsed(R"({"paymentId":42,"paymentTime":null,"paymentAmount":88.5,"feeType":"office"})"));
    QCOMPARE(detail.paymentTime, QString());
    QCOMPARE(detail.paymentAmount, QStringLiteral("88.5"));
    QCOMPARE(detail.feeType, QStringLiteral("office"));
}

// Checks the decoded options together with the exact request target, so a changed page size,
// status filter or parameter order fails here. Each target is read straight after its own call,
// because the next request replaces it.
void TestGeneralPaymentApi::readsOptions()
{
    GeneralApiWorld world;
    GeneralPaymentApi api = world.api();

    const auto suppliers = awaitOutcome(api.listSuppliers());
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QCOMPARE(suppliers.value->size(), 1);
    QCOMPARE(suppliers.value->at(0).supplierId, QStringLiteral("301"));
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/selector/supplier/options?pageNum=1&pageSize=50&status=enabled"));

    const auto fees = awaitOutcome(api.listDict(QStringLiteral("erp_admin_fee_type")));
    QVERIFY2(fees.value, qPrintable(failureOf(fees.error)));
    QCOMPARE(fees.value->size(), 2);
    QCOMPARE(fees.value->at(1).value, QStringLiteral("travel"));
    QCOMPARE(fees.value->at(1).label, QStringLiteral("差旅费"));
    QCOMPARE(world.lastTarget(), QStringLiteral("/system/dict/data/type/erp_admin_fee_type"));
}

// Lists the reply shapes in which dictionary entries may arrive: a bare array, or an array under
// "rows" or "data". Entries that are not objects are skipped, and a payload of another kind gives
// an empty list, not an error.
void TestGeneralPaymentApi::dictShapes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("values");
    const QStringList both{"office", "travel"};
    QTest::newRow("bare list") << R"([{"dictValue":"office"},{"dictValue":"travel"}])" << both;
    QTest::newRow("rows of an object, non-object skipped")
        << R"({"rows":[{"dictValue":"office"},3,{"dictValue":"travel"}]})" << both;
    QTest::newRow("data of an object")
        << R"({"data":[{"dictValue":"office"},{"dictValue":"travel"}]})" << both;
    QTest::newRow("a text") << R"("office")" << QStringList{};
}

void TestGeneralPaymentApi::dictShapes()
{
    QFETCH(QString, data);
    GeneralPaymentRoutesSeed seed = smallSeed();
    // Replies are keyed by method and path separated by one space. The key must match the request
    // made below, and it must be set before the seed is moved into the world.
    seed.replies["GET /system/dict/data/type/erp_admin_fee_type"] =
        ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    GeneralApiWorld world(std::move(seed));
    const auto fees = awaitOutcome(world.api().listDict(QStringLiteral("erp_admin_fee_type")));
    QVERIFY2(fees.value, qPrintable(failureOf(fees.error)));
    QStringList values;
    for (const DictOptionVo &option : *fees.value) {
        values.append(option.value);
    }
    // Compares with the "values" column of the current row.
    QTEST(values, "values");
}

// Each operation has its own failure text, used when the server's message is blank or only spaces.
// A message with real content wins over it, as the last row shows. The operation names must match
// those accepted by run.
void TestGeneralPaymentApi::fallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("suppliers") << "suppliers"
                               << "GET"
                               << "/erp/selector/supplier/options"
                               << ""
                               << "api: 获取供应商列表失败";
    QTest::newRow("dictionary") << "dict"
                                << "GET"
                                << "/system/dict/data/type/erp_admin_fee_type"
                                << " "
                                << "api: 获取字典失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/admin/payment"
                            << ""
                            << "api: 提交付款申请失败";
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/admin/payment"
                            << "  "
                            << "api: 保存综合付款失败";
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/erp/admin/payment/42"
                            << " "
                            << "api: 获取综合付款失败";
    QTest::newRow("server text kept") << "update"
                                      << "PUT"
                                      << "/erp/admin/payment"
                                      << "付款已审批"
                                      << "api: 付款已审批";
}

void TestGeneralPaymentApi::fallbacks()
{
    // The shared check reads the table columns, so their names are part of its contract and cannot
    // be changed here alone. It receives run to start the operation that a row names.
    PaymentApiChecks::checkEnvelopeFallback<GeneralApiWorld>(&run);
}

void TestGeneralPaymentApi::detail_data()
{
    QTest::addColumn<QString>("paymentId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");
    // The stored id is the number 42 and the requested one is the text "42", so the two must be
    // compared as text.
    QTest::newRow("numeric id matches") << "42"
                                        << ""
                                        << "/erp/admin/payment/42"
                                        << "none";
    // Without encoding, the slash would split the id into two path segments and address a
    // different route.
    QTest::newRow("id encoded as one segment") << "a/b"
                                               << ""
                                               << "/erp/admin/payment/a%2Fb"
                                               << "none";
    // A well-formed reply about payment 43 must be refused when 42 was asked for; otherwise the
    // user would edit the wrong record.
    QTest::newRow("another payment") << "42"
                                     << R"({"code":200,"data":{"paymentId":"43"}})"
                                     << "/erp/admin/payment/42"
                                     << "api: 综合付款详情与当前业务单据不一致";
    // Spaces around the returned id are ignored in the comparison, so " 42 " counts as 42.
    QTest::newRow("padded id is the same") << "42"
                                           << R"({"code":200,"data":{"paymentId":" 42 "}})"
                                           << "/erp/admin/payment/42"
                                           << "none";
    // Code 200 is not enough: the data must be an object. When it is not, the server's message is
    // reported if it has content, and the next row shows the fallback for a blank one.
    QTest::newRow("data no object, server text") << "42"
                                                 << R"({"code":200,"msg":"记录已删除","data":"42"})"
                                                 << "/erp/admin/payment/42"
                                                 << "api: 记录已删除";
    QTest::newRow("data absent, fallback") << "42"
                                           << R"({"code":200,"msg":" "})"
                                           << "/erp/admin/payment/42"
                                           << "api: 获取综合付款失败";
}

void TestGeneralPaymentApi::detail()
{
    // The empty callback means that this test adds no checks beyond those the shared helper makes
    // for the table rows.
    PaymentApiChecks::checkEditDetail<GeneralApiWorld>(smallSeed(), "/erp/admin/payment",
                                                       [](const auto &) {});
}

// Follows one payment through submit, load, edit and update, then loads suppliers and stores an
// attachment. The steps share one world, so the order matters: the update works on the record
// loaded before it.
void TestGeneralPaymentApi::repositoryRoundTrip()
{
    GeneralApiWorld world;
    GeneralPaymentRepository repository(*world.fixture.client);

    const ErpGeneralPaymentBo created = newPayment();
    const auto submitted = awaitOutcome(repository.submit(created));
    // Submit and update return no value, so success is read from the done flag together with the
    // absence of an error.
    QVERIFY2(submitted.done && !submitted.error, qPrintable(failureOf(submitted.error)));
    QCOMPARE(world.routes->created().size(), std::size_t(1));
    const OrderedJson body = world.routes->created().front();
    // The repository must send exactly what toJson produces, including the key order in the dumped
    // text.
    QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(created.toJson().dump()));
    // The amount travels as text, so its trailing zero survives; as a number, 12.50 would be
    // written 12.5.
    QCOMPARE(body.at("paymentAmount"), OrderedJson("12.50"));
    QCOMPARE(body.at("remark"), OrderedJson("三月房租"));

    const auto stored = awaitOutcome(repository.loadForEdit(QStringLiteral("42")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->paymentAmount, QStringLiteral("1200.5"));
    QCOMPARE(stored.value->bankAccount, QString());

    // Starting from the loaded record carries its id and approval status into the update. The
    // checks below depend on that, as neither is set here.
    ErpGeneralPaymentBo edited = *stored.value;
    edited.payeeName = QStringLiteral(" 李四 ");
    const auto updated = awaitOutcome(repository.update(edited));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    // The id was seeded as a number but comes back as text, because the payment record holds it as
    // a string.
    QCOMPARE(world.routes->updated().front().at("paymentId"), OrderedJson("42"));
    QCOMPARE(world.routes->updated().front().at("approveStatus"), OrderedJson("approving"));
    // Looks at the stored record, not the request, to show that the update was applied and the
    // padded name was trimmed. The false selects the factory payments.
    QCOMPARE(world.routes->payment(false, "42")->at("payeeName"), OrderedJson("李四"));

    const auto suppliers = awaitOutcome(repository.loadSupplierOptions());
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QCOMPARE(suppliers.value->size(), 1);

    // The directory and its file are deleted when this object leaves scope, so it must outlive the
    // upload.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("receipt.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 payment receipt");
    // Closing flushes the buffered bytes, so the upload reads the complete file.
    file.close();
    const auto uploaded =
        awaitOutcome(repository.uploadAttachment(file.fileName(), QStringLiteral("发票.pdf")));
    QVERIFY2(uploaded.value, qPrintable(failureOf(uploaded.error)));
    const auto listed = awaitOutcome(repository.loadAttachments(uploaded.value->ossId));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    QCOMPARE(listed.value->size(), 1);
    QCOMPARE(listed.value->at(0).name, QStringLiteral("发票.pdf"));
}

// Both domains run the same scenario and differ in how the sum is encoded: a JSON number for
// factory, a quoted text with two decimals for av.
void TestGeneralPaymentApi::listRoutesOfBothDomains_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("summary");
    QTest::newRow("factory: the sum as a number") << "/erp/admin/payment"
                                                  << "88.8";
    QTest::newRow("av: the sum as a two-place text") << "/av/admin/payment"
                                                     << R"("88.80")";
}

void TestGeneralPaymentApi::listRoutesOfBothDomains()
{
    QFETCH(QString, base);
    GeneralPaymentRoutesSeed seed;
    // Payments 7 and 8 fall in 2026 and add up to 12.30 + 76.5 = 88.8. Payment 9 is dated on the
    // last day of 2025, so a broken date filter would raise the count to 3 and the sum to 188.8.
    const std::vector<OrderedJson> payments = {{{"paymentId", "7"},
                                                {"feeType", "office"},
                                                {"paymentAmount", "12.30"},
                                                {"payeeName", "张三"},
                                                {"createTime", "2026-01-05 10:00:00"}},
                                               {{"paymentId", "8"},
                                                {"feeType", "travel"},
                                                {"paymentAmount", "76.5"},
                                                {"payeeName", "李四"},
                                                {"createTime", "2026-02-05 10:00:00"}},
                                               {{"paymentId", "9"},
                                                {"feeType", "office"},
                                                {"paymentAmount", "100"},
                                                {"payeeName", "张三"},
                                                {"createTime", "2025-12-31 10:00:00"}}};
    // The row's base path decides three things that must agree: which payment list is seeded,
    // which domain signs in, and whether the requests carry a scope.
    const bool av = base.startsWith(QLatin1String("/av"));
    (av ? seed.avPayments : seed.payments) = payments;
    GeneralApiWorld world(std::move(seed),
                          av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    const ApiOperations operations =
        ApiOperations::of(*world.fixture.client, av ? world.fixture.scope() : std::nullopt);
    // A page size of 1 is smaller than the two matches, so the total cannot be confused with the
    // number of rows returned.
    const QueryParameters thisYear{
        {QStringLiteral("pageNum"), QStringLiteral("1")},
        {QStringLiteral("pageSize"), QStringLiteral("1")},
        {QStringLiteral("params[beginTime]"), QStringLiteral("2026-01-01 00:00:00")},
        {QStringLiteral("params[endTime]"), QStringLiteral("2026-12-31 23:59:59")}};

    const auto page = awaitOutcome(operations.rawGet(base + QStringLiteral("/list"), thisYear));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // The dumped form is compared, so a total sent as the text "2" would fail.
    QCOMPARE(QString::fromStdString(page.value->at("total").dump()), QStringLiteral("2"));
    QCOMPARE(page.value->at("rows").size(), std::size_t(1));
    QCOMPARE(page.value->at("rows").at(0).at("paymentId"), Json("7"));

    // Sends the same query, paging included. The sum must still cover both matching payments and
    // not just the one on the page.
    const auto total = awaitOutcome(operations.rawGet(base + QStringLiteral("/amount-summary"), thisYear));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    // Dumping keeps the quotes of a text value, which is what tells 88.8 from "88.80" in the
    // table.
    QTEST(QString::fromStdString(total.value->at("data").dump()), "summary");

    const auto detail = awaitOutcome(operations.rawGet(base + QStringLiteral("/8"), {}));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->at("data").at("feeType"), Json("travel"));

    // A delete naming an unknown id deletes none.
    const auto refused = awaitOutcome(operations.del(base + QStringLiteral("/7,70")));
    // A refused delete still completes with a value; the refusal shows only in its success flag,
    // so both have to be checked.
    QVERIFY2(refused.value, qPrintable(failureOf(refused.error)));
    QVERIFY(!refused.value->success);
    // This can succeed only if the refused request left payment 7 in place.
    const auto removed = awaitOutcome(operations.del(base + QStringLiteral("/7,9")));
    QVERIFY2(removed.value && removed.value->success, qPrintable(failureOf(removed.error)));
    // The state records the refused request as well as the successful one, in the order they were
    // sent.
    QCOMPARE(world.routes->deleted(),
             (std::vector<std::string>{base.toStdString() + "/7,70", base.toStdString() + "/7,9"}));
    QVERIFY(world.routes->payment(av, "8"));
    QVERIFY(!world.routes->payment(av, "7"));
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header; without it the class's meta-object code would be missing at link time.
APP_TEST_GUILESS_MAIN(TestGeneralPaymentApi)
#include "test_general_payment_api.moc"

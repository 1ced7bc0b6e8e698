/*
 * Exercises the payment repositories, the exports and some plain service requests against the demo
 * service, for two tenants called factory and av. Each test builds its own DemoWorld from an av
 * flag and goes on only if that world is signed in. DemoWorld turns the flag into the matching
 * list repository behind a common base type, so one test body can serve both tenants. Results are
 * asynchronous and are waited for with awaitOutcome. The list queries are built from a fixed
 * moment in December 2026, and the payments saved here are dated one day before it, so that the
 * lists read afterwards can show them.
 */
#include "core/json_fields.h"
#include "core/net/api_operations.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_general_payment_export.h"
#include "features/payments/desktop_payment_list_columns.h"
#include "features/payments/desktop_project_payment_export.h"
#include "features/payments/desktop_project_payment_list_repository.h"
#include "features/payments/project_payment_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "service/demo/demo_people.h"
#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service gives each tenant its project and general payments with the forms' choices, and
// what one screen saves the others show.
class TestDemoPayments final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: it runs the data slot
    // first, then the test once per row. Renaming one without the other breaks the pair, and
    // QFETCH then finds no data.
    void eachTenantsMenuLeadsToItsOwnPages_data();
    void eachTenantsMenuLeadsToItsOwnPages();
    void eachTenantListsItsProjectPayments_data();
    void eachTenantListsItsProjectPayments();
    void theFactoryFormHasItsChoices();
    void aSavedProjectPaymentJoinsTheList();
    void theWholeListExports_data();
    void theWholeListExports();
    void eachTenantListsItsGeneralPayments_data();
    void eachTenantListsItsGeneralPayments();
    void anAvSaveJoinsItsListAndAnEditKeepsItsPlace_data();
    void anAvSaveJoinsItsListAndAnEditKeepsItsPlace();
    void theProjectWorkbookIsTheTable_data();
    void theProjectWorkbookIsTheTable();
    void theGeneralWorkbookIsTheTable_data();
    void theGeneralWorkbookIsTheTable();
};

namespace {

// Adds the two payment lists to the shared tenant world. Both methods build a new repository on
// each call, so nothing kept inside one repository object carries over to the next; what repeated
// calls have in common is the fixture's client.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    // The av repository is returned as a pointer to the desktop one, so callers load pages,
    // summaries and details without knowing the tenant. The client is passed as a raw pointer and
    // stays owned by the fixture, so keep the world alive while a repository is in use.
    std::shared_ptr<DesktopProjectPaymentListRepository> projectPayments() const
    {
        if (av) {
            // The av interface also needs the fixture's scope and registry, both dereferenced
            // here, so they must exist by the time this is called. Its two callbacks answer true
            // unconditionally.
            return std::make_shared<AvProjectPaymentListRepository>(
                AvProjectPaymentApi([] { return true; }, *fixture.scope(), *fixture.registry,
                                    [] { return true; }, fixture.client.get()));
        }
        return std::make_shared<DesktopProjectPaymentListRepository>(
            DesktopProjectPaymentListApi(operations()), fixture.client.get());
    }

    // Same choice as for project payments: the av flag picks the class, and the shared base type
    // hides it from the tests.
    std::shared_ptr<DesktopGeneralPaymentListRepository> generalPayments() const
    {
        if (av) {
            return std::make_shared<AvAdminPaymentRepository>(
                AvAdminPaymentApi([] { return true; }, *fixture.scope(), *fixture.registry,
                                  [] { return true; }, fixture.client.get()));
        }
        return std::make_shared<DesktopGeneralPaymentListRepository>(
            DesktopGeneralPaymentListApi(operations()), fixture.client.get());
    }
};

// The moment is passed in instead of being read from the clock, so the query is the same on
// whatever day the tests run. Test payments dated 2026-12-15 lie one day before it; move the two
// dates together.
DesktopProjectPaymentListQuery thisYear()
{
    return DesktopProjectPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
}

// The year's first page of the most rows a user may ask for.
template <typename Query>
Query widestPageOf(Query query)
{
    // The query was taken by value, so the caller's own copy keeps its page size. The template
    // fits both payment query types because it touches nothing but pageSize.
    query.pageSize = 100;
    return query;
}

} // namespace

void TestDemoPayments::eachTenantsMenuLeadsToItsOwnPages_data()
{
    // The column name and type must match the QFETCH in the test, which looks the value up by
    // name.
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// One menu serves both tenants; the av session's names the av pages, which its rights are checked on.
void TestDemoPayments::eachTenantsMenuLeadsToItsOwnPages()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    // QVERIFY2 leaves the test function when it fails, so the dereference of reply.value below is
    // reached only with a reply present.
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    const QString prefix = av ? QStringLiteral("av_") : QString();
    for (const char *code : {"payment_project", "payment_general", "project_cost_entry"}) {
        // For av the set must hold av_payment_project, for factory payment_project. The code is
        // passed as the failure message, so a failing run names the menu entry concerned.
        QVERIFY2(features.contains(prefix + QString::fromLatin1(code)), code);
        // The prefix is turned round here: av must not hold payment_project, and factory must not
        // hold av_payment_project. Without this half, a menu offering both tenants' pages would
        // pass.
        QVERIFY2(!features.contains((av ? QString() : QStringLiteral("av_")) + QString::fromLatin1(code)),
                 code);
    }
}

void TestDemoPayments::eachTenantListsItsProjectPayments_data()
{
    QTest::addColumn<bool>("av");
    // The id is the tenant's own: each row pairs the flag with a payment that the detail request
    // must find in that tenant's data.
    QTest::addColumn<QString>("underApproval");
    QTest::newRow("factory") << false << QStringLiteral("5101");
    QTest::newRow("av") << true << QStringLiteral("8101");
}

void TestDemoPayments::eachTenantListsItsProjectPayments()
{
    QFETCH(bool, av);
    QFETCH(QString, underApproval);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.projectPayments()->loadPage(thisYear()));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // A total above 10 makes the next check meaningful: exactly 10 rows then shows that a page was
    // cut from a longer list. The query keeps its default page size here.
    QVERIFY(page.value->total > 10);
    QCOMPARE(page.value->rows.size(), 10);
    const auto summary = awaitOutcome(world.projectPayments()->loadSummaryText(thisYear()));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    QVERIFY(!summary.value->isEmpty());

    // The payment the demo approval names is the list's own record.
    const auto detail = awaitOutcome(world.projectPayments()->loadDetail(underApproval));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(JsonFields(*detail.value).text("paymentId"), underApproval);
}

void TestDemoPayments::theFactoryFormHasItsChoices()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    ProjectPaymentRepository form(*world.fixture.client);
    const auto projects = awaitOutcome(form.loadProjects(QString(), 1, 50));
    QVERIFY2(projects.value && !projects.value->isEmpty(), qPrintable(failureMessage(projects.error)));
    // The form's project choices must carry the manager's id, not just a project name.
    QVERIFY(!projects.value->first().projectManagerId.isEmpty());
    const auto suppliers = awaitOutcome(form.loadSuppliers(QString(), 1, 50));
    QVERIFY2(suppliers.value && !suppliers.value->isEmpty(), qPrintable(failureMessage(suppliers.error)));
    for (const char *type :
         {"erp_payment_method", "erp_project_payment_stage", "erp_invoice_type", "erp_tax_rate"}) {
        const auto options = awaitOutcome(form.loadDict(QString::fromLatin1(type)));
        QVERIFY2(options.value && !options.value->isEmpty(), type);
    }
    // The loop above only proved that this dictionary is not empty. Here its codes are gathered in
    // the order served, and comparing string lists checks order as well as content, so swapping
    // two stages fails.
    const auto stages = awaitOutcome(form.loadDict(QStringLiteral("erp_project_payment_stage")));
    QStringList codes;
    for (const DictOptionVo &stage : *stages.value) {
        codes.append(stage.value);
    }
    QCOMPARE(codes, (QStringList{"advance", "middle", "final", "all_issued"}));
    // The department tree is the project forms' own, served once for every form.
    const auto departments = awaitOutcome(form.loadDepartments());
    QVERIFY2(departments.value, qPrintable(failureMessage(departments.error)));
    // The signed-in user's department is among them, so a new payment starts with it.
    QStringList labels;
    for (const DictOptionVo &department : *departments.value) {
        labels.append(department.label);
    }
    // The false picks the factory's people, matching the world built above. The expected
    // department name is derived from the signed-in person's deptId, so it follows changes in the
    // demo people.
    const DemoTenantPeople &people = demoPeople(false);
    QVERIFY2(labels.contains(QString::fromStdString(people.departmentName(people.signedIn().deptId))),
             qPrintable(labels.join(QLatin1Char(','))));
}

void TestDemoPayments::aSavedProjectPaymentJoinsTheList()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    ProjectPaymentRepository form(*world.fixture.client);
    const auto projects = awaitOutcome(form.loadProjects(QString(), 1, 50));
    QVERIFY(projects.value && !projects.value->isEmpty());
    // The payment copies id, number and name from one project the service has just offered, so the
    // three agree with each other.
    const ProjectVo project = projects.value->first();
    ErpProjectPaymentBo payment;
    payment.projectId = project.projectId;
    payment.projectNo = project.projectNo;
    payment.projectNameSnapshot = project.projectName;
    payment.paymentAmount = QStringLiteral("2345.60");
    payment.paymentMethod = QStringLiteral("cash");
    payment.payeeName = QStringLiteral("演示收款人");
    payment.paymentStage = QStringLiteral("final");
    payment.submitDate = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    const auto saved = awaitOutcome(form.submit(payment));
    // A submit reports done instead of returning a value, so success needs both done set and no
    // error.
    QVERIFY2(saved.done && !saved.error, qPrintable(failureMessage(saved.error)));

    const auto page = awaitOutcome(world.projectPayments()->loadPage(thisYear()));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // Reading through the list repository, not the form that saved, shows that the service passes
    // the payment on. The new payment is expected as the first row, so this checks its place as
    // well as its presence.
    QCOMPARE(page.value->rows.first().payeeName, QStringLiteral("演示收款人"));
    QCOMPARE(page.value->rows.first().projectNameSnapshot, project.projectName);
}

void TestDemoPayments::theWholeListExports_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoPayments::theWholeListExports()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto first = awaitOutcome(world.projectPayments()->loadPage(thisYear()));
    QVERIFY(first.value);
    // Starts at -1 so that a progress callback that never ran cannot be mistaken for one that
    // reported zero rows.
    qint64 lastRead = -1;
    const auto bytes =
        awaitOutcome(DesktopProjectPaymentExport(world.projectPayments())
                         .build(thisYear(), {}, [&lastRead](qint64 read, qint64) { lastRead = read; }));
    // There are two levels to check: the outcome may lack a value, and the value may itself be
    // empty.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // The last progress report is compared with the list's total, not with the rows of the loaded
    // page. With a total of 23, say, a last report of 10 would fail.
    QCOMPARE(lastRead, first.value->total);
}

void TestDemoPayments::eachTenantListsItsGeneralPayments_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("underApproval");
    QTest::newRow("factory") << false << QStringLiteral("6701");
    QTest::newRow("av") << true << QStringLiteral("8401");
}

void TestDemoPayments::eachTenantListsItsGeneralPayments()
{
    QFETCH(bool, av);
    QFETCH(QString, underApproval);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // The same moment as in thisYear, which returns the project query type and so cannot be used
    // for this list.
    const DesktopGeneralPaymentListQuery query =
        DesktopGeneralPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    const auto page = awaitOutcome(world.generalPayments()->loadPage(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(page.value->total > 10);
    const auto summary = awaitOutcome(world.generalPayments()->loadSummaryText(query));
    QVERIFY2(summary.value && !summary.value->isEmpty(), qPrintable(failureMessage(summary.error)));
    const auto detail = awaitOutcome(world.generalPayments()->loadDetail(underApproval));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(JsonFields(*detail.value).text("paymentId"), underApproval);

    // The tenant's fee types name the list's codes, and the whole list exports under them.
    const auto labels = awaitOutcome(world.generalPayments()->loadFeeTypeLabels());
    QVERIFY2(labels.value, qPrintable(failureMessage(labels.error)));
    // One known code is enough to show that the map leads from the stored code to the label shown
    // to the user.
    QCOMPARE(labels.value->labelMap().value(QStringLiteral("travel")), QStringLiteral("差旅费"));
    qint64 lastRead = -1;
    const auto bytes =
        awaitOutcome(DesktopGeneralPaymentExport(world.generalPayments())
                         .labelledBy(*labels.value)
                         .build(query, {}, [&lastRead](qint64 read, qint64) { lastRead = read; }));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(lastRead, page.value->total);
}

void TestDemoPayments::anAvSaveJoinsItsListAndAnEditKeepsItsPlace_data()
{
    // The rows here are service paths instead of tenants: the same save and edit steps run against
    // both av payment kinds. Qt Test stores a plain string literal as a QString, which is what the
    // column expects.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("listPath");
    QTest::newRow("project payment") << "/av/project/payment/save"
                                     << "/av/project/payment/list";
    QTest::newRow("general payment") << "/av/admin/payment/save"
                                     << "/av/admin/payment/list";
}

void TestDemoPayments::anAvSaveJoinsItsListAndAnEditKeepsItsPlace()
{
    QFETCH(QString, path);
    QFETCH(QString, listPath);
    DemoWorld world(true);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    // Returns the whole first page as Json, not a single row; the callers pick rows and total from
    // it. A failed request becomes an empty optional for the caller to check, since QVERIFY
    // returns without a value and cannot be used in a lambda that returns one.
    const auto firstRow = [&operations, &listPath]() {
        const auto page =
            awaitOutcome(operations.rawGet(listPath, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("10")}}));
        return page.value ? std::optional<Json>(*page.value) : std::nullopt;
    };
    // Taken before the save, because the total check further down needs the earlier count.
    const std::optional<Json> before = firstRow();
    QVERIFY(before);
    // One body serves both paths, so it carries the project fields and the fee type together.
    const Json created = {{"projectId", "2001"},
                          {"projectNameSnapshot", "深圳湾新年音乐会"},
                          {"feeType", "office"},
                          {"paymentAmount", 880.5},
                          {"paymentMethod", "cash"},
                          {"payeeName", "演示收款人"},
                          {"submitDate", "2026-12-15 10:00:00"}};
    QVERIFY(awaitOutcome(operations.post(path, created)).value);
    const std::optional<Json> after = firstRow();
    QVERIFY(after);
    const Json stored = after->at("rows").at(0);
    QCOMPARE(JsonFields(stored).text("payeeName"), QStringLiteral("演示收款人"));
    QCOMPARE(JsonFields(stored).text("approveStatus"), QStringLiteral("pending"));
    // Exactly one more: a total of 24 before must be 25 now. A save that replaced a record or
    // stored it twice would fail here.
    QCOMPARE(after->at("total").get<qint64>(), before->at("total").get<qint64>() + 1);

    // The new payment is in approval: the service keeps it as submitted.
    Json held = stored;
    held["payeeName"] = "改后的收款人";
    const auto refused = awaitOutcome(operations.put(path, held));
    // A refusal comes back as a value with success false, not as an error. Checking for the value
    // first keeps a failed request from passing as a refusal.
    QVERIFY2(refused.value, qPrintable(failureMessage(refused.error)));
    QVERIFY(!refused.value->success);
    QCOMPARE(refused.value->message, QStringLiteral("审批中或已通过的单据不能修改"));

    // A payment no approval holds is changed where it stands.
    std::size_t at = 0;
    const Json &rows = after->at("rows");
    // Stops at the first row that is rejected or not_submitted; with pending, pending, rejected it
    // ends at 2. The bound is tested first, so rows.at is not called past the end, and reaching
    // the end means no such row was found.
    while (at < rows.size() && JsonFields(rows.at(at)).text("approveStatus") != QLatin1String("rejected") &&
           JsonFields(rows.at(at)).text("approveStatus") != QLatin1String("not_submitted")) {
        ++at;
    }
    QVERIFY2(at < rows.size(), "no editable payment on the first page");
    // Copied because the page in after must stay unchanged: its total is compared again at the
    // end.
    Json edited = rows.at(at);
    edited["payeeName"] = "改后的收款人";
    const auto saved = awaitOutcome(operations.put(path, edited));
    QVERIFY2(saved.value, qPrintable(failureMessage(saved.error)));
    QVERIFY2(saved.value->success, qPrintable(saved.value->message));
    const std::optional<Json> afterEdit = firstRow();
    QVERIFY(afterEdit);
    // Looks at the same index as before the edit. An edit that moved the payment to the top would
    // put another id here, unless the row was already first.
    QCOMPARE(JsonFields(afterEdit->at("rows").at(at)).text("paymentId"),
             JsonFields(edited).text("paymentId"));
    QCOMPARE(JsonFields(afterEdit->at("rows").at(at)).text("payeeName"), QStringLiteral("改后的收款人"));
    // An unchanged total shows that the edit did not add a second record.
    QCOMPARE(afterEdit->at("total"), after->at("total"));
}

void TestDemoPayments::theProjectWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cell: the amount as sent.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("paymentAmount")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

void TestDemoPayments::theProjectWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // Asks for up to 100 rows instead of the default page, so the comparison has more rows to work
    // on.
    const auto page = awaitOutcome(world.projectPayments()->loadPage(widestPageOf(thisYear())));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(!page.value->rows.isEmpty());
    // The export gets a repository of its own and does not receive the rows loaded above; those go
    // to the comparison separately.
    compareExportWithTable(DesktopPaymentListColumns::projectColumnTable(),
                           DesktopProjectPaymentExport(world.projectPayments()), page.value->rows, ownCells);
}

void TestDemoPayments::theGeneralWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cell: the amount as sent.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("paymentAmount")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

void TestDemoPayments::theGeneralWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.generalPayments()->loadPage(widestPageOf(
        DesktopGeneralPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 16), QTime(9, 0))))));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(!page.value->rows.isEmpty());
    // Table and workbook name the fee types by the tenant's own labels.
    const auto labels = awaitOutcome(world.generalPayments()->loadFeeTypeLabels());
    QVERIFY2(labels.value, qPrintable(failureMessage(labels.error)));
    // The column table takes a function that supplies the labels. The lambda captures this map by
    // value, so it holds its own copy and does not depend on how long the local lives.
    const DesktopLabelMap labelMap = labels.value->labelMap();
    compareExportWithTable(DesktopPaymentListColumns::generalColumnTable([labelMap] { return labelMap; }),
                           DesktopGeneralPaymentExport(world.generalPayments()).labelledBy(*labels.value),
                           page.value->rows, ownCells);
}

// The test class is declared in a source file, not a header, so the moc output has to be included
// here, after the class definition it refers to.
APP_TEST_MAIN(TestDemoPayments)
#include "test_demo_payments.moc"

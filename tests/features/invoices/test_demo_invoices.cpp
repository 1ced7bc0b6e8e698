/*
 * Signs in to the demo service as the factory or the av tenant and compares what its menu, invoice
 * list, invoice form and approvals return. A test builds its own DemoWorld with the av flag,
 * checks signedIn before any request, and then asks the world for the data source of that tenant.
 * Requests are waited for through awaitOutcome, whose result carries a value or an error, so the
 * value is checked before it is read. The expected ids and counts are written into the tests,
 * which therefore depend on the service's seeded records.
 */
#include "core/decimal.h"
#include "core/json_fields.h"
#include "core/net/api_operations.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/av/av_form_transport.h"
#include "features/invoices/av_invoice_apply_repository.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/invoices/invoice_apply_repository.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "features/invoices/av_invoice_apply_list_repository.h"
#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

// The demo service gives each tenant its invoice applications with the forms' choices, a list whose
// totals add up, and in the factory tenant an application returned to its applicant.
class TestDemoInvoices final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row. The names given to QFETCH must match the column names, or the test aborts.
    void eachTenantsMenuLeadsToItsInvoicePage_data();
    void eachTenantsMenuLeadsToItsInvoicePage();
    void eachTenantListsItsApplicationsWithMatchingTotals_data();
    void eachTenantListsItsApplicationsWithMatchingTotals();
    void eachTenantsFormHasItsChoices_data();
    void eachTenantsFormHasItsChoices();
    void avProjectsOfferTheStagesTheirStateLeaves_data();
    void avProjectsOfferTheStagesTheirStateLeaves();
    void theReturnedApplicationOpensForResubmission();
};

namespace {

// Adds the invoice data sources to the signed-in tenant. The inherited av flag picks the
// implementation, so a test can run the same checks on both tenants without knowing which one it
// has.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    // The factory list is built from two bare operations, a raw get and a delete, and is new on
    // every call. The av list goes through the project management adapter, which needs rights, a
    // scope, the registry and the client.
    std::shared_ptr<DesktopInvoiceApplyListRepository> list()
    {
        if (!av) {
            return std::make_shared<DesktopInvoiceApplyListRepository>(
                DesktopInvoiceApplyListApi(operations().rawGet, operations().del));
        }
        // Built on the first av call and then kept, so later calls wrap the same adapter instead
        // of starting another one.
        if (!adapter) {
            AvProjectManagementRights rights;
            // Only the right to delete invoices is filled in; the other members of the rights keep
            // their defaults.
            rights.canDeleteInvoices = [] { return true; };
            adapter = std::make_shared<AvProjectManagementRepositories>(
                std::move(rights), *fixture.scope(), *fixture.registry, fixture.client.get());
        }
        return avInvoiceApplyListRepository(*adapter);
    }

    // The form's data source of the tenant's domain.
    std::shared_ptr<InvoiceApplyGateway> form()
    {
        if (!av) {
            return std::make_shared<InvoiceApplyRepository>(*fixture.client);
        }
        return avForm();
    }

    // Each call builds a new requester, session, transport and repository. Loads that depend on
    // each other must therefore go through one returned object. The concrete type is returned
    // because the stages test calls stagesFor on it.
    std::shared_ptr<AvInvoiceApplyRepository> avForm()
    {
        auto requester = std::make_shared<ApiClientAvFormRequester>(*fixture.client);
        auto session = AvFormTransportSession::over(requester, *fixture.scope(), fixture.registry);
        auto transport = std::make_shared<AvProjectFormTransport>(
            session, [] { return true; }, std::function<bool()>([] { return true; }));
        return std::make_shared<AvInvoiceApplyRepository>(transport, [] { return false; });
    }

    // Stays null in a factory world, and in an av world until list() is first called.
    std::shared_ptr<AvProjectManagementRepositories> adapter;
};

// The submit times of the demo year, as the list's time scope sends them.
DesktopInvoiceApplyListQuery thisYear(int pageSize = 10)
{
    // The default page of 10 is smaller than the 12 or more records expected, so it exercises
    // paging; a test that needs every row passes 50. The times run from the first to the last
    // second of 2026, so an application submitted outside that year would not belong to the range.
    DesktopInvoiceApplyListQuery query;
    query.pageSize = pageSize;
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    return query;
}

// Text that does not parse counts as zero and raises no error. A caller that must tell a bad
// amount from a real zero has to check parsePlain itself, as the row loop below does.
Decimal amountOf(const QString &text)
{
    return Decimal::parsePlain(text).value_or(Decimal());
}

} // namespace

// Each row names the feature the tenant must have and the one it must not have, so a menu that
// offered both pages would fail in both rows.
void TestDemoInvoices::eachTenantsMenuLeadsToItsInvoicePage_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("otherFeature");
    QTest::newRow("factory") << false << "invoice_apply"
                             << "av_invoice_apply";
    QTest::newRow("av") << true << "av_invoice_apply"
                        << "invoice_apply";
}

// One menu serves both tenants; the av session's names the av page, whose rights the av list checks.
void TestDemoInvoices::eachTenantsMenuLeadsToItsInvoicePage()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    QFETCH(QString, otherFeature);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // The menu is read as the raw router reply and put through the same parse and resolve steps
    // that turn routes into feature names, so the check covers the reply's shape as well as its
    // entries.
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
    QVERIFY(!features.contains(otherFeature));
}

// The id is that of an application known to the tenant's demo approvals; the end of the test opens
// it through the list.
void TestDemoInvoices::eachTenantListsItsApplicationsWithMatchingTotals_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("underApproval");
    QTest::newRow("factory") << false << QStringLiteral("6901");
    QTest::newRow("av") << true << QStringLiteral("8801");
}

void TestDemoInvoices::eachTenantListsItsApplicationsWithMatchingTotals()
{
    QFETCH(bool, av);
    QFETCH(QString, underApproval);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto list = world.list();

    const auto page = awaitOutcome(list->loadPage(thisYear()));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // With at least 12 records and a page size of 10, the first page must be full while the total
    // still counts the records beyond it.
    QVERIFY(page.value->total >= 12);
    QCOMPARE(page.value->rows.size(), 10);
    const auto all = awaitOutcome(list->loadPage(thisYear(50)));
    QVERIFY2(all.value, qPrintable(failureMessage(all.error)));
    // Proves that the page of 50 holds everything, which the sums below rely on. With more than 50
    // seeded records the total would exceed the rows and this line would fail. The cast gives
    // QCOMPARE two operands of one type.
    QCOMPARE(qint64(all.value->rows.size()), page.value->total);

    // The totals are those of the rows, overall and per issuer; every issuer option has its card.
    const auto totals = awaitOutcome(list->loadSummary(thisYear()));
    QVERIFY2(totals.value, qPrintable(failureMessage(totals.error)));
    Decimal sum;
    QSet<QString> approvals;
    for (const DesktopInvoiceApplyListRow &row : all.value->rows) {
        // Must come before amountOf, which would turn an unreadable amount into zero and hide it
        // in the sum.
        QVERIFY2(Decimal::parsePlain(row.invoiceAmount).has_value(), qPrintable(row.invoiceApplyId));
        // Takes the text after the first point, so 3500.50 gives 50 and passes, while 3500 gives
        // an empty text and 3500.5 a single digit, and both fail.
        QCOMPARE(row.invoiceAmount.section(QLatin1Char('.'), 1).size(), 2);
        sum += amountOf(row.invoiceAmount);
        approvals.insert(row.approveStatus);
    }
    QCOMPARE(amountOf(totals.value->totalInvoiceAmount), sum);
    QVERIFY(amountOf(totals.value->projectReceivableAmount) > Decimal());
    QVERIFY(totals.value->unissuedAmountExact);
    Decimal issuerSum;
    for (const DesktopInvoiceIssuerTotal &issuer : totals.value->issuerTotals) {
        Decimal rowsOfIssuer;
        for (const DesktopInvoiceApplyListRow &row : all.value->rows) {
            // Rows are matched to a card by issuer name, as the card's total is compared with the
            // rows carrying exactly that name.
            if (row.invoiceIssuerName == issuer.invoiceIssuerName) {
                rowsOfIssuer += amountOf(row.invoiceAmount);
            }
        }
        QCOMPARE(amountOf(issuer.invoiceAmount), rowsOfIssuer);
        issuerSum += amountOf(issuer.invoiceAmount);
    }
    // Closes a gap in the loop above, which looks only at issuers that have a card. A row with a
    // positive amount whose issuer had none would pass there but leave this sum short; two cards
    // of one name would make it too large.
    QCOMPARE(issuerSum, sum);
    QVERIFY(totals.value->issuerTotals.size() >= 3);
    const auto issuers = awaitOutcome(list->loadIssuers());
    QVERIFY2(issuers.value, qPrintable(failureMessage(issuers.error)));
    QVERIFY(issuers.value->size() >= 3);
    // Every approval state the list's filter offers is among the rows.
    const QString inApproval = av ? QStringLiteral("pending") : QStringLiteral("approving");
    // The two tenants differ in one code only: an application awaiting its decision is pending in
    // av and approving in the factory tenant.
    for (const QString &state : {QStringLiteral("not_submitted"), inApproval, QStringLiteral("approved"),
                                 QStringLiteral("rejected")}) {
        QVERIFY2(approvals.contains(state), qPrintable(state));
    }

    // The application the demo approvals name is the list's own record.
    const auto detail = awaitOutcome(list->loadDetail(underApproval));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(JsonFields(*detail.value).text("invoiceApplyId"), underApproval);
    // The detail must hold exactly one invoice line and one related project.
    QCOMPARE(DesktopInvoiceApplyDetailItem::fromDetail(*detail.value).size(), 1);
    QCOMPARE(DesktopInvoiceApplyDetailProject::fromDetail(*detail.value).size(), 1);
}

void TestDemoInvoices::eachTenantsFormHasItsChoices_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoInvoices::eachTenantsFormHasItsChoices()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto form = world.form();
    // Returns the codes in the order the service sent them, so the comparisons below check order
    // too. A failed load gives an empty list, which then fails the caller's comparison. The checks
    // stay outside because QCOMPARE returns from the function it stands in.
    const auto codesOf = [&form](const char *type) {
        QStringList codes;
        const auto options = awaitOutcome(form->loadDict(QString::fromLatin1(type)));
        for (const invoiceform::DictOption &option :
             options.value.value_or(QList<invoiceform::DictOption>())) {
            codes.append(option.value);
        }
        return codes;
    };
    QCOMPARE(codesOf("erp_invoice_apply_type"), (QStringList{"project", "no_project"}));
    QCOMPARE(codesOf("erp_invoice_type"), (QStringList{"special", "normal", "not_required"}));
    QCOMPARE(codesOf("erp_invoice_stage"),
             (QStringList{"unissued", "advance", "middle", "final", "all_issued"}));
    // Only membership is checked here, so further tax rates can be added to the demo data without
    // touching the test.
    QVERIFY(codesOf("erp_tax_rate").contains(QStringLiteral("13")));

    const auto profiles = awaitOutcome(form->loadProfiles());
    QVERIFY2(profiles.value && profiles.value->size() >= 3, qPrintable(failureMessage(profiles.error)));
    QVERIFY(profiles.value->first().bankAccount.has_value());
    // The profile picker shows the registered name beside the short name: two names, never one twice.
    for (const auto &profile : *profiles.value) {
        // A missing short name becomes an empty text and fails the next check just as a blank one
        // does.
        const QString shortName = profile.customerShortName.value_or(QString());
        QVERIFY2(!shortName.isEmpty() && shortName != profile.invoiceTitle, qPrintable(profile.invoiceTitle));
    }
    const auto items = awaitOutcome(form->loadInvoiceItems());
    QVERIFY2(items.value && items.value->size() >= 3, qPrintable(failureMessage(items.error)));
    const auto issuers = awaitOutcome(form->loadIssuers());
    QVERIFY2(issuers.value && issuers.value->size() >= 3, qPrintable(failureMessage(issuers.error)));
    // The first client's projects are its own.
    const auto projects = awaitOutcome(form->loadProjects(profiles.value->first().profileId));
    QVERIFY2(projects.value && !projects.value->isEmpty(), qPrintable(failureMessage(projects.error)));
    // The expected project depends on the order of both lists: it is the first project of the
    // first profile. Reordering the seeded profiles or projects changes it.
    QCOMPARE(projects.value->first().projectId, av ? QStringLiteral("2001") : QStringLiteral("1001"));
    QVERIFY(projects.value->first().finalReceivableAmount.has_value());
}

// With a receivable, a project is offered its current stage and those after it: 2001 in advance
// gets four stages, 2002 in middle loses advance. Without one, 2004 gets advance and middle but
// neither final nor all_issued, and 2005, already final, gets nothing. The code unissued is in the
// dictionary but is not expected for any of these projects.
void TestDemoInvoices::avProjectsOfferTheStagesTheirStateLeaves_data()
{
    QTest::addColumn<QString>("profileId");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QStringList>("stages");
    QTest::newRow("advance with a receivable")
        << "5000"
        << "2001" << QStringList{"advance", "middle", "final", "all_issued"};
    QTest::newRow("middle with a receivable") << "5001"
                                              << "2002" << QStringList{"middle", "final", "all_issued"};
    QTest::newRow("unissued without a receivable") << "5003"
                                                   << "2004" << QStringList{"advance", "middle"};
    QTest::newRow("final") << "5004"
                           << "2005" << QStringList{};
    QTest::newRow("peer branch's project in the middle stage")
        << "7005"
        << "2006" << QStringList{"middle", "final", "all_issued"};
    QTest::newRow("receivable given as the final amount only")
        << "5007"
        << "2008" << QStringList{"advance", "middle", "final", "all_issued"};
}

void TestDemoInvoices::avProjectsOfferTheStagesTheirStateLeaves()
{
    QFETCH(QString, profileId);
    QFETCH(QString, projectId);
    QFETCH(QStringList, stages);
    DemoWorld world(true);
    QVERIFY(world.signedIn);
    const auto form = world.avForm();
    // The dictionary and then the client's projects are loaded before stagesFor, which takes just
    // a project id and answers at once, so it has to work from what this repository already holds.
    QVERIFY(awaitOutcome(form->loadDict(QStringLiteral("erp_invoice_stage"))).value);
    const auto projects = awaitOutcome(form->loadProjects(profileId));
    QVERIFY2(projects.value, qPrintable(failureMessage(projects.error)));
    QCOMPARE(form->stagesFor(projectId), stages);
}

// The factory application returned to the demo user shows in its own applications, opens the invoice
// form's resubmission, and the form reads it back as it was sent.
void TestDemoInvoices::theReturnedApplicationOpensForResubmission()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    // Asks for the first 50 entries without a filter, so the returned application has to be among
    // them.
    const auto mine = awaitOutcome(api.pageByCurrent({}, 1, 50));
    QVERIFY2(mine.value, qPrintable(failureMessage(mine.error)));
    const auto returned =
        std::find_if(mine.value->items.begin(), mine.value->items.end(),
                     [](const ApprovalTask &task) { return task.businessId == QStringLiteral("6902"); });
    // Guards the dereference below, since find_if gives the end iterator when nothing matches.
    QVERIFY(returned != mine.value->items.end());
    const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(*returned);
    QCOMPARE(entry.appBusinessType(), AppBusinessType::invoiceApply);
    // The same event has two names: the approval flow says back, while the invoice record, checked
    // further down, says rejected.
    QCOMPARE(entry.flowStatus(), std::optional<QString>(QStringLiteral("back")));
    // The route is looked up from the business type alone and then offered to the desktop
    // controller for the factory domain, so both the registry and the controller have to know
    // invoice applications.
    const std::optional<QString> route =
        ApprovalResubmitTargetRegistry::routeFor(AppBusinessType::invoiceApply, {});
    QVERIFY(
        DesktopApprovalDetailController::supportsResubmitTarget(route, ManagementBusinessDomain::factory));
    const auto task = awaitOutcome(api.getTaskDetail(QStringLiteral("1861100000000006902")));
    QVERIFY2(task.value, qPrintable(failureMessage(task.error)));
    QVERIFY(task.value->resubmitTask);

    // The record is read along two paths, the form's loadForEdit and the list's loadDetail, and
    // both must report it as rejected.
    const auto record = awaitOutcome(world.form()->loadForEdit(QStringLiteral("6902")));
    QVERIFY2(record.value, qPrintable(failureMessage(record.error)));
    QCOMPARE(record.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    QCOMPARE(record.value->items.size(), 1);
    QCOMPARE(record.value->projectRelations.size(), 1);
    QCOMPARE(record.value->projectRelations.first().projectId, QStringLiteral("1013"));
    const auto detail = awaitOutcome(world.list()->loadDetail(QStringLiteral("6902")));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(JsonFields(*detail.value).text("approveStatus"), QStringLiteral("rejected"));
}

// The class carries Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// its definition; without it the meta-object code is not linked in.
APP_TEST_MAIN(TestDemoInvoices)
#include "test_demo_invoices.moc"

/*
 * Runs the settlement, cost entry, ratio and approval clients against the demo service, once as
 * the factory tenant and once as the av tenant where both apply. DemoWorld turns the tenant flag
 * into the matching gateway or path, so one test body serves both. Each test builds its own world,
 * reads the starting state, makes its change through a form or a plain request, and reads again to
 * see the effect. The expected ids, counts and status words come from the demo data, so a change
 * there has to be followed here, above all in settledProjects.
 */
#include "core/errors.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/cost_entries/av_project_cost_entry_repository.h"
#include "features/cost_entries/project_cost_entry_api.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/desktop_project_settlement_list_columns.h"
#include "features/settlements/desktop_project_settlement_list_export.h"
#include "features/settlements/project_settlement_repository.h"
#include "features/settlements/ratios/desktop_ratio_columns.h"
#include "features/settlements/ratios/desktop_ratio_export.h"
#include "features/settlements/ratios/desktop_ratio_repository.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service gives each tenant projects to settle with their figures and cost lines, the
// ratios its ratio page keeps, users, and a returned settlement with its evidence files; the
// settlements the approvals show are read as the approvals hold them.
class TestDemoSettlements final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there, so the two names have to stay in step.
    void eachTenantHasItsForm_data();
    void eachTenantHasItsForm();
    void theApprovalsSettlementsAreReadUnchanged_data();
    void theApprovalsSettlementsAreReadUnchanged();
    void aNewRatioReachesTheForm();
    void bothFormsOfferTheProjectList_data();
    void bothFormsOfferTheProjectList();
    void theCostEntrySearchNarrowsTheProjectList_data();
    void theCostEntrySearchNarrowsTheProjectList();
    void theListFiltersAndRefusesHeldDeletes_data();
    void theListFiltersAndRefusesHeldDeletes();
    void aSavedSettlementKeepsItsProjectsFigures();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
    void theRatioWorkbookIsTheTable_data();
    void theRatioWorkbookIsTheTable();
    void aSavedReturnedSettlementWaitsForItsResubmission_data();
    void aSavedReturnedSettlementWaitsForItsResubmission();
};

namespace {

// The codes the av form's capability is built from in DemoWorld::form; the factory form does not
// use them.
const QStringList demoCodes{QStringLiteral("project_payment"),    QStringLiteral("admin_payment"),
                            QStringLiteral("production_report"),  QStringLiteral("material_issue"),
                            QStringLiteral("inventory_ledger"),   QStringLiteral("performance_bonus"),
                            QStringLiteral("project_cost_entry"), QStringLiteral("allocated_expense")};

// Adds the forms and the project list to the signed-in tenant. The tenant flag, the fixture and
// the request operations come from the base, whose constructors are taken over as they are.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    // The av transport of a form that edits a stored settlement holds the edit right too.
    std::shared_ptr<ProjectSettlementGateway> form(bool edits = false) const
    {
        // Only the av side needs a session, a transport and a capability; the factory repository
        // works straight on the client, and for it the edits argument makes no difference.
        if (av) {
            auto session =
                AvFormTransportSession::over(std::make_shared<ApiClientAvFormRequester>(*fixture.client),
                                             *fixture.scope(), fixture.registry);
            const auto yes = [] { return true; };
            // The shorter constructor passes no edit check at all, so a test that updates a stored
            // av settlement has to ask for form(true).
            auto transport = edits ? std::make_shared<AvProjectFormTransport>(session, yes, yes)
                                   : std::make_shared<AvProjectFormTransport>(session, yes);
            const SettlementCapability capability =
                SettlementCapability::from(ErpCapabilitySet(demoCodes), true);
            return std::make_shared<AvProjectSettlementRepository>(transport,
                                                                   [capability] { return capability; });
        }
        return std::make_shared<ProjectSettlementRepository>(*fixture.client);
    }

    // The cost entry form of the same tenant, used to compare its project choice with that of the
    // settlement form.
    std::shared_ptr<ProjectCostEntryGateway> costEntryForm() const
    {
        if (av) {
            AvProjectManagementRights rights;
            // The adapter is given a bare pointer to the fixture's client, so the world has to
            // stay alive while the form is in use.
            auto adapter = std::make_shared<AvProjectManagementRepositories>(
                std::move(rights), *fixture.scope(), *fixture.registry, fixture.client.get());
            return std::make_shared<AvProjectCostEntryRepository>(
                adapter, [] { return true; }, [] { return true; });
        }
        return std::make_shared<ProjectCostEntryRepository>(*fixture.client);
    }

    // The names the tenant's project list shows (those containing the name when one is given), sorted.
    QStringList projectListNames(const QString &name = {}) const
    {
        // One page of 1000 is meant to hold the whole list, because the tests take its size as the
        // tenant's number of projects.
        QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("1")},
                              {QStringLiteral("pageSize"), QStringLiteral("1000")}};
        if (!name.isEmpty()) {
            query.append({QStringLiteral("projectName"), name});
        }
        const auto page = awaitOutcome(operations().rawGet(
            av ? QStringLiteral("/av/project/list") : QStringLiteral("/erp/project/list"), query));
        QStringList names;
        // A failed request gives an empty list, just as a search without a match does; the error
        // itself is not passed on.
        if (page.value) {
            for (const Json &row : page.value->at("rows")) {
                names.append(QString::fromStdString(row.at("projectName").get<std::string>()));
            }
        }
        // Sorted here and in sortedProjectNames by the same rule, so the two lists can be compared
        // whatever order the service used.
        names.sort();
        return names;
    }
};

// The projects the tenant's stored settlements are on, which the form no longer offers: the returned
// one, those the list shows in each approval status, and for the av tenant the two projects of peers
// the offset board holds.
int settledProjects(bool av)
{
    // Also the total of the settlement list, as each settled project has one settlement. A
    // settlement added to or taken from the demo data changes this number and with it the
    // expectations of several tests.
    return av ? 9 : 10;
}

// Works on any option type with a projectName, which lets the choices of both forms be compared
// with the list. Repeated names are kept, so a project offered twice shows up as a difference.
template <typename Option>
QStringList sortedProjectNames(const QList<Option> &options)
{
    QStringList names;
    for (const Option &option : options) {
        names.append(option.projectName);
    }
    names.sort();
    return names;
}

} // namespace

void TestDemoSettlements::eachTenantHasItsForm_data()
{
    // The stored column is the id of the tenant's returned settlement, the same two ids the
    // resubmission test uses.
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("stored");
    QTest::newRow("factory") << false << QStringLiteral("7302");
    QTest::newRow("av") << true << QStringLiteral("8611");
}

// Goes through the form in the order a user would: choose a project, see its figures, ratios and
// users, open a stored settlement with its files, then submit a new one. The submit comes last
// because it changes which projects are offered.
void TestDemoSettlements::eachTenantHasItsForm()
{
    QFETCH(bool, av);
    QFETCH(QString, stored);

    DemoWorld world(av);
    QVERIFY(world.signedIn);
    auto form = world.form();
    const auto projects = awaitOutcome(form->getProjectOptions());
    QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
    // The tenant's projects, but those with a settlement already, which are not offered again.
    QCOMPARE(projects.value->size(), world.projectListNames().size() - settledProjects(av));
    // The first project offered is settled further down, so the demo data must give it a labour
    // cost above zero with a single line behind it.
    const SettlementProjectVo project = projects.value->front();
    const auto detail = awaitOutcome(form->getProjectDetail(project.projectId));
    QVERIFY2(!detail.error, qPrintable(failureMessage(detail.error)));
    QVERIFY(detail.value->laborCost > Decimal());
    const auto lines = awaitOutcome(form->getCostDetail(project.projectId, QStringLiteral("labor")));
    QCOMPARE(lines.value->size(), 1);
    // The total and its breakdown come from separate requests; with one line, its amount has to be
    // the whole labour cost.
    QCOMPARE(lines.value->front().amount, detail.value->laborCost);

    const auto bonus = awaitOutcome(form->getBonusRateOptions());
    QVERIFY2(!bonus.error, qPrintable(failureMessage(bonus.error)));
    // Two bonus ratios is the starting count that aNewRatioReachesTheForm builds on when it
    // expects three.
    QCOMPARE(bonus.value->size(), 2);
    const auto allocated = awaitOutcome(form->getAllocatedExpenseRateOptions());
    QCOMPARE(allocated.value->size(), 2);
    const auto users = awaitOutcome(form->getUserOptions());
    QVERIFY2(!users.error, qPrintable(failureMessage(users.error)));
    QVERIFY(!users.value->isEmpty());

    const auto settlement = awaitOutcome(form->getSettlement(stored));
    QVERIFY2(!settlement.error, qPrintable(failureMessage(settlement.error)));
    // approveStatus is optional, so the expected value is wrapped as well; a status left out would
    // fail here instead of passing as empty text.
    QCOMPARE(settlement.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    // The attachment field is dereferenced, so the returned settlement must carry one; the ids in
    // it have to resolve to two files.
    const auto files = awaitOutcome(form->loadAttachments(*settlement.value->materialAttachmentUrl));
    QVERIFY2(!files.error, qPrintable(failureMessage(files.error)));
    QCOMPARE(files.value->size(), 2);

    // A new settlement is kept and read back.
    SettlementSubmitBo bo;
    // Only what a user types is filled in, and no settlement id, which makes this a new
    // settlement. The allocated cost follows from the receivable: 3 percent of 20000 is 600.
    bo.projectId = project.projectId;
    bo.finalReceivableAmount = Decimal::fromText(QStringLiteral("20000"));
    bo.settlementDate = QDate(2026, 12, 18);
    bo.otherCost = Decimal(100);
    bo.allocatedCost = Decimal(600);
    if (av) {
        // The av form has opened another settlement since this project was first read, so the
        // project is read once more before the submit. bothFormsOfferTheProjectList opens no
        // settlement in between and submits without a second read.
        QVERIFY(!awaitOutcome(form->getProjectDetail(project.projectId)).error);
    }
    const auto saved = awaitOutcome(form->submitSettlement(bo));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const auto after = awaitOutcome(form->getProjectOptions());
    // The project just settled drops out of the choice, so exactly one fewer is offered.
    QCOMPARE(after.value->size(), projects.value->size() - 1);
}

void TestDemoSettlements::theApprovalsSettlementsAreReadUnchanged_data()
{
    // These settlements are other ones than the returned 7302 and 8611 that the form tests open.
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::newRow("factory") << false << QStringLiteral("7201")
                             << QStringLiteral("/erp/project/settlement/7201");
    QTest::newRow("av") << true << QStringLiteral("8601") << QStringLiteral("/av/project/settlement/8601");
}

void TestDemoSettlements::theApprovalsSettlementsAreReadUnchanged()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, path);

    DemoWorld world(av);
    // get splits the reply into success and data, while the rawGet used elsewhere hands back the
    // body with its code, rows or data still in place.
    const auto reply = awaitOutcome(world.operations().get(path, {}));
    QVERIFY2(!reply.error, qPrintable(failureMessage(reply.error)));
    QVERIFY(reply.value->success);
    // Read as a string, so this also holds the service to sending the id as text.
    QCOMPARE(QString::fromStdString(reply.value->data["settlementId"].get<std::string>()), id);
    // Only the presence of the two computed amounts is checked here, not their values.
    QVERIFY(reply.value->data.contains("profitAmount"));
    QVERIFY(reply.value->data.contains("totalCostAmount"));
}

void TestDemoSettlements::aNewRatioReachesTheForm()
{
    DemoWorld world(false);
    // The ratio is created by a plain request, as the ratio page would do it, and then looked for
    // through the settlement form, which has to read it from the same store.
    const Json ratio{{"ratioCode", "PROJECT_BONUS_NEW"},
                     {"ratioName", "项目奖金比例"},
                     {"ratioValue", 0.12},
                     {"status", "enabled"}};
    const auto created = awaitOutcome(world.operations().post(QStringLiteral("/erp/base/ratio"), ratio));
    QVERIFY2(!created.error, qPrintable(failureMessage(created.error)));
    const auto bonus = awaitOutcome(world.form()->getBonusRateOptions());
    // The two ratios from the demo data plus the new one, which comes last.
    QCOMPARE(bonus.value->size(), 3);
    // Sent as the number 0.12 and compared as text, so a rounding tail picked up on the way would
    // show.
    QCOMPARE(bonus.value->back().ratioValue.toString(), QStringLiteral("0.12"));
    // The other tenant's form does not see it.
    DemoWorld other(true);
    // Still the two bonus ratios the av tenant starts with.
    const auto avBonus = awaitOutcome(other.form()->getBonusRateOptions());
    QCOMPARE(avBonus.value->size(), 2);
}

void TestDemoSettlements::bothFormsOfferTheProjectList_data()
{
    QTest::addColumn<bool>("av");
    // An empty name means that no project is created and the demo data is tested as it stands.
    QTest::addColumn<QString>("established");
    QTest::newRow("factory") << false << QString();
    QTest::newRow("av") << true << QString();
    QTest::newRow("factory, a project established just now") << false << QStringLiteral("江北仓库改造");
    QTest::newRow("av, a project established just now") << true << QStringLiteral("年会舞台搭建");
}

// Compares three views of the same projects: the project list, the cost entry form, which offers
// them all, and the settlement form, which offers those not settled yet. With a name given, a
// project is created first and then followed until it is settled.
void TestDemoSettlements::bothFormsOfferTheProjectList()
{
    QFETCH(bool, av);
    QFETCH(QString, established);

    DemoWorld world(av);
    QVERIFY(world.signedIn);
    if (!established.isEmpty()) {
        const Json body{{"projectName", established.toStdString()},
                        {"clientName", "上海浦江置业有限公司"},
                        {"initialProjectAmount", "8800.00"}};
        // The tenants save a project under paths of different shape, so both are written out
        // instead of swapping a prefix.
        const auto saved = awaitOutcome(world.operations().rawPost(
            av ? QStringLiteral("/av/project/save") : QStringLiteral("/erp/project"), body));
        QVERIFY2(saved.value, qPrintable(failureMessage(saved.error)));
        // A raw reply only shows that the service answered; whether it accepted the project is
        // told by the code in the body.
        QCOMPARE(saved.value->at("code").get<int>(), 200);
    }
    const QStringList listed = world.projectListNames();
    // A lower bound, so that the comparisons below cannot pass on a list that came back empty.
    QVERIFY(listed.size() > 8);
    // Covers both kinds of row: a created project must be listed, and with an empty name the list
    // must hold no project without a name.
    QCOMPARE(listed.contains(established), !established.isEmpty());

    const auto costEntryProjects = awaitOutcome(world.costEntryForm()->loadProjects());
    QVERIFY2(!costEntryProjects.error, qPrintable(failureMessage(costEntryProjects.error)));
    // Whole lists are compared, so a missing, extra or repeated project fails, settled projects
    // included.
    QCOMPARE(sortedProjectNames(*costEntryProjects.value), listed);

    // The settlement form leaves out the projects settled already.
    auto form = world.form();
    const auto settlementProjects = awaitOutcome(form->getProjectOptions());
    QVERIFY2(!settlementProjects.error, qPrintable(failureMessage(settlementProjects.error)));
    const QStringList offered = sortedProjectNames(*settlementProjects.value);
    // The count shows how many are left out, and the loop shows that nothing is offered which the
    // list does not have.
    QCOMPARE(offered.size(), listed.size() - settledProjects(av));
    for (const QString &name : offered) {
        QVERIFY2(listed.contains(name), qPrintable(name));
    }
    if (established.isEmpty()) {
        return;
    }
    // The new project has its figures (nothing recorded for it yet, so zero and no cost lines) and can
    // be settled.
    const auto chosen =
        std::find_if(settlementProjects.value->begin(), settlementProjects.value->end(),
                     [&](const SettlementProjectVo &p) { return p.projectName == established; });
    // QVERIFY leaves the function when it fails, so the iterator is dereferenced below only if the
    // project was found.
    QVERIFY(chosen != settlementProjects.value->end());
    const auto detail = awaitOutcome(form->getProjectDetail(chosen->projectId));
    QVERIFY2(!detail.error, qPrintable(failureMessage(detail.error)));
    // A default Decimal is zero, the figure expected of a project with nothing recorded.
    QCOMPARE(detail.value->laborCost, Decimal());
    const auto lines = awaitOutcome(form->getCostDetail(chosen->projectId, QStringLiteral("labor")));
    // Having no cost lines is a valid answer: the list must be there and be empty, not come back
    // as an error.
    QVERIFY2(lines.value, qPrintable(failureMessage(lines.error)));
    QCOMPARE(lines.value->size(), 0);
    SettlementSubmitBo bo;
    bo.projectId = chosen->projectId;
    bo.finalReceivableAmount = Decimal::fromText(QStringLiteral("9000"));
    bo.settlementDate = QDate(2026, 12, 18);
    // Zero is set explicitly, so the other cost is a stated amount and not one left out. The 270
    // below is again 3 percent of the receivable 9000.
    bo.otherCost = Decimal(0);
    bo.allocatedCost = Decimal(270);
    const auto saved = awaitOutcome(form->submitSettlement(bo));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const auto after = awaitOutcome(form->getProjectOptions());
    // Measured against the choice read before the submit, which already included the new project.
    QCOMPARE(after.value->size(), offered.size() - 1);
}

void TestDemoSettlements::theCostEntrySearchNarrowsTheProjectList_data()
{
    // The counts are those of the factory tenant's demo projects, which is the only tenant this
    // search is tried on.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("count");
    QTest::newRow("several") << QStringLiteral("改造") << 3;
    QTest::newRow("one") << QStringLiteral("苏州工业园厂房加固") << 1;
    QTest::newRow("none") << QStringLiteral("没有这个项目") << 0;
}

// The same keyword goes through the cost entry search and the project list's name filter, and both
// must find the same projects. The count is checked on its own because two empty results would
// agree as well.
void TestDemoSettlements::theCostEntrySearchNarrowsTheProjectList()
{
    QFETCH(QString, keyword);
    QFETCH(int, count);

    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const auto found = awaitOutcome(ProjectCostEntryApi(world.operations()).listProjects(keyword));
    QVERIFY2(!found.error, qPrintable(failureMessage(found.error)));
    const QStringList listed = world.projectListNames(keyword);
    QCOMPARE(listed.size(), count);
    QCOMPARE(sortedProjectNames(*found.value), listed);
}

void TestDemoSettlements::theListFiltersAndRefusesHeldDeletes_data()
{
    // The tenants use different words for a settlement in approval, approving and pending, so the
    // word is part of the row.
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("inApproval");
    QTest::newRow("factory") << false << QStringLiteral("approving");
    QTest::newRow("av") << true << QStringLiteral("pending");
}

// The filters are read first and the deletes come last, since a delete changes the totals the
// earlier checks rely on.
void TestDemoSettlements::theListFiltersAndRefusesHeldDeletes()
{
    QFETCH(bool, av);
    QFETCH(QString, inApproval);

    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QString base =
        av ? QStringLiteral("/av/project/settlement/") : QStringLiteral("/erp/project/settlement/");
    // Takes the query by value and puts the paging in front, so callers name only their filters.
    // The page of 50 must hold the tenant's settlements for the row checks to see them.
    const auto read = [&](QueryParameters query) {
        query.prepend({QStringLiteral("pageSize"), QStringLiteral("50")});
        query.prepend({QStringLiteral("pageNum"), QStringLiteral("1")});
        return awaitOutcome(world.operations().rawGet(base + QStringLiteral("list"), query));
    };
    const auto all = read({});
    QVERIFY2(all.value, qPrintable(failureMessage(all.error)));
    QCOMPARE(all.value->at("total").get<int>(), settledProjects(av));
    const auto waiting = read({{QStringLiteral("approveStatus"), inApproval}});
    // At least one row has to match, or the loop below would check nothing.
    QVERIFY(waiting.value->at("total").get<int>() > 0);
    for (const Json &row : waiting.value->at("rows")) {
        QCOMPARE(QString::fromStdString(row.at("approveStatus").get<std::string>()), inApproval);
    }
    const auto year = read({{QStringLiteral("params[beginTime]"), QStringLiteral("2026-01-01 00:00:00")},
                            {QStringLiteral("params[endTime]"), QStringLiteral("2026-12-31 23:59:59")},
                            {QStringLiteral("orderByColumn"), QStringLiteral("finalReceivableAmount")},
                            {QStringLiteral("isAsc"), QStringLiteral("ascending")}});
    // The date range leaves out one factory settlement and no av one: 10 - 1 and 9 - 0, so both
    // tenants give 9.
    QCOMPARE(year.value->at("total").get<int>(), settledProjects(av) - (av ? 0 : 1));
    // Starts at zero, so the first row passes with any amount that is not negative. Equal
    // neighbours are allowed.
    Decimal last;
    for (const Json &row : year.value->at("rows")) {
        const Decimal receivable =
            Decimal::fromText(QString::fromStdString(row.at("finalReceivableAmount").get<std::string>()));
        // Compared as decimals, because as text "9000.00" would sort after "12000.00".
        QVERIFY(receivable >= last);
        last = receivable;
    }
    // An approved settlement stays; a draft goes.
    QString approved;
    // The loop keeps the last id seen in each of the two states; any one of them will do, and rows
    // in other states are passed over.
    QString draft;
    for (const Json &row : all.value->at("rows")) {
        const QString status = QString::fromStdString(row.at("approveStatus").get<std::string>());
        const QString id = QString::fromStdString(row.at("settlementId").get<std::string>());
        if (status == QLatin1String("approved")) {
            approved = id;
        } else if (status == QLatin1String("not_submitted")) {
            draft = id;
        }
    }
    // Both ids are needed: an empty one would send the delete to the bare settlement path.
    QVERIFY(!approved.isEmpty() && !draft.isEmpty());
    const auto refused = awaitOutcome(world.operations().del(base + approved));
    // A refusal arrives as an answer whose success is false, not as a failed request, so both
    // parts are checked.
    QVERIFY(refused.value && !refused.value->success);
    const auto removed = awaitOutcome(world.operations().del(base + draft));
    QVERIFY(removed.value && removed.value->success);
    // One fewer than at the start shows that the draft went and that the refused delete removed
    // nothing.
    QCOMPARE(read({}).value->at("total").get<int>(), settledProjects(av) - 1);
}

// Saves with a plain request instead of the form, so that the figures found afterwards can only
// have been filled in by the service.
void TestDemoSettlements::aSavedSettlementKeepsItsProjectsFigures()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    // The form sends the typed amounts only; the automatic kinds are the project's.
    const Json body{{"projectId", "1001"},
                    {"settlementDate", "2026-12-19 00:00:00"},
                    {"finalReceivableAmount", "20000.00"},
                    {"otherCost", "0.00"},
                    {"bonusRate", "0.05"},
                    {"bonusItems", Json::array()},
                    {"allocatedCost", "600.00"}};
    const auto saved = awaitOutcome(world.operations().post(QStringLiteral("/erp/project/settlement"), body));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // The new settlement is looked up by its project's name, and its id is taken from the row
    // found. The name must match this settlement alone, which the total of 1 confirms.
    const auto list = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/erp/project/settlement/list"),
        {{QStringLiteral("pageNum"), QStringLiteral("1")},
         {QStringLiteral("pageSize"), QStringLiteral("50")},
         {QStringLiteral("projectNameSnapshot"), QStringLiteral("滨江花园二期主体工程")}}));
    QVERIFY2(list.value, qPrintable(failureMessage(list.error)));
    QCOMPARE(list.value->at("total").get<int>(), 1);
    const Json &row = list.value->at("rows").at(0);
    const QString id = QString::fromStdString(row.at("settlementId").get<std::string>());
    const auto detail =
        awaitOutcome(world.operations().rawGet(QStringLiteral("/erp/project/settlement/") + id, {}));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    const Json &data = detail.value->at("data");
    // None of these five kinds was in the request. Zero is accepted, but a kind that is missing or
    // null is not.
    for (const char *key :
         {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount", "costEntryAmount"}) {
        QVERIFY2(data.contains(key) && !data.at(key).is_null(), key);
    }
    // Compared as JSON values, so the list and the detail must agree in form as well as amount:
    // "600.00" and 600 would count as different.
    QCOMPARE(data.at("totalCostAmount"), row.at("totalCostAmount"));
    QCOMPARE(data.at("profitAmount"), row.at("profitAmount"));
}

void TestDemoSettlements::theWorkbookIsTheTable_data()
{
    // With allAmounts off, the payment, reimbursement and bonus columns are left out; this is
    // tried for the factory tenant only.
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("allAmounts");
    // The workbook's own cell: the settlement date as sent.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("settlementDate")};
    QTest::newRow("factory") << false << true << own;
    QTest::newRow("av") << true << true << own;
    QTest::newRow("amounts not offered") << false << false << own;
}

// Feeds the same rows and the same column policy to the on-screen table and to the workbook
// export, then compares the two. Columns named in ownCells are those where the workbook is
// expected to go its own way.
void TestDemoSettlements::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, allAmounts);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QString list =
        av ? QStringLiteral("/av/project/settlement/list") : QStringLiteral("/erp/project/settlement/list");
    const auto page =
        awaitOutcome(world.operations().rawGet(list, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("50")}}));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QList<DesktopProjectSettlementListRow> rows;
    for (const Json &row : page.value->at("rows")) {
        // Read through the row type of the list page, so the comparison starts from what the table
        // would really hold.
        rows.append(DesktopProjectSettlementListRow::fromJson(row));
    }
    // Without rows there would be no cells to compare.
    QVERIFY(!rows.isEmpty());
    DesktopProjectSettlementColumnPolicy policy;
    policy.showPaymentAmount = allAmounts;
    policy.showReimbursementAmount = allAmounts;
    policy.showBonusAmount = allAmounts;
    // Both sides must get the same policy object's settings; a column shown by one and hidden by
    // the other would be a difference of the test's making.
    compareExportWithTable(
        DesktopProjectSettlementListColumns::columnTable(policy),
        DesktopProjectSettlementListExport(policy, std::make_shared<DesktopProjectSettlementListRepository>(
                                                       DesktopProjectSettlementListApi(world.operations()))),
        rows, ownCells);
}

void TestDemoSettlements::theRatioWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the value as the service holds it (a number cell) and a blank status
    // written blank.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("ratioValue"), QStringLiteral("status")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

// The ratio page's version of the same comparison. Its columns take no policy, so one call without
// switches covers the page.
void TestDemoSettlements::theRatioWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    DesktopRatioQuery query;
    // Large enough to bring the tenant's ratios in one page, since only the rows read here are
    // compared.
    query.pageSize = 100;
    const auto page = awaitOutcome(DesktopRatioRepository(DesktopRatioApi(world.operations())).list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(!page.value->rows.isEmpty());
    compareExportWithTable(ratioColumns(), DesktopRatioExport(), page.value->rows, ownCells);
}

void TestDemoSettlements::aSavedReturnedSettlementWaitsForItsResubmission_data()
{
    // An empty inApproval marks a tenant whose run ends after the save, before the flow is sent
    // again.
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("inApproval");
    QTest::newRow("factory") << false << QStringLiteral("7302") << QStringLiteral("approving");
    // The av domain resubmits nothing: its returned settlement stays so once saved.
    QTest::newRow("av") << true << QStringLiteral("8611") << QString();
}

// A returned settlement saved from its edit form stays returned, its flow waiting in 我发起的 for the
// applicant; only sending the flow again puts the settlement into approval.
void TestDemoSettlements::aSavedReturnedSettlementWaitsForItsResubmission()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, inApproval);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QString list =
        av ? QStringLiteral("/av/project/settlement/list") : QStringLiteral("/erp/project/settlement/list");
    // Picks the rows by status here instead of asking the service to filter, so the check does not
    // lean on the filter tested elsewhere. A row without a status counts as empty text, and a
    // failed request gives no ids.
    const auto listed = [&](const QString &status) {
        QStringList ids;
        const auto page = awaitOutcome(
            world.operations().rawGet(list, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                             {QStringLiteral("pageSize"), QStringLiteral("50")}}));
        if (page.value) {
            for (const Json &row : page.value->at("rows")) {
                if (row.value("approveStatus", std::string()) == status.toStdString()) {
                    ids.append(QString::fromStdString(row.at("settlementId").get<std::string>()));
                }
            }
        }
        return ids;
    };
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    // Finds the applicant's own task by its businessId, which holds the settlement id. Looks at
    // the first 100 tasks and gives nothing if none matches or the request fails.
    const auto ownFlow = [&](const QString &id) -> std::optional<ApprovalTask> {
        const auto mine = awaitOutcome(todo.pageByCurrent({}, 1, 100));
        if (mine.value) {
            for (const ApprovalTask &row : mine.value->items) {
                if (row.businessId == id) {
                    return row;
                }
            }
        }
        return std::nullopt;
    };
    // The starting state is checked first, so that the same checks after the save show that
    // nothing has moved.
    QVERIFY(listed(QStringLiteral("rejected")).contains(id));
    // If there is no task, an empty one stands in, so the line fails as an ordinary comparison
    // instead of reading an empty optional.
    QCOMPARE(ownFlow(id).value_or(ApprovalTask()).flowStatus, std::optional<QString>(QStringLiteral("back")));

    // The form is asked for with the edit right, which the av transport needs for
    // updateSettlement.
    const std::shared_ptr<ProjectSettlementGateway> form = world.form(true);
    const auto stored = awaitOutcome(form->getSettlement(id));
    QVERIFY2(stored.value, qPrintable(failureMessage(stored.error)));
    // Begins as a copy of the stored settlement, so that the fields not being corrected go back as
    // they were read; only the remark differs.
    SettlementSubmitBo corrected = *stored.value;
    corrected.remark = QStringLiteral("按审批意见补充其他成本说明");
    const auto saved = awaitOutcome(form->updateSettlement(corrected));
    // An update has no value to return; it reports through done, so that is checked along with the
    // error.
    QVERIFY2(saved.done && !saved.error, qPrintable(failureMessage(saved.error)));
    QVERIFY(listed(QStringLiteral("rejected")).contains(id));
    const std::optional<ApprovalTask> waiting = ownFlow(id);
    QVERIFY(waiting);
    // Saving alone must not advance the flow: it is still back, as it was before the edit.
    QCOMPARE(waiting->flowStatus, std::optional<QString>(QStringLiteral("back")));
    const auto read = awaitOutcome(form->getSettlement(id));
    QVERIFY2(read.value, qPrintable(failureMessage(read.error)));
    // Shows that the save did take effect; without this, an unchanged status could also mean that
    // nothing was stored.
    QCOMPARE(read.value->remark, corrected.remark);
    if (inApproval.isEmpty()) {
        return;
    }

    // Sent again from 我发起的: in approval, its flow waiting at the node that returned it.
    const auto resubmitted = awaitOutcome(todo.resubmitTask(QStringLiteral("186110000000000") + id));
    QVERIFY2(resubmitted.done && !resubmitted.error, qPrintable(failureMessage(resubmitted.error)));
    // Checked on both sides: the settlement must leave the returned ones and appear among those in
    // approval, not merely be added to the second.
    QVERIFY(!listed(QStringLiteral("rejected")).contains(id));
    QVERIFY(listed(inApproval).contains(id));
    QCOMPARE(ownFlow(id).value_or(ApprovalTask()).flowStatus,
             std::optional<QString>(QStringLiteral("waiting")));
}

// The test class is declared in a .cpp file, so its generated moc file is included here, after the
// class it refers to.
APP_TEST_MAIN(TestDemoSettlements)
#include "test_demo_settlements.moc"

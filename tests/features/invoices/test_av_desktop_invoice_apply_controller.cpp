/*
 * Tests the controller of the av create form: the stages it offers for a project, the text it
 * shows when a submission is refused, and the text it makes of an exception. AvWorld signs in to
 * the av domain and stacks the form on a repository, a transport and the local service. A test
 * calls load() first, because stages and submission depend on the options and projects the form
 * has listed. It then changes one thing and compares the result with its data row.
 */
#include "core/errors.h"
#include "features/av/av_form_transport.h"
#include "features/invoices/av_desktop_invoice_apply_controller.h"
#include "features/invoices/av_invoice_apply_repository.h"
#include "features/project_management/av_project_form_transport.h"

#include "service/invoice_apply_routes.h"
#include "support/api_fixture.h"
#include "support/dict_rows.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace invoiceform;

namespace {

using OrderedJson = nlohmann::ordered_json;

// The receivable is passed as JSON, so a row can hold the whole number 0 as well as the fraction
// 12.5. Ids are numbers here while the form works with strings: 811 is looked up as "811". The
// projects share profile 511, the one load() searches.
OrderedJson avProject(int id, const char *status, OrderedJson receivable)
{
    return {{"projectId", id},
            {"projectNo", "AV-" + std::to_string(id)},
            {"projectName", "项目" + std::to_string(id)},
            {"clientProfileId", 511},
            {"invoiceStatus", status},
            {"projectReceivableAmount", std::move(receivable)}};
}

InvoiceApplyRoutesSeed avSeed()
{
    InvoiceApplyRoutesSeed seed;
    seed.dictionaries["erp_invoice_apply_type"] = dictRows({"project", "no_project"});
    seed.dictionaries["erp_invoice_type"] = dictRows({"special", "normal"});
    seed.dictionaries["erp_invoice_stage"] =
        dictRows({"unissued", "advance", "middle", "final", "all_issued"});
    // Holds the same five codes as the stage dictionary, but is a separate one: it covers a
    // project's current status, while the other covers the stages to choose from. "legacy_stage"
    // of project 815 is in neither.
    seed.dictionaries["erp_invoice_status"] =
        dictRows({"unissued", "advance", "middle", "final", "all_issued"});
    seed.dictionaries["erp_tax_rate"] = dictRows({"6", "13"});
    InvoiceApplyDomainSeed &av = seed.av;
    av.profiles = {{{"profileId", 511}, {"invoiceTitle", "杭州云栖科技有限公司"}}};
    av.invoiceItems = {{{"itemId", 611}, {"itemName", "技术服务费"}}};
    av.issuers = {{{"issuerId", 711}, {"issuerName", "本公司"}}};
    // 811 and 812 differ in their receivable only, 0 against 12.5, which isolates its effect on
    // the stages. The other three vary the status with an amount still receivable. load() checks
    // that there are five, so a project added here changes that number as well.
    av.projects = {avProject(811, "advance", 0), avProject(812, "advance", 12.5),
                   avProject(813, "final", 300), avProject(814, "unissued", 100),
                   avProject(815, "legacy_stage", 100)};
    return seed;
}

// The av create form over the local service's av routes, through a transport whose create right
// answers what `canCreate` says at each check.
struct AvWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InvoiceApplyRouteState> routes;
    // Shared with the transport's check, which holds its own copy of the pointer. A test can thus
    // withdraw the right after the form is built and the next check sees it.
    std::shared_ptr<bool> canCreate = std::make_shared<bool>(true);
    std::shared_ptr<AvInvoiceApplyRepository> repository;
    std::unique_ptr<AvDesktopInvoiceApplyController> form;

    AvWorld()
    {
        routes = installInvoiceApplyRoutes(fixture.service, avSeed());
        // The domain must be av here: the seed fills the av side alone, and the session below
        // takes its scope from the fixture.
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        const AvFormTransportSession session = AvFormTransportSession::over(
            std::make_shared<ApiClientAvFormRequester>(*fixture.client), *fixture.scope(), fixture.registry);
        const std::shared_ptr<bool> create = canCreate;
        auto transport = std::make_shared<AvProjectFormTransport>(session, [create] { return *create; });
        repository = std::make_shared<AvInvoiceApplyRepository>(transport, [] { return false; });
        form = std::make_unique<AvDesktopInvoiceApplyController>(repository);
    }

    // The options and the profile's projects, as the form has them before the user picks stages.
    void load()
    {
        QVERIFY(awaitOutcome(form->loadOptions()).done);
        QVERIFY2(!form->optionsError(), qPrintable(form->optionsError().value_or(QString())));
        // This is more than a check of the seed. The form offers stages only for projects it has
        // listed, and the empty keyword lists all five of profile 511.
        const Outcome<QList<DesktopInvoiceProject>> projects =
            awaitOutcome(form->searchProjects(QStringLiteral("511"), QString()));
        QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
        QCOMPARE(projects.value->size(), 5);
    }

    // A complete form that is saved as it stands; each refusal case spoils one part of it. It fits
    // project 812, whose status is advance with 12.5 receivable: the amount is 12.5, and the stage
    // final is one that project may still take.
    DesktopInvoiceApplyFormValues values() const
    {
        DesktopInvoiceApplyFormValues values;
        values.amount = QStringLiteral("12.5");
        values.applyType = {QStringLiteral("project"), QStringLiteral("project")};
        values.stageCode = QStringLiteral("final");
        values.invoiceType = {QStringLiteral("normal"), QStringLiteral("normal")};
        values.issuer = DesktopInvoiceIssuerOption{QStringLiteral("711"), QStringLiteral("本公司")};
        values.invoiceItem = {QStringLiteral("611"), QStringLiteral("技术服务费")};
        values.profile.profileId = QStringLiteral("511");
        values.profile.invoiceTitle = QStringLiteral("杭州云栖科技有限公司");
        DesktopInvoiceProject project;
        project.projectId = QStringLiteral("812");
        project.projectNo = QStringLiteral("AV-812");
        project.projectName = QStringLiteral("项目812");
        // The relation repeats the stage code of the whole form, and its two optional fields stay
        // unset.
        values.relations = {{project, QStringLiteral("final"), std::nullopt, std::nullopt}};
        values.taxRate = DesktopInvoiceOption{QStringLiteral("6"), QStringLiteral("6")};
        return values;
    }
};

// Reduces options to their codes, in order, so that the tables can list plain strings. The
// comparison is therefore sensitive to order but not to labels.
QStringList valuesOf(const QList<DesktopInvoiceOption> &options)
{
    QStringList values;
    for (const DesktopInvoiceOption &option : options) {
        values.append(option.value);
    }
    return values;
}

} // namespace

// Qt pairs each test with the function of the same name ending in _data and runs it once per row.
// The class is declared in a source file, so the generated moc code has to be included at the end
// of it, or its meta-object would be undefined when linking.
class TestAvDesktopInvoiceApplyController final : public QObject
{
    Q_OBJECT

private slots:
    void stagesNarrowedPerProject_data();
    void stagesNarrowedPerProject();
    void gatewayRefusalsShowTheirOwnText_data();
    void gatewayRefusalsShowTheirOwnText();
    void failureText_data();
    void failureText();
};

// The expected stages depend on status and receivable together. With status advance, 811 has 0
// receivable and stops at middle, while 812 with 12.5 may also take final and all_issued.
void TestAvDesktopInvoiceApplyController::stagesNarrowedPerProject_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QStringList>("stages");
    QTest::newRow("advance, nothing receivable") << "811" << QStringList{"advance", "middle"};
    QTest::newRow("advance, receivable") << "812" << QStringList{"advance", "middle", "final", "all_issued"};
    // Final closes the project even though 300 is still receivable, so the status outweighs the
    // amount.
    QTest::newRow("final: nothing") << "813" << QStringList();
    QTest::newRow("unissued is never offered again")
        << "814" << QStringList{"advance", "middle", "final", "all_issued"};
    // A status that the dictionary does not know yields no stages, although 100 is receivable; the
    // form does not fall back to the full list.
    QTest::newRow("status outside the status dictionary") << "815" << QStringList();
    QTest::newRow("never listed") << "899" << QStringList();
}

void TestAvDesktopInvoiceApplyController::stagesNarrowedPerProject()
{
    QFETCH(QString, projectId);
    AvWorld world;
    world.load();
    // Only the id is filled in. Status and receivable have to come from the projects the form
    // listed during load(), which is why the unknown id 899 ends with no stages.
    DesktopInvoiceProject project;
    project.projectId = projectId;
    QTEST(valuesOf(world.form->projectStages(project)), "stages");
    // With no project chosen there is nothing to narrow, and the answer is an empty list, not the
    // whole one.
    QVERIFY(world.form->projectStages(std::nullopt).isEmpty());
    // The stage list itself stays whole.
    QCOMPARE(world.form->invoiceStages().size(), 5);
}

// An empty message marks the case that is saved; the test derives success, the number of created
// applications and the form state from it.
void TestAvDesktopInvoiceApplyController::gatewayRefusalsShowTheirOwnText_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << ""
                           << "";
    QTest::newRow("profile never listed") << "profile"
                                          << "请选择有效的开票抬头和主体";
    QTest::newRow("no project without a remark") << "no_project"
                                                 << "无项目开票请填写备注";
    QTest::newRow("stage the project may not take") << "stage"
                                                    << "项目资料或开票阶段无效，请重新选择关联项目";
    QTest::newRow("create right withdrawn") << "right"
                                            << "当前无新增权限，请重新进入页面";
}

// Each case starts from values that would be saved and changes a single thing, so the message can
// be traced to that change.
void TestAvDesktopInvoiceApplyController::gatewayRefusalsShowTheirOwnText()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    AvWorld world;
    world.load();
    DesktopInvoiceApplyFormValues values = world.values();
    if (change == QStringLiteral("profile")) {
        // The seed has 511 as its only profile, so 599 was never among the options the form read.
        values.profile.profileId = QStringLiteral("599");
    } else if (change == QStringLiteral("no_project")) {
        // values() sets no remark, and without relations the remark is what the form asks for. The
        // relations are cleared so that the project check does not come into play.
        values.applyType = {QStringLiteral("no_project"), QStringLiteral("no_project")};
        values.relations.clear();
    } else if (change == QStringLiteral("stage")) {
        // Project 811 has nothing receivable and may take advance or middle, but the relation
        // still asks for final. The right is left intact, so the stage alone causes the refusal.
        values.relations.front().project.projectId = QStringLiteral("811");
    } else if (change == QStringLiteral("right")) {
        *world.canCreate = false;
    }
    AvDesktopInvoiceApplyController &form = *world.form;
    const Outcome<DesktopInvoiceSubmitResult> result = awaitOutcome(form.submit(form.buildDraft(values)));
    QVERIFY(result.done);
    // A refusal arrives as a result with ok false and a message, not as an exception, so value is
    // set in all five cases.
    QCOMPARE(result.value->ok, message.isEmpty());
    QCOMPARE(result.value->message, message);
    // One application must exist after the saved case and none after a refusal, which shows that a
    // refused draft leaves nothing behind on the service.
    QCOMPARE(world.routes->created(true).size(), std::size_t(message.isEmpty() ? 1 : 0));
    if (!message.isEmpty()) {
        // The form delegate has to keep the same text and a failed state, since the returned
        // result and the form's own state are read separately.
        QCOMPARE(form.delegate().errorMessage(), std::optional(message));
        QVERIFY(std::holds_alternative<FormSubmitFailed>(form.delegate().formSubmitState()));
    }
}

// Two kinds keep the text they carry, while the other two give way to a general one: the format
// error's own words are replaced by the parse text and the argument error's by the load text.
void TestAvDesktopInvoiceApplyController::failureText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("state error: its own text") << "state"
                                               << "请选择有效的发票选项";
    QTest::newRow("service refusal: its message") << "api"
                                                  << "开票主体已停用";
    QTest::newRow("format error: the parse text") << "format" << ErrorTexts::parse;
    QTest::newRow("argument error: the general text") << "argument" << ErrorTexts::load;
}

void TestAvDesktopInvoiceApplyController::failureText()
{
    QFETCH(QString, kind);
    // The function under test takes an exception pointer, so each error is wrapped directly,
    // without being thrown and caught.
    std::exception_ptr failure;
    if (kind == QStringLiteral("state")) {
        failure = std::make_exception_ptr(StateError(QStringLiteral("请选择有效的发票选项")));
    } else if (kind == QStringLiteral("api")) {
        failure = std::make_exception_ptr(ApiException(QStringLiteral("开票主体已停用"), std::nullopt, 500));
    } else if (kind == QStringLiteral("format")) {
        failure = std::make_exception_ptr(FormatError(QStringLiteral("选项响应格式错误")));
    } else {
        // Taken for any kind not named above, which in the table is "argument" alone. A new row
        // needs its own branch, or it would be tested as an argument error.
        failure =
            std::make_exception_ptr(ArgumentError(QStringLiteral("amount"), QStringLiteral("金额无效")));
    }
    QTEST(avInvoiceApplyFailureText(failure), "text");
}

APP_TEST_GUILESS_MAIN(TestAvDesktopInvoiceApplyController)
#include "test_av_desktop_invoice_apply_controller.moc"

/*
 * Tests the desktop payment form from loading its option lists to saving a draft, mostly against a
 * fake gateway and, in the last test, against a local HTTP service. Form values go through
 * buildDraft to become a request body, and submit or update then checks that body with its
 * attachments before a write reaches the gateway. A test sets options on its world, builds the
 * form with make, awaits a call through awaitOutcome and compares both the result and what the
 * gateway recorded. Races are staged by holding a write at the gateway, making a second call
 * meanwhile, and then releasing the first.
 */
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/project_payment_controller.h"
#include "features/payments/project_payment_repository.h"
#include "payment_setting_case.h"
#include "project_payment_form_fake.h"
#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

// Expected values sit in plain QString columns, which cannot hold a missing optional. This mark
// fills that gap, so a field that was never set does not pass for one set to an empty string.
const QString absentMark = QStringLiteral("<absent>");

// Used on the actual side of a QTEST, so a nullopt field compares equal to absentMark in the data
// row.
QString shown(const std::optional<QString> &text)
{
    return text ? *text : absentMark;
}

// A missing pathLabel stays nullopt rather than empty; buildDraft falls back to the plain label in
// that case.
DesktopPaymentOption option(const QString &value, const QString &label,
                            std::optional<QString> pathLabel = std::nullopt)
{
    return {value, label, std::move(pathLabel)};
}

// An attachment that needs no upload: it has the success status and an ossId, and localPath stays
// at its default. For "f1" the id and ossId are "f1" and the name is "f1.pdf".
DesktopPaymentAttachment uploaded(const QString &ossId)
{
    DesktopPaymentAttachment attachment;
    attachment.id = ossId;
    attachment.name = ossId + QStringLiteral(".pdf");
    attachment.status = DesktopPaymentAttachmentStatus::success;
    attachment.ossId = ossId;
    return attachment;
}

// An attachment still waiting for its upload. Status and ossId keep their defaults, and the local
// path doubles as the id because there is no stored id yet.
DesktopPaymentAttachment pending(const QString &localPath, const QString &fileName)
{
    DesktopPaymentAttachment attachment;
    attachment.id = localPath;
    attachment.localPath = localPath;
    attachment.name = fileName;
    return attachment;
}

// The smallest draft that gets past the save checks on the body. The valid submitDate matters
// most: submit and update refuse a draft without one before they look at the attachments.
DesktopProjectPaymentDraft datedDraft()
{
    DesktopProjectPaymentDraft draft;
    draft.body.projectId = QStringLiteral("p1");
    draft.body.paymentAmount = QStringLiteral("1200.50");
    draft.body.submitDate = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    return draft;
}

// Both department fields are optional so that a test can offer an id, a name, both or neither to
// the default department lookup.
ProfileVo profileOf(std::optional<QString> deptId, std::optional<QString> deptName)
{
    ProfileUserVo user;
    user.userId = QStringLiteral("u1");
    user.deptId = std::move(deptId);
    user.deptName = std::move(deptName);
    ProfileVo profile;
    profile.user = user;
    return profile;
}

// One form over the fake gateway; settings and profile are the test's to set before `make`.
struct PaymentFormWorld
{
    // Shared with the controller, so a test can still change replies, release held writes and read
    // the log after make.
    std::shared_ptr<FakeProjectPaymentGateway> gateway = std::make_shared<FakeProjectPaymentGateway>();
    DesktopProjectPaymentControllerOptions options;
    std::unique_ptr<DesktopProjectPaymentController> controller;

    // Options must be filled in before this call, which hands them to the controller. A second
    // call destroys the earlier controller and leaves references to it dangling.
    DesktopProjectPaymentController &make()
    {
        controller =
            std::make_unique<DesktopProjectPaymentController>(new ProjectPaymentController(gateway), options);
        return *controller;
    }
};

// A profile loader whose task fails, for the case where the default department cannot be looked
// up.
QCoro::Task<ProfileVo> failingProfile()
{
    throw ApiException(QStringLiteral("获取用户信息失败"));
    // Never reached, but the co_return is what makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being stored in the task and raised when
    // awaited.
    co_return ProfileVo{};
}

// The form over the factory repository of a signed-in client of the local service.
struct ServiceFormWorld
{
    // Declared first and so destroyed last: the repository is built on this fixture's client, and
    // the controller, as the last member, goes before it.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;
    std::unique_ptr<DesktopProjectPaymentController> controller;

    ServiceFormWorld()
    {
        ProjectPaymentRoutesSeed seed;
        // The order counts: createsAndUpdatesThroughTheService picks methods by position, index 0
        // for the bank transfer and index 1 for cash.
        seed.dictionaries["erp_payment_method"] = {
            {{"dictValue", "bank_transfer"}, {"dictLabel", "银行转账"}},
            {{"dictValue", "cash"}, {"dictLabel", "现金"}}};
        // A tree with two children under one root. The path label "总部 / 工程部", expected later, is
        // not in the seed; it comes from joining the labels on the way down.
        seed.departments = ServiceBody::parse(
            R"([{"id":1,"label":"总部","children":[{"id":12,"label":"财务部"},{"id":13,"label":"工程部"}]}])");
        // The record that the service test loads and updates. Its "back" approval status has to
        // come out again in the update request.
        seed.payments = {{{"paymentId", 42},
                          {"projectId", "1001"},
                          {"paymentAmount", 1200.5},
                          {"paymentMethod", "bank_transfer"},
                          {"payeeName", "张三"},
                          {"submitDate", "2026-03-01 09:30:00"},
                          {"status", "draft"},
                          {"approveStatus", "back"}}};
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        files = installFileRoutes(fixture.service);
        fixture.signIn();
        auto repository = std::make_shared<ProjectPaymentRepository>(*fixture.client);
        DesktopProjectPaymentControllerOptions options;
        // The lambda holds its own shared pointer to the repository, so uploads stay possible for
        // as long as the options are kept.
        options.attachmentUploader = [repository](UploadResult entry) {
            return repository->uploadAttachment(entry.localPath.trimmed(), entry.name);
        };
        // The profile names a department but gives no id, so the form has to find "工程部" by name in
        // the tree the service returns.
        options.loadProfile = []() -> QCoro::Task<ProfileVo> {
            SharedResult<ProfileVo> reply;
            reply.setValue(profileOf(std::nullopt, QStringLiteral("工程部")));
            return awaitHeldReply(reply);
        };
        controller = std::make_unique<DesktopProjectPaymentController>(
            new ProjectPaymentController(repository), std::move(options));
    }
};

} // namespace

// Gives attachment lists a meta type for QtTest's data tables; saveChecks and
// resubmitRefusalsAreStateErrors use such a list as a column.
Q_DECLARE_METATYPE(QList<DesktopPaymentAttachment>)

class TestProjectPaymentFormController final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs private slots as tests. A slot ending in _data is called before its partner to
    // fill the table, and the partner then runs once per row, so both names must change together.
    void settings_data();
    void settings();
    void optionListsLoadOnceUnlessEmpty();
    void paymentMethodPolicy_data();
    void paymentMethodPolicy();
    void buildDraft_data();
    void buildDraft();
    void buildDraftKeepsTheEditedIdentity();
    void validationNamesTheFirstFailingField_data();
    void validationNamesTheFirstFailingField();
    void defaultDepartment_data();
    void defaultDepartment();
    void saveChecks_data();
    void saveChecks();
    void resubmitRefusalsAreStateErrors_data();
    void resubmitRefusalsAreStateErrors();
    void secondSubmitWhileOneRunsIsRefused();
    void updateRefusesWhileSavingAndWhenClosed();
    void delegateUploadsPendingEntriesThenSaves();
    void prepareAttachmentsReportsEachUpload();
    void editLoadMirrorsTheStoredRecord();
    void editLoadFailureIsPassedOn();
    void createsAndUpdatesThroughTheService();
};

// Only an explicit "optional" lifts the requirement. A missing setting and one that fails to load
// both count as required, so a settings failure cannot loosen the form.
void TestProjectPaymentFormController::settings_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<bool>("required");
    QTest::newRow("no setting") << Setting::none << true;
    QTest::newRow("optional") << Setting::yes << false;
    QTest::newRow("not optional") << Setting::no << true;
    QTest::newRow("failing setting") << Setting::failing << true;
}

void TestProjectPaymentFormController::settings()
{
    QFETCH(Setting, setting);
    PaymentFormWorld world;
    // One table drives both settings, since attachments and remark are expected to read their
    // setting by the same rule.
    world.options.attachmentOptional = settingOf(setting);
    world.options.remarkOptional = settingOf(setting);
    DesktopProjectPaymentController &form = world.make();
    QTEST(form.requiresAttachments(), "required");
    QTEST(form.requiresRemark(), "required");
}

// Covers when an option list is fetched again and what a failed fetch leaves behind, judged by the
// calls the gateway logged.
void TestProjectPaymentFormController::optionListsLoadOnceUnlessEmpty()
{
    PaymentFormWorld world;
    const QString methods = QStringLiteral("erp_payment_method");
    const QString stages = QStringLiteral("erp_project_payment_stage");
    world.gateway->dicts[methods].value = {{QStringLiteral("cash"), QStringLiteral("现金"), {}, {}}};
    // Departments are set to fail here, while payment stages get no entries at all, which gives
    // the empty list asked for twice below.
    world.gateway->departments.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("部门加载失败")));
    DesktopProjectPaymentController &form = world.make();
    int notifications = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&notifications] { ++notifications; });

    QVERIFY(awaitOutcome(form.loadPaymentMethods()).done);
    QVERIFY(awaitOutcome(form.loadPaymentMethods()).done);
    // The second call finds a filled list and must not go back to the gateway.
    QCOMPARE(world.gateway->count(QStringLiteral("loadDict:") + methods), 1);
    QCOMPARE(form.paymentMethods(),
             QList<DesktopPaymentOption>{option(QStringLiteral("cash"), QStringLiteral("现金"))});
    // Counted over both calls: the repeat must stay silent too, or listeners would redraw for a
    // list that did not change.
    QCOMPARE(notifications, 2);

    // An empty list is asked again; a failure leaves the list and clears the flag without a report.
    QVERIFY(awaitOutcome(form.loadPaymentTypes()).done);
    // Remembering an empty answer as loaded would leave the user without choices until the form is
    // reopened, so the count below must reach 2.
    QVERIFY(awaitOutcome(form.loadPaymentTypes()).done);
    QCOMPARE(world.gateway->count(QStringLiteral("loadDict:") + stages), 2);
    const Outcome<void> failed = awaitOutcome(form.loadDepartments());
    QVERIFY(failed.done);
    // The gateway's exception is swallowed by the load, so a caller sees a finished task and has
    // to look at the list itself.
    QVERIFY(!failed.error);
    QVERIFY(form.departments().isEmpty());
    // The flag has to be cleared on the failure path as well, otherwise the form would show the
    // department list as loading for good.
    QVERIFY(!form.delegate().isLoadingDeptOptions());

    QVERIFY(awaitOutcome(form.loadSuppliers()).done);
    // The keyword stands between the first two colons. It is empty here because loadSuppliers
    // takes none, while the project search below puts "滨江" in that place.
    QVERIFY(world.gateway->log.contains(QStringLiteral("loadSuppliers::1:50")));
    QVERIFY(awaitOutcome(form.searchProjects(QStringLiteral("滨江"))).done);
    QVERIFY(world.gateway->log.contains(QStringLiteral("loadProjects:滨江:1:50")));
}

// The last two columns are the expected policy: whether a supplier must be chosen, and whether the
// payment counts as a full payment without the user picking a stage.
void TestProjectPaymentFormController::paymentMethodPolicy_data()
{
    QTest::addColumn<bool>("byValue");
    QTest::addColumn<bool>("hasOption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("requiresSupplier");
    QTest::addColumn<bool>("derivedFull");
    QTest::newRow("no option") << false << false << QString() << QString() << false << false;
    QTest::newRow("credit") << false << true << QStringLiteral("credit") << QStringLiteral("集采赊账") << true
                            << false;
    QTest::newRow("cash") << false << true << QStringLiteral("cash") << QStringLiteral("现金") << false
                          << true;
    // The value "other_code" says nothing about the policy, so with byValue off the label alone
    // must lead to the full payment.
    QTest::newRow("reserve label wins")
        << false << true << QStringLiteral("other_code") << QStringLiteral("备用金支付") << false << true;
    // The same option as in the row above with only byValue switched on; the result flips because
    // the label no longer counts.
    QTest::newRow("by value ignores the label")
        << true << true << QStringLiteral("other_code") << QStringLiteral("备用金支付") << false << false;
    QTest::newRow("bank transfer") << true << true << QStringLiteral("bank_transfer")
                                   << QStringLiteral("转账") << false << false;
}

void TestProjectPaymentFormController::paymentMethodPolicy()
{
    QFETCH(bool, byValue);
    QFETCH(bool, hasOption);
    QFETCH(QString, value);
    QFETCH(QString, label);
    PaymentFormWorld world;
    world.options.methodPolicyByValue = byValue;
    DesktopProjectPaymentController &form = world.make();
    // hasOption keeps "nothing chosen" apart from an option with empty texts, as the policy must
    // also answer for nullopt.
    const DesktopProjectPaymentMethodPolicy &policy =
        form.paymentMethodPolicy(hasOption ? std::optional(option(value, label)) : std::nullopt);
    QTEST(policy.requiresSupplier(), "requiresSupplier");
    QTEST(policy.showsDerivedFullPayment(), "derivedFull");
}

// The first four columns are input and the rest, from stage on, are the expected body fields. The
// form values not listed here are the same for all rows, so a difference in the result comes from
// these four.
void TestProjectPaymentFormController::buildDraft_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("supplierHasBank");
    QTest::addColumn<QString>("invoiceStatus");
    QTest::addColumn<QString>("deptPath");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("supplierId");
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("invoiceType");
    QTest::addColumn<QString>("taxRate");
    QTest::addColumn<QString>("deptName");

    // The form holds stage "progress" and supplier "s1", yet the body gets "all_issued" and no
    // supplier: cash replaces the chosen stage and ignores a supplier that is still filled in.
    QTest::newRow("cash derives the full payment")
        << QStringLiteral("cash") << true << QStringLiteral("issued") << QStringLiteral("总部 / 财务部")
        << QStringLiteral("all_issued") << QStringLiteral("N") << absentMark << QStringLiteral("手输银行")
        << QStringLiteral("vat_special") << QStringLiteral("13") << QStringLiteral("总部 / 财务部");
    // For credit the bank data belongs to the supplier. If the supplier has none, the field stays
    // absent rather than taking the typed "手输银行", which would pair one party's name with another's
    // account.
    QTest::newRow("credit takes the supplier without bank data")
        << QStringLiteral("credit") << false << QStringLiteral("unissued") << QString()
        << QStringLiteral("progress") << QStringLiteral("Y") << QStringLiteral("s1") << absentMark
        << QStringLiteral("vat_special") << QStringLiteral("13") << QStringLiteral("财务部");
    QTest::newRow("credit takes the supplier's bank")
        << QStringLiteral("credit") << true << QStringLiteral("unissued") << QString()
        << QStringLiteral("progress") << QStringLiteral("Y") << QStringLiteral("s1")
        << QStringLiteral("招商银行") << QStringLiteral("vat_special") << QStringLiteral("13")
        << QStringLiteral("财务部");
    // Two leftovers are cleaned up at once. The supplier is dropped because a transfer does not
    // use one, and the chosen "vat_special" and "13" become "not_required" and "none" because of
    // the invoice status.
    QTest::newRow("transfer drops a leftover supplier")
        << QStringLiteral("bank_transfer") << true << QStringLiteral("not_required") << QString()
        << QStringLiteral("progress") << QStringLiteral("N") << absentMark << QStringLiteral("手输银行")
        << QStringLiteral("not_required") << QStringLiteral("none") << QStringLiteral("财务部");
}

void TestProjectPaymentFormController::buildDraft()
{
    QFETCH(QString, method);
    QFETCH(bool, supplierHasBank);
    QFETCH(QString, invoiceStatus);
    QFETCH(QString, deptPath);
    PaymentFormWorld world;
    // With the policy read from the value, the test can pass the method code as its own label
    // without affecting the outcome.
    world.options.methodPolicyByValue = true;
    DesktopProjectPaymentController &form = world.make();

    // Everything is filled in on purpose, including fields that the chosen method must not use, so
    // the test shows what buildDraft removes as well as what it copies.
    DesktopProjectPaymentFormValues values;
    values.project = DesktopProjectPaymentProject{QStringLiteral("p1"),       QStringLiteral("XM-001"),
                                                  QStringLiteral("滨江改造"), QStringLiteral("华东建设"),
                                                  QStringLiteral("王经理"),   QStringLiteral("m1"),
                                                  QStringLiteral("李工")};
    values.amount = QStringLiteral(" 1200.50 ");
    values.paymentMethod = option(method, method);
    values.paymentStage = option(QStringLiteral("progress"), QStringLiteral("进度款"));
    // An empty deptPath column becomes nullopt here, which makes deptName fall back to the label
    // "财务部"; otherwise the whole path is written.
    values.department = option(QStringLiteral("d2"), QStringLiteral("财务部"),
                               deptPath.isEmpty() ? std::nullopt : std::optional(deptPath));
    values.supplier =
        DesktopPaymentSupplier{QStringLiteral("s1"), QStringLiteral("集采供应商甲"),
                               supplierHasBank ? std::optional(QStringLiteral("招商银行")) : std::nullopt,
                               supplierHasBank ? std::optional(QStringLiteral("6222")) : std::nullopt};
    values.payeeName = QStringLiteral("张三");
    values.bankName = QStringLiteral("手输银行");
    values.bankAccount = QStringLiteral("9999");
    values.invoiceStatus = option(invoiceStatus, invoiceStatus);
    values.invoiceType = option(QStringLiteral("vat_special"), QStringLiteral("专票"));
    values.taxRate = option(QStringLiteral("13"), QStringLiteral("13%"));
    values.remark = QStringLiteral("备注");
    values.submitDate = QDateTime(QDate(2024, 5, 1), QTime(9, 30));

    const ErpProjectPaymentBo body = form.buildDraft(values).body;
    QTEST(shown(body.paymentStage), "stage");
    QTEST(body.centralSupplierFlag, "flag");
    QTEST(shown(body.supplierId), "supplierId");
    QTEST(shown(body.bankName), "bankName");
    QTEST(shown(body.invoiceType), "invoiceType");
    QTEST(shown(body.taxRate), "taxRate");
    QTEST(shown(body.deptName), "deptName");
    // buildDraft passes the amount on with its spaces. Trimming happens later on the way to the
    // service, where the last test sees " 12.50 " arrive as "12.50".
    QCOMPARE(body.paymentAmount, QStringLiteral(" 1200.50 "));
    QCOMPARE(body.projectNameSnapshot, std::optional(QStringLiteral("滨江改造")));
    QCOMPARE(body.projectManagerNameSnapshot, std::optional(QStringLiteral("李工")));
    // A new payment has no id because values.editing is unset, and the attachment field stays
    // empty until a save fills it from the uploaded ids.
    QVERIFY(!body.paymentId);
    QVERIFY(!body.attachmentUrl);
}

// When a stored payment is edited, its id and both statuses come from the old draft, while the
// fields on the form, such as the remark, come from the new values.
void TestProjectPaymentFormController::buildDraftKeepsTheEditedIdentity()
{
    PaymentFormWorld world;
    DesktopProjectPaymentController &form = world.make();
    DesktopProjectPaymentDraft edited;
    edited.body.paymentId = QStringLiteral("5101");
    edited.body.status = QStringLiteral("draft");
    edited.body.approveStatus = QStringLiteral("back");
    edited.body.remark = QStringLiteral("旧备注");
    DesktopProjectPaymentFormValues values;
    values.editing = edited;
    values.remark = QStringLiteral("新备注");

    const ErpProjectPaymentBo body = form.buildDraft(values).body;
    QCOMPARE(body.paymentId, std::optional(QStringLiteral("5101")));
    QCOMPARE(body.status, std::optional(QStringLiteral("draft")));
    QCOMPARE(body.approveStatus, std::optional(QStringLiteral("back")));
    QCOMPARE(body.remark, std::optional(QStringLiteral("新备注")));
    // Nothing was chosen for stage or date, so the body leaves them unset instead of inventing a
    // default. A save of this draft would be refused for its invalid date.
    QVERIFY(!body.paymentStage);
    QVERIFY(!body.submitDate.isValid());
}

// "change" holds words separated by spaces, each altering one thing in an otherwise complete form.
// "project", "stage", "taxRate", "remark" and "attachments" take a field away, while "cash",
// "credit" and "notRequired" swap a choice. A field of -1 means no error is expected.
void TestProjectPaymentFormController::validationNamesTheFirstFailingField_data()
{
    using Field = DesktopProjectPaymentField;
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("complete") << "" << -1 << "";
    QTest::newRow("no project") << "project" << int(Field::project) << "请选择项目";
    QTest::newRow("no stage") << "stage" << int(Field::paymentStage) << "请选择付款类型";
    // The missing stage is harmless here because cash derives it, as buildDraft shows with
    // "all_issued".
    QTest::newRow("cash needs no stage") << "stage cash" << -1 << "";
    QTest::newRow("credit without supplier") << "credit" << int(Field::supplier) << "请选择集采供应商";
    QTest::newRow("no tax rate") << "taxRate" << int(Field::invoice) << "请选择发票类型和税点";
    // Without a needed invoice the missing tax rate must not count, although the same gap fails in
    // the row above.
    QTest::newRow("no invoice needed, no tax rate") << "taxRate notRequired" << -1 << "";
    QTest::newRow("blank remark") << "remark" << int(Field::remark) << "请输入备注信息";
    QTest::newRow("no attachment") << "attachments" << int(Field::attachments) << "请上传附件";
}

void TestProjectPaymentFormController::validationNamesTheFirstFailingField()
{
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(QString, message);
    // Skipping empty parts turns the "" of the complete row into an empty list.
    const QStringList changes = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PaymentFormWorld world;
    world.options.methodPolicyByValue = true;
    DesktopProjectPaymentController &form = world.make();
    // Department, supplier and submit date are never set in this test. The complete row therefore
    // also shows that validation does not ask for a date, which submit and update check
    // themselves, and the credit row fails simply because no supplier is there.
    DesktopProjectPaymentFormValues values;
    if (!changes.contains(QStringLiteral("project"))) {
        values.project = DesktopProjectPaymentProject{QStringLiteral("p1"),       QStringLiteral("XM-001"),
                                                      QStringLiteral("滨江改造"), QStringLiteral("华东建设"),
                                                      QStringLiteral("王经理"),   QStringLiteral("m1"),
                                                      QStringLiteral("李工")};
    }
    values.amount = QStringLiteral("1200.50");
    values.paymentMethod = changes.contains(QStringLiteral("cash"))
                               ? option(QStringLiteral("cash"), QStringLiteral("现金"))
                           : changes.contains(QStringLiteral("credit"))
                               ? option(QStringLiteral("credit"), QStringLiteral("集采赊账"))
                               : option(QStringLiteral("bank_transfer"), QStringLiteral("转账"));
    if (!changes.contains(QStringLiteral("stage"))) {
        values.paymentStage = option(QStringLiteral("progress"), QStringLiteral("进度款"));
    }
    values.payeeName = QStringLiteral("张三");
    values.invoiceStatus = changes.contains(QStringLiteral("notRequired"))
                               ? option(QStringLiteral("not_required"), QStringLiteral("无需"))
                               : option(QStringLiteral("issued"), QStringLiteral("已开"));
    values.invoiceType = option(QStringLiteral("normal"), QStringLiteral("普票"));
    if (!changes.contains(QStringLiteral("taxRate"))) {
        values.taxRate = option(QStringLiteral("13"), QStringLiteral("13%"));
    }
    // A single space rather than an empty text, so the row fails only if validation ignores blanks
    // around the remark.
    values.remark =
        changes.contains(QStringLiteral("remark")) ? QStringLiteral(" ") : QStringLiteral("五月进度");
    QList<DesktopPaymentAttachment> attachments;
    if (!changes.contains(QStringLiteral("attachments"))) {
        attachments.append(uploaded(QStringLiteral("oss-1")));
    }
    const FieldErrors<DesktopProjectPaymentField> errors = form.validation(values, attachments);
    // One broken rule must give exactly one entry; a second one would mean that the change also
    // upset an unrelated field.
    QCOMPARE(errors.size(), field < 0 ? 0 : 1);
    if (field >= 0) {
        QCOMPARE(int(errors.first()->first), field);
        QCOMPARE(errors.firstMessage(), std::optional<QString>(message));
    }
}

// Rows are matched against three departments: d2 and d3 are both called "财务部" under different
// parents, and d4 is the single "工程部".
void TestProjectPaymentFormController::defaultDepartment_data()
{
    QTest::addColumn<bool>("profileFails");
    QTest::addColumn<QString>("deptId");
    QTest::addColumn<QString>("deptName");
    QTest::addColumn<QString>("expected");
    // The name alone would be ambiguous between d2 and d3, so getting d3 proves that the id was
    // used first.
    QTest::newRow("id wins over names")
        << false << QStringLiteral("d3") << QStringLiteral("财务部") << QStringLiteral("d3");
    // d9 is not in the list, so the lookup moves on to the name. That name has blanks around it
    // and matches d4 only after trimming, by its path label.
    QTest::newRow("unknown id falls back to a unique name")
        << false << QStringLiteral("d9") << QStringLiteral(" 总部 / 工程部 ") << QStringLiteral("d4");
    QTest::newRow("name by path label")
        << false << QString() << QStringLiteral("总部 / 工程部") << QStringLiteral("d4");
    // Both d2 and d3 fit, and the form must leave the choice to the user rather than take the
    // first match.
    QTest::newRow("two departments carry the name")
        << false << QString() << QStringLiteral("财务部") << absentMark;
    QTest::newRow("no name") << false << QString() << QStringLiteral("  ") << absentMark;
    QTest::newRow("profile fails") << true << QStringLiteral("d3") << QString() << absentMark;
}

void TestProjectPaymentFormController::defaultDepartment()
{
    QFETCH(bool, profileFails);
    QFETCH(QString, deptId);
    QFETCH(QString, deptName);
    PaymentFormWorld world;
    world.gateway->departments.value = {{QStringLiteral("d2"), QStringLiteral("财务部"),
                                         QStringLiteral("总部"), QStringLiteral("总部 / 财务部")},
                                        {QStringLiteral("d3"), QStringLiteral("财务部"),
                                         QStringLiteral("分部"), QStringLiteral("分部 / 财务部")},
                                        {QStringLiteral("d4"), QStringLiteral("工程部"),
                                         QStringLiteral("总部"), QStringLiteral("总部 / 工程部")}};
    // Empty columns become nullopt, so "no id" is tested as a missing field and not as an empty
    // id.
    const ProfileVo profile = profileOf(deptId.isEmpty() ? std::nullopt : std::optional(deptId),
                                        deptName.isEmpty() ? std::nullopt : std::optional(deptName));
    if (profileFails) {
        world.options.loadProfile = &failingProfile;
    } else {
        // The lambda is not a coroutine itself; it fills the reply and returns the task from
        // awaitHeldReply. Profile is captured by copy, so the loader does not depend on this
        // block's variables.
        world.options.loadProfile = [profile]() -> QCoro::Task<ProfileVo> {
            SharedResult<ProfileVo> reply;
            reply.setValue(profile);
            return awaitHeldReply(reply);
        };
    }
    DesktopProjectPaymentController &form = world.make();
    const Outcome<std::optional<DesktopPaymentOption>> outcome = awaitOutcome(form.loadDefaultDepartment());
    QVERIFY(outcome.done);
    // Holds for the failing profile too: a default is a convenience, so its failure must end as
    // "no department" and not as an error on the form.
    QVERIFY(!outcome.error);
    // Two optionals are nested: the outer one says the call returned a value, the inner one
    // whether a department was found.
    QTEST(outcome.value->has_value() ? (*outcome.value)->value : absentMark, "expected");
}

// "writes" is the number of calls expected to reach the gateway. It is 0 where the form refuses by
// itself and 1 where the request is sent, even if the service then rejects it.
void TestProjectPaymentFormController::saveChecks_data()
{
    QTest::addColumn<bool>("dated");
    QTest::addColumn<Setting>("attachmentOptional");
    QTest::addColumn<QList<DesktopPaymentAttachment>>("attachments");
    QTest::addColumn<QString>("writeFailure");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("writes");

    const QList<DesktopPaymentAttachment> one{uploaded(QStringLiteral("f1"))};
    const QList<DesktopPaymentAttachment> waiting{
        uploaded(QStringLiteral("f1")), pending(QStringLiteral("/tmp/b.pdf"), QStringLiteral("b.pdf"))};
    // Date and attachments are both missing, so the message shows which check runs first.
    QTest::newRow("no date comes first") << false << Setting::none << QList<DesktopPaymentAttachment>{}
                                         << QString() << false << QStringLiteral("请选择提交日期") << 0;
    QTest::newRow("attachments required") << true << Setting::none << QList<DesktopPaymentAttachment>{}
                                          << QString() << false << QStringLiteral("请上传附件") << 0;
    QTest::newRow("failing setting requires them")
        << true << Setting::failing << QList<DesktopPaymentAttachment>{} << QString() << false
        << QStringLiteral("请上传附件") << 0;
    // Optional means the list may be empty, not that an unfinished entry may be left out. One
    // finished file beside it does not help.
    QTest::newRow("one still pending")
        << true << Setting::yes << waiting << QString() << false << QStringLiteral("请等待附件上传完成") << 0;
    QTest::newRow("optional and none")
        << true << Setting::yes << QList<DesktopPaymentAttachment>{} << QString() << true << QString() << 1;
    QTest::newRow("uploaded") << true << Setting::none << one << QString() << true << QString() << 1;
    // The gateway's message must reach the result unchanged, and as a failed result rather than an
    // exception.
    QTest::newRow("service refuses") << true << Setting::none << one << QStringLiteral("预算不足") << false
                                     << QStringLiteral("预算不足") << 1;
}

void TestProjectPaymentFormController::saveChecks()
{
    QFETCH(bool, dated);
    QFETCH(Setting, attachmentOptional);
    QFETCH(QList<DesktopPaymentAttachment>, attachments);
    QFETCH(QString, writeFailure);
    QFETCH(int, writes);
    // Each row runs once for submit and once for update, since both are expected to apply the same
    // checks and give the same messages.
    for (const bool updating : {false, true}) {
        // A new world per pass keeps the recorded writes of the submit pass out of the update
        // pass.
        PaymentFormWorld world;
        world.options.attachmentOptional = settingOf(attachmentOptional);
        if (!writeFailure.isEmpty()) {
            world.gateway->writeFailure = std::make_exception_ptr(ApiException(writeFailure));
        }
        DesktopProjectPaymentController &form = world.make();
        DesktopProjectPaymentDraft draft = datedDraft();
        if (!dated) {
            draft.body.submitDate = QDateTime();
        }
        const Outcome<DesktopPaymentSubmitResult> outcome =
            awaitOutcome(updating ? form.update(draft, attachments) : form.submit(draft, attachments));
        QVERIFY(outcome.done);
        QTEST(outcome.value->success, "success");
        QTEST(outcome.value->message, "message");
        // Both lists are checked so that a create sent as an update, or the reverse, fails as
        // well.
        QCOMPARE(world.gateway->submitted.size(), updating ? 0 : writes);
        QCOMPARE(world.gateway->updated.size(), updating ? writes : 0);
        if (writes == 1 && outcome.value->success && !attachments.isEmpty()) {
            const ErpProjectPaymentBo &sent =
                updating ? world.gateway->updated.constFirst() : world.gateway->submitted.constFirst();
            // The draft itself carried no attachment field; the save filled it with the ossId of
            // the finished upload.
            QCOMPARE(sent.attachmentUrl, std::optional(QStringLiteral("f1")));
        }
    }
}

// The same refusals as in saveChecks, but updateForResubmit reports them by throwing, because it
// returns no result that could carry a message.
void TestProjectPaymentFormController::resubmitRefusalsAreStateErrors_data()
{
    QTest::addColumn<QList<DesktopPaymentAttachment>>("attachments");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QList<DesktopPaymentAttachment>{} << QStringLiteral("请上传附件");
    QTest::newRow("pending") << QList<DesktopPaymentAttachment>{pending(QStringLiteral("/a"),
                                                                        QStringLiteral("a"))}
                             << QStringLiteral("请等待附件上传完成");
}

void TestProjectPaymentFormController::resubmitRefusalsAreStateErrors()
{
    QFETCH(QList<DesktopPaymentAttachment>, attachments);
    PaymentFormWorld world;
    DesktopProjectPaymentController &form = world.make();
    const Outcome<void> outcome = awaitOutcome(form.updateForResubmit(datedDraft(), attachments));
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    // The outcome stores the exception as a pointer, so it has to be thrown again to test its
    // type; another type lands in the last handler and fails the test.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const StateError &error) {
        QTEST(error.message(), "message");
    } catch (...) {
        QFAIL("not a state error");
    }
    // A refused resubmit must stop before the write, or the stored payment would change without
    // being resubmitted.
    QVERIFY(world.gateway->updated.isEmpty());
}

// Guards against double clicks: while one save is under way, another must end at once, without a
// second write and without spoiling the state of the first.
void TestProjectPaymentFormController::secondSubmitWhileOneRunsIsRefused()
{
    PaymentFormWorld world;
    // Writes stay open at the gateway until the test completes them, which keeps the first submit
    // running for as long as the checks need.
    world.gateway->holdWrites = true;
    DesktopProjectPaymentController &form = world.make();
    const QList<DesktopPaymentAttachment> files{uploaded(QStringLiteral("f1"))};
    // Shared because recordOutcome fills it in later, when the held write has been released.
    auto first = std::make_shared<Outcome<DesktopPaymentSubmitResult>>();
    QCoro::Task<void> running = recordOutcome(form.submit(datedDraft(), files), first);
    // The second submit may start only after the first has reached the gateway; otherwise the test
    // would not prove that the two overlap.
    QVERIFY(waitUntil([&] { return world.gateway->heldWrites.size() == 1; }));
    QVERIFY(form.isSubmitting());

    // Both entry points are tried: the delegate answers with false, the desktop form with a result
    // whose success is false.
    const Outcome<bool> second = awaitOutcome(form.delegate().submit(datedDraft().body, {}, {}));
    QCOMPARE(second.value, std::optional(false));
    const Outcome<DesktopPaymentSubmitResult> desktopSecond = awaitOutcome(form.submit(datedDraft(), files));
    QCOMPARE(desktopSecond.value->success, false);
    QCOMPARE(world.gateway->submitted.size(), 1);

    world.gateway->heldWrites.first().setDone();
    QVERIFY(waitUntil([&] { return first->done; }));
    QCOMPARE(first->value->success, true);
    // The refused calls in between must not have overwritten the state; it ends as the outcome of
    // the first submit.
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(form.delegate().formSubmitState()));
}

// Unlike submit, which answers false, the delegate's update throws, and the message tells a
// running save from a closed form.
void TestProjectPaymentFormController::updateRefusesWhileSavingAndWhenClosed()
{
    PaymentFormWorld world;
    world.gateway->holdWrites = true;
    DesktopProjectPaymentController &form = world.make();
    ProjectPaymentController &delegate = form.delegate();
    auto first = std::make_shared<Outcome<void>>();
    QCoro::Task<void> running = recordOutcome(delegate.update(datedDraft().body, {}, {}), first);
    QVERIFY(waitUntil([&] { return world.gateway->heldWrites.size() == 1; }));
    const Outcome<void> second = awaitOutcome(delegate.update(datedDraft().body, {}, {}));
    QCOMPARE(failureMessage(second.error), QStringLiteral("正在保存"));

    // Closing the form during the save leaves the running save to end quietly.
    form.dispose();
    // Released only after dispose, so the coroutine resumes on a closed form. That order is the
    // point of the test: the late reply must neither crash nor leave the task hanging.
    world.gateway->heldWrites.first().setDone();
    QVERIFY(waitUntil([&] { return first->done; }));
    // The delegate is still called after dispose, so closing marks it as closed but must not
    // delete it.
    const Outcome<void> closed = awaitOutcome(delegate.update(datedDraft().body, {}, {}));
    QCOMPARE(failureMessage(closed.error), QStringLiteral("表单已关闭"));
    const Outcome<bool> refused = awaitOutcome(delegate.submit(datedDraft().body, {}, {}));
    QCOMPARE(refused.value, std::optional(false));
    // The single update is the one started before closing; the refused calls added none.
    QCOMPARE(world.gateway->updated.size(), 1);
    QVERIFY(world.gateway->submitted.isEmpty());
}

// Uses the delegate directly, whose submit uploads the waiting entries itself, whereas the desktop
// submit refuses them.
void TestProjectPaymentFormController::delegateUploadsPendingEntriesThenSaves()
{
    PaymentFormWorld world;
    world.gateway->failingUploads = {QStringLiteral("/tmp/bad.pdf")};
    DesktopProjectPaymentController &form = world.make();
    ProjectPaymentController &delegate = form.delegate();
    QList<FormSubmitPhase> phases;
    QObject::connect(&delegate, &ChangeNotifier::changed, [&] {
        // The notifier carries no data, so the listener reads the state itself. States other than
        // running are skipped, which keeps the final success or failure out of the list.
        if (const auto *running = std::get_if<FormSubmitRunning>(&delegate.formSubmitState())) {
            phases.append(running->phase);
        }
    });
    QList<int> reported;
    const AttachmentsChanged onChanged = [&reported](const QList<UploadResult> &entries) {
        reported.append(static_cast<int>(entries.size()));
    };
    // One finished and one waiting entry, both with blanks around their key. The id has to appear
    // as "f1" and the path as "/tmp/b.pdf" in the checks below.
    const QList<UploadResult> entries{
        uploaded(QStringLiteral(" f1 ")).upload(),
        pending(QStringLiteral(" /tmp/b.pdf "), QStringLiteral("b.pdf")).upload()};
    const Outcome<bool> created = awaitOutcome(delegate.submit(datedDraft().body, entries, onChanged));
    QCOMPARE(created.value, std::optional(true));
    QVERIFY(world.gateway->log.contains(QStringLiteral("upload:/tmp/b.pdf:b.pdf")));
    // Ids are joined by commas in the order of the entries, with the new upload's id put in the
    // place of its waiting entry.
    QCOMPARE(world.gateway->submitted.constFirst().attachmentUrl,
             std::optional(QStringLiteral("f1,oss-b.pdf")));
    // One report for the one upload, and it hands over the whole list of two entries, not just the
    // one that changed.
    QCOMPARE(reported, QList<int>{2});
    // Submit announces saving before it finds something to upload, then switches to uploading and
    // back to saving for the write itself.
    QCOMPARE(phases, (QList<FormSubmitPhase>{FormSubmitPhase::saving, FormSubmitPhase::uploading,
                                             FormSubmitPhase::saving}));

    const QList<UploadResult> failing{
        pending(QStringLiteral("/tmp/bad.pdf"), QStringLiteral("bad.pdf")).upload()};
    const Outcome<bool> refused = awaitOutcome(delegate.submit(datedDraft().body, failing, onChanged));
    QCOMPARE(refused.value, std::optional(false));
    QCOMPARE(delegate.errorMessage(), std::optional(QStringLiteral("附件上传失败")));
    // Still the one write from the first submit: a failed upload has to stop the save, or the
    // payment would be stored without its document.
    QCOMPARE(world.gateway->submitted.size(), 1);
}

// Here uploads happen ahead of the save, through the uploader given in the options.
void TestProjectPaymentFormController::prepareAttachmentsReportsEachUpload()
{
    PaymentFormWorld world;
    auto sent = std::make_shared<QStringList>();
    // Paths are recorded to prove the upload order, and the returned id is built from the name, so
    // "b.pdf" must come back as "id-b.pdf".
    world.options.attachmentUploader = [sent](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        sent->append(entry.localPath);
        SharedResult<OssUploadResult> reply;
        reply.setValue(
            OssUploadResult{QStringLiteral("id-") + entry.name, QStringLiteral("https://oss/x"), entry.name});
        return awaitHeldReply(reply);
    };
    DesktopProjectPaymentController &form = world.make();
    QList<QList<DesktopPaymentAttachmentStatus>> reports;
    // Copies the statuses at the time of each call, so a later change to the list cannot alter an
    // earlier report.
    const DesktopPaymentAttachmentsChanged onChanged =
        [&reports](const QList<DesktopPaymentAttachment> &attachments) {
            QList<DesktopPaymentAttachmentStatus> statuses;
            for (const DesktopPaymentAttachment &attachment : attachments) {
                statuses.append(attachment.status);
            }
            reports.append(statuses);
        };
    const QList<DesktopPaymentAttachment> attachments{
        pending(QStringLiteral("/a.pdf"), QStringLiteral("a.pdf")),
        pending(QStringLiteral("/b.pdf"), QStringLiteral("b.pdf"))};
    const Outcome<QList<DesktopPaymentAttachment>> outcome =
        awaitOutcome(form.prepareAttachments(attachments, onChanged));
    QVERIFY(outcome.done);
    QCOMPARE(*sent, (QStringList{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));
    // Two waiting files give two reports, so a caller can update its view file by file instead of
    // waiting for the full batch.
    QCOMPARE(reports.size(), 2);
    QCOMPARE(outcome.value->size(), 2);
    QVERIFY(outcome.value->at(0).isReady());
    QCOMPARE(outcome.value->at(1).ossId, std::optional(QStringLiteral("id-b.pdf")));
    // The uploader from the options replaces the gateway's own upload, so the gateway must not see
    // a single call.
    QVERIFY(world.gateway->log.isEmpty());
}

void TestProjectPaymentFormController::editLoadMirrorsTheStoredRecord()
{
    PaymentFormWorld world;
    // Chosen to be awkward: id and amount are numbers, the date cannot be read and the supplier id
    // has blanks around it. Project client and supplier name are missing altogether.
    ErpProjectPaymentBo stored = ErpProjectPaymentBo::fromJson(JsonText::parse(QByteArray(R"({
        "paymentId": 5101, "projectId": "p1", "paymentAmount": 1200.5, "paymentMethod": "credit",
        "centralSupplierFlag": "Y", "payeeName": "集采供应商甲", "submitDate": "not a date",
        "projectNo": "XM-001", "projectNameSnapshot": "滨江改造", "supplierId": " s1 ",
        "bankName": "招商银行", "invoiceStatus": "issued", "attachmentUrl": "f1,f2",
        "status": "draft", "approveStatus": "back"})")));
    world.gateway->stored.value = stored;
    // The record names two files but the gateway returns one; the form is expected to show what it
    // was given.
    world.gateway->storedAttachments.value = {uploaded(QStringLiteral("f1")).upload()};
    DesktopProjectPaymentController &form = world.make();

    const Outcome<DesktopProjectPaymentEditData> outcome =
        awaitOutcome(form.loadForEdit(QStringLiteral("5101")));
    QVERIFY(outcome.done);
    QVERIFY(!outcome.error);
    const DesktopProjectPaymentEditData &data = *outcome.value;
    // The order is forced: the attachment request needs "f1,f2" from the record, so the record
    // must arrive first.
    QCOMPARE(world.gateway->log,
             (QStringList{QStringLiteral("loadForEdit:5101"), QStringLiteral("loadAttachments:f1,f2")}));
    QCOMPARE(data.draft.body, stored);
    QCOMPARE(data.attachments, QList<DesktopPaymentAttachment>{uploaded(QStringLiteral("f1"))});
    const DesktopProjectPaymentFormValues values = form.editValues(data);
    QCOMPARE(values.editing->body, stored);
    QCOMPARE(values.project->projectName, QStringLiteral("滨江改造"));
    // The record has no client name or supplier name, so these show as empty texts, while project
    // and supplier are still built from the parts that exist.
    QCOMPARE(values.project->clientName, QString());
    // Trimmed from " s1 "; the body above keeps the stored spelling, as the comparison with the
    // stored record shows.
    QCOMPARE(values.supplier->supplierId, QStringLiteral("s1"));
    QCOMPARE(values.supplier->supplierName, QString());
    QCOMPARE(values.supplier->bankName, std::optional(QStringLiteral("招商银行")));
    // An unreadable date becomes no date, which leaves the field empty for the user to fill in.
    QVERIFY(!values.submitDate);
    QCOMPARE(values.amount, QStringLiteral("1200.5"));

    // The unreadable stored date is not written back as "now".
    const Outcome<DesktopPaymentSubmitResult> saved =
        awaitOutcome(form.update(form.buildDraft(values), data.attachments));
    QCOMPARE(saved.value->message, QStringLiteral("请选择提交日期"));
    QVERIFY(world.gateway->updated.isEmpty());
}

void TestProjectPaymentFormController::editLoadFailureIsPassedOn()
{
    PaymentFormWorld world;
    world.gateway->stored.failure = std::make_exception_ptr(ApiException(QStringLiteral("付款单不存在")));
    DesktopProjectPaymentController &form = world.make();
    const Outcome<DesktopProjectPaymentEditData> outcome =
        awaitOutcome(form.loadForEdit(QStringLiteral("7")));
    QVERIFY(outcome.done);
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("付款单不存在"));
    // The exact log shows that no attachment request follows once the record itself could not be
    // loaded.
    QCOMPARE(world.gateway->log, QStringList{QStringLiteral("loadForEdit:7")});
}

// Repeats the main path over HTTP, where the request body is real JSON: choose options, upload a
// file, create a payment, then load record 42 and update it.
void TestProjectPaymentFormController::createsAndUpdatesThroughTheService()
{
    ServiceFormWorld world;
    DesktopProjectPaymentController &form = *world.controller;
    // Must come first, as the methods are later taken from the loaded list by index.
    QVERIFY(awaitOutcome(form.loadPaymentMethods()).done);
    const Outcome<std::optional<DesktopPaymentOption>> department =
        awaitOutcome(form.loadDefaultDepartment());
    QVERIFY(department.done);
    QVERIFY(department.value && department.value->has_value());
    // The profile gave just "工程部"; the path label shows that the option was taken from the
    // service's tree.
    QCOMPARE((*department.value)->pathLabel, std::optional(QStringLiteral("总部 / 工程部")));

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("invoice.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 invoice");
    // Closed before the upload so that the written bytes are flushed and the uploader can read the
    // complete file.
    file.close();
    // The callback is an empty function object, so prepareAttachments also has to work for a
    // caller who does not follow the progress.
    const Outcome<QList<DesktopPaymentAttachment>> prepared = awaitOutcome(form.prepareAttachments(
        {pending(file.fileName(), QStringLiteral("invoice.pdf"))}, DesktopPaymentAttachmentsChanged()));
    QVERIFY(prepared.done);
    QVERIFY2(!prepared.error, qPrintable(failureMessage(prepared.error)));
    QVERIFY(prepared.value->constFirst().isReady());

    DesktopProjectPaymentFormValues values;
    values.project = DesktopProjectPaymentProject{QStringLiteral("1001"),
                                                  QStringLiteral("XM1001"),
                                                  QStringLiteral("滨江改造"),
                                                  QString(),
                                                  QString(),
                                                  QString(),
                                                  QString()};
    values.amount = QStringLiteral(" 12.50 ");
    // Index 1 is cash. No stage is set in the values, so the "all_issued" checked below can only
    // have been derived from the method.
    values.paymentMethod = form.paymentMethods().at(1);
    values.department = *department.value;
    values.payeeName = QStringLiteral("张三");
    values.remark = QStringLiteral("首付款");
    values.submitDate = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
    const Outcome<DesktopPaymentSubmitResult> created =
        awaitOutcome(form.submit(form.buildDraft(values), *prepared.value));
    QVERIFY(created.done);
    QCOMPARE(created.value->message, QString());
    QVERIFY(created.value->success);
    QCOMPARE(world.routes->created().size(), std::size_t(1));
    const nlohmann::ordered_json sent = world.routes->created().front();
    // The amount travels as text, which keeps the trailing zero: " 12.50 " arrives as "12.50",
    // where a JSON number would lose it.
    QCOMPARE(QString::fromStdString(sent.at("paymentAmount").get<std::string>()), QStringLiteral("12.50"));
    QCOMPARE(QString::fromStdString(sent.at("paymentStage").get<std::string>()),
             QStringLiteral("all_issued"));
    QCOMPARE(QString::fromStdString(sent.at("deptName").get<std::string>()), QStringLiteral("总部 / 工程部"));
    // Ties the two steps together: the id that the upload returned is the one stored with the
    // payment.
    QCOMPARE(QString::fromStdString(sent.at("attachmentUrl").get<std::string>()),
             *prepared.value->constFirst().ossId);

    const Outcome<DesktopProjectPaymentEditData> loaded =
        awaitOutcome(form.loadForEdit(QStringLiteral("42")));
    QVERIFY(loaded.done);
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    // Setting the loaded draft as editing turns the next buildDraft into an edit, so id 42 and the
    // "back" status are carried over while the other values stay those of the form.
    values.editing = loaded.value->draft;
    // Takes the stored date in place of the one used for the new payment.
    values.submitDate = form.editValues(*loaded.value).submitDate;
    // Changing from cash to the bank transfer at index 0 ends the derived stage, and none was
    // chosen by hand.
    values.paymentMethod = form.paymentMethods().at(0);
    values.bankName = QStringLiteral("工行");
    const Outcome<DesktopPaymentSubmitResult> updated =
        awaitOutcome(form.update(form.buildDraft(values), *prepared.value));
    QVERIFY(updated.done);
    QCOMPARE(updated.value->message, QString());
    QCOMPARE(world.routes->updated().size(), std::size_t(1));
    const nlohmann::ordered_json stored = world.routes->updated().front();
    QCOMPARE(QString::fromStdString(stored.at("paymentId").get<std::string>()), QStringLiteral("42"));
    QCOMPARE(QString::fromStdString(stored.at("approveStatus").get<std::string>()), QStringLiteral("back"));
    QCOMPARE(QString::fromStdString(stored.at("bankName").get<std::string>()), QStringLiteral("工行"));
    // The key must be left out altogether: an absent stage is not sent as an empty text, and the
    // "all_issued" of the earlier cash payment must not linger.
    QVERIFY(!stored.contains("paymentStage"));
}

APP_TEST_GUILESS_MAIN(TestProjectPaymentFormController)

#include "test_project_payment_form_controller.moc"

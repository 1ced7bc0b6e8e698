/*
 * Drives the project form controller of the av domain against the routes of a fixture service.
 * init() seeds that service and signs in, controller() builds a form for creating or editing, and
 * the tests then load, submit or update and await the outcome. They check both ends: the state and
 * messages of the form, and what the service received. After a save that was confirmed or got no
 * answer the form refuses to save again; an answered refusal leaves it open.
 */
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "service/file_routes.h"
#include "service/project_form_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

class TestAvDesktopProjectEstablishController final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void partySwitchLoadsItsOptions();
    void opensStoredPeerProject();
    void createSendsTheChosenBranch();
    void typedAmountsFollowTheMoneyRule_data();
    void typedAmountsFollowTheMoneyRule();
    void confirmedUpdateLocks();
    void readBackDifferenceLocks();
    void refusedUpdateStaysOpen();
    void unansweredUpdateLocks();
    void unreadableStoredFinalPaymentTime();

private:
    std::unique_ptr<AvDesktopProjectEstablishController> controller(bool edit);
    DesktopProjectEstablishDraft draftFrom(const DesktopProjectEstablishEditData &data) const;
    // A new project of the first customer with one uploaded attachment and the amount as typed.
    Outcome<DesktopProjectEstablishSubmitResult> submitNewProject(const QString &amount);

    std::unique_ptr<ApiFixture> m_fixture;
    // Shared view of the installed routes: change() alters the stored projects, while avCreated()
    // and avUpdated() give the bodies received.
    std::shared_ptr<ProjectFormRoutesState> m_routes;
    std::shared_ptr<FileRoutesState> m_files;
};

// The service is made anew for each test, so changed seeds and faults do not carry over. f1 is the
// file that submitNewProject() attaches.
void TestAvDesktopProjectEstablishController::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    m_routes = installProjectFormRoutes(m_fixture->service);
    FileSeed files;
    files.files = {{"f1", "合同.pdf"}};
    m_files = installFileRoutes(m_fixture->service, files);
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
}

void TestAvDesktopProjectEstablishController::cleanup()
{
    m_fixture.reset();
}

// Creating and editing differ in the predicates handed to the transport: the first answers true
// for a new project and false for an edit, which passes a second one answering true. Each call
// makes its own session and transport, so a lock left by one form does not reach the next.
std::unique_ptr<AvDesktopProjectEstablishController>
TestAvDesktopProjectEstablishController::controller(bool edit)
{
    auto requester = std::make_shared<ApiClientAvFormRequester>(*m_fixture->client);
    auto session = AvFormTransportSession::over(requester, *m_fixture->scope(), m_fixture->registry);
    auto transport = edit ? std::make_shared<AvProjectFormTransport>(
                                session, [] { return false; }, std::function<bool()>([] { return true; }))
                          : std::make_shared<AvProjectFormTransport>(session, [] { return true; });
    return std::make_unique<AvDesktopProjectEstablishController>(transport, [] { return false; });
}

// Call it after a load that gave a draft. The result is a copy, so a test can edit it while the
// loaded data still goes to update() unchanged.
DesktopProjectEstablishDraft
TestAvDesktopProjectEstablishController::draftFrom(const DesktopProjectEstablishEditData &data) const
{
    return *data.draft;
}

// The switch to a peer company starts its own load: the test makes no second load call, yet one
// request reaches the invoice-profile route and its single option replaces the two clients.
void TestAvDesktopProjectEstablishController::partySwitchLoadsItsOptions()
{
    auto form = controller(false);
    awaitOutcome(form->loadClientOptions());
    // An option without a status does not contradict its list; a disabled one does.
    QCOMPARE(form->clientOptions().size(), 2);
    QCOMPARE(form->clientOptions().first().clientProfileId, QStringLiteral("18"));
    form->changeCompanyKind(true);
    QVERIFY(form->isPeerCompany());
    QVERIFY(waitUntil([&] { return !form->isLoadingClientOptions(); }));
    QCOMPARE(m_fixture->service.requestCount("GET", "/av/selector/invoice-profile/options"), 1u);
    QCOMPARE(form->clientOptions().size(), 1);
    QCOMPARE(form->clientOptions().first().clientName, QStringLiteral("同行一"));
    const auto request = m_fixture->service.requests("GET", "/av/selector/invoice-profile/options").front();
    QCOMPARE(request.queryValue("pageSize"), std::optional<std::string>("200"));
}

// The seed has to change before loadForEdit() reads project 700. The stored peer id makes the form
// take the peer kind by itself and load the peer options once.
void TestAvDesktopProjectEstablishController::opensStoredPeerProject()
{
    m_routes->change([](ProjectFormSeed &seed) {
        seed.avProjects["700"].erase("clientProfileId");
        seed.avProjects["700"]["peerProfileId"] = "28";
        seed.avProjects["700"]["peerName"] = "同行一";
        seed.avProjects["700"]["establishDate"] = "2025-03-01";
    });
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    QVERIFY(form->isPeerCompany());
    QCOMPARE(m_fixture->service.requestCount("GET", "/av/selector/invoice-profile/options"), 1u);
    QCOMPARE(loaded.value->draft->client->clientProfileId, QStringLiteral("28"));
    // The stored text 2025-03-01 has no time and is not taken as midnight; the draft stays without
    // a date, and validate() then asks for a valid date and time.
    QVERIFY(!loaded.value->draft->establishDate);
    QCOMPARE(form->projectManagerName(), QStringLiteral("李工"));
    const auto validation = form->validate(draftFrom(*loaded.value), loaded.value->attachments);
    QCOMPARE(validation.messageOf(DesktopProjectEstablishField::establishDate),
             std::optional<QString>("请填写有效日期时间"));
}

// loadClientOptions() must finish before the draft is filled, because the client is the first
// option of that list, and first() needs a list that is not empty.
Outcome<DesktopProjectEstablishSubmitResult>
TestAvDesktopProjectEstablishController::submitNewProject(const QString &amount)
{
    auto form = controller(false);
    awaitOutcome(form->loadCurrentUser());
    awaitOutcome(form->loadClientOptions());
    DesktopProjectEstablishDraft draft;
    draft.projectName = QStringLiteral("新项目");
    draft.client = form->clientOptions().first();
    draft.clientPrincipal = QStringLiteral("赵");
    draft.establishDate = ErpDateTime::localMidnight(QDate(2025, 1, 5));
    draft.entryDate = draft.establishDate;
    draft.exitDate = ErpDateTime::localMidnight(QDate(2025, 2, 5));
    draft.initialProjectAmount = amount;
    // The row describes a finished upload, and its id matches the file seeded in init().
    DesktopProjectAttachment row;
    row.id = QStringLiteral("f1");
    row.ossId = QStringLiteral("f1");
    row.status = DesktopProjectAttachmentStatus::success;
    return awaitOutcome(form->submit(draft, {row}, {}));
}

// A customer project sends the client id together with an empty peerName, not a missing key. The
// amount leaves as a JSON number and the date as local time with a blank before the hour. The
// draft never sets the manager name that appears in the body.
void TestAvDesktopProjectEstablishController::createSendsTheChosenBranch()
{
    const auto result = submitNewProject(QStringLiteral("12.35"));
    QVERIFY2(result.value && result.value->success, qPrintable(result.value->message.value_or(QString())));
    const auto body = m_routes->avCreated().front();
    QCOMPARE(body.at("clientProfileId").get<std::string>(), std::string("18"));
    QCOMPARE(body.at("peerName").get<std::string>(), std::string(""));
    QCOMPARE(body.at("establishDate").get<std::string>(), std::string("2025-01-05 00:00:00"));
    QCOMPARE(body.at("initialProjectAmount").get<double>(), 12.35);
    QCOMPARE(body.at("projectManagerName").get<std::string>(), std::string("管理员"));
}

void TestAvDesktopProjectEstablishController::typedAmountsFollowTheMoneyRule_data()
{
    QTest::addColumn<QString>("typed");
    // The amount sent; -1 when the form refuses the text on its amount field.
    QTest::addColumn<double>("sent");
    // The refusal: the form's own text, which names both rules it holds, unless the amount breaks
    // another one.
    QTest::addColumn<QString>("message");
    const QString own = QStringLiteral("初始立项金额须为有效正数，保留两位小数");
    QTest::newRow("cents") << "1200.50" << 1200.5 << "";
    QTest::newRow("grouped") << "1,280.50" << 1280.5 << "";
    // Three decimals are refused, not rounded to two.
    QTest::newRow("sub-cent") << "12.345" << -1.0 << own;
    // Above zero as typed, but 0.00 at two decimals.
    QTest::newRow("rounds to zero") << "0.004" << -1.0 << own;
    QTest::newRow("thirty digits") << "123456789012345678901234567890" << -1.0
                                   << "初始立项金额最多 15 位有效数字";
    QTest::newRow("negative") << "-1" << -1.0 << own;
}

// What the user types follows the money rule every money input shares, whatever the draft's body
// would round it to.
void TestAvDesktopProjectEstablishController::typedAmountsFollowTheMoneyRule()
{
    QFETCH(QString, typed);
    QFETCH(double, sent);
    QFETCH(QString, message);
    const auto result = submitNewProject(typed);
    QVERIFY(result.value);
    if (sent < 0) {
        QVERIFY(!result.value->success);
        QVERIFY(result.value->validation);
        QCOMPARE(result.value->validation->messageOf(DesktopProjectEstablishField::initialProjectAmount),
                 std::optional<QString>(message));
        // The form refuses before sending, so no project reached the create route.
        QVERIFY(m_routes->avCreated().empty());
        return;
    }
    QVERIFY2(result.value->success, qPrintable(result.value->message.value_or(QString())));
    QCOMPARE(m_routes->avCreated().front().at("initialProjectAmount").get<double>(), sent);
}

// A confirmed save locks the form. A second update() gives the lock message instead of sending, so
// one update is recorded, and loadForEdit() is refused with a text of its own.
void TestAvDesktopProjectEstablishController::confirmedUpdateLocks()
{
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    const auto result =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value));
    QVERIFY2(result.value->success, qPrintable(result.value->message.value_or(QString())));
    QCOMPARE(form->lockMessage(), std::optional<QString>("项目已保存，请关闭表单并查看最新结果"));
    const auto again =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value));
    QCOMPARE(again.value->message, std::optional<QString>("项目已保存，请关闭表单并查看最新结果"));
    QCOMPARE(m_routes->avUpdated().size(), 1u);
    QCOMPARE(failureMessage(awaitOutcome(form->loadForEdit(QStringLiteral("700"))).error),
             QStringLiteral("请关闭表单后重新查看原项目"));
}

// The seed flag lets the save go through but keeps the old record. The form reads the project
// back, finds the old name where the draft had a new one, and reports the difference.
void TestAvDesktopProjectEstablishController::readBackDifferenceLocks()
{
    m_routes->change([](ProjectFormSeed &seed) { seed.avSaveKeepsStoredRecord = true; });
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    DesktopProjectEstablishDraft draft = draftFrom(*loaded.value);
    draft.projectName = QStringLiteral("改名");
    const auto result = awaitOutcome(form->update(draft, loaded.value->attachments, {}, *loaded.value));
    QCOMPARE(result.value->message,
             std::optional<QString>("项目已保存，但回读与提交不一致，请重新查看原项目并核实，勿重复保存"));
}

// A refusal that was answered sets no lock, so the user may try again. The fault hits one request,
// which is why the retry succeeds without clearing it.
void TestAvDesktopProjectEstablishController::refusedUpdateStaysOpen()
{
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    m_fixture->service.fault("PUT", "/av/project/save", Fault::envelopeCode(500, "已被锁定"));
    const auto result =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value));
    QCOMPARE(result.value->message,
             std::optional<QString>("ApiException: 已被锁定 (statusCode: null, code: 500)"));
    QVERIFY(!form->lockMessage());
    const auto retried =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value));
    QVERIFY(retried.value->success);
}

// With no answer the form can't know whether the project was saved, so it locks, and the message
// sends the user to look at the project first.
void TestAvDesktopProjectEstablishController::unansweredUpdateLocks()
{
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    m_fixture->service.fault("PUT", "/av/project/save", Fault::drop().persistent());
    const auto result =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value),
                     std::chrono::seconds(30));
    QCOMPARE(result.value->message,
             std::optional<QString>("未能确认保存结果，请关闭表单并重新查看原项目后再操作"));
    // With the fault gone a second PUT could succeed, so an unchanged count shows that the form
    // itself held it back. Comparing with the earlier count, not with 1, leaves open how often the
    // first update tried.
    m_fixture->service.clearFaults();
    const std::size_t puts = m_fixture->service.requestCount("PUT", "/av/project/save");
    const auto again =
        awaitOutcome(form->update(draftFrom(*loaded.value), loaded.value->attachments, {}, *loaded.value));
    QCOMPARE(again.value->message, result.value->message);
    QCOMPARE(m_fixture->service.requestCount("PUT", "/av/project/save"), puts);
}

// A stored date without a time can't be read here either. validate() reports it on the exitDate
// field, and picking local midnight of 1 July makes the draft valid.
void TestAvDesktopProjectEstablishController::unreadableStoredFinalPaymentTime()
{
    m_routes->change(
        [](ProjectFormSeed &seed) { seed.avProjects["700"]["contractFinalPaymentTime"] = "2025-07-01"; });
    auto form = controller(true);
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("700")));
    const auto validation = form->validate(draftFrom(*loaded.value), loaded.value->attachments);
    QCOMPARE(validation.messageOf(DesktopProjectEstablishField::exitDate),
             std::optional<QString>("原合同尾款时间无效，请重新选择"));
    DesktopProjectEstablishDraft picked = draftFrom(*loaded.value);
    picked.contractFinalPaymentTime = ErpDateTime::localMidnight(QDate(2025, 7, 1));
    QVERIFY(form->validate(picked, loaded.value->attachments).isValid());
}

APP_TEST_MAIN(TestAvDesktopProjectEstablishController)
#include "test_av_desktop_project_establish_controller.moc"

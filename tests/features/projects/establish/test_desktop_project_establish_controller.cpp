/*
 * Checks the factory project form's controller by looking at the requests that reach a seeded test
 * service. Before a create, loadCurrentUser() has to finish, because the signed-in user becomes
 * the project manager; an edit takes the manager from the loaded project instead. The fixture
 * holds the service and client, while two shared state objects record the projects created or
 * updated and the files uploaded. Both refused and accepted submissions are covered, along with
 * the exact form in which dates, amounts and attachments are sent.
 */
#include "features/projects/establish/desktop_project_establish_controller.h"
#include "features/projects/establish/project_establish_controller.h"
#include "service/file_routes.h"
#include "service/project_form_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The name and amount have blanks around them and the remark is nothing but blanks, so that the
// tests can see them trimmed or dropped. The manager is absent because the controller holds it,
// not the draft.
DesktopProjectEstablishDraft validDraft()
{
    DesktopProjectEstablishDraft draft;
    draft.projectName = QStringLiteral(" 滨江改造 ");
    draft.client = DesktopProjectClientOption{QStringLiteral("11"), QStringLiteral("华东建设集团有限公司"),
                                              QStringLiteral("华东建设")};
    draft.clientPrincipal = QStringLiteral("王经理");
    draft.establishDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    draft.entryDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    draft.exitDate = ErpDateTime::localMidnight(QDate(2024, 6, 1));
    draft.initialProjectAmount = QStringLiteral(" 1200.50 ");
    draft.remark = QStringLiteral("  ");
    return draft;
}

// Stands for a file the service already holds: with the success status and a storage ID, submit
// sends it without uploading.
DesktopProjectAttachment uploadedRow(const QString &id)
{
    DesktopProjectAttachment row;
    row.id = id;
    row.name = id + QStringLiteral(".pdf");
    row.status = DesktopProjectAttachmentStatus::success;
    row.ossId = id;
    return row;
}

} // namespace

class TestDesktopProjectEstablishController final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientOptions();
    void createWithSignedInManager();
    void createUploadsPendingRows();
    void profileFailureLeavesNoManager();
    void notReadyRows();
    void selectingAUserWithoutIdentity();
    void editKeepsStoredStatusAndManager();
    void detailOfAnotherProject();
    void amountsUnderTheMoneyRule_data();
    void amountsUnderTheMoneyRule();

private:
    std::unique_ptr<ApiFixture> m_fixture;
    // Lets a test read the bodies the service received and alter the seed after the routes are
    // installed.
    std::shared_ptr<ProjectFormRoutesState> m_routes;
    std::shared_ptr<FileRoutesState> m_files;
};

void TestDesktopProjectEstablishController::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    ProjectFormSeed seed = ProjectFormSeed::standard();
    // Adds 55 profiles with IDs 100 to 154, more than the form's page of 50, so clientOptions()
    // can tell one page from the full list. They go to the end, leaving the standard profiles
    // first.
    for (int i = 0; i < 55; ++i) {
        seed.invoiceProfiles.push_back({{"profileId", 100 + i}, {"invoiceTitle", "客户"}});
    }
    m_routes = installProjectFormRoutes(m_fixture->service, seed);
    FileSeed files;
    // Gives file f1 the name that the edit test expects to see on the stored attachment.
    files.files = {{"f1", "合同.pdf"}};
    m_files = installFileRoutes(m_fixture->service, files);
    QVERIFY(m_fixture->signIn());
}

void TestDesktopProjectEstablishController::cleanup()
{
    // The two state pointers are not reset here; the next init() assigns new ones.
    m_fixture.reset();
}

void TestDesktopProjectEstablishController::clientOptions()
{
    DesktopProjectEstablishController controller(m_fixture->client.get());
    QVERIFY(awaitOutcome(controller.loadClientOptions()).done);
    // More than 50 profiles are seeded, so this shows that the form keeps a single page of them.
    QCOMPARE(controller.clientOptions().size(), 50);
    QCOMPARE(controller.clientOptions().first().displayLabel(), QStringLiteral("华东建设"));
    QCOMPARE(controller.clientOptions().at(1).displayLabel(), QStringLiteral("远航科技有限公司"));
    const auto request = m_fixture->service.requests("GET", "/erp/selector/invoice-profile/options").front();
    // Comparing optionals makes an absent parameter fail just like a wrong one.
    QCOMPARE(request.queryValue("status"), std::optional<std::string>("enabled"));
    QCOMPARE(request.queryValue("pageSize"), std::optional<std::string>("50"));
    // Once loaded, the options are reused: the second call must leave the request count at 1.
    awaitOutcome(controller.loadClientOptions());
    QCOMPARE(m_fixture->service.requestCount("GET", "/erp/selector/invoice-profile/options"), 1u);
}

void TestDesktopProjectEstablishController::createWithSignedInManager()
{
    DesktopProjectEstablishController controller(m_fixture->client.get());
    // Fills in the manager from the signed-in user's profile. Without it the draft would be
    // refused for lacking one, as profileFailureLeavesNoManager() shows.
    awaitOutcome(controller.loadCurrentUser());
    QVERIFY(controller.hasProjectManager());
    QCOMPARE(controller.projectManagerName(), QStringLiteral("管理员"));
    const auto result = awaitOutcome(controller.submit(
        validDraft(), {uploadedRow(QStringLiteral("f1")), uploadedRow(QStringLiteral("f2"))}, {}));
    QVERIFY(result.value && result.value->success);
    const auto created = m_routes->created();
    QCOMPARE(created.size(), 1u);
    const auto &body = created.front();
    QCOMPARE(body.at("projectName").get<std::string>(), std::string("滨江改造"));
    QCOMPARE(body.at("projectManagerId").get<std::string>(), std::string("1"));
    QCOMPARE(body.at("projectManagerName").get<std::string>(), std::string("管理员"));
    // Storage IDs are joined with a comma, in the order of the rows.
    QCOMPARE(body.at("attachmentUrl").get<std::string>(), std::string("f1,f2"));
    // Dates are sent in ISO form with milliseconds and no zone, so local midnight stays 00:00.
    QCOMPARE(body.at("establishDate").get<std::string>(), std::string("2024-05-01T00:00:00.000"));
    // " 1200.50 " is trimmed and sent as a number, not as text.
    QCOMPARE(body.at("initialProjectAmount").get<double>(), 1200.5);
    // A blank remark is left out of the body instead of being sent empty. A new project has no ID
    // to send either.
    QVERIFY(!body.contains("remark"));
    QVERIFY(!body.contains("projectId"));
    // Both rows already had storage IDs, so no file may be uploaded again.
    QCOMPARE(m_files->uploads().size(), 0u);
}

void TestDesktopProjectEstablishController::createUploadsPendingRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pdf");
    file.close();
    DesktopProjectEstablishController controller(m_fixture->client.get());
    // A local path without a storage ID marks a row that still has to be uploaded.
    DesktopProjectAttachment pending;
    pending.id = path;
    pending.localPath = path;
    pending.name = QStringLiteral("a.pdf");
    QList<QList<DesktopProjectAttachment>> reports;
    // The callback gets the rows as they change. It captures the list by reference, which is fine
    // because awaitOutcome returns before the list goes out of scope.
    const auto prepared = awaitOutcome(controller.prepareAttachments(
        {pending}, [&reports](const QList<DesktopProjectAttachment> &rows) { reports.append(rows); }));
    QVERIFY2(!prepared.error, qPrintable(failureMessage(prepared.error)));
    QCOMPARE(reports.size(), 1);
    // The result is read from the returned rows; the pending row above was copied into the
    // argument and does not change.
    QCOMPARE(prepared.value->first().status, DesktopProjectAttachmentStatus::success);
    QVERIFY(prepared.value->first().isReady());
    QCOMPARE(m_files->uploads().size(), 1u);
}

void TestDesktopProjectEstablishController::profileFailureLeavesNoManager()
{
    // The fault has to be in place before the profile is requested.
    m_fixture->service.fault("GET", "/system/user/profile", Fault::envelopeCode(500, "用户服务不可用"));
    DesktopProjectEstablishController controller(m_fixture->client.get());
    awaitOutcome(controller.loadCurrentUser());
    QVERIFY(!controller.hasProjectManager());
    // The service's own message is kept as the error, so the form can show why no manager was
    // filled in.
    QCOMPARE(controller.currentUserError(), std::optional<QString>("用户服务不可用"));
    const auto validation = controller.validate(validDraft(), {uploadedRow(QStringLiteral("f1"))});
    QCOMPARE(validation.messageOf(DesktopProjectEstablishField::projectManager),
             std::optional<QString>("请选择项目负责人"));
}

void TestDesktopProjectEstablishController::notReadyRows()
{
    DesktopProjectEstablishController controller(m_fixture->client.get());
    awaitOutcome(controller.loadCurrentUser());
    DesktopProjectAttachment oversize;
    oversize.id = QStringLiteral("/tmp/big.bin");
    oversize.localPath = oversize.id;
    oversize.status = DesktopProjectAttachmentStatus::overLimit;
    const QList<DesktopProjectAttachment> rows = {uploadedRow(QStringLiteral("f1")), oversize};
    // Validation accepts the rows because one usable attachment is present. The over-limit row is
    // caught later, by submit, so a valid draft is not yet one that can be sent.
    QVERIFY(controller.validate(validDraft(), rows).isValid());
    const auto result = awaitOutcome(controller.submit(validDraft(), rows, {}));
    // The refusal arrives as a result with a message, and no create request may reach the service.
    QCOMPARE(result.value->message, std::optional<QString>("请等待附件上传完成"));
    QCOMPARE(m_routes->created().size(), 0u);
}

void TestDesktopProjectEstablishController::selectingAUserWithoutIdentity()
{
    DesktopProjectEstablishController controller(m_fixture->client.get());
    SelectableUser blank;
    // An ID made of blanks counts as no identity, so the selection is ignored even though the user
    // has a nickname.
    blank.userId = QStringLiteral("  ");
    blank.nickName = QStringLiteral("某人");
    controller.selectProjectManager(blank);
    QVERIFY(!controller.projectManager());
    SelectableUser named;
    named.userId = QStringLiteral("8");
    // No nickname is set, so the displayed name falls back to the user name.
    named.userName = QStringLiteral("zhang");
    controller.selectProjectManager(named);
    QCOMPARE(controller.projectManagerName(), QStringLiteral("zhang"));
}

void TestDesktopProjectEstablishController::editKeepsStoredStatusAndManager()
{
    DesktopProjectEstablishController controller(m_fixture->client.get());
    // Loads the signed-in user (ID 1) on purpose, so the checks below can tell that the stored
    // manager (ID 7) takes precedence in an edit.
    awaitOutcome(controller.loadCurrentUser());
    const auto loaded = awaitOutcome(controller.loadForEdit(QStringLiteral("501")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    QCOMPARE(loaded.value->attachments.size(), 1);
    QCOMPARE(loaded.value->attachments.first().name, QStringLiteral("合同.pdf"));
    DesktopProjectEstablishDraft draft = validDraft();
    draft.remark = QStringLiteral(" 备注 ");
    // The loaded project goes in as the last argument. The draft has no status or flow ID, so
    // these must come from there; dropping them would lose stored values on save.
    const auto result = awaitOutcome(controller.update(draft, loaded.value->attachments, {}, *loaded.value));
    QVERIFY(result.value && result.value->success);
    const auto body = m_routes->updated().front();
    QCOMPARE(body.at("projectId").get<std::string>(), std::string("501"));
    QCOMPARE(body.at("projectManagerId").get<std::string>(), std::string("7"));
    QCOMPARE(body.at("projectManagerName").get<std::string>(), std::string("李工"));
    QCOMPARE(body.at("projectStatus").get<std::string>(), std::string("processing"));
    QCOMPARE(body.at("flowInstanceId").get<std::string>(), std::string("fi-9"));
    QCOMPARE(body.at("remark").get<std::string>(), std::string("备注"));
    QCOMPARE(m_fixture->service.requests("PUT", "/erp/project").size(), 1u);
}

void TestDesktopProjectEstablishController::detailOfAnotherProject()
{
    // The project filed under 12 says that it is 13. The change goes through the shared state
    // because the routes are already installed.
    m_routes->change([](ProjectFormSeed &seed) { seed.erpProjects["12"] = {{"projectId", "13"}}; });
    DesktopProjectEstablishController controller(m_fixture->client.get());
    const auto loaded = awaitOutcome(controller.loadForEdit(QStringLiteral("12")));
    // An ID mismatch must stop the load; otherwise the form could be filled from one project and
    // saved as another.
    QCOMPARE(failureMessage(loaded.error), QStringLiteral("项目立项详情与当前业务单据不一致"));
}

void TestDesktopProjectEstablishController::amountsUnderTheMoneyRule_data()
{
    QTest::addColumn<QString>("typed");
    // The JSON text of the amount sent; empty when the form refuses it.
    QTest::addColumn<QString>("sent");
    // The refusal, naming the rule the amount breaks.
    QTest::addColumn<QString>("message");

    // The sent column loses the last zero because the amount is a JSON number, and 1200.50 and
    // 1200.5 are the same number.
    QTest::newRow("cents") << "1200.50"
                           << "1200.5"
                           << "";
    // 13 digits before the point and 2 after make 15, the most the rule allows, and each digit
    // must arrive unchanged.
    QTest::newRow("fifteen digits exactly") << "1234567890123.45"
                                            << "1234567890123.45"
                                            << "";
    QTest::newRow("thirty digits") << "123456789012345678901234567890"
                                   << ""
                                   << "初始立项金额最多 15 位有效数字";
    QTest::newRow("negative") << "-1"
                              << ""
                              << "初始立项金额必须大于 0";
    QTest::newRow("zero") << "0"
                          << ""
                          << "初始立项金额必须大于 0";
    // This form refuses a third decimal, whereas the AV draft rounds one, turning 12.345 into
    // 12.35.
    QTest::newRow("sub-cent") << "1.005"
                              << ""
                              << "初始立项金额最多保留 2 位小数";
    // 1e3 is a valid 1000 in value; the refusal is about the notation alone.
    QTest::newRow("exponent") << "1e3"
                              << ""
                              << "初始立项金额请直接写出数字，不用科学计数法";
    QTest::newRow("letters") << "abc"
                             << ""
                             << "初始立项金额格式不正确";
}

void TestDesktopProjectEstablishController::amountsUnderTheMoneyRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, message);

    DesktopProjectEstablishController controller(m_fixture->client.get());
    awaitOutcome(controller.loadCurrentUser());
    DesktopProjectEstablishDraft draft = validDraft();
    draft.initialProjectAmount = typed;
    const QList<DesktopProjectAttachment> rows = {uploadedRow(QStringLiteral("f1"))};
    const auto validation = controller.validate(draft, rows);
    // A refused amount ends at validation, so these rows do not submit. Comparing the exact
    // message shows that the right rule was applied.
    if (sent.isEmpty()) {
        QCOMPARE(validation.messageOf(DesktopProjectEstablishField::initialProjectAmount),
                 std::optional<QString>(message));
        return;
    }
    QVERIFY(validation.isValid());
    const auto result = awaitOutcome(controller.submit(draft, rows, {}));
    QVERIFY(result.value && result.value->success);
    // Comparing the JSON text checks the digits exactly and the type as well, since an amount sent
    // as a string would be dumped with quotes.
    QCOMPARE(QString::fromStdString(m_routes->created().front().at("initialProjectAmount").dump()), sent);
}

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code is included after it,
// where the class is already known.
APP_TEST_MAIN(TestDesktopProjectEstablishController)
#include "test_desktop_project_establish_controller.moc"

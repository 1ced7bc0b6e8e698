/*
 * Checks which paths the av form transport admits, how it reads the service's answers, and which
 * message each refusal carries. ScriptedRequester takes the place of the network: tests queue
 * reply bodies in it and read its call list to see whether a request went out. transport builds a
 * gateway for creating or editing whose right follows m_allowed, over the av session that init
 * signs in. The project read and update functions run over the same gateway, and the last test
 * switches to a factory session.
 */
#include "core/errors.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_project_draft.h"
#include "features/projects/establish/av_project_save_api.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <deque>

namespace {

// Answers each request with the next scripted body and records what was asked.
class ScriptedRequester final : public AvFormRequester
{
public:
    struct Call
    {
        QString method;
        QString path;
        // Null for reads and for uploads.
        Json body;
    };

    // Taken from the front, so replies are queued in the order of the requests. One left over
    // would answer the next request.
    std::deque<Json> replies;
    QList<Call> calls;
    // Runs once the call is recorded and before its reply is handed back, so a test can change
    // state in the middle of a request.
    std::function<void()> duringRequest;

    SessionRealm realm() const override { return SessionRealm::management; }
    ApiClient *apiClient() const override { return nullptr; }

    // Query parameters and the domain scope are dropped here, so the call list cannot show them.
    // The coroutines in this class do not wait on anything.
    QCoro::Task<Json> getRawMap(QString path, QueryParameters, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("GET"), path, nullptr);
    }
    QCoro::Task<Json> postRawMap(QString path, Json body, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("POST"), path, body);
    }
    QCoro::Task<Json> putRawMap(QString path, Json body, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("PUT"), path, body);
    }
    QCoro::Task<ApiResponse> get(QString path, ManagementDomainScope) override
    {
        co_return ApiResponse::fromJson(next(QStringLiteral("GET"), path, nullptr));
    }
    // The file is not opened, so tests can pass a path that does not exist.
    QCoro::Task<ApiResponse> postMultipart(QString path, QString, QString, ManagementDomainScope) override
    {
        co_return ApiResponse::fromJson(next(QStringLiteral("POST"), path, nullptr));
    }

private:
    Json next(const QString &method, const QString &path, Json body)
    {
        calls.append({method, path, std::move(body)});
        if (duringRequest) {
            duringRequest();
        }
        // With nothing queued the answer is success with null data, which is enough for tests that
        // care only whether a request is admitted.
        if (replies.empty()) {
            return Json::parse(R"({"code":200,"data":null})");
        }
        Json reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

Json body(const char *text)
{
    return JsonText::parse(QByteArray(text));
}

} // namespace

class TestAvFormTransport final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void registeredReads_data();
    void registeredReads();
    void readAnswers();
    void refusals();
    void writeEnvelopes();
    void rightWithdrawnDuringRead();
    void uploads();
    void attachmentsMustMatch();
    void projectReadAndSave();
    void outsideAvSession();

private:
    AvProjectFormTransport transport(bool editMode, bool allowed = true);

    std::unique_ptr<ApiFixture> m_fixture;
    std::shared_ptr<ScriptedRequester> m_requester;
    // Transports read this through a pointer at the time of each check. A change therefore reaches
    // those already built, and a later call of transport sets it for all of them.
    bool m_allowed = true;
};

void TestAvFormTransport::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    // The av domain is required: outsideAvSession shows the av read and save being refused in a
    // factory session.
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    m_requester = std::make_shared<ScriptedRequester>();
    m_allowed = true;
}

void TestAvFormTransport::cleanup()
{
    m_requester.reset();
    m_fixture.reset();
}

// Edit mode passes a creating right that is always false and ties the editing right to the flag.
// Create mode passes the creating right alone, so updates are refused.
AvProjectFormTransport TestAvFormTransport::transport(bool editMode, bool allowed)
{
    m_allowed = allowed;
    const auto session = AvFormTransportSession::over(m_requester, *m_fixture->scope(), m_fixture->registry);
    // The lambdas capture a pointer and not the value, so that a right withdrawn during a request
    // is noticed.
    bool *flag = &m_allowed;
    if (editMode) {
        return AvProjectFormTransport(
            session, [] { return false; }, [flag] { return *flag; });
    }
    return AvProjectFormTransport(session, [flag] { return *flag; });
}

void TestAvFormTransport::registeredReads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("admitted");
    // A settlement record is admitted by a numeric last segment: 12 passes, while 12/x, abc and
    // list do not. The match thus covers the whole path and not just its beginning.
    QTest::newRow("settlement record") << "/av/project/settlement/12" << true;
    QTest::newRow("settlement sub path") << "/av/project/settlement/12/x" << false;
    QTest::newRow("settlement word") << "/av/project/settlement/abc" << false;
    QTest::newRow("settlement list") << "/av/project/settlement/list" << false;
    QTest::newRow("cash loan") << "/av/reimbursement/project/5/cash-loan-amount" << true;
    QTest::newRow("cost detail") << "/av/project/settlement/project/5/cost-detail" << true;
    QTest::newRow("customers") << "/av/selector/client-invoice-profile/options" << true;
    QTest::newRow("tax rate") << "/system/dict/data/type/erp_tax_rate" << true;
    // It shares its prefix with the tax rate row above, so dictionaries are admitted by type and
    // not as a group.
    QTest::newRow("other dictionary") << "/system/dict/data/type/sys_user_sex" << false;
    // The project itself is not a registered form read; readAvProjectForEdit fetches that path
    // instead.
    QTest::newRow("av project itself") << "/av/project/12" << false;
}

void TestAvFormTransport::registeredReads()
{
    QFETCH(QString, path);
    QFETCH(bool, admitted);
    const AvProjectFormTransport gateway = transport(false);
    const auto outcome = awaitOutcome(gateway.get(path));
    QVERIFY(outcome.done);
    if (admitted) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(m_requester->calls.size(), 1);
    } else {
        QCOMPARE(failureMessage(outcome.error), QStringLiteral("未登记的 AV 表单读取：") + path);
        // The refusal comes before any request, not from the service's answer.
        QCOMPARE(m_requester->calls.size(), 0);
    }
}

void TestAvFormTransport::readAnswers()
{
    const AvProjectFormTransport gateway = transport(false);
    // Rows are accepted at the top level of the answer or, as in the next reply, inside data.
    m_requester->replies.push_back(body(R"({"code":200,"rows":[{"profileId":1}],"total":1})"));
    const auto rows = awaitOutcome(gateway.rows(QStringLiteral("/av/selector/project/options")));
    QVERIFY(!rows.error);
    QCOMPARE(rows.value->size(), 1);

    // The code may also be text: "200" counts as success just as the number does.
    m_requester->replies.push_back(body(R"({"code":"200","data":{"rows":[{"a":1},{"a":2}]}})"));
    const auto nested = awaitOutcome(gateway.rows(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(nested.value->size(), 2);

    // A successful answer without rows is a format error and does not pass as an empty list.
    m_requester->replies.push_back(body(R"({"code":200,"data":{"other":1}})"));
    const auto shapeless = awaitOutcome(gateway.rows(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(failureMessage(shapeless.error), QStringLiteral("选项响应格式错误"));

    // 200.0 is not taken for 200. The answer counts as a failure and its msg becomes the error
    // text.
    m_requester->replies.push_back(body(R"({"code":200.0,"msg":"x"})"));
    const auto fractional = awaitOutcome(gateway.get(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(failureMessage(fractional.error), QStringLiteral("x"));
}

void TestAvFormTransport::refusals()
{
    // An editing transport refuses save even though its right is granted, and points to update
    // instead.
    const AvProjectFormTransport editing = transport(true);
    const auto saveInEdit = awaitOutcome(editing.save(QStringLiteral("/av/project/save"), Json::object()));
    QCOMPARE(failureMessage(saveInEdit.error), QStringLiteral("编辑场景请使用 update"));

    const AvProjectFormTransport creating = transport(false);
    const auto updateInCreate =
        awaitOutcome(creating.update(QStringLiteral("/av/project/save"), Json::object()));
    QCOMPARE(failureMessage(updateInCreate.error), QStringLiteral("当前无修改权限，请重新进入页面"));

    // Writes have their own list of admitted paths, and the right to create does not widen it.
    const auto unregistered =
        awaitOutcome(creating.save(QStringLiteral("/av/project/delete"), Json::object()));
    QCOMPARE(failureMessage(unregistered.error), QStringLiteral("未登记的 AV 表单保存"));

    // This also turns the shared flag off for the creating transport above, which matters after
    // the sign-out below.
    const AvProjectFormTransport withoutRight = transport(false, false);
    const auto refused = awaitOutcome(withoutRight.get(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("当前无新增权限，请重新进入页面"));
    // The save refusal has a shorter text than the read refusal, so the two are compared
    // separately.
    const auto refusedSave =
        awaitOutcome(withoutRight.save(QStringLiteral("/av/project/save"), Json::object()));
    QCOMPARE(failureMessage(refusedSave.error), QStringLiteral("当前无新增权限"));
    // Everything up to here was refused locally, without a request.
    QCOMPARE(m_requester->calls.size(), 0);

    QVERIFY(m_fixture->signOut());
    // By now this transport lacks both the right and the session. Getting the session message
    // shows that the session is checked first.
    const auto stale = awaitOutcome(creating.get(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(failureMessage(stale.error), QStringLiteral("登录状态已变化，请重新进入项目管理"));
}

void TestAvFormTransport::writeEnvelopes()
{
    const AvProjectFormTransport gateway = transport(false);
    // Without a msg the error gets a general text, while the code from the body, 401, is still
    // carried in bodyCode.
    m_requester->replies.push_back(body(R"({"code":401})"));
    const auto noMessage = awaitOutcome(gateway.save(QStringLiteral("/av/project/save"), Json::object()));
    // The outcome holds the exception as a pointer, so it is rethrown to reach its type and its
    // code.
    try {
        std::rethrow_exception(noMessage.error);
    } catch (const ApiException &error) {
        QCOMPARE(error.message(), QStringLiteral("请求未成功，请核实后重试"));
        QCOMPARE(error.bodyCode(), std::optional<int>(401));
    } catch (...) {
        QFAIL("not an ApiException");
    }
    // An empty msg is kept as it is; the general text replaces only a missing one.
    m_requester->replies.push_back(body(R"({"code":500,"msg":""})"));
    const auto emptyMessage = awaitOutcome(gateway.save(QStringLiteral("/av/project/save"), Json::object()));
    QCOMPARE(failureMessage(emptyMessage.error), QString());
    QCOMPARE(m_requester->calls.last().method, QStringLiteral("POST"));
}

void TestAvFormTransport::rightWithdrawnDuringRead()
{
    const AvProjectFormTransport gateway = transport(false);
    // The right is lost after the request has gone out. The call is recorded, yet the read still
    // fails, so the right is checked again once the answer is in.
    m_requester->duringRequest = [this] { m_allowed = false; };
    const auto outcome = awaitOutcome(gateway.get(QStringLiteral("/av/selector/project/options")));
    QCOMPARE(m_requester->calls.size(), 1);
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("当前无新增权限，请重新进入页面"));
}

void TestAvFormTransport::uploads()
{
    const AvProjectFormTransport gateway = transport(false);
    // An empty ossId counts as missing, although the code says success.
    m_requester->replies.push_back(body(R"({"code":200,"data":{"ossId":""}})"));
    QCOMPARE(
        failureMessage(awaitOutcome(gateway.upload(QStringLiteral("/tmp/a"), QStringLiteral("a.pdf"))).error),
        QStringLiteral("附件标识缺失"));
    // The service's own msg is not passed on for uploads; a fixed text is used.
    m_requester->replies.push_back(body(R"({"code":500,"msg":"满"})"));
    QCOMPARE(
        failureMessage(awaitOutcome(gateway.upload(QStringLiteral("/tmp/a"), QStringLiteral("a.pdf"))).error),
        QStringLiteral("附件上传失败"));
    // The numeric id 77 becomes the text "77". The reply has no url or file name, so the url is
    // empty and the name is the one given to upload.
    m_requester->replies.push_back(body(R"({"code":200,"data":{"ossId":77}})"));
    const auto uploaded = awaitOutcome(gateway.upload(QStringLiteral("/tmp/a"), QStringLiteral("a.pdf")));
    QCOMPARE(uploaded.value->ossId, QStringLiteral("77"));
    QCOMPARE(uploaded.value->url, QString());
    QCOMPARE(uploaded.value->fileName, QStringLiteral("a.pdf"));
}

void TestAvFormTransport::attachmentsMustMatch()
{
    // The reply has to hold exactly the ids asked for. For "5,6", a reply with just 5 fails, and
    // so does one that adds 7.
    const AvProjectFormTransport gateway = transport(true);
    m_requester->replies.push_back(body(R"({"code":200,"data":[{"ossId":"5"}]})"));
    QCOMPARE(failureMessage(awaitOutcome(gateway.projectAttachments(QStringLiteral("5,6"))).error),
             QStringLiteral("附件信息不完整，请重新加载原单据"));
    m_requester->replies.push_back(
        body(R"({"code":200,"data":[{"ossId":"5"},{"ossId":"6"},{"ossId":"7"}]})"));
    QCOMPARE(failureMessage(awaitOutcome(gateway.projectAttachments(QStringLiteral("5,6"))).error),
             QStringLiteral("附件信息不完整，请重新加载原单据"));
    // The order does not matter for the match, and the result keeps the reply's order, so 6 comes
    // first.
    m_requester->replies.push_back(body(R"({"code":200,"data":[{"ossId":"6"},{"ossId":"5"}]})"));
    const auto matched = awaitOutcome(gateway.projectAttachments(QStringLiteral("5,6")));
    QCOMPARE(matched.value->size(), 2);
    QCOMPARE(matched.value->first().ossId, std::optional<QString>("6"));
    // Reading stored attachments belongs to editing, so a transport for creating is refused.
    const AvProjectFormTransport creating = transport(false);
    QCOMPARE(failureMessage(awaitOutcome(creating.projectAttachments(QStringLiteral("5"))).error),
             QStringLiteral("当前无修改权限，请重新进入页面"));
}

void TestAvFormTransport::projectReadAndSave()
{
    const auto gateway = std::make_shared<const AvProjectFormTransport>(transport(true));
    // Project 12 is asked for and 13 comes back. The read fails, so that the form cannot edit a
    // different project from the one opened.
    m_requester->replies.push_back(body(R"({"code":200,"data":{"projectId":"13"}})"));
    QCOMPARE(failureMessage(awaitOutcome(readAvProjectForEdit(gateway, QStringLiteral("12"))).error),
             QStringLiteral("AV 项目详情与当前项目不一致"));
    QCOMPARE(m_requester->calls.last().path, QStringLiteral("/av/project/12"));
    // A comma joins several ids elsewhere, so an id that contains one is not accepted as a single
    // project.
    QCOMPARE(failureMessage(awaitOutcome(readAvProjectForEdit(gateway, QStringLiteral("1,2"))).error),
             QStringLiteral("AV 项目身份无效"));
    // There is no msg in this failure, so the read supplies its own text.
    m_requester->replies.push_back(body(R"({"code":"500"})"));
    QCOMPARE(failureMessage(awaitOutcome(readAvProjectForEdit(gateway, QStringLiteral("12"))).error),
             QStringLiteral("读取 AV 项目失败"));

    AvProjectDraftFields fields;
    fields.projectName = QStringLiteral("P");
    fields.projectManagerId = QStringLiteral("7");
    fields.projectManagerName = QStringLiteral("李");
    fields.clientPrincipal = QStringLiteral("赵");
    fields.establishDate = fields.entryDate = fields.exitDate = QStringLiteral("2025-01-05 00:00:00");
    fields.initialProjectAmount = QStringLiteral("1");
    fields.attachmentUrl = QStringLiteral("f1");
    // The record brings the project id and the client, which the fields above do not set. Its id
    // 12 is the same as the one given to the command.
    const AvProjectRecord record =
        AvProjectRecord::fromJson(body(R"({"projectId":"12","clientProfileId":"18","clientName":"甲"})"));
    const AvProjectDraft draft = AvProjectDraft::fromProject(record).withFields(fields);
    const AvProjectUpdateCommand command =
        AvProjectUpdateCommand::fromDraft(draft, false, QStringLiteral("12"));

    // Without a code the answer says neither success nor failure. The update is reported as
    // unconfirmed, because the service may already have stored it.
    m_requester->replies.push_back(body(R"({"msg":"ok"})"));
    QCOMPARE(failureMessage(awaitOutcome(updateAvProject(gateway, command)).error),
             AvProjectSaveUnconfirmed::text());
    QCOMPARE(m_requester->calls.last().method, QStringLiteral("PUT"));
    // Looks at the first key alone: projectId has to lead the body.
    QCOMPARE(m_requester->calls.last().body.begin().key(), std::string("projectId"));
    // A clear failure carries the service's own message through to the caller.
    m_requester->replies.push_back(body(R"({"code":500,"msg":"已锁定"})"));
    QCOMPARE(failureMessage(awaitOutcome(updateAvProject(gateway, command)).error), QStringLiteral("已锁定"));
    // The code is enough for success; neither msg nor data is needed.
    m_requester->replies.push_back(body(R"({"code":200})"));
    QVERIFY(!awaitOutcome(updateAvProject(gateway, command)).error);
}

void TestAvFormTransport::outsideAvSession()
{
    // Replaces the av session from init with a factory one. Both constructors then throw, so no
    // object exists that could send a request.
    QVERIFY(m_fixture->signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory));
    try {
        AvProjectReadApi api(m_requester, *m_fixture->scope(), m_fixture->registry);
        // Reached only if the constructor accepted the session.
        QFAIL("a factory session read av projects");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 项目读取需要 AV 管理会话"));
    }
    try {
        AvProjectSaveApi api(m_requester, *m_fixture->scope(), m_fixture->registry);
        QFAIL("a factory session saved av projects");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 项目保存需要 AV 管理会话"));
    }
}

APP_TEST_MAIN(TestAvFormTransport)
#include "test_av_form_transport.moc"

/*
 * Tests how work notices are read from JSON, merged and labelled, and how the client for them
 * talks to the service. The parsing tests are tables of JSON texts that noticeOf turns into items,
 * with no service involved. The request tests fill a MessageSeed, build a MessageWorld from it,
 * confirm the sign-in, await a call and then look at the outcome, the recorded request or the
 * changed seed. Seeds must be complete before the world is built, except where a test changes the
 * running routes through their shared state.
 */
#include "core/errors.h"
#include "features/messages/work_notice_api.h"
#include "features/messages/work_notice_filter.h"
#include "features/messages/work_notice_item.h"
#include "features/messages/work_notice_repository.h"

#include "service/message_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// A signed-in client over the message routes of one seed.
struct MessageWorld
{
    // Serves a fixed seed over plain HTTP. The routes are installed before the sign-in, and the
    // state they return is kept so that a test can read or change the seed while the service runs.
    explicit MessageWorld(MessageSeed seed = {})
        : fixture(LocalService::Protocol::Http)
    {
        routes = installMessageRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn();
    }
    // Takes a ready-made route state instead of a seed, for tests that need to supply their own
    // clock.
    explicit MessageWorld(std::shared_ptr<MessageRoutesState> state)
        : fixture(LocalService::Protocol::Http)
        , routes(std::move(state))
    {
        // The handler holds its own share of the state and hands out the same one for each
        // request, so changes made by one request are seen by the next and the state lives as long
        // as the handler.
        installMessageRoutesPerRequest(fixture.service,
                                       [shared = routes](const ServiceRequest &) { return shared; });
        signedIn = fixture.signIn();
    }

    // Builds a fresh API object on the same fixture at each call, so requests made through
    // different objects end up in one record.
    WorkNoticeApi api() { return WorkNoticeApi::of(*fixture.client, fixture.scope()); }
    // Gives a copy of the last recorded request that matches, or nothing when none was sent. The
    // path may hold a star as a wildcard, as in the mark-read test.
    std::optional<ServiceRequest> last(const std::string &method, const std::string &path) const
    {
        const auto requests = fixture.service.requests(method, path);
        if (requests.empty()) {
            return std::nullopt;
        }
        return requests.back();
    }

    // Declared before the routes because members are built in this order and destroyed in reverse:
    // the service inside the fixture must exist before anything is installed on it.
    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> routes;
    // A constructor cannot fail a Qt test, so the sign-in result is stored here and each test
    // checks it before sending requests.
    bool signedIn = false;
};

WorkNoticeItem noticeOf(const QString &json)
{
    return WorkNoticeItem::fromJson(JsonText::parse(json.toUtf8()));
}

// Makes a missing value visible in a comparison, so that it cannot be mistaken for an empty
// string.
QString orNone(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("<none>");
}

// Keeps the order of the actions, so comparing the result checks their sequence as well as their
// keys.
QStringList actionKeys(const WorkNoticeItem &item)
{
    QStringList keys;
    for (const WorkNoticeAction &action : item.actions) {
        keys.append(action.key);
    }
    return keys;
}

// Writes each parameter as key=value in the order it was received. Comparing the list therefore
// also catches a changed order or an extra parameter.
QStringList noticeQueryOf(const ServiceRequest &request)
{
    QStringList pairs;
    for (const auto &[key, value] : request.query) {
        pairs.append(QString::fromStdString(key + "=" + value));
    }
    return pairs;
}

// Builds a notice that can be acted on: it is pending, points at a payment and a workflow task,
// and offers approve and reject. Tests change single members of the returned row to get their
// variants.
ordered_json pendingNotice(const std::string &id)
{
    ordered_json row = workNoticeRow(id, "approval", "项目付款审批", "张江三号楼精装修付款 1,200.00 元",
                                     "2026-12-10 09:30:00");
    row["status"] = "pending";
    row["statusText"] = "待审批";
    row["businessType"] = "project_payment";
    row["businessId"] = "5101";
    row["workflowTaskId"] = "1861100000000005101";
    // The inner lists of key and value pairs become JSON objects, while array() fixes the outer
    // level as a list.
    row["actions"] =
        ordered_json::array({{{"key", "approve"}, {"text", "同意"}}, {{"key", "reject"}, {"text", "驳回"}}});
    return row;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot named before it, which Qt then runs
// once per row. Slots without such a partner run once.
class TestWorkNoticeApi final : public QObject
{
    Q_OBJECT

private slots:
    void identityAndReadFlag_data();
    void identityAndReadFlag();
    void actionLists_data();
    void actionLists();
    void targetParams_data();
    void targetParams();
    void mergePatch_data();
    void mergePatch();
    void copyWithSetsOnlyWhatIsGiven();
    void pendingAndReturned_data();
    void pendingAndReturned();
    void typeLabel_data();
    void typeLabel();
    void summary_data();
    void summary();
    void effectiveValues_data();
    void effectiveValues();
    void businessTypesGoInDeclarationOrder();
    void pageQueryInOrder();
    void pageBodies_data();
    void pageBodies();
    void envelopeFailures_data();
    void envelopeFailures();
    void malformedSuccesses();
    void readAndReadAll();
    void actionBodies();
    void actionWithoutNoticeMergesAsBlank();
    void repositoryForwards();
    void laterNoticesArriveAfterArming();
};

// Covers the fallback from noticeId to messageId and the reading of the read flag. A flag that is
// missing or unusable counts as 1, so a notice is unread only when the service clearly says so.
void TestWorkNoticeApi::identityAndReadFlag_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("noticeId");
    QTest::addColumn<qint64>("readFlag");
    QTest::newRow("messageId when noticeId missing") << R"({"messageId":"m-1","readFlag":0})"
                                                     << "m-1" << qint64(0);
    // A null noticeId counts as missing, and the numeric messageId 9001 is turned into text.
    QTest::newRow("messageId when noticeId null") << R"({"noticeId":null,"messageId":9001})"
                                                  << "9001" << qint64(1);
    QTest::newRow("noticeId wins over messageId") << R"({"noticeId":"n-1","messageId":"m-1"})"
                                                  << "n-1" << qint64(1);
    // An empty string is still a given value, so it blocks the fallback to messageId; only a
    // missing or null noticeId opens it.
    QTest::newRow("empty noticeId is kept") << R"({"noticeId":"","messageId":"m-1"})"
                                            << "" << qint64(1);
    QTest::newRow("id trimmed") << R"({"noticeId":"  n-2 "})"
                                << "n-2" << qint64(1);
    QTest::newRow("readFlag missing") << R"({})"
                                      << "" << qint64(1);
    QTest::newRow("readFlag null") << R"({"readFlag":null})"
                                   << "" << qint64(1);
    QTest::newRow("readFlag non-numeric text") << R"({"readFlag":"no"})"
                                               << "" << qint64(1);
    QTest::newRow("readFlag text 0") << R"({"readFlag":"0"})"
                                     << "" << qint64(0);
    QTest::newRow("readFlag true") << R"({"readFlag":true})"
                                   << "" << qint64(1);
    QTest::newRow("readFlag false") << R"({"readFlag":false})"
                                    << "" << qint64(0);
    // The fraction is cut off, not rounded: 0.7 becomes 0, where rounding would give 1.
    QTest::newRow("readFlag fraction") << R"({"readFlag":0.7})"
                                       << "" << qint64(0);
    QTest::newRow("readFlag object") << R"({"readFlag":{}})"
                                     << "" << qint64(1);
}

void TestWorkNoticeApi::identityAndReadFlag()
{
    QFETCH(QString, json);
    const WorkNoticeItem item = noticeOf(json);
    // QTEST compares the value with the column of that name in the current row, so these columns
    // need no fetch of their own.
    QTEST(item.noticeId, "noticeId");
    QTEST(item.readFlag, "readFlag");
}

// Separates a notice that carries an empty action list from one that carries no list. Merging
// depends on the difference: the first clears the actions, the second leaves them alone.
void TestWorkNoticeApi::actionLists_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("empty list is carried") << R"({"actions":[]})" << true << QStringList();
    QTest::newRow("missing") << R"({})" << false << QStringList();
    QTest::newRow("not a list") << R"({"actions":"approve"})" << false << QStringList();
    // Of the four entries, the number 5 is dropped, the second takes its key from action, and the
    // last does the same because its key is null. That leaves approve, reject and x.
    QTest::newRow("key, action fallback, non-objects skipped")
        << R"({"actions":[{"key":"approve","text":"同意"},5,{"action":"reject","style":"danger"},{"key":null,"action":"x"}]})"
        << true << QStringList{"approve", "reject", "x"};
}

void TestWorkNoticeApi::actionLists()
{
    QFETCH(QString, json);
    QFETCH(QStringList, keys);
    const WorkNoticeItem item = noticeOf(json);
    QTEST(item.hasActionList, "carried");
    QCOMPARE(actionKeys(item), keys);
    // Both checks must agree with the keys, so a notice without a list offers neither approval nor
    // rejection.
    QCOMPARE(item.canApprove(), keys.contains(QStringLiteral("approve")));
    QCOMPARE(item.canReject(), keys.contains(QStringLiteral("reject")));
}

void TestWorkNoticeApi::targetParams_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("menuKey");
    QTest::addColumn<QString>("memberId");
    QTest::addColumn<QString>("taskId");
    QTest::newRow("object") << R"({"targetParams":{"menuKey":"worker-member-audit","memberId":12}})"
                            << "worker-member-audit"
                            << "12"
                            << "<none>";
    // The text is parsed as JSON despite the blanks around it, and a number or a string for
    // memberId gives the same text, 12.
    QTest::newRow("text holding an object")
        << R"({"targetParams":" {\"menuKey\":\"worker-member-audit\",\"memberId\":\"12\"} "})"
        << "worker-member-audit"
        << "12"
        << "<none>";
    QTest::newRow("unparsable text") << R"({"targetParams":"{menuKey"})"
                                     << "-"
                                     << "-"
                                     << "-";
    // The text parses, but a list is not an object, so it counts as no parameters.
    QTest::newRow("text holding a list") << R"({"targetParams":"[1]"})"
                                         << "-"
                                         << "-"
                                         << "-";
    QTest::newRow("blank text") << R"({"targetParams":"   "})"
                                << "-"
                                << "-"
                                << "-";
    QTest::newRow("number") << R"({"targetParams":7})"
                            << "-"
                            << "-"
                            << "-";
    // A blank menuKey is read as none, and the task id comes from workflowTaskId because taskId is
    // absent. The next row shows that taskId wins when both are given.
    QTest::newRow("taskId falls back to workflowTaskId, blanks are none")
        << R"({"targetParams":{"menuKey":"  ","workflowTaskId":"t-9"}})"
        << "<none>"
        << "<none>"
        << "t-9";
    QTest::newRow("taskId before workflowTaskId")
        << R"({"targetParams":{"taskId":"t-1","workflowTaskId":"t-9"}})"
        << "<none>"
        << "<none>"
        << "t-1";
}

void TestWorkNoticeApi::targetParams()
{
    QFETCH(QString, json);
    const WorkNoticeItem item = noticeOf(json);
    // Rows that expect parameters hold something other than a dash in menuKey, so parameters that
    // are missing by mistake fail here instead of being skipped.
    if (!item.targetParams) {
        // "-" in the table stands for a notice without parameters.
        QTEST(QStringLiteral("-"), "menuKey");
        return;
    }
    QTEST(orNone(item.targetParams->menuKey), "menuKey");
    QTEST(orNone(item.targetParams->memberId), "memberId");
    QTEST(orNone(item.targetParams->taskId), "taskId");
}

// Shows what a patch may overwrite. Blank texts and absent lists keep the item's values, but the
// read flag is taken from the patch in each row, even when the patch did not mention it.
void TestWorkNoticeApi::mergePatch_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("readFlag");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("fieldLabels");
    QTest::addColumn<QString>("target");

    const QString item = QStringLiteral(
        R"({"noticeId":"n1","title":"付款审批","readFlag":0,"fields":[{"label":"金额","value":"100"}],)"
        R"("actions":[{"key":"approve"},{"key":"reject"}],"targetParams":{"noticeId":"n1","menuKey":"m","businessId":"5101"}})");
    // The patch has no readFlag, so parsing gives it 1, and the merge carries that 1 over the
    // item's 0. The empty id and the blank title change nothing.
    QTest::newRow("empty patch texts keep the item's, read flag always taken")
        << item << R"({"noticeId":"","title":"  "})"
        << "付款审批" << qint64(1) << QStringList{"approve", "reject"} << "金额"
        << "n1/m/5101";
    // The patch does carry a list, though an empty one, so both actions of the item disappear. The
    // fields were not sent and stay.
    QTest::newRow("carried empty actions replace the item's")
        << item << R"({"noticeId":"n1","title":"付款审批（已处理）","readFlag":0,"actions":[]})"
        << "付款审批（已处理）" << qint64(0) << QStringList() << "金额"
        << "n1/m/5101";
    // Fields are replaced as a whole list, parameters one by one: the empty noticeId keeps n1, the
    // absent menuKey keeps m, and businessId changes from 5101 to 5102.
    QTest::newRow("fields and parameters of the patch win where given")
        << item
        << R"({"fields":[{"label":"项目","value":"A"}],"targetParams":{"noticeId":"","businessId":"5102","taskId":"t"}})"
        << "付款审批" << qint64(1) << QStringList{"approve", "reject"} << "项目"
        << "n1/m/5102";
    // An item without parameters takes over those of the patch, and the dash stands for the
    // businessId that neither side has.
    QTest::newRow("parameters only on the patch") << R"({"noticeId":"n1"})"
                                                  << R"({"targetParams":{"noticeId":"n1","menuKey":"k"}})"
                                                  << "" << qint64(1) << QStringList() << ""
                                                  << "n1/k/-";
    QTest::newRow("parameters only on the item")
        << item << R"({"readFlag":1})"
        << "付款审批" << qint64(1) << QStringList{"approve", "reject"} << "金额"
        << "n1/m/5101";
}

void TestWorkNoticeApi::mergePatch()
{
    QFETCH(QString, item);
    QFETCH(QString, patch);
    const WorkNoticeItem merged = noticeOf(item).mergePatch(noticeOf(patch));
    // The id is checked outside the table because it must stay n1 in each row, whether the patch
    // leaves it out, sends it empty or repeats it.
    QCOMPARE(merged.noticeId, QStringLiteral("n1"));
    QTEST(merged.title, "title");
    QTEST(merged.readFlag, "readFlag");
    QTEST(actionKeys(merged), "actions");
    QStringList labels;
    for (const WorkNoticeField &field : merged.fields) {
        labels.append(field.label);
    }
    QTEST(labels.join(QLatin1Char(',')), "fieldLabels");
    // Packs three parameters into one text, noticeId/menuKey/businessId, with a dash for a missing
    // one. The word none would mean that the merge left no parameters at all.
    QString target = QStringLiteral("none");
    if (merged.targetParams) {
        target = merged.targetParams->noticeId + QLatin1Char('/') +
                 merged.targetParams->menuKey.value_or("-") + QLatin1Char('/') +
                 merged.targetParams->businessId.value_or("-");
    }
    QTEST(target, "target");
}

// Members left unset in the changes keep the item's values. The second copy is made from the
// first, which shows that earlier changes survive later ones.
void TestWorkNoticeApi::copyWithSetsOnlyWhatIsGiven()
{
    const WorkNoticeItem item =
        noticeOf(QStringLiteral(R"({"noticeId":"n1","title":"付款审批","readFlag":0})"));

    WorkNoticeItemChanges read;
    read.readFlag = 1;
    const WorkNoticeItem marked = item.copyWith(read);
    QCOMPARE(marked.readFlag, qint64(1));
    QCOMPARE(marked.title, item.title);
    // Marking as read must not make the copy look as if it carried an action list, since a merge
    // would then wipe the actions of another item.
    QVERIFY(!marked.hasActionList);

    WorkNoticeItemChanges acted;
    // Setting an empty list is itself a change: the copy then carries a list with nothing in it,
    // unlike a copy whose actions were left unset.
    acted.actions = QList<WorkNoticeAction>();
    // Parameters with no values filled in still count as present.
    acted.targetParams = std::optional<WorkNoticeTargetParams>(WorkNoticeTargetParams{});
    const WorkNoticeItem done = marked.copyWith(acted);
    QVERIFY(done.hasActionList);
    QVERIFY(done.actions.isEmpty());
    QVERIFY(done.targetParams.has_value());
    QCOMPARE(done.readFlag, qint64(1));
}

// A notice can be pending and returned at once. The pending filter shows it only when it is
// pending and not returned, which holds for each row here.
void TestWorkNoticeApi::pendingAndReturned_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<bool>("visible");
    QTest::newRow("status pending") << R"({"status":"pending"})" << true << false << true;
    QTest::newRow("no status, waiting scene") << R"({"scene":"workflow_wait"})" << true << false << true;
    // The scene counts only when there is no status. Here the status is done, so the waiting scene
    // does not make the notice pending.
    QTest::newRow("status wins over scene")
        << R"({"status":"done","scene":"workflow_wait"})" << false << false << false;
    QTest::newRow("pending but returned text")
        << R"({"status":"pending","statusText":"已退回"})" << true << true << false;
    QTest::newRow("rejected") << R"({"status":"rejected"})" << false << true << false;
    QTest::newRow("returned") << R"({"status":"returned"})" << false << true << false;
    // The word for a return is found inside a longer text, so an exact comparison with the status
    // text would miss this row.
    QTest::newRow("text mentions 退回")
        << R"({"scene":"workflow_wait","statusText":"被退回修改"})" << true << true << false;
}

void TestWorkNoticeApi::pendingAndReturned()
{
    QFETCH(QString, json);
    const WorkNoticeItem item = noticeOf(json);
    QTEST(item.isPending(), "pending");
    QTEST(item.isReturned(), "returned");
    QTEST(item.isVisibleInPendingFilter(), "visible");
}

// The label comes from a chain of rules in which the first match wins: announcement, copy,
// refusal, approval, pending, workflow notice, and then the general label. Several rows satisfy
// two rules on purpose to pin that order.
void TestWorkNoticeApi::typeLabel_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::newRow("announcement whatever its status")
        << R"({"noticeType":"announcement","status":"pending","statusText":"已退回"})"
        << "系统公告";
    QTest::newRow("system notice") << R"({"noticeType":"system_notice"})"
                                   << "系统公告";
    QTest::newRow("announcement scene") << R"({"scene":"announcement"})"
                                        << "系统公告";
    // The text alone would give the approved label, but the copy scene is looked at first.
    QTest::newRow("copy scene") << R"({"scene":"workflow_copy","statusText":"已通过"})"
                                << "审批抄送";
    QTest::newRow("copy text") << R"({"statusText":" 已抄送 "})"
                               << "审批抄送";
    QTest::newRow("refused") << R"({"statusText":"已拒绝"})"
                             << "审批已退回";
    QTest::newRow("returned") << R"({"statusText":"已退回"})"
                              << "审批已退回";
    // The status text is more precise than the status, so a notice still marked pending is
    // labelled as approved.
    QTest::newRow("status text before pending") << R"({"status":"pending","statusText":"已通过"})"
                                                << "审批已通过";
    // This text contains the word for passed, so refusals must be recognised before approvals.
    // Otherwise a negated pass would be labelled as approved.
    QTest::newRow("negated pass is a refusal") << R"({"statusText":"审批未通过"})"
                                               << "审批已退回";
    QTest::newRow("not passed") << R"({"status":"pending","statusText":"不通过"})"
                                << "审批已退回";
    QTest::newRow("pending") << R"({"status":"pending","noticeType":"approval"})"
                             << "审批待处理";
    // The status done is not pending and there is no status text, so only the notice type is left
    // to decide.
    QTest::newRow("workflow notice") << R"({"noticeType":"workflow","status":"done"})"
                                     << "审批通知";
    QTest::newRow("anything else") << R"({"noticeType":"worker_management"})"
                                   << "工作通知";
}

void TestWorkNoticeApi::typeLabel()
{
    QFETCH(QString, json);
    QTEST(noticeOf(json).typeLabel(), "label");
}

// Covers both the list of summary fields and the one-line text. The text prefers non-blank
// content, then joins at most two fields, so it can be shorter than the list.
void TestWorkNoticeApi::summary_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("text");
    // All three fields are listed, but the text stops after the second. The blank content is
    // passed over as if it were absent.
    QTest::newRow("three fields, blank content: first two")
        << R"({"content":"  ","fields":[{"label":"项目","value":"张江三号楼精装修"},{"label":"金额","value":"1200.0"},{"label":"收款人","value":"陈杰"}]})"
        << QStringList{"项目=张江三号楼精装修", "金额=1200.0", "收款人=陈杰"}
        << "项目：张江三号楼精装修 · 金额：1200.0";
    // The fallback to the business title depends on whether the notice has fields, not on whether
    // any of them survive. The blank value is dropped and both results stay empty.
    QTest::newRow("only field blank: no fallback to the title")
        << R"({"businessTitle":"付款单","fields":[{"label":"项目","value":" "}]})" << QStringList() << "";
    // A field with this label is shown as its bare value, without label and colon. The field with
    // an empty label is dropped although it has a value.
    QTest::newRow("a field labelled 内容 shows its value")
        << R"({"fields":[{"label":"内容","value":"请尽快审批"},{"label":"","value":"x"},{"label":"金额","value":"5"}]})"
        << QStringList{"内容=请尽快审批", "金额=5"} << "请尽快审批 · 金额：5";
    // Title and content stand in for the missing fields, both trimmed. The text is the content
    // alone, because content goes before any fields.
    QTest::newRow("no fields: title and content")
        << R"({"businessTitle":" 付款单 ","content":" 请审批 "})"
        << QStringList{"业务标题=付款单", "内容=请审批"} << "请审批";
    QTest::newRow("no fields: title only")
        << R"({"businessTitle":"付款单"})" << QStringList{"业务标题=付款单"} << "业务标题：付款单";
}

void TestWorkNoticeApi::summary()
{
    QFETCH(QString, json);
    const WorkNoticeItem item = noticeOf(json);
    QStringList fields;
    for (const WorkNoticeField &field : item.summaryFields()) {
        fields.append(field.label + QLatin1Char('=') + field.value);
    }
    QTEST(fields, "fields");
    QTEST(item.summaryText(), "text");
}

// The target parameters are asked first and the notice's own members second, separately for each
// value. Blank text counts as missing at both levels.
void TestWorkNoticeApi::effectiveValues_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("instanceId");
    QTest::newRow("parameters first")
        << R"({"businessType":"project_payment","businessId":"1","workflowTaskId":"t-own","workflowInstanceId":"i-own",)"
           R"("targetParams":{"type":"invoice_apply","businessId":"2","workflowTaskId":"t-p","workflowInstanceId":"i-p"}})"
        << "invoice_apply"
        << "2"
        << "t-p"
        << "i-p";
    // The parameters hold only menuKey, so the notice's own values are used. Its businessType is
    // blank, so type steps in, and the number 6602 becomes text.
    QTest::newRow("own values when parameters lack them")
        << R"({"businessType":" ","type":"reimbursement","businessId":6602,"workflowTaskId":"t-own","targetParams":{"menuKey":"x"}})"
        << "reimbursement"
        << "6602"
        << "t-own"
        << "<none>";
    QTest::newRow("nothing anywhere") << R"({"businessId":"  "})"
                                      << "<none>"
                                      << "<none>"
                                      << "<none>"
                                      << "<none>";
}

void TestWorkNoticeApi::effectiveValues()
{
    QFETCH(QString, json);
    const WorkNoticeItem item = noticeOf(json);
    QTEST(orNone(item.effectiveBusinessType()), "type");
    QTEST(orNone(item.effectiveBusinessId()), "businessId");
    QTEST(orNone(item.effectiveTaskId()), "taskId");
    QTEST(orNone(item.effectiveInstanceId()), "instanceId");
}

// The choice is passed with the invoice type first, yet the project type leads the result. The
// same selection thus gives the same query in whatever order it was made, and an empty selection
// adds no parameter.
void TestWorkNoticeApi::businessTypesGoInDeclarationOrder()
{
    const QueryParameters chosen = workNoticeBusinessTypeQueryParameters(
        {WorkNoticeBusinessTypeFilter::invoiceApply, WorkNoticeBusinessTypeFilter::project});
    QCOMPARE(chosen,
             QueryParameters({{QStringLiteral("businessType"), QStringLiteral("project,invoice_apply")}}));
    QVERIFY(workNoticeBusinessTypeQueryParameters({}).isEmpty());
}

// Four notices are seeded so that each unwanted one fails a single condition: n-3 is already read,
// and n-4 is a project payment, which was not chosen. Only n-1 and n-2 remain.
void TestWorkNoticeApi::pageQueryInOrder()
{
    MessageSeed seed;
    ordered_json settlement = pendingNotice("n-1");
    settlement["businessType"] = "project_settlement";
    ordered_json invoice = pendingNotice("n-2");
    invoice["businessType"] = "invoice_apply";
    ordered_json read = pendingNotice("n-3");
    read["readFlag"] = 1;
    ordered_json other = pendingNotice("n-4");
    seed.notices = {settlement, invoice, read, other};
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.api().page(
        1, WorkNoticeFilter::unread, WorkNoticeTypeFilter::approval,
        {WorkNoticeBusinessTypeFilter::invoiceApply, WorkNoticeBusinessTypeFilter::projectSettlement}));
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    const auto request = world.last("GET", "/mobile/message/work-notice/page");
    QVERIFY(request);
    // The type filter was passed with the invoice first, but the service receives the settlement
    // first.
    QCOMPARE(noticeQueryOf(*request),
             QStringList({"pageNum=1", "pageSize=20", "readFlag=0", "noticeType=approval",
                          "businessType=project_settlement,invoice_apply"}));
    QCOMPARE(outcome.value->items.size(), 2);
    QCOMPARE(outcome.value->items.at(0).noticeId, QStringLiteral("n-1"));
    QCOMPARE(outcome.value->total, qint64(2));

    // Without type filters their parameters are left out instead of being sent empty. The pending
    // filter asks by status, where the unread filter asks by read flag.
    QVERIFY(awaitOutcome(world.api().page(2, WorkNoticeFilter::pending)).done);
    QCOMPARE(noticeQueryOf(*world.last("GET", "/mobile/message/work-notice/page")),
             QStringList({"pageNum=2", "pageSize=20", "status=pending"}));
}

// Feeds whole page answers to the client. An empty error text marks a success, and a code of -1
// tells the test not to compare the body code.
void TestWorkNoticeApi::pageBodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("total");
    const QString rows = QStringLiteral(R"([{"noticeId":"a"},{"noticeId":"b"},{"noticeId":"c"}])");
    QTest::newRow("no total: the rows read")
        << QStringLiteral(R"({"code":200,"rows":%1})").arg(rows) << "" << 0 << 3 << qint64(3);
    // The total describes all pages, so 40 is kept although only three rows came with this one.
    QTest::newRow("no code is a success")
        << QStringLiteral(R"({"rows":%1,"total":40})").arg(rows) << "" << 0 << 3 << qint64(40);
    // The fraction of the total is cut off, so 12.9 is read as 12.
    QTest::newRow("fraction total") << QStringLiteral(R"({"code":0,"rows":%1,"total":12.9})").arg(rows) << ""
                                    << 0 << 3 << qint64(12);
    // A success code sent as text is accepted. Three of the four entries are not objects, so with
    // a null total the count is that of the rows kept, 1 and not 4.
    QTest::newRow("non-objects skipped")
        << R"({"code":"200","rows":[{"noticeId":"a"},"b",null,3],"total":null})"
        << "" << 0 << 1 << qint64(1);
    QTest::newRow("rows not a list") << R"({"code":200,"rows":{"noticeId":"a"}})"
                                     << "" << 0 << 0 << qint64(0);
    // A failure code sent as text is still a failure, and the empty message is replaced by the
    // client's own text.
    QTest::newRow("text code 500 without msg") << R"({"code":"500","msg":"","rows":[]})"
                                               << "获取通知列表失败" << 500 << 0 << qint64(0);
    QTest::newRow("service message") << R"({"code":503,"msg":"通知服务维护中"})"
                                     << "通知服务维护中" << 503 << 0 << qint64(0);
    // Codes may be text, but a total may not: the whole page fails, even though its three rows are
    // readable.
    QTest::newRow("text total is a parse failure")
        << QStringLiteral(R"({"code":200,"rows":%1,"total":"3"})").arg(rows) << "数据解析失败，请稍后重试"
        << -1 << 0 << qint64(0);
}

void TestWorkNoticeApi::pageBodies()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    QFETCH(int, code);
    MessageSeed seed;
    // A canned reply is keyed by method and path, and it takes the place of the page the routes
    // would build from the notices.
    seed.replies["GET /mobile/message/work-notice/page"] = ServiceBody::parse(body.toStdString());
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.api().page(1));
    QVERIFY(outcome.done);
    // A failed call has no page to inspect, so the test ends after the error has been checked.
    if (!error.isEmpty()) {
        QVERIFY(outcome.error);
        QCOMPARE(AppError::messageOf(outcome.error), error);
        if (code != -1) {
            QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
        }
        return;
    }
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QTEST(int(outcome.value->items.size()), "count");
    QTEST(outcome.value->total, "total");
}

void TestWorkNoticeApi::envelopeFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fallback");
    QTest::newRow("summary") << "summary"
                             << "GET"
                             << "/mobile/message/work-notice/summary"
                             << "获取通知摘要失败";
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/mobile/message/work-notice/n-1"
                            << "获取通知详情失败";
    QTest::newRow("mark read") << "markRead"
                               << "PUT"
                               << "/mobile/message/work-notice/read/n-1"
                               << "标记已读失败";
    QTest::newRow("mark all read") << "markAllRead"
                                   << "PUT"
                                   << "/mobile/message/work-notice/read-all"
                                   << "全部标记已读失败";
    QTest::newRow("action") << "submitAction"
                            << "POST"
                            << "/mobile/message/work-notice/n-1/action"
                            << "通知处理失败";
}

// Runs one operation three times: without a fault, with a fault that has a blank message, and with
// one that has a real message. The blank one must give the operation's own fallback text, the
// other its own words.
void TestWorkNoticeApi::envelopeFailures()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, fallback);
    MessageSeed seed;
    seed.notices = {pendingNotice("n-1")};
    MessageWorld world(seed);
    QVERIFY(world.signedIn);
    const WorkNoticeApi api = world.api();
    // Wraps the chosen call so that it can be repeated unchanged. The operations return different
    // types, so only the error is handed back, and it is null on success.
    const auto run = [&]() -> std::exception_ptr {
        const QString id = QStringLiteral("n-1");
        if (operation == QLatin1String("summary")) {
            return awaitOutcome(api.summary()).error;
        }
        if (operation == QLatin1String("detail")) {
            return awaitOutcome(api.detail(id)).error;
        }
        if (operation == QLatin1String("markRead")) {
            return awaitOutcome(api.markRead(id)).error;
        }
        if (operation == QLatin1String("markAllRead")) {
            return awaitOutcome(api.markAllRead()).error;
        }
        // Reached by the remaining table entry, submitAction.
        return awaitOutcome(api.submitAction(QStringLiteral("approve"), {}, id)).error;
    };

    // Without this first run, an operation that failed for another reason could pass for one that
    // reports the fault.
    QVERIFY2(!run(), "the route answers normally without a fault");
    // The message is a single blank, not an empty string, so the client has to trim it before
    // deciding to use the fallback.
    world.fixture.service.fault(method.toStdString(), path.toStdString(), Fault::envelopeCode(500, " "));
    std::exception_ptr error = run();
    QCOMPARE(failureMessage(error), fallback);
    QCOMPARE(bodyCodeOf(error), std::optional<int>(500));
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::envelopeCode(501, "通知已撤回"));
    error = run();
    QCOMPARE(failureMessage(error), QStringLiteral("通知已撤回"));
    QCOMPARE(bodyCodeOf(error), std::optional<int>(501));
}

// A successful envelope may hold data of the wrong shape. The summary then falls back to its
// default values, while a detail is reported as an error, since there is no notice to show.
void TestWorkNoticeApi::malformedSuccesses()
{
    MessageSeed seed;
    seed.summary = ordered_json::array({1});
    seed.details["n-1"] = "not a notice";
    seed.notices = {pendingNotice("n-1")};
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    const auto summary = awaitOutcome(world.api().summary());
    QVERIFY(!summary.error);
    QCOMPARE(*summary.value, WorkNoticeSummary());

    const auto detail = awaitOutcome(world.api().detail(QStringLiteral("n-1")));
    QCOMPARE(failureMessage(detail.error), QStringLiteral("通知详情响应格式异常"));
    // The code -1 comes from the client, not from the service, whose envelope reported no failure.
    QCOMPARE(bodyCodeOf(detail.error), std::optional<int>(-1));

    // Changes the seed of the running service, so the next summary call sees the new data without
    // a new sign-in. The count arrives as text and the id as a number, and both are converted.
    world.routes->change([](MessageSeed &s) {
        s.summary = {{"unreadCount", "7"}, {"lastNoticeId", 9001}, {"latestTitle", "付款审批"}};
    });
    const auto read = awaitOutcome(world.api().summary());
    QCOMPARE(read.value->unreadCount, qint64(7));
    QCOMPARE(read.value->lastNoticeId, QStringLiteral("9001"));
}

// Uses an id with a slash and a blank, which must stay a single path segment. Unescaped, the slash
// would split it and address a different route.
void TestWorkNoticeApi::readAndReadAll()
{
    MessageSeed seed;
    seed.notices = {pendingNotice("a/b 1"), pendingNotice("n-2")};
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    QVERIFY(!awaitOutcome(world.api().markRead(QStringLiteral("a/b 1"))).error);
    const auto read = world.last("PUT", "/mobile/message/work-notice/read/*");
    QVERIFY(read);
    // The raw target is compared, because a decoded path would look the same with or without the
    // escaping.
    QCOMPARE(QString::fromStdString(read->target),
             QStringLiteral("/mobile/message/work-notice/read/a%2Fb%201"));
    QVERIFY(read->body.empty());
    // Only the addressed notice may change, so the second one is checked as well. The default
    // handed to value() is a JSON null, which makes a missing flag fail the comparison.
    QCOMPARE(world.routes->seed().notices.at(0).value("readFlag", ordered_json()), ordered_json(1));
    QCOMPARE(world.routes->seed().notices.at(1).value("readFlag", ordered_json()), ordered_json(0));

    const auto summary = awaitOutcome(world.api().summary());
    // Two notices less the one just read leave one unread, so the summary follows the changed
    // seed.
    QCOMPARE(summary.value->unreadCount, qint64(1));

    QVERIFY(!awaitOutcome(world.api().markAllRead()).error);
    QVERIFY(world.last("PUT", "/mobile/message/work-notice/read-all")->body.empty());
    QCOMPARE(awaitOutcome(world.api().summary()).value->unreadCount, qint64(0));

    // Percent-encoding leaves dots as they are, so an id of two dots could climb out of the path.
    // It is refused with an error instead of being sent.
    QCOMPARE(failureMessage(awaitOutcome(world.api().markRead(QStringLiteral(".."))).error),
             QStringLiteral("A path segment must not be a dot segment."));
    // The count is still 1 from the first call, which proves that the refused id never reached the
    // service. The read-all request does not match this pattern.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/mobile/message/work-notice/read/*"), std::size_t(1));
}

// A comment is trimmed before it is sent, and one that is blank is left out of the body
// altogether. The answer is the notice in its new state.
void TestWorkNoticeApi::actionBodies()
{
    MessageSeed seed;
    seed.notices = {pendingNotice("n-1"), pendingNotice("n-2")};
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    const auto approved = awaitOutcome(world.api().submitAction(
        QStringLiteral("approve"), QStringLiteral("  同意付款 "), QStringLiteral("n-1")));
    QVERIFY2(!approved.error, qPrintable(failureMessage(approved.error)));
    QCOMPARE(world.last("POST", "/mobile/message/work-notice/n-1/action")->json(),
             ordered_json({{"action", "approve"}, {"comment", "同意付款"}}));
    QCOMPARE(approved.value->statusText, QStringLiteral("已通过"));
    // The answer carries an action list that no longer offers approval, so merging it into a
    // listed notice takes the buttons' actions away.
    QVERIFY(approved.value->hasActionList);
    QVERIFY(!approved.value->canApprove());

    const auto rejected = awaitOutcome(
        world.api().submitAction(QStringLiteral("reject"), QStringLiteral("   "), QStringLiteral("n-2")));
    QVERIFY(!rejected.error);
    QCOMPARE(world.last("POST", "/mobile/message/work-notice/n-2/action")->json(),
             ordered_json({{"action", "reject"}}));
    // The rejected notice comes back as returned, so it no longer belongs under the pending
    // filter.
    QVERIFY(rejected.value->isReturned());

    // Acting again: the notice no longer offers it.
    const auto again =
        awaitOutcome(world.api().submitAction(QStringLiteral("approve"), {}, QStringLiteral("n-1")));
    QCOMPARE(failureMessage(again.error), QStringLiteral("当前通知不可执行该操作"));
}

// The service may confirm an action without sending the notice back. The client then makes a blank
// one with the id it was given, so that callers can merge the result in the same way as a full
// answer.
void TestWorkNoticeApi::actionWithoutNoticeMergesAsBlank()
{
    MessageSeed seed;
    seed.notices = {pendingNotice("n-1")};
    // Makes the action succeed with null as its data.
    seed.actions["n-1"] = nullptr;
    MessageWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome =
        awaitOutcome(world.api().submitAction(QStringLiteral("approve"), {}, QStringLiteral("n-1")));
    QVERIFY(!outcome.error);
    QCOMPARE(*outcome.value, WorkNoticeItem::blank(QStringLiteral("n-1")));
    QCOMPARE(outcome.value->readFlag, qint64(1));
    // A blank notice must not claim to carry an action list, or the merge below would clear the
    // actions of the listed notice.
    QVERIFY(!outcome.value->hasActionList);

    const WorkNoticeItem listed = WorkNoticeItem::fromJson(pendingNotice("n-1"));
    const WorkNoticeItem merged = listed.mergePatch(*outcome.value);
    QCOMPARE(merged.title, listed.title);
    QCOMPARE(merged.content, listed.content);
    QCOMPARE(merged.actions, listed.actions);
    // The flag of the blank notice is 1 and is taken over by the merge, so acting on a notice also
    // marks it as read.
    QCOMPARE(merged.readFlag, qint64(1));
}

// Goes through the repository instead of the API and expects the same requests and values.
void TestWorkNoticeApi::repositoryForwards()
{
    MessageSeed seed;
    ordered_json notice = pendingNotice("n-1");
    // The list gets its copy before the fields are added, so the listed notice and its detail
    // differ. The field count further down shows that the detail was really used.
    seed.notices = {notice};
    notice["fields"] = ordered_json::array({{{"label", "付款金额"}, {"value", "1,200.00"}}});
    seed.details["n-1"] = notice;
    MessageWorld world(seed);
    QVERIFY(world.signedIn);
    const WorkNoticeRepository repository(world.api());

    const auto page = awaitOutcome(repository.page(1));
    QVERIFY(!page.error);
    QCOMPARE(noticeQueryOf(*world.last("GET", "/mobile/message/work-notice/page")),
             QStringList({"pageNum=1", "pageSize=20"}));
    const auto detail = awaitOutcome(repository.detail(QStringLiteral("n-1")));
    QVERIFY(!detail.error);
    // The detail has a field, yet the summary text is its content, because non-blank content goes
    // before fields.
    QCOMPARE(detail.value->summaryText(), QStringLiteral("张江三号楼精装修付款 1,200.00 元"));
    QCOMPARE(detail.value->fields.size(), 1);
    QCOMPARE(awaitOutcome(repository.summary()).value->lastNoticeId, QStringLiteral("n-1"));
}

// Checks that a seeded arrival waits until it is armed and counts its delay from that moment. The
// clock is moved by hand, so the test needs no real waiting.
void TestWorkNoticeApi::laterNoticesArriveAfterArming()
{
    MessageSeed seed;
    seed.notices = {pendingNotice("n-1")};
    ordered_json later = pendingNotice("n-2");
    // The arriving notice has no creation time of its own. The page at the end must still show
    // one, so the routes have to fill it in.
    later.erase("createTime");
    seed.arrivals = {{MessageArrival::Kind::notice, later, std::chrono::seconds(45)}};
    // Shared and atomic because the test writes it while the service reads it through the clock,
    // which holds its own share.
    auto elapsed = std::make_shared<std::atomic<long long>>(0);
    const auto start = std::chrono::steady_clock::now();
    MessageRoutesState::Clock clock = [start, elapsed] {
        return start + std::chrono::seconds(elapsed->load());
    };
    MessageWorld world(std::make_shared<MessageRoutesState>(seed, clock));
    QVERIFY(world.signedIn);

    // Ten minutes pass before arming, far more than the delay of 45 seconds, and still nothing has
    // arrived.
    elapsed->store(600);
    QCOMPARE(awaitOutcome(world.api().summary()).value->lastNoticeId, QStringLiteral("n-1"));
    world.routes->armArrivals();
    // Armed at 600 with a delay of 45, the arrival is due at 645. At 644 one notice is still the
    // whole count.
    elapsed->store(644);
    QCOMPARE(awaitOutcome(world.api().summary()).value->unreadCount, qint64(1));
    // The due second itself already counts, so the second notice is there at exactly 645.
    elapsed->store(645);
    const auto summary = awaitOutcome(world.api().summary());
    QCOMPARE(summary.value->lastNoticeId, QStringLiteral("n-2"));
    QCOMPARE(summary.value->unreadCount, qint64(2));
    const auto page = awaitOutcome(world.api().page(1));
    // The new arrival comes first in the page, ahead of the notice that was seeded at the start.
    QCOMPARE(page.value->items.at(0).noticeId, QStringLiteral("n-2"));
    QVERIFY(!page.value->items.at(0).createTime.isEmpty());
    QCOMPARE(page.value->total, qint64(2));
}

APP_TEST_GUILESS_MAIN(TestWorkNoticeApi)
#include "test_work_notice_api.moc"

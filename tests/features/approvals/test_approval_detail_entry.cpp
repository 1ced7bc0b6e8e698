/*
 * Checks how an approval's identity is built, cleaned and completed before a detail is opened.
 * Entries come from explicit values, from a list row, or from a loose source that the resolver
 * turns into an entry, reading the task detail only when the source does not identify the record.
 * A context is then derived from the entry and refined by a task detail. The counting reader
 * shared by the resolver tests shows whether a read took place. No widgets are involved, so the
 * tests run on an application without a GUI.
 */
#include "core/errors.h"
#include "features/approvals/todo/models/approval_detail_context.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_detail_target.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Turns a construction into one comparable string: "built" when nothing is thrown, otherwise the
// error's text. An error that names its argument gets the name in front, as in "taskId: must not
// be empty"; one without a name gives the message alone. Exceptions of other types pass through
// and fail the test.
QString argumentMessage(const std::function<void()> &build)
{
    try {
        build();
    } catch (const ArgumentError &error) {
        return error.name().isEmpty() ? error.message()
                                      : error.name() + QStringLiteral(": ") + error.message();
    }
    return QStringLiteral("built");
}

// The row id and the business id carry blanks on both sides, so each test using the row also
// checks trimming: " 5101 " has to come out as "5101". The task and instance ids are left for the
// test to fill in.
ApprovalTask listTask(const QString &tab)
{
    ApprovalTask task;
    task.id = QStringLiteral(" r1 ");
    task.taskType = tab;
    task.businessId = QStringLiteral(" 5101 ");
    task.businessKey = QStringLiteral("project_payment");
    task.displayTime = QStringLiteral("2026-12-02 09:00");
    task.flowName = QStringLiteral("项目付款审批");
    return task;
}

// A task detail reader that counts its reads and answers one detail.
struct DetailReader
{
    // Shared with the functions handed out, so the count can be read here after the resolver has
    // taken its own copy of the reader.
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    TaskDetailVo detail;

    // The detail is copied when this is called, so it has to be set on the struct beforehand. The
    // id asked for is ignored, which lets a test answer with a detail that belongs to another
    // task.
    ApprovalTaskDetailReader function() const
    {
        auto count = reads;
        TaskDetailVo answer = detail;
        return [count, answer](QString) {
            ++*count;
            return answerWith(answer);
        };
    }
    // A function with a parameter by value, not a coroutine lambda: the detail lives in the
    // coroutine frame, whereas the captures of a lambda would go away with the lambda object.
    static QCoro::Task<TaskDetailVo> answerWith(TaskDetailVo detail) { co_return detail; }
};

TaskDetailVo detailOf(const char *json)
{
    return TaskDetailVo::fromJson(JsonText::parse(json));
}

} // namespace

// The slots go from building entries out of given values, over list rows and loose sources, to the
// context made from a finished entry. Each builds its own values and reader, so the order of the
// tests does not matter.
class TestApprovalDetailEntry final : public QObject
{
    Q_OBJECT

private slots:
    void constructorsCheckInOrder_data();
    void constructorsCheckInOrder();
    void businessEntryIsCleaned();
    void fromTask_data();
    void fromTask();
    void fromSource_data();
    void fromSource();
    void resolveSourceReadsOnlyWithoutIdentity();
    void resolveSourceChecksTheDetail_data();
    void resolveSourceChecksTheDetail();
    void unknownTypeFromDetail();
    void resolveApprovalTaskOfAnotherTab();
    void contextStatusLine();
};

// Several rows hold more than one mistake, and the expected message tells which check comes first.
// The key "zzz" stands for a type that is not known, and an empty detail column means that no
// detail is passed.
void TestApprovalDetailEntry::constructorsCheckInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("instanceId");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("businessKey");
    QTest::addColumn<bool>("allowUnknown");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("message");
    // The enum values go through int columns, so the type needs no registration with Qt's meta
    // type system.
    const int task = int(ApprovalDetailEntryType::task);
    const int instance = int(ApprovalDetailEntryType::instance);
    const int business = int(ApprovalDetailEntryType::business);
    // Three mistakes at once: a blank task id, an empty business id and an unknown type. The task
    // id is reported, so it is checked first.
    QTest::newRow("task without task id") << task << " "
                                          << ""
                                          << ""
                                          << "zzz" << false << ""
                                          << "taskId: must not be empty";
    // The task id is now good while the other two mistakes remain, which puts the business id
    // ahead of the type.
    QTest::newRow("task without business id") << task << "1"
                                              << ""
                                              << " "
                                              << "zzz" << false << ""
                                              << "businessId: must not be empty";
    QTest::newRow("task of unknown type") << task << "1"
                                          << ""
                                          << "2"
                                          << "zzz" << false << ""
                                          << "detail entry requires a known AppBusinessType";
    QTest::newRow("task of unknown type allowed") << task << "1"
                                                  << ""
                                                  << "2"
                                                  << "zzz" << true << ""
                                                  << "built";
    // Type and business id agree, so the differing task id, "9" against "1", is the only possible
    // cause.
    QTest::newRow("detail of another task")
        << task << "1"
        << ""
        << "2"
        << "project" << false << R"({"taskId":"9","businessId":"2","type":"project"})"
        << "initial task detail does not match detail identity";
    // The id " 1 " with blanks and the numeric 2 both count as equal to the entry's "1" and "2".
    // The identity check passes and the type check is the one that fails.
    QTest::newRow("detail of another type")
        << task << "1"
        << ""
        << "2"
        << "project" << false << R"({"taskId":" 1 ","businessId":2,"type":"reimbursement"})"
        << "initial task detail does not match business type";
    // The detail's type may also be given as businessKey, where the rows above use type.
    QTest::newRow("matching detail") << task << "1"
                                     << ""
                                     << "2"
                                     << "project" << false
                                     << R"({"taskId":"1","businessId":2,"businessKey":"project"})"
                                     << "built";
    QTest::newRow("instance without instance id") << instance << ""
                                                  << ""
                                                  << ""
                                                  << "zzz" << false << ""
                                                  << "instanceId: must not be empty";
    // For an instance the task id may be missing, as long as the instance and the business are
    // identified.
    QTest::newRow("instance without task id") << instance << ""
                                              << "9"
                                              << "2"
                                              << "project" << false << ""
                                              << "built";
    // The type is unknown too, but the missing id is reported before it.
    QTest::newRow("business of unknown type with blank id: the id first") << business << ""
                                                                          << ""
                                                                          << ""
                                                                          << "zzz" << true << ""
                                                                          << "businessId: must not be empty";
    // The flag that lets a task through with an unknown type has no effect here: a business entry
    // has only its type and id to be opened by.
    QTest::newRow("business of unknown type is never allowed")
        << business << ""
        << ""
        << "2"
        << "zzz" << true << ""
        << "detail entry requires a known AppBusinessType";
}

// Builds one entry of the given kind and compares only the resulting message; the entry itself is
// thrown away.
void TestApprovalDetailEntry::constructorsCheckInOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, taskId);
    QFETCH(QString, instanceId);
    QFETCH(QString, businessId);
    QFETCH(QString, businessKey);
    QFETCH(bool, allowUnknown);
    QFETCH(QString, detail);
    ApprovalDetailEntryValues values;
    values.taskId = taskId;
    values.instanceId = instanceId;
    values.businessId = businessId;
    values.businessKey = businessKey;
    values.allowUnknownBusinessType = allowUnknown;
    // Left unset for an empty column, so the rows without a detail skip the comparison between
    // detail and entry.
    if (!detail.isEmpty()) {
        values.initialTaskDetail = detailOf(detail.toUtf8().constData());
    }
    const QString message = argumentMessage([&] {
        switch (ApprovalDetailEntryType(kind)) {
        case ApprovalDetailEntryType::task:
            ApprovalDetailEntry::task(values);
            break;
        case ApprovalDetailEntryType::instance:
            ApprovalDetailEntry::instance(values);
            break;
        case ApprovalDetailEntryType::business:
            ApprovalDetailEntry::business(values);
            break;
        }
    });
    // QTEST takes the expected value from the message column of the current data row.
    QTEST(message, "message");
}

// Shows which values are cleaned and how. The id and the key are trimmed, a node name of blanks
// becomes absent, and the flow name keeps its blanks. A task type is dropped even when it is
// given, as a business entry does not come from a task list.
void TestApprovalDetailEntry::businessEntryIsCleaned()
{
    ApprovalDetailEntryValues values;
    values.businessId = QStringLiteral("  20 ");
    values.businessKey = QStringLiteral(" project ");
    values.taskType = QStringLiteral("wait");
    values.nodeName = QStringLiteral("   ");
    values.flowName = QStringLiteral(" 立项 ");
    values.allowsComments = false;
    const ApprovalDetailEntry entry = ApprovalDetailEntry::business(values);
    QCOMPARE(entry.businessId(), QStringLiteral("20"));
    // No row id was given, so the trimmed business id takes its place.
    QCOMPARE(entry.rowId(), QStringLiteral("20"));
    QCOMPARE(entry.businessKey(), std::optional<QString>(QStringLiteral("project")));
    QVERIFY(!entry.taskType());
    QVERIFY(!entry.nodeName());
    QCOMPARE(entry.flowName(), QStringLiteral(" 立项 "));
    QVERIFY(!entry.allowsComments());
    QCOMPARE(entry.appBusinessType(), AppBusinessType::project);
    QVERIFY(entry.hasResolvedBusinessIdentity());
    // The neutral fallback is for types that are not known; a resolved project does not need it.
    QVERIFY(!entry.canOpenNeutralFallback());
    // The short form with just an id and a key cleans its id in the same way.
    QCOMPARE(ApprovalDetailEntry::business(QStringLiteral(" 20"), QStringLiteral("project")).rowId(),
             QStringLiteral("20"));
}

// The list decides the kind of entry: "mine" gives an instance, the other lists here give a task.
// An id missing from the row is replaced by the row id, but only the one that the kind requires.
void TestApprovalDetailEntry::fromTask_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("instanceId");
    QTest::addColumn<QString>("businessKey");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("entryTaskId");
    QTest::addColumn<QString>("entryInstanceId");
    QTest::addColumn<bool>("neutral");
    // Without a task id the row's own " r1 " is used, trimmed to "r1". The instance id stays
    // absent, because a task entry does not need one.
    QTest::newRow("waiting row without task id takes the row id")
        << "wait"
        << ""
        << ""
        << "project_payment" << int(ApprovalDetailEntryType::task) << "r1"
        << "" << false;
    QTest::newRow("finished row keeps its ids")
        << "done"
        << "t7"
        << "i7"
        << "project_payment" << int(ApprovalDetailEntryType::task) << "t7"
        << "i7" << false;
    // Having a task id does not turn an own application into a task entry; the id is carried along
    // beside the instance.
    QTest::newRow("own application with a task is an instance")
        << "mine"
        << "t8"
        << "i8"
        << "project_payment" << int(ApprovalDetailEntryType::instance) << "t8"
        << "i8" << false;
    // The mirror image of the waiting row: here the instance id falls back to "r1" and the task id
    // stays absent.
    QTest::newRow("own application without instance takes the row id")
        << "mine"
        << ""
        << ""
        << "project_payment" << int(ApprovalDetailEntryType::instance) << ""
        << "r1" << false;
    // An unknown type is not an error when it comes from a list row. The entry is made, without a
    // resolved identity, and may open the neutral fallback.
    QTest::newRow("unknown type opens neutrally")
        << "copy"
        << "t9"
        << ""
        << "contract_sign" << int(ApprovalDetailEntryType::task) << "t9"
        << "" << true;
}

// Checks the entry made from a row, then takes the row's ids away step by step to see which error
// comes up.
void TestApprovalDetailEntry::fromTask()
{
    QFETCH(QString, tab);
    QFETCH(QString, taskId);
    QFETCH(QString, instanceId);
    QFETCH(QString, businessKey);
    QFETCH(QString, entryTaskId);
    QFETCH(QString, entryInstanceId);
    QFETCH(bool, neutral);
    ApprovalTask task = listTask(tab);
    task.taskId = taskId;
    task.instanceId = instanceId;
    task.businessKey = businessKey;
    const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(task);
    QTEST(int(entry.type()), "type");
    // An absent id and an empty one both become an empty string here, since the data columns have
    // no way to express absence.
    QCOMPARE(entry.taskId().value_or(QString()), entryTaskId);
    QCOMPARE(entry.instanceId().value_or(QString()), entryInstanceId);
    QCOMPARE(entry.rowId(), QStringLiteral("r1"));
    QCOMPARE(entry.taskType(), std::optional<QString>(tab));
    QCOMPARE(entry.businessId(), QStringLiteral("5101"));
    QCOMPARE(entry.createTime(), QStringLiteral("2026-12-02 09:00"));
    // In all rows the two flags are opposites: either the type is known or the neutral fallback is
    // open.
    QCOMPARE(entry.canOpenNeutralFallback(), neutral);
    QCOMPARE(entry.hasResolvedBusinessIdentity(), !neutral);
    QVERIFY(entry.allowsComments());

    // Blanking the row id as well removes the fallback, so the required id is now really missing.
    // The error names the id that belongs to the kind: instanceId for "mine", taskId for the other
    // lists.
    task.id = QStringLiteral(" ");
    task.taskId.reset();
    task.instanceId.reset();
    QCOMPARE(argumentMessage([&] { ApprovalDetailEntry::fromTask(task); }),
             tab == QLatin1String("mine") ? QStringLiteral("instanceId: must not be empty")
                                          : QStringLiteral("taskId: must not be empty"));
    // The ids are still missing at this point, yet the unsupported list is what gets reported, so
    // the list is checked before them.
    task.taskType = QStringLiteral("other");
    QCOMPARE(argumentMessage([&] { ApprovalDetailEntry::fromTask(task); }),
             QStringLiteral("task.taskType: unsupported approval detail source"));
}

// Each kind needs its own set of values: a task its task and business ids, an instance its
// instance and business ids, a business its id and a known type. The unknown "zzz" is accepted for
// the first two kinds and refused for the last.
void TestApprovalDetailEntry::fromSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("instanceId");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("businessKey");
    QTest::addColumn<bool>("made");
    QTest::newRow("task with both ids") << int(ApprovalDetailEntryType::task) << "1"
                                        << ""
                                        << "2"
                                        << "zzz" << true;
    QTest::newRow("task without business id") << int(ApprovalDetailEntryType::task) << "1"
                                              << ""
                                              << " "
                                              << "project" << false;
    QTest::newRow("instance with both ids") << int(ApprovalDetailEntryType::instance) << ""
                                            << "9"
                                            << "2"
                                            << "zzz" << true;
    QTest::newRow("instance without instance id") << int(ApprovalDetailEntryType::instance) << "1"
                                                  << ""
                                                  << "2"
                                                  << "project" << false;
    QTest::newRow("business of a known type") << int(ApprovalDetailEntryType::business) << ""
                                              << ""
                                              << "2"
                                              << "project" << true;
    QTest::newRow("business of an unknown type") << int(ApprovalDetailEntryType::business) << ""
                                                 << ""
                                                 << "2"
                                                 << "zzz" << false;
}

// Unlike the constructors, the resolver answers an incomplete source with an empty result and not
// with an exception.
void TestApprovalDetailEntry::fromSource()
{
    QFETCH(int, kind);
    QFETCH(QString, taskId);
    QFETCH(QString, instanceId);
    QFETCH(QString, businessId);
    QFETCH(QString, businessKey);
    ApprovalDetailTargetSource source;
    source.kind = ApprovalDetailEntryType(kind);
    source.taskId = taskId;
    source.instanceId = instanceId;
    source.businessId = businessId;
    source.businessKey = businessKey;
    // Only whether an entry was made is compared; its contents are covered by the other tests.
    QTEST(ApprovalDetailTargetResolver::fromSource(source).has_value(), "made");
}

// Runs one reader past four sources and follows its counter. The detail is read only when the
// source gives a task id but does not identify the record by itself.
void TestApprovalDetailEntry::resolveSourceReadsOnlyWithoutIdentity()
{
    DetailReader reader;
    reader.detail = detailOf(R"({"taskId":"1","businessId":"2","businessKey":"project","flowName":"立项"})");
    ApprovalDetailTargetSource complete;
    complete.taskId = QStringLiteral("1");
    complete.businessId = QStringLiteral("2");
    const auto direct =
        awaitOutcome(ApprovalDetailTargetResolver::resolveSource(complete, reader.function()));
    // Two levels of optional: the outer one says that the task finished with a value, the inner
    // one whether an entry was found.
    QVERIFY(direct.value && direct.value->has_value());
    QCOMPARE(*reader.reads, 0);

    // It has no type, so no entry can be made, and no task id, so there is nothing to read. The
    // result is empty and the counter stays at 0.
    ApprovalDetailTargetSource business;
    business.kind = ApprovalDetailEntryType::business;
    business.businessId = QStringLiteral("2");
    const auto none = awaitOutcome(ApprovalDetailTargetResolver::resolveSource(business, reader.function()));
    QVERIFY(none.value && !none.value->has_value());
    QCOMPARE(*reader.reads, 0);

    // A task id without a business id is the case worth a read. The blanks around the id do not
    // stop it from matching the detail's "1".
    ApprovalDetailTargetSource lacking;
    lacking.taskId = QStringLiteral(" 1 ");
    lacking.flowName = QStringLiteral("旧名");
    const auto read = awaitOutcome(ApprovalDetailTargetResolver::resolveSource(lacking, reader.function()));
    QVERIFY2(read.value && read.value->has_value(), qPrintable(failureMessage(read.error)));
    QCOMPARE(*reader.reads, 1);
    const ApprovalDetailEntry &entry = **read.value;
    QCOMPARE(entry.businessId(), QStringLiteral("2"));
    // The name from the detail wins over the older one in the source.
    QCOMPARE(entry.flowName(), QStringLiteral("立项"));
    QCOMPARE(entry.businessTypeKey(), std::optional<QString>(QStringLiteral("project")));
    // The detail that was read stays attached to the entry.
    QVERIFY(entry.initialTaskDetail());

    // A missing source is not an error either and gives an empty result.
    const auto absent =
        awaitOutcome(ApprovalDetailTargetResolver::resolveSource(std::nullopt, reader.function()));
    QVERIFY(absent.value && !absent.value->has_value());
}

// The rows follow the checks on a detail that has been read: first its task id is missing, then it
// differs from the source's "1", then the business id is missing, and last it differs from the
// source's own "3".
void TestApprovalDetailEntry::resolveSourceChecksTheDetail_data()
{
    QTest::addColumn<QString>("sourceBusinessId");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("message");
    QTest::newRow("detail without task id") << ""
                                            << R"({"businessId":"2"})"
                                            << "任务详情缺少任务ID，无法打开详情";
    QTest::newRow("detail of another task") << ""
                                            << R"({"taskId":"7","businessId":"2"})"
                                            << "任务详情与入口任务不一致";
    QTest::newRow("detail without business") << ""
                                             << R"({"taskId":"1"})"
                                             << "任务详情缺少业务单据参数，无法打开详情";
    QTest::newRow("detail of another record") << "3"
                                              << R"({"taskId":"1","businessId":"2"})"
                                              << "任务详情与入口业务单据不一致";
}

void TestApprovalDetailEntry::resolveSourceChecksTheDetail()
{
    QFETCH(QString, sourceBusinessId);
    QFETCH(QString, detail);
    DetailReader reader;
    reader.detail = detailOf(detail.toUtf8().constData());
    ApprovalDetailTargetSource source;
    // An instance without an instance id is incomplete even when the business id is given. That
    // forces the read in the last row, where a task with ids "1" and "3" would have been accepted
    // without one.
    source.kind = ApprovalDetailEntryType::instance;
    source.taskId = QStringLiteral("1");
    source.businessId = sourceBusinessId;
    const auto outcome = awaitOutcome(ApprovalDetailTargetResolver::resolveSource(source, reader.function()));
    QVERIFY(outcome.error);
    QTEST(failureMessage(outcome.error), "message");
    // The text meant for users is the same as the error's own, so it is not replaced by a general
    // message.
    QCOMPARE(AppError::messageOf(outcome.error), failureMessage(outcome.error));
}

// A flow code that leads to no known type does not fail the resolution. The type key becomes
// "unknown", and the entry can be opened through the neutral fallback.
void TestApprovalDetailEntry::unknownTypeFromDetail()
{
    DetailReader reader;
    reader.detail = detailOf(R"({"taskId":"1","businessId":"2","flowCode":"erp_contract_sign"})");
    ApprovalDetailTargetSource source;
    source.kind = ApprovalDetailEntryType::instance;
    source.rowId = QStringLiteral("row-9");
    source.taskId = QStringLiteral("1");
    const auto outcome = awaitOutcome(ApprovalDetailTargetResolver::resolveSource(source, reader.function()));
    QVERIFY2(outcome.value && outcome.value->has_value(), qPrintable(failureMessage(outcome.error)));
    QCOMPARE((*outcome.value)->businessTypeKey(), std::optional<QString>(QStringLiteral("unknown")));
    // Neither the source nor the detail has an instance id, so the row id "row-9" is used for it.
    QCOMPARE((*outcome.value)->instanceId(), std::optional<QString>(QStringLiteral("row-9")));
    QVERIFY((*outcome.value)->canOpenNeutralFallback());
}

// List names are compared with their case, so "WAIT" is not the waiting list. The resolver answers
// with an empty result before reading anything, whereas fromTask throws for a list it does not
// support.
void TestApprovalDetailEntry::resolveApprovalTaskOfAnotherTab()
{
    DetailReader reader;
    ApprovalTask task = listTask(QStringLiteral("WAIT"));
    const auto outcome =
        awaitOutcome(ApprovalDetailTargetResolver::resolveApprovalTask(task, reader.function()));
    QVERIFY(outcome.value && !outcome.value->has_value());
    QCOMPARE(*reader.reads, 0);
}

// Checks the line that sums up the state of a flow, first from the entry alone and then with a
// task detail laid over it.
void TestApprovalDetailEntry::contextStatusLine()
{
    ApprovalDetailEntryValues values;
    values.businessId = QStringLiteral("2");
    values.businessKey = QStringLiteral("project");
    values.flowStatus = QStringLiteral("back");
    values.nodeName = QStringLiteral(" ");
    values.targetNodeName = QStringLiteral("财务审批");
    const ApprovalDetailEntry entry = ApprovalDetailEntry::business(values);
    const ApprovalDetailContext context = ApprovalDetailContext::fromBusinessSnapshot(entry);
    QCOMPARE(context.workflowStatusLabel, QStringLiteral("已退回"));
    // The entry's node name is blank, so the target node's name fills in.
    QCOMPARE(context.nodeName, std::optional<QString>(QStringLiteral("财务审批")));
    QCOMPARE(context.businessType, AppBusinessType::project);

    // Returns a new context and leaves the first one as it was, which the comparison with
    // context.flowName below depends on. Status, task id and node come from the detail.
    const ApprovalDetailContext detailed = context.withTaskDetail(
        detailOf(R"({"taskId":"5","flowStatus":"pass","nodeName":"总经理审批","flowName":" "})"));
    QCOMPARE(detailed.workflowStatusLabel, QStringLiteral("已通过"));
    QCOMPARE(detailed.taskId, std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(detailed.nodeName, std::optional<QString>(QStringLiteral("总经理审批")));
    // A blank value in the detail does not count as a value, so the earlier flow name is kept.
    QCOMPARE(detailed.flowName, context.flowName);
    QVERIFY(detailed.initialTaskDetail);
}

// The GUI-less main is enough because these types are plain values and tasks; a test that needs a
// widget could not be added under it.
APP_TEST_GUILESS_MAIN(TestApprovalDetailEntry)
#include "test_approval_detail_entry.moc"

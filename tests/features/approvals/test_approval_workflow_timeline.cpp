/*
 * Checks the approval timeline at two levels. The first group of tests hands
 * DesktopApprovalWorkflowTimeline inputs built by the small helpers below and reads back its entry
 * keys, label texts and avatar pixels. The second group signs in to an ApprovalTimelineWorld,
 * shows a DesktopApprovalSection on its facade, loads a task or business entry and then clicks
 * through the widgets as a user would, waiting for asynchronous work before it looks at the
 * result. The last test shows the business content widget in the same world. Widgets are found by
 * object name, so renaming one in the product code breaks these tests.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_approval_task_business_content.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/timeline/desktop_workflow_copy_icon.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"
#include "kit/timeline/desktop_workflow_timeline_item.h"

#include "approval_timeline_world.h"
#include "service/fault.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>

namespace {

// Contains no co_await, so the task completes without needing the event loop. Stands in for both
// sending and revoking, whose functions return the same result type.
QCoro::Task<DesktopApprovalCommentResult> commentAccepted()
{
    co_return DesktopApprovalCommentResult::success();
}

QCoro::Task<DesktopApprovalCommentAttachmentResult> noAttachments()
{
    // The fields are set by position: a true flag, an empty list and no error value. Reordering
    // the members of the result type would change what this means.
    co_return DesktopApprovalCommentAttachmentResult{true, {}, std::nullopt};
}

// Builds an approved step by 张三 unless told otherwise. The label is derived from the status, so
// the two agree until a test overwrites one of them, as recordTexts does.
DesktopApprovalWorkflowRecord record(const QString &time, ApprovalStatus status = ApprovalStatus::approved,
                                     const QString &person = QStringLiteral("张三"))
{
    DesktopApprovalWorkflowRecord result;
    result.nodeName = QStringLiteral("部门负责人审批");
    result.personName = person;
    result.time = time;
    result.status = status;
    result.statusLabel = DesktopApprovalWorkflowRecord::statusLabelOf(status);
    return result;
}

// The id goes into the content as well, so two comments made here differ in text. The author is
// another person; a test that wants the user's own comment sets isMine itself.
DesktopApprovalComment comment(const QString &id, const QString &time)
{
    DesktopApprovalComment result;
    result.id = id;
    result.content = QStringLiteral("意见 ") + id;
    result.authorName = QStringLiteral("李娜");
    result.createTime = time;
    return result;
}

// Inputs with every comment function given, each answering at once.
DesktopApprovalWorkflowTimelineInputs enabledInputs()
{
    DesktopApprovalWorkflowTimelineInputs inputs;
    inputs.onSendComment = [](QString, QStringList) { return commentAccepted(); };
    inputs.onRevokeComment = [](QString) { return commentAccepted(); };
    inputs.onResolveAttachments = [](QString) { return noAttachments(); };
    return inputs;
}

// The plain texts of an entry's labels.
QStringList labelTexts(const QWidget *entry)
{
    QStringList texts;
    // The search goes through all descendants and does not ask whether a label is visible, so a
    // match proves that the text exists in the entry, not that it can be seen.
    for (const QLabel *label : entry->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts;
}

// Renders the avatar into an image and samples one pixel. The coordinates count image pixels,
// which equal widget units only at a device pixel ratio of 1.
QColor avatarPixel(DesktopWorkflowTimelineItem *item)
{
    // Left of the letter, inside the rounded square.
    return item->avatar()->grab().toImage().pixelColor(4, 21);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the rows for the slot of the same name. The class has no members, so each test builds
// its own timeline or world and none relies on an earlier one.
class TestApprovalWorkflowTimeline final : public QObject
{
    Q_OBJECT

private slots:
    void orderedEntries_data();
    void orderedEntries();
    void emptyTimeline_data();
    void emptyTimeline();
    void firstLoadShowsRecordsAndProgress();
    void commentsNeedAllThreeFunctions_data();
    void commentsNeedAllThreeFunctions();
    void recordTexts();
    void avatarsAndGradients();
    void failedCommentLoadKeepsRecords();
    void facadeTimelineMergesByTime();
    void publishThroughTheTimeline();
    void revokeThroughTheTimeline();
    void rowKeepsItsAttachmentsAcrossReloads();
    void refusedBusinessCommentsLeaveTheSectionOut();
    void businessContent();
};

// Each row gives the times of the records and comments in input order and the keys expected on
// screen. The number in a key is the position in the input list, so it shows where an entry came
// from even after sorting.
void TestApprovalWorkflowTimeline::orderedEntries_data()
{
    QTest::addColumn<QStringList>("recordTimes");
    QTest::addColumn<QStringList>("commentTimes");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("keys");
    // 09:00 on the 1st, 12:00 on the 1st, then 10:30 on the 2nd: the comment falls between the two
    // records.
    QTest::newRow("comment between records")
        << QStringList{"2026-03-01 09:00:00", "2026-03-02 10:30:00"} << QStringList{"2026-03-01 12:00:00"}
        << true << QStringList{"record:0", "comment:c0", "record:1"};
    // The empty time and 昨天 cannot be read as dates, so records 0 and 2 go to the end in their
    // input order. The comment's time uses a T and has no seconds, yet must still count as timed
    // and follow record 1.
    QTest::newRow("untimed record after every timed entry")
        << QStringList{"", "2026-03-01 09:00:00", "昨天"} << QStringList{"2026-03-02T08:00"} << true
        << QStringList{"record:1", "comment:c0", "record:0", "record:2"};
    // With no readable time anywhere, there is nothing to sort by: records come first, then
    // comments, each kind in input order. A lone space counts as no time, just like an empty
    // string.
    QTest::newRow("untimed keep records before comments")
        << QStringList{"", ""} << QStringList{" ", "稍后"} << true
        << QStringList{"record:0", "record:1", "comment:c0", "comment:c1"};
    // The earlier record is second in the input, so it comes first but keeps the key record:1.
    // Keys must not be renumbered after sorting.
    QTest::newRow("records out of order are sorted")
        << QStringList{"2026-03-02 10:00:00", "2026-03-01 10:00:00"} << QStringList{} << true
        << QStringList{"record:1", "record:0"};
    // The comment is a day older than the record and would lead the list if it were let in, so its
    // absence comes from the flag and not from its time.
    QTest::newRow("comments left out when disabled")
        << QStringList{"2026-03-02 10:00:00"} << QStringList{"2026-03-01 10:00:00"} << false
        << QStringList{"record:0"};
}

// Calls the static ordering function directly, without building a widget. Comparing the whole key
// list catches a missing or doubled entry as well as a wrong order.
void TestApprovalWorkflowTimeline::orderedEntries()
{
    // The names and types fetched here must match the columns added in the _data slot, or Qt Test
    // aborts the run.
    QFETCH(QStringList, recordTimes);
    QFETCH(QStringList, commentTimes);
    QFETCH(bool, enabled);
    QFETCH(QStringList, keys);
    QList<DesktopApprovalWorkflowRecord> records;
    for (const QString &time : recordTimes) {
        records.append(record(time));
    }
    QList<DesktopApprovalComment> comments;
    for (qsizetype index = 0; index < commentTimes.size(); ++index) {
        // Ids follow the index, so the first comment gets c0 and the key comment:c0 that the rows
        // expect.
        comments.append(comment(QStringLiteral("c%1").arg(index), commentTimes.at(index)));
    }
    QStringList shown;
    for (const DesktopApprovalTimelineEntry &entry :
         DesktopApprovalWorkflowTimeline::orderedEntries(records, comments, enabled)) {
        shown.append(entry.key);
    }
    QCOMPARE(shown, keys);
}

void TestApprovalWorkflowTimeline::emptyTimeline_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("showComposer");
    QTest::newRow("comments and composer") << true << true;
    QTest::newRow("comments without composer") << true << false;
    // The composer is asked for but no comment function is given, so the button must still stay
    // away.
    QTest::newRow("no comments") << false << true;
}

// A timeline without entries shows a placeholder text in every row; only the compose button
// varies.
void TestApprovalWorkflowTimeline::emptyTimeline()
{
    QFETCH(bool, enabled);
    QFETCH(bool, showComposer);
    DesktopApprovalWorkflowTimelineInputs inputs =
        enabled ? enabledInputs() : DesktopApprovalWorkflowTimelineInputs();
    inputs.showComposer = showComposer;
    DesktopApprovalWorkflowTimeline timeline(inputs);
    QVERIFY(timeline.shownKeys().isEmpty());
    const auto *empty = timeline.findChild<QLabel *>(QStringLiteral("desktop-approval-timeline-empty"));
    // QVERIFY returns from the test when it fails, so the line after it never reads through a null
    // pointer.
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("暂无流程记录"));
    const auto *compose =
        timeline.findChild<DesktopButton *>(QStringLiteral("desktop-approval-timeline-compose"));
    // Over the three rows this expects the button, no button and no button. Both the functions and
    // the flag are needed.
    QCOMPARE(compose != nullptr, enabled && showComposer);
    if (compose) {
        QCOMPARE(compose->text(), QStringLiteral("发表评论"));
    }
}

// While comments load for the first time, the timeline shows the records alone with a progress
// bar. The arrival of a comment ends that view, although commentsLoading stays true in these
// inputs.
void TestApprovalWorkflowTimeline::firstLoadShowsRecordsAndProgress()
{
    DesktopApprovalWorkflowTimelineInputs inputs = enabledInputs();
    // The later record is given first on purpose. The loading view keeps this order, while the
    // normal view turns it round, so the keys tell which view is showing.
    inputs.records = {record(QStringLiteral("2026-03-02 10:00:00")),
                      record(QStringLiteral("2026-03-01 10:00:00"))};
    inputs.commentsLoading = true;
    // Set together with the loading flag to show that loading wins: the error row must be absent
    // now and appear with this same message once the normal view takes over.
    inputs.commentsError = QStringLiteral("服务异常");
    DesktopApprovalWorkflowTimeline timeline(inputs);
    QVERIFY(timeline.isShowingLoadingView());
    // The records as given, none of them drawn as the last.
    QCOMPARE(timeline.shownKeys(), (QStringList{"record:0", "record:1"}));
    for (const DesktopWorkflowTimelineItem *item : timeline.findChildren<DesktopWorkflowTimelineItem *>()) {
        QVERIFY(!item->isLast());
    }
    QVERIFY(timeline.findChild<QProgressBar *>(QStringLiteral("desktop-approval-timeline-progress")));
    QVERIFY(!timeline.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-compose")));
    QVERIFY(!timeline.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comments-error")));

    // Once a comment is in, the normal view shows, sorted.
    inputs.comments = {comment(QStringLiteral("c1"), QStringLiteral("2026-03-01 12:00:00"))};
    // The widget is updated in place by handing it a complete new set of inputs, so everything not
    // changed above, including the error, applies again.
    timeline.setInputs(inputs);
    QVERIFY(!timeline.isShowingLoadingView());
    QCOMPARE(timeline.shownKeys(), (QStringList{"record:1", "comment:c1", "record:0"}));
    QVERIFY(timeline.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comments-error")));
}

// Each row takes away one of the three comment functions and leaves the other two in place.
void TestApprovalWorkflowTimeline::commentsNeedAllThreeFunctions_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("no send") << 0;
    QTest::newRow("no revoke") << 1;
    QTest::newRow("no attachment resolver") << 2;
}

// Sending, revoking and resolving attachments are switched on together or not at all. With one of
// them gone, the comments, their load error and the compose button all disappear, and only the
// record is left.
void TestApprovalWorkflowTimeline::commentsNeedAllThreeFunctions()
{
    QFETCH(int, missing);
    DesktopApprovalWorkflowTimelineInputs inputs = enabledInputs();
    if (missing == 0) {
        // Assigning an empty value leaves a function that cannot be called, which is how the
        // timeline recognises a missing one.
        inputs.onSendComment = {};
    } else if (missing == 1) {
        inputs.onRevokeComment = {};
    } else {
        inputs.onResolveAttachments = {};
    }
    inputs.records = {record(QStringLiteral("2026-03-01 09:00:00"))};
    inputs.comments = {comment(QStringLiteral("c1"), QStringLiteral("2026-03-01 12:00:00"))};
    // Without an error in the inputs, the check for a missing error row below would prove nothing.
    inputs.commentsError = QStringLiteral("服务异常");
    DesktopApprovalWorkflowTimeline timeline(inputs);
    QCOMPARE(timeline.shownKeys(), QStringList{"record:0"});
    QVERIFY(!timeline.findChild<DesktopApprovalCommentTimelineItem *>());
    QVERIFY(!timeline.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comments-error")));
    QVERIFY(!timeline.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-compose")));
}

// Covers how a record's fields become title, person line and remarks, with a fallback for each
// blank field. The inputs carry no comment functions, which shows that records do not depend on
// them.
void TestApprovalWorkflowTimeline::recordTexts()
{
    DesktopApprovalWorkflowTimelineInputs inputs;
    DesktopApprovalWorkflowRecord application =
        record(QStringLiteral("2026-03-01 09:00:00"), ApprovalStatus::waiting, QStringLiteral(" 张三 "));
    application.nodeName = QStringLiteral("经理审批");
    application.comment = QStringLiteral("请尽快处理");
    DesktopApprovalWorkflowRecord approved =
        record(QStringLiteral("2026-03-01 10:00:00"), ApprovalStatus::approved);
    // Deliberately different from the 已同意 expected below: the text on screen for an approved
    // record is not simply the label it came with.
    approved.statusLabel = QStringLiteral("已通过");
    approved.comment = QStringLiteral("同意付款");
    approved.runDuration = QStringLiteral("2小时");
    DesktopApprovalWorkflowRecord resubmitted =
        record(QStringLiteral("2026-03-01 11:00:00"), ApprovalStatus::initiated);
    resubmitted.comment = QStringLiteral("已补充材料");
    DesktopApprovalWorkflowRecord waiting =
        record(QStringLiteral("2026-03-01 12:00:00"), ApprovalStatus::waiting, QStringLiteral("李四,王五"));
    // A blank node name must give the general title 审批节点 instead of an empty header.
    waiting.nodeName.clear();
    DesktopApprovalWorkflowRecord nobody =
        record(QStringLiteral("2026-03-01 13:00:00"), ApprovalStatus::waiting, {});
    inputs.records = {application, approved, resubmitted, waiting, nobody};
    DesktopApprovalWorkflowTimeline timeline(inputs);
    // The number in the object name is the record's index in the input. The records above are
    // already in time order, so here it is the position on screen too.
    const auto entry = [&timeline](int index) {
        return timeline.findChild<DesktopWorkflowTimelineItem *>(
            QStringLiteral("desktop-approval-timeline-record-%1").arg(index));
    };
    const auto title = [&entry](int index) {
        return entry(index)->findChild<DesktopWorkflowTimelineHeader *>()->titleLabel()->text();
    };
    // The first record is titled as the application although its node is 经理审批 and its status is
    // waiting, so neither of these decides the title. Its person also loses the spaces around the
    // name.
    QCOMPARE(title(0), QStringLiteral("发起申请"));
    QVERIFY(labelTexts(entry(0)).contains(QStringLiteral("张三（待审批）")));
    QVERIFY(labelTexts(entry(0)).contains(QStringLiteral("审批意见：请尽快处理")));
    QCOMPARE(title(1), QStringLiteral("部门负责人审批"));
    QVERIFY(labelTexts(entry(1)).contains(QStringLiteral("张三（已同意）")));
    QVERIFY(labelTexts(entry(1)).contains(QStringLiteral("审批意见：同意付款")));
    QVERIFY(labelTexts(entry(1)).contains(QStringLiteral("耗时：2小时")));
    // QStringList::contains compares whole strings, so this asks for a label with the bare name
    // and no status in brackets. A later initiated record also has its remark introduced by 流程说明
    // instead of 审批意见.
    QVERIFY(labelTexts(entry(2)).contains(QStringLiteral("张三")));
    QVERIFY(labelTexts(entry(2)).contains(QStringLiteral("流程说明：已补充材料")));
    QCOMPARE(title(3), QStringLiteral("审批节点"));
    // The comma between the two names is replaced by 、 and the status follows once, after the
    // whole list.
    QVERIFY(labelTexts(entry(3)).contains(QStringLiteral("李四、王五（待审批）")));
    // A record without a person shows 待处理 in place of the name.
    QVERIFY(labelTexts(entry(4)).contains(QStringLiteral("待处理（待审批）")));
    QVERIFY(entry(4)->isLast());
    QVERIFY(!entry(3)->isLast());
}

// Checks the letter or icon in each avatar and then its colour, read from a rendered pixel.
void TestApprovalWorkflowTimeline::avatarsAndGradients()
{
    DesktopApprovalWorkflowTimelineInputs inputs = enabledInputs();
    // Each record serves one case, by index: 0 is the application, 1 has a name starting with an
    // emoji, 2 is an ordinary approver, 3 is a resubmission, 4 is a copy and 5 has no person.
    // Inserting a record would shift the object names used below.
    inputs.records = {
        record(QStringLiteral("2026-03-01 09:00:00"), ApprovalStatus::approved, QStringLiteral("张三")),
        record(QStringLiteral("2026-03-01 10:00:00"), ApprovalStatus::approved,
               QStringLiteral("👍🏽王")),
        record(QStringLiteral("2026-03-01 10:30:00"), ApprovalStatus::approved, QStringLiteral("赵")),
        record(QStringLiteral("2026-03-01 11:00:00"), ApprovalStatus::initiated),
        record(QStringLiteral("2026-03-01 12:00:00"), ApprovalStatus::copy),
        record(QStringLiteral("2026-03-01 13:00:00"), ApprovalStatus::waiting, QString())};
    DesktopApprovalComment mine = comment(QStringLiteral("c1"), QStringLiteral("2026-03-01 14:00:00"));
    mine.isMine = true;
    inputs.comments = {mine};
    DesktopApprovalWorkflowTimeline timeline(inputs);
    timeline.resize(600, 800);
    timeline.show();
    const auto item = [&timeline](const QString &name) {
        return timeline.findChild<DesktopWorkflowTimelineItem *>(
            QStringLiteral("desktop-approval-timeline-") + name);
    };
    // An avatar may hold an icon and no label. The empty string then makes the comparison fail
    // with a readable message instead of crashing the test.
    const auto letter = [](DesktopWorkflowTimelineItem *entry) {
        const QLabel *label = entry->avatar()->findChild<QLabel *>();
        return label ? label->text() : QString();
    };
    QCOMPARE(letter(item(QStringLiteral("record-0"))), QStringLiteral("发"));
    // The thumb and its skin tone are two code points, four UTF-16 units in all. The avatar must
    // take the whole visible character; cutting after one unit would leave half a surrogate pair.
    QCOMPARE(letter(item(QStringLiteral("record-1"))), QStringLiteral("👍🏽"));
    QCOMPARE(letter(item(QStringLiteral("record-5"))), QStringLiteral("待"));
    // The author's name starts with 李, so 我 can only come from isMine.
    QCOMPARE(letter(item(QStringLiteral("comment-c1"))), QStringLiteral("我"));
    QVERIFY(item(QStringLiteral("record-4"))->avatar()->findChild<DesktopWorkflowCopyIcon *>());
    // The application and a resubmission stand out from an approver's plain blue.
    const QColor plain = avatarPixel(item(QStringLiteral("record-2")));
    QCOMPARE(plain, DesktopPalette::accent);
    QVERIFY(avatarPixel(item(QStringLiteral("record-0"))) != plain);
    QVERIFY(avatarPixel(item(QStringLiteral("record-3"))) != plain);
    // Together with the two checks above, this makes the three colours differ from one another,
    // not just from the plain one.
    QVERIFY(avatarPixel(item(QStringLiteral("record-3"))) != avatarPixel(item(QStringLiteral("record-0"))));
}

// A failed comment load must not cost the user the records. The error appears in a row of its own
// with the given message after a fixed prefix, and the row's button calls the retry function.
void TestApprovalWorkflowTimeline::failedCommentLoadKeepsRecords()
{
    int retried = 0;
    DesktopApprovalWorkflowTimelineInputs inputs = enabledInputs();
    inputs.records = {record(QStringLiteral("2026-03-01 09:00:00"))};
    inputs.commentsError = QStringLiteral("服务暂不可用");
    inputs.onRetryComments = [&retried] { ++retried; };
    DesktopApprovalWorkflowTimeline timeline(inputs);
    QCOMPARE(timeline.shownKeys(), QStringList{"record:0"});
    const auto *text =
        timeline.findChild<QLabel *>(QStringLiteral("desktop-approval-timeline-comments-error-text"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("评论加载失败：服务暂不可用"));
    // A click on a button runs its handlers before it returns, so the counter can be read straight
    // away.
    timeline.findChild<DesktopButton *>(QStringLiteral("desktop-approval-timeline-comments-retry"))->click();
    QCOMPARE(retried, 1);
    // A blank error shows no row.
    inputs.commentsError = QStringLiteral("  ");
    timeline.setInputs(inputs);
    // Passes both when no such row is left and when one remains but is hidden, so the timeline is
    // free to do either.
    for (const QWidget *row :
         timeline.findChildren<QWidget *>(QStringLiteral("desktop-approval-timeline-comments-error"))) {
        QVERIFY(row->isHidden());
    }
}

// Runs the ordering on data that came through the facade, and checks the times themselves instead
// of a fixed list of keys.
void TestApprovalWorkflowTimeline::facadeTimelineMergesByTime()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    // The section is shown before the task is loaded, so it has to pick up the loaded task from
    // the facade on its own.
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    QCOMPARE(section->state(), DesktopApprovalSection::State::Timeline);
    DesktopApprovalWorkflowTimeline *timeline = section->timeline();
    QVERIFY(timeline);
    const QStringList keys = timeline->shownKeys();
    QVERIFY2(keys.contains(QStringLiteral("comment:1862100000000000001")), qPrintable(keys.join(',')));
    QVERIFY(keys.contains(QStringLiteral("comment:1862100000000000003")));
    QVERIFY(keys.contains(QStringLiteral("record:0")));
    // Shown in time order.
    const DesktopApprovalWorkflowTimelineInputs &inputs = timeline->inputs();
    // Empty for the first entry, which therefore has nothing to be compared with.
    std::optional<QDateTime> previous;
    for (const QString &key : keys) {
        QString time;
        if (key.startsWith(QStringLiteral("record:"))) {
            // "record:" is seven characters long, so mid(7) of "record:0" leaves "0". The index
            // refers to the inputs as given, not to the sorted order.
            time = inputs.records.at(key.mid(7).toInt()).time;
        } else {
            for (const DesktopApprovalComment &shown : inputs.comments) {
                if (QStringLiteral("comment:") + shown.id == key) {
                    time = shown.createTime;
                }
            }
        }
        // An entry without a readable time fails here, as does a comment key with no matching id,
        // because its time stays empty. The comparison below allows equal times.
        const std::optional<QDateTime> at = DesktopApprovalWorkflowTimeline::entryTime(time);
        QVERIFY2(at, qPrintable(key));
        QVERIFY2(!previous || *previous <= *at, qPrintable(keys.join(',')));
        previous = at;
    }
    // Only the user's own comment offers its revoke, under "我".
    DesktopApprovalCommentTimelineItem *own = timeline->commentRow(QStringLiteral("1862100000000000003"));
    QVERIFY(own);
    QCOMPARE(own->findChild<DesktopWorkflowTimelineHeader *>()->titleLabel()->text(),
             QStringLiteral("我 添加了评论"));
    QVERIFY(own->findChild<DesktopButton *>(QStringLiteral("desktop-approval-comment-revoke")));
    DesktopApprovalCommentTimelineItem *other = timeline->commentRow(QStringLiteral("1862100000000000001"));
    QCOMPARE(other->findChild<DesktopWorkflowTimelineHeader *>()->titleLabel()->text(),
             QStringLiteral("李娜 添加了评论"));
    QVERIFY(!other->findChild<DesktopButton *>(QStringLiteral("desktop-approval-comment-revoke")));
}

// Follows one comment from the compose button through the dialog to the service and back into the
// timeline.
void TestApprovalWorkflowTimeline::publishThroughTheTimeline()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    section->setComposerServices(world.services({}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    approval_timeline::shownChild<DesktopButton>(world.window.get(),
                                                 QStringLiteral("desktop-approval-timeline-compose"))
        ->click();
    DesktopModalDialog *composer = nullptr;
    // The dialog appears some time after the click, so the condition is tried repeatedly. It
    // stores the dialog through the captured reference for use afterwards.
    QVERIFY(waitUntil([&] {
        composer = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-composer"));
        return composer != nullptr;
    }));
    // The text typed below has two spaces at each end, while the service is expected to hold it
    // without them.
    auto *input = world.find<DesktopTextInput>(QStringLiteral("desktop-approval-comment-input"));
    // Typed as the user does: the editor's own insert, so the input reports the edit.
    qobject_cast<QPlainTextEdit *>(input->editor())
        ->insertPlainText(QStringLiteral("  付款前请再核对一次  "));
    QVERIFY(composer->confirmButton()->isEnabled());
    composer->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("评论已发布")); }));
    // The toast alone does not mean that all work has ended, so the test waits again before it
    // reads what the service stored.
    QVERIFY(world.settled());
    const nlohmann::ordered_json comments = world.serviceComments("5101");
    // Reads the newest comment from the service, not from the screen, so this proves what was
    // really sent. A missing field gives an empty string and fails the comparison.
    QCOMPARE(QString::fromStdString(comments.back().value("content", std::string())),
             QStringLiteral("付款前请再核对一次"));
    const QString id = QString::fromStdString(comments.back().value("commentId", std::string()));
    // The timeline is asked for anew on each try, since the section may have none at that moment.
    // The id comes from the service, so finding its row shows that the comments were loaded again
    // after publishing.
    QVERIFY(waitUntil([&] { return section->timeline() && section->timeline()->commentRow(id); }));
    QVERIFY(section->timeline()->shownKeys().endsWith(QStringLiteral("comment:") + id));
}

// Revoking takes two steps, the button in the row and a confirmation. The comment then stays in
// the timeline as a revoked row instead of vanishing.
void TestApprovalWorkflowTimeline::revokeThroughTheTimeline()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // This comment belongs to the signed-in user, as facadeTimelineMergesByTime establishes; other
    // people's rows have no such button.
    const QString id = QStringLiteral("1862100000000000003");
    approval_timeline::shownChild<DesktopButton>(section->timeline()->commentRow(id),
                                                 QStringLiteral("desktop-approval-comment-revoke"))
        ->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        question = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-revoke-dialog"));
        return question != nullptr;
    }));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("确认撤回"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("评论已撤回")); }));
    QVERIFY(world.settled());
    // The row is looked up again, because the pointer from before the revoke need not be valid
    // after the reload.
    DesktopApprovalCommentTimelineItem *row = section->timeline()->commentRow(id);
    QVERIFY(row);
    QVERIFY(row->comment().revoked);
    QVERIFY(waitUntil([&] {
        const QLabel *content =
            approval_timeline::shownChild<QLabel>(row, QStringLiteral("desktop-approval-comment-content"));
        return content && content->text() == QStringLiteral("评论已撤回");
    }));
    QVERIFY(!approval_timeline::shownChild<DesktopButton>(row,
                                                          QStringLiteral("desktop-approval-comment-revoke")));
}

// Reloading the comments must not collapse an open row or fetch its attachments a second time.
void TestApprovalWorkflowTimeline::rowKeepsItsAttachmentsAcrossReloads()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    const QString id = QStringLiteral("1862100000000000002");
    DesktopApprovalCommentTimelineItem *row = section->timeline()->commentRow(id);
    auto *toggle =
        row->findChild<DesktopButton *>(QStringLiteral("desktop-approval-comment-attachments-toggle"));
    QCOMPARE(toggle->text(), QStringLiteral("附件 2"));
    toggle->click();
    // The click only starts the lookup. Waiting for the expanded state and both files ensures that
    // the request has been made before it is counted.
    QVERIFY(waitUntil([row] { return row->isExpanded() && row->attachments().size() == 2; }));
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("现场照片.jpg")); }));
    // Taken after the first lookup and before the refresh, so any further request would raise the
    // later count above this one.
    const std::size_t lookups = world.fixture.service.requestCount("GET", "/resource/oss/listByIds/*");
    awaitOutcome(world.facade->comments().refresh());
    QVERIFY(world.settled());
    // Compares pointers: the same widget must be reused for the same id, which is how the row
    // holds on to its expanded state and its files.
    QCOMPARE(section->timeline()->commentRow(id), row);
    QVERIFY(row->isExpanded());
    QCOMPARE(row->attachments().size(), 2);
    QCOMPARE(world.fixture.service.requestCount("GET", "/resource/oss/listByIds/*"), lookups);
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("现场照片.jpg")); }));
}

// Unlike an ordinary load failure, a refusal for someone not involved in the process removes the
// whole comment part without an error row, and the records still show.
void TestApprovalWorkflowTimeline::refusedBusinessCommentsLeaveTheSectionOut()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    // Must be in place before the entry is loaded, since loading is what requests the comments.
    // The 5101 in the path is the business id passed below.
    world.fixture.service.fault(
        "GET", "/workflow/comment/list/5101",
        Fault::envelopeCode(500, "您不是当前流程相关人，不能查看或评论").persistent());
    auto *section =
        world.show(new DesktopApprovalSection(world.facade.get(), {}, QStringLiteral("审批流程")));
    awaitOutcome(world.facade->loadBusinessEntry(
        ApprovalDetailEntry::business(QStringLiteral("5101"), QStringLiteral("project_payment"))));
    QVERIFY(world.settled());
    QCOMPARE(section->findChild<QLabel *>(QStringLiteral("desktop-approval-section-heading"))->text(),
             QStringLiteral("审批流程"));
    QCOMPARE(section->state(), DesktopApprovalSection::State::Timeline);
    // The refusal reaches the timeline as switched-off comments, the same state as a missing
    // function, which explains why the next three widgets are absent.
    QVERIFY(!section->timeline()->inputs().commentsEnabled());
    QVERIFY(!section->findChild<DesktopApprovalCommentTimelineItem *>());
    QVERIFY(!section->findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-compose")));
    QVERIFY(!section->findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comments-error")));
    QVERIFY(section->timeline()->shownKeys().contains(QStringLiteral("record:0")));
}

// Builds a presentation by hand with a gap in each part, then checks which parts are shown, what
// stands in for a missing value and how an unusable attachment address is answered.
void TestApprovalWorkflowTimeline::businessContent()
{
    ApprovalTimelineWorld world;
    BusinessDetailPresentation presentation;
    // The amount has no value and the second section has no fields. The first must appear as 暂无,
    // the second as a title alone.
    presentation.sections = {{QStringLiteral("付款信息"),
                              {{QStringLiteral("收款人"), QStringLiteral("上海恒信")},
                               {QStringLiteral("付款金额"), QString(), BusinessDetailValueKind::amount,
                                BusinessDetailTone::danger},
                               {QStringLiteral("备注"), QStringLiteral("按合同约定付款"),
                                BusinessDetailValueKind::plain, BusinessDetailTone::normal, true}}},
                             {QStringLiteral("其他信息"), {}}};
    // Two opposite cases: the first table has a row but no columns, the second has columns but no
    // rows.
    presentation.tables = {
        {QStringLiteral("空表"), {}, {{QStringLiteral("不显示")}}},
        {QStringLiteral("付款明细"), {{QStringLiteral("序号"), 60}, {QStringLiteral("金额"), 120}}, {}}};
    // The name and extension are those of a normal PDF, but the address uses ftp, which the
    // preview turns down at the end of this test.
    presentation.attachments = {{QStringLiteral("9"), QStringLiteral("合同.pdf"),
                                 QStringLiteral("ftp://files/9.pdf"), QStringLiteral(".pdf")}};
    auto *content = world.show(new DesktopApprovalTaskBusinessContent(presentation));
    QVERIFY(content->findChild<QWidget *>(QStringLiteral("desktop-approval-business-section-0")));
    // A section without fields still shows its title.
    QVERIFY(content->findChild<QWidget *>(QStringLiteral("desktop-approval-business-section-1")));
    QStringList values;
    // All value boxes share one object name, so this gathers them from every section in creation
    // order. Three results also show that the empty section adds none.
    for (const DesktopReadonlyInput *value :
         content->findChildren<DesktopReadonlyInput *>(QStringLiteral("desktop-approval-business-value"))) {
        values.append(value->shownText());
    }
    QCOMPARE(values, (QStringList{"上海恒信", "暂无", "按合同约定付款"}));
    // A table without columns is left out; one with columns and no rows is shown.
    QVERIFY(!content->findChild<QWidget *>(QStringLiteral("desktop-approval-business-table-0")));
    // The number is the index in the presentation, so the table that is shown keeps 1 even though
    // table 0 was skipped.
    const auto *table =
        content->findChild<DesktopDetailSection *>(QStringLiteral("desktop-approval-business-table-1"));
    QVERIFY(table);
    QCOMPARE(table->title(), QStringLiteral("付款明细"));
    const auto *attachments =
        content->findChild<DesktopDetailSection *>(QStringLiteral("desktop-approval-business-attachments"));
    QCOMPARE(attachments->title(), QStringLiteral("附件"));
    auto *button =
        content->findChild<DesktopButton *>(QStringLiteral("desktop-approval-business-attachment-0"));
    QCOMPARE(button->text(), QStringLiteral("合同.pdf"));
    // The button stays usable despite the bad address; the refusal comes only in the preview that
    // it opens.
    button->click();
    QLabel *refusal = nullptr;
    QVERIFY(waitUntil([&] {
        refusal = world.find<QLabel>(QStringLiteral("desktop-attachment-preview-refused-text"));
        return refusal != nullptr;
    }));
    QCOMPARE(refusal->text(), QStringLiteral("附件地址不可用，暂时无法预览"));
    // Closes the preview and waits until it is gone, so that no dialog is left open when the world
    // is destroyed.
    world.find<QAbstractButton>(QStringLiteral("desktop-attachment-preview-close"))->click();
    QVERIFY(waitUntil([&] {
        return world.visible<QWidget>(QStringLiteral("desktop-attachment-preview-dialog")).isEmpty();
    }));
}

// Supplies the program's entry point for this test class. The .moc include after it is needed
// because a class with Q_OBJECT is declared in a .cpp file and its generated code must be compiled
// here.
APP_TEST_MAIN(TestApprovalWorkflowTimeline)

#include "test_approval_workflow_timeline.moc"

/*
 * Tests the shared steps behind a form page: saving by mode, choosing a failure text, the order of
 * a submit press, attachment notices and loading a record. A fake controller logs its calls and
 * answers as set, and a fake resubmission wraps the save step for the resubmit mode. Tasks are
 * driven to their end through awaitOutcome before anything is compared. The tests of pressing and
 * of attachments use a real form frame and read the result from its error and success notices.
 */
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "kit/forms/desktop_form_frame.h"
#include "shell/forms/desktop_form_page_base.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

struct FakeResult
{
    // Starts as a refusal, so an answer that was never set can't pass for a save.
    bool success = false;
    QString message;
};

// A form controller that answers every save with the result it was given, or throws.
class FakeController final : public QObject
{
public:
    FakeResult answer;
    bool throws = false;
    // Holds the method's name and its argument, which shows both which call a mode made and what
    // draft it was given.
    QStringList calls;

    QCoro::Task<FakeResult> submit(QString draft) { return answerFor(QStringLiteral("submit ") + draft); }
    QCoro::Task<FakeResult> update(QString draft) { return answerFor(QStringLiteral("update ") + draft); }
    // Returns no result and ignores throws: for a resubmission, success and failure text come from
    // the resubmission object instead.
    QCoro::Task<void> updateForResubmit(QString draft)
    {
        calls.append(QStringLiteral("updateForResubmit ") + draft);
        co_return;
    }
    // The id is taken by value because it is read again after the wait, when a caller's temporary
    // could be gone.
    QCoro::Task<QString> loadForEdit(QString id)
    {
        calls.append(QStringLiteral("load ") + id);
        // A reply comes later, so a second load can start meanwhile.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        // Checked after the wait, so the flag's value at the time of the reply decides.
        if (throws) {
            throw StateError(QStringLiteral("读取失败"));
        }
        co_return QStringLiteral("record ") + id;
    }

private:
    QCoro::Task<FakeResult> answerFor(QString call)
    {
        // Logged before the throw, so the "thrown" row still sees its "update draft" entry.
        calls.append(call);
        if (throws) {
            throw StateError(QStringLiteral("服务异常"));
        }
        co_return answer;
    }
};

// A resubmission that runs the save step and answers as told.
class FakeResubmission final : public DesktopFormResubmission
{
public:
    bool answer = true;
    // No value means the resubmission has nothing to say, which differs from holding a blank text.
    std::optional<QString> failure;
    Json snapshot;

    QString businessId() const override { return QStringLiteral("r-1"); }
    bool isBusy() const override { return false; }
    std::optional<QString> failureMessage() const override { return failure; }
    QCoro::Task<bool> submit(Snapshot snapshot, RightCheck canSubmit, SaveStep save) override
    {
        // The parameter hides the field of the same name, hence this->. The snapshot is taken
        // before the right check and the save, so it shows the form as it was when submitted.
        this->snapshot = snapshot();
        // An empty check counts as allowed; saveOnce passes an empty one.
        if (canSubmit && !canSubmit()) {
            co_return false;
        }
        // The save step runs whatever the answer will be, so a resubmission that fails still
        // leaves its updateForResubmit entry.
        co_await save();
        co_return answer;
    }
};

// Hands the same arguments over for each mode, resubmission included, so the mode alone decides
// which of them are used.
DesktopFormSaveOutcome saveOnce(DesktopFormMode mode, FakeController &controller,
                                const std::shared_ptr<FakeResubmission> &resubmission)
{
    DesktopFormResubmission::Snapshot snapshot = [] { return Json{{"body", "draft"}}; };
    QCoro::Task<DesktopFormSaveOutcome> task =
        runDesktopFormSave(mode, QPointer<FakeController>(&controller), resubmission, std::function<bool()>(),
                           std::move(snapshot), QStringLiteral("draft"));
    const Outcome<DesktopFormSaveOutcome> outcome = awaitOutcome(std::move(task));
    // A task that ended without a value turns into a failure with a text no row expects, so the
    // comparison reports it.
    return outcome.value.value_or(DesktopFormSaveOutcome{false, QStringLiteral("unfinished")});
}

} // namespace

class TestDesktopFormPageBase final : public QObject
{
    Q_OBJECT

private slots:
    void saveRunsTheModesCall_data()
    {
        QTest::addColumn<int>("modeValue");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("shown");

        // The modes travel through the table as int and are cast back in the test.
        const int create = int(DesktopFormMode::create);
        const int edit = int(DesktopFormMode::edit);
        const int resubmit = int(DesktopFormMode::resubmit);
        QTest::newRow("created") << create << true << QString() << false << "submit draft" << true
                                 << QString();
        QTest::newRow("updated") << edit << true << QString() << false << "update draft" << true << QString();
        QTest::newRow("resubmitted") << resubmit << true << QString() << false << "updateForResubmit draft"
                                     << true << QString();
        QTest::newRow("refused with its text")
            << create << false << "项目已关闭" << false << "submit draft" << false << "项目已关闭";
        QTest::newRow("create without a text")
            << create << false << QString() << false << "submit draft" << false << QString();
        // The blank text comes back unchanged: saving reports what it was told, and finding a
        // better text is left to desktopFormFailureText.
        QTest::newRow("edit with a blank text")
            << edit << false << "  " << false << "update draft" << false << "  ";
        QTest::newRow("resubmission without a text")
            << resubmit << false << QString() << false << "updateForResubmit draft" << false << QString();
        QTest::newRow("resubmission's own text") << resubmit << false << "流程重提失败" << false
                                                 << "updateForResubmit draft" << false << "流程重提失败";
        // The answer is set to true, so the failure can come from the exception alone. The shown
        // column isn't used in this row.
        QTest::newRow("thrown") << edit << true << QString() << true << "update draft" << false << QString();
    }
    void saveRunsTheModesCall()
    {
        QFETCH(int, modeValue);
        const auto mode = DesktopFormMode(modeValue);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, throws);
        QFETCH(QString, call);
        QFETCH(bool, success);
        QFETCH(QString, shown);

        FakeController controller;
        controller.answer = {answer, message};
        controller.throws = throws;
        auto resubmission = std::make_shared<FakeResubmission>();
        resubmission->answer = answer;
        // Tests for null and not for empty: a row with QString() leaves the failure unset, while
        // one with a text sets it.
        if (!message.isNull()) {
            resubmission->failure = message;
        }
        const DesktopFormSaveOutcome outcome = saveOnce(mode, controller, resubmission);
        // Comparing the whole list also proves that no second call was made, such as a plain
        // update next to updateForResubmit.
        QCOMPARE(controller.calls, QStringList{call});
        QCOMPARE(outcome.success, success);
        // A thrown failure reads as the program reads any failure.
        const QString expected =
            throws ? AppError::messageOf(std::make_exception_ptr(StateError(QStringLiteral("服务异常"))))
                   : shown;
        QCOMPARE(outcome.message, expected);
        if (mode == DesktopFormMode::resubmit) {
            QCOMPARE(resubmission->snapshot, (Json{{"body", "draft"}}));
        }
    }

    // The order of choice is the message, then the kept failure, then a fixed text. A text of
    // spaces counts as missing in either place, so "  " with nothing kept and an empty message
    // with " " kept both end at the fixed text.
    void failureTextFallsBackOnce_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("kept");
        QTest::addColumn<QString>("shown");

        QTest::newRow("own text") << "项目已关闭" << std::optional<QString>("表单错误") << "项目已关闭";
        QTest::newRow("kept failure") << QString() << std::optional<QString>("表单错误") << "表单错误";
        QTest::newRow("blank, nothing kept") << "  " << std::optional<QString>() << "重新提交失败";
        QTest::newRow("blank kept") << QString() << std::optional<QString>(" ") << "重新提交失败";
    }
    void failureTextFallsBackOnce()
    {
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, kept);
        QFETCH(QString, shown);
        QCOMPARE(desktopFormFailureText(message, kept), shown);
    }

    // The log column gives the exact order of the callbacks; the last two columns are the notices
    // left on the frame, where no value means no notice.
    void pressRunsTheRoadInOrder_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<QString>>("done");

        // A page that isn't ready ignores the press altogether: no callback is logged and no
        // notice appears.
        QTest::newRow("passed over") << false << QString() << true << QStringList{}
                                     << std::optional<QString>() << std::optional<QString>();
        // A refusal is shown and the page refreshed, but the saving state is never entered, so
        // there is nothing to undo.
        QTest::newRow("refused") << true << "请选择项目" << true << QStringList{"refresh"}
                                 << std::optional<QString>("请选择项目") << std::optional<QString>();
        // The page refreshes twice, once after entering the saving state and once after leaving
        // it. The submitted callback comes last, when the page is usable again.
        QTest::newRow("saved") << true << QString() << true
                               << QStringList{"saving", "refresh", "save", "saved", "refresh", "submitted"}
                               << std::optional<QString>() << std::optional<QString>("用工核算已更新");
        // The save answers with an empty message, so the error shown is the fallback text. The
        // saving state is still left, but submitted isn't called.
        QTest::newRow("failed") << true << QString() << false
                                << QStringList{"saving", "refresh", "save", "saved", "refresh"}
                                << std::optional<QString>("重新提交失败") << std::optional<QString>();
    }
    void pressRunsTheRoadInOrder()
    {
        QFETCH(bool, ready);
        QFETCH(QString, refusal);
        QFETCH(bool, success);
        QFETCH(QStringList, log);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<QString>, done);

        QWidget page;
        DesktopFormFrameSpec spec;
        spec.names = DesktopFormFrameNames::of(QStringLiteral("test-form"));
        spec.form = new QLabel(QStringLiteral("表单"));
        DesktopFormFrame *frame = makeDesktopFormPageFrame(&page, std::move(spec));
        // The page has to own the frame, which is never deleted by the test itself.
        QCOMPARE(frame->parentWidget(), &page);

        QStringList calls;
        DesktopFormSubmit submit;
        submit.mode = DesktopFormMode::edit;
        submit.subject = QStringLiteral("用工核算");
        submit.frame = frame;
        submit.ready = [ready] { return ready; };
        // An empty column stands for no refusal and must become nullopt.
        submit.refusal = [refusal]() -> std::optional<QString> {
            return refusal.isEmpty() ? std::nullopt : std::optional(refusal);
        };
        // One callback receives both changes of state, so the log names them apart: true gives
        // "saving", false gives "saved".
        submit.saving = [&calls](bool saving) { calls.append(saving ? "saving" : "saved"); };
        submit.save = [&calls, success] {
            calls.append(QStringLiteral("save"));
            return runDesktopFormSaveAnswer(success);
        };
        submit.refresh = [&calls] { calls.append(QStringLiteral("refresh")); };
        submit.onSubmitted = [&calls] { calls.append(QStringLiteral("submitted")); };
        // The task has to finish in the passed over and refused rows as well, not just after a
        // save.
        const Outcome<void> outcome = awaitOutcome(submitDesktopFormPage(&page, std::move(submit)));
        QVERIFY(outcome.done);
        QCOMPARE(calls, log);
        QCOMPARE(frame->errorNotice(), error);
        QCOMPARE(frame->successNotice(), done);
    }

    // The after column counts the runs of afterFailure.
    void attachmentWorkShowsOnTheFrame_data()
    {
        QTest::addColumn<bool>("showsEmptyFailure");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<int>("after");

        QTest::newRow("a failure's text")
            << false << "存储服务不可用" << std::optional<QString>("存储服务不可用") << 1;
        // The failure is passed over: the text from the start of the run stays on the frame and
        // afterFailure isn't called.
        QTest::newRow("an empty text passes")
            << false << QString() << std::optional<QString>("最多上传 5 个附件") << 0;
        // An optional holding an empty string is a notice that is present but blank, unlike
        // nullopt, and here afterFailure runs too.
        QTest::newRow("an empty text shows") << true << QString() << std::optional<QString>(QString()) << 1;
    }
    void attachmentWorkShowsOnTheFrame()
    {
        QFETCH(bool, showsEmptyFailure);
        QFETCH(QString, failure);
        QFETCH(std::optional<QString>, error);
        QFETCH(int, after);

        QWidget page;
        DesktopFormFrameSpec spec;
        spec.names = DesktopFormFrameNames::of(QStringLiteral("test-form"));
        spec.form = new QLabel(QStringLiteral("表单"));
        DesktopFormFrame *frame = makeDesktopFormPageFrame(&page, std::move(spec));
        // The uploader is empty because nothing is uploaded: the test emits the model's signals
        // itself.
        AttachmentListModel model(AttachmentUploader{});
        int afterFailure = 0;
        DesktopFormAttachmentWork work;
        work.showsEmptyFailure = showsEmptyFailure;
        work.afterFailure = [&afterFailure] { ++afterFailure; };
        showDesktopFormAttachmentWork(&page, frame, &model, std::move(work));

        // An earlier success notice is set first, to show that the start of a run takes it away as
        // well as setting the error.
        frame->setNotices(std::nullopt, QStringLiteral("已保存"));
        emit model.runStarted(QStringLiteral("最多上传 5 个附件"));
        QCOMPARE(frame->errorNotice(), std::optional<QString>(QStringLiteral("最多上传 5 个附件")));
        QCOMPARE(frame->successNotice(), std::optional<QString>());
        emit model.failed(failure);
        QCOMPARE(frame->errorNotice(), error);
        QCOMPARE(afterFailure, after);
        // A run that left nothing out clears the notices.
        emit model.runStarted(std::nullopt);
        QCOMPARE(frame->errorNotice(), std::optional<QString>());
    }

    // Both loads start before either reply arrives, since the fake waits 20 ms. The first is out
    // of date when it returns: it answers false and must not overwrite "record b".
    void recordLoadKeepsOnlyTheLatest()
    {
        QWidget page;
        FakeController controller;
        // Shared by the loads, which is how a later one can make an earlier one out of date.
        DesktopLatestLoad<QString> record;
        QCoro::Task<bool> first = loadDesktopFormRecord(QPointer<QObject>(&page), record,
                                                        QPointer<FakeController>(&controller), "a");
        QCoro::Task<bool> second = loadDesktopFormRecord(QPointer<QObject>(&page), record,
                                                         QPointer<FakeController>(&controller), "b");
        const Outcome<bool> late = awaitOutcome(std::move(first));
        const Outcome<bool> latest = awaitOutcome(std::move(second));
        QCOMPARE(late.value, std::optional(false));
        QCOMPARE(latest.value, std::optional(true));
        QCOMPARE(record.value(), std::optional<QString>("record b"));

        controller.throws = true;
        const Outcome<bool> failed = awaitOutcome(loadDesktopFormRecord(
            QPointer<QObject>(&page), record, QPointer<FakeController>(&controller), "c"));
        // True means this load was the latest, not that it succeeded. The failure shows in the
        // record, which drops "record b" and holds an error.
        QCOMPARE(failed.value, std::optional(true));
        QVERIFY(!record.value());
        QVERIFY(record.error().has_value());
        // Looks for the text as a part, so the kept error may say more than the exception did.
        QVERIFY(record.error()->contains(QStringLiteral("读取失败")));
    }

private:
    // Static, as the save callback that calls it doesn't capture the test object. The message is
    // left empty so that a failure has to take the fallback text.
    static QCoro::Task<DesktopFormSaveOutcome> runDesktopFormSaveAnswer(bool success)
    {
        co_return DesktopFormSaveOutcome{success, QString()};
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this source and
// not in a header.
APP_TEST_MAIN(TestDesktopFormPageBase)
#include "test_desktop_form_page_base.moc"

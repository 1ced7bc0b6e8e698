/*
 * Checks the submit and edit-load state that a form controller inherits from
 * BusinessFormStateMixin. Most cases drive a small sample controller directly, then read back the
 * state variant, the error text or the number of changed signals. The runner cases go through
 * runEditLoad and runSave instead, with coroutines that answer or throw after a short timer, and
 * awaitOutcome collects the value or the exception. Cases share no state: one that needs a
 * controller builds its own. AppLoadState is checked by itself, without a controller.
 */
#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/state/app_load_state.h"
#include "core/state/form_submit_state.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>

#include <QtTest/QtTest>

namespace {

// A form controller in miniature: a change notifier with the mixin.
class SampleFormController final : public ChangeNotifier, public BusinessFormStateMixin
{
public:
    // Goes up only for an accepted submit, so it shows that a refused press did no work.
    int sent = 0;
    // These two count calls that arrive through the virtual overrides, which shows that the static
    // edit-load runner reports to the controller.
    int editLoadsTold = 0;
    int editLoadFailures = 0;

    // The base call has to stay: it changes the state and tells the listeners, while the override
    // adds just the count.
    void beginEditLoad() override
    {
        ++editLoadsTold;
        BusinessFormStateMixin::beginEditLoad();
    }
    void failEditLoad(std::exception_ptr failure) override
    {
        ++editLoadFailures;
        BusinessFormStateMixin::failEditLoad(std::move(failure));
    }

    // Enters the running state before anything that could suspend, so a second press is refused.
    bool submit()
    {
        // Checking and entering the running state happen in one call, so a second press finds the
        // form already running and returns before sent is touched.
        if (!tryBeginFormSubmit(FormSubmitPhase::uploading)) {
            return false;
        }
        ++sent;
        return true;
    }

protected:
    // Joins the two bases: a state change in the mixin comes out as the notifier's changed signal,
    // which the spies count.
    void notifyFormStateListeners() override { notifyListeners(); }
};

// Suspends once before answering, so a runner has to wait for the result. A throw is kept in the
// task and surfaces when the task is awaited.
QCoro::Task<int> answerAfterATurn(int value, bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fail) {
        throw ApiException(QStringLiteral("读取失败"));
    }
    co_return value;
}

QCoro::Task<void> doneAfterATurn(bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fail) {
        throw ApiException(QStringLiteral("保存失败"));
    }
}

} // namespace

// Qt Test runs each private slot as a case, except that the slot ending in _data supplies the rows
// for its namesake.
class TestFormSubmitState final : public QObject
{
    Q_OBJECT

private slots:
    void secondSubmitRefusedWhileRunning();
    void failureKeepsAppErrorAndAllowsRetry();
    void formatFailureIsParse();
    void failureWithTheFormsOwnText_data();
    void failureWithTheFormsOwnText();
    void noNotificationAfterDispose();
    void editLoadLeavesSubmitState();
    void phaseText();
    void editLoadRunnerRecordsAndRethrows();
    void saveRunnerEndsInSucceededOrFailed();
    void loadStateKeepsPreviousData();
};

void TestFormSubmitState::secondSubmitRefusedWhileRunning()
{
    SampleFormController controller;
    QVERIFY(std::holds_alternative<FormSubmitIdle>(controller.formSubmitState()));
    QVERIFY(controller.submit());
    QVERIFY(controller.isFormSubmitting());
    QVERIFY(!controller.submit());
    QCOMPARE(controller.sent, 1);
    // Unlike tryBeginFormSubmit, this is not refused while running; it moves the submit under way
    // from uploading to saving.
    controller.beginFormSubmit(FormSubmitPhase::saving);
    QCOMPARE(std::get<FormSubmitRunning>(controller.formSubmitState()).phase, FormSubmitPhase::saving);
    controller.completeFormSubmit();
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(controller.formSubmitState()));
    // Succeeded does not count as running, so the next submit is accepted and sent reaches 2.
    QVERIFY(controller.submit());
    QCOMPARE(controller.sent, 2);
}

void TestFormSubmitState::failureKeepsAppErrorAndAllowsRetry()
{
    SampleFormController controller;
    // Attached before the submit so that it sees every change: 1 for running, 2 for failed, 3 for
    // the reset.
    QSignalSpy spy(&controller, &ChangeNotifier::changed);
    QVERIFY(controller.submit());
    controller.failFormSubmit(
        std::make_exception_ptr(ApiException(QStringLiteral("附件上传失败"), 200, 500)));
    // A reference rather than a copy, so it is read before the reset below replaces the state.
    const auto &failed = std::get<FormSubmitFailed>(controller.formSubmitState());
    QCOMPARE(failed.error.message, QStringLiteral("附件上传失败"));
    QCOMPARE(failed.error.type, AppErrorType::business);
    QCOMPARE(spy.count(), 2);
    // A reset forgets the failure and tells the listeners.
    controller.resetFormSubmit();
    QVERIFY(std::holds_alternative<FormSubmitIdle>(controller.formSubmitState()));
    QCOMPARE(controller.formSubmitError(), std::nullopt);
    QCOMPARE(spy.count(), 3);
    QVERIFY(controller.submit());
}

void TestFormSubmitState::formatFailureIsParse()
{
    SampleFormController controller;
    // Fails straight from idle, with no submit begun. The exception's own text "bad" gives way to
    // a fixed message for parse errors.
    controller.failFormSubmit(std::make_exception_ptr(FormatError(QStringLiteral("bad"))));
    const auto &failed = std::get<FormSubmitFailed>(controller.formSubmitState());
    QCOMPARE(failed.error.type, AppErrorType::parse);
    QCOMPARE(failed.error.message, QStringLiteral("数据解析失败，请稍后重试"));
}

void TestFormSubmitState::failureWithTheFormsOwnText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    // Kind 0 makes an ApiException, expected as business; kind 1 makes a StateError, expected as
    // unknown.
    QTest::newRow("refused by the service") << 0 << int(AppErrorType::business);
    QTest::newRow("state error") << 1 << int(AppErrorType::unknown);
}

void TestFormSubmitState::failureWithTheFormsOwnText()
{
    QFETCH(int, kind);
    SampleFormController controller;
    QCOMPARE(controller.formSubmitError(), std::nullopt);
    QVERIFY(controller.submit());
    const std::exception_ptr failure =
        kind == 0 ? std::make_exception_ptr(ApiException(QStringLiteral("名称重复"), 200, 500))
                  : std::make_exception_ptr(StateError(QStringLiteral("回读不一致")));
    // The second argument replaces only the message. The type still follows the exception, and the
    // exception stays available as the cause.
    controller.failFormSubmit(failure, QStringLiteral("项目已保存，请关闭表单"));
    const auto &failed = std::get<FormSubmitFailed>(controller.formSubmitState());
    QCOMPARE(failed.error.message, QStringLiteral("项目已保存，请关闭表单"));
    QTEST(int(failed.error.type), "type");
    QVERIFY(failed.error.cause);
    QCOMPARE(controller.formSubmitError(), std::optional<QString>(QStringLiteral("项目已保存，请关闭表单")));
    // Starting again drops the old failure text without an explicit reset.
    QVERIFY(controller.submit());
    QCOMPARE(controller.formSubmitError(), std::nullopt);
}

void TestFormSubmitState::noNotificationAfterDispose()
{
    SampleFormController controller;
    QSignalSpy spy(&controller, &ChangeNotifier::changed);
    controller.submit();
    // The controller still exists after dispose, so it can be called; completing then adds no
    // signal to the one from submit.
    controller.dispose();
    controller.completeFormSubmit();
    QCOMPARE(spy.count(), 1);
}

void TestFormSubmitState::editLoadLeavesSubmitState()
{
    SampleFormController controller;
    QSignalSpy spy(&controller, &ChangeNotifier::changed);
    // Beginning and failing an edit load notify once each, although the submit state stays idle.
    controller.beginEditLoad();
    controller.failEditLoad(std::make_exception_ptr(StateError(QStringLiteral("x"))));
    QCOMPARE(spy.count(), 2);
    QVERIFY(std::holds_alternative<FormSubmitIdle>(controller.formSubmitState()));
}

void TestFormSubmitState::phaseText()
{
    QCOMPARE(formSubmitPhaseText(FormSubmitPhase::validating), QStringLiteral("FormSubmitPhase.validating"));
    QCOMPARE(formSubmitPhaseText(FormSubmitPhase::uploading), QStringLiteral("FormSubmitPhase.uploading"));
    QCOMPARE(formSubmitPhaseText(FormSubmitPhase::saving), QStringLiteral("FormSubmitPhase.saving"));
}

void TestFormSubmitState::loadStateKeepsPreviousData()
{
    auto state = AppLoadState<int>::content(7);
    // The old data is handed over explicitly, so 7 stays readable while loading and again after
    // the failure below.
    state = AppLoadState<int>::loading(state.data);
    QVERIFY(state.isLoading());
    QCOMPARE(state.data.value(), 7);
    state = AppLoadState<int>::failure(
        AppError::from(std::make_exception_ptr(StateError(QStringLiteral("x")))), state.data);
    QCOMPARE(state.status, AppLoadStatus::error);
    QCOMPARE(state.data.value(), 7);
    // The exception's "x" is not shown; a general loading message takes its place.
    QCOMPARE(state.error->message, QStringLiteral("加载失败，请稍后重试"));
}

void TestFormSubmitState::editLoadRunnerRecordsAndRethrows()
{
    auto controller = std::make_unique<SampleFormController>();
    // A QPointer turns null when its object is destroyed, which lets a runner notice a controller
    // that has gone.
    QPointer<SampleFormController> guarded(controller.get());
    const std::function<QCoro::Task<int>()> read = [] { return answerAfterATurn(7, false); };
    const auto loaded = awaitOutcome(BusinessFormStateMixin::runEditLoad(guarded, read));
    QCOMPARE(loaded.value, std::optional<int>(7));
    QCOMPARE(controller->editLoadsTold, 1);
    QCOMPARE(controller->editLoadFailures, 0);
    const std::function<QCoro::Task<int>()> failing = [] { return answerAfterATurn(0, true); };
    const auto failed = awaitOutcome(BusinessFormStateMixin::runEditLoad(guarded, failing));
    // The failure goes two ways: the controller records it, and the caller still receives the
    // exception.
    QVERIFY(failed.error);
    QCOMPARE(failureFormMessage(failed.error), QStringLiteral("读取失败"));
    QCOMPARE(controller->editLoadFailures, 1);
    // An edit load leaves the submit state alone.
    QVERIFY(std::holds_alternative<FormSubmitIdle>(controller->formSubmitState()));
}

void TestFormSubmitState::saveRunnerEndsInSucceededOrFailed()
{
    auto controller = std::make_unique<SampleFormController>();
    QPointer<SampleFormController> guarded(controller.get());
    const std::function<QCoro::Task<void>()> save = [] { return doneAfterATurn(false); };
    // Held without awaiting: a QCoro task runs at once up to its first suspension, so the running
    // state is already visible on the next line.
    QCoro::Task<void> running = BusinessFormStateMixin::runSave(guarded, save, FormSubmitPhase::uploading);
    QVERIFY(controller->isFormSubmitting());
    QCOMPARE(std::get<FormSubmitRunning>(controller->formSubmitState()).phase, FormSubmitPhase::uploading);
    QVERIFY(!awaitOutcome(std::move(running)).error);
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(controller->formSubmitState()));
    const std::function<QCoro::Task<void>()> failing = [] { return doneAfterATurn(true); };
    const auto failed = awaitOutcome(BusinessFormStateMixin::runSave(guarded, failing));
    QVERIFY(failed.error);
    QCOMPARE(controller->formSubmitError(), std::optional<QString>(QStringLiteral("保存失败")));
    // A controller gone meanwhile hears nothing, and the failure still reaches the caller.
    QCoro::Task<void> orphaned = BusinessFormStateMixin::runSave(guarded, failing);
    // Destroys the controller while the save is still waiting on its timer, so the runner must
    // look at the pointer again after the wait.
    controller.reset();
    QVERIFY(awaitOutcome(std::move(orphaned)).error);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
APP_TEST_GUILESS_MAIN(TestFormSubmitState)
#include "test_form_submit_state.moc"

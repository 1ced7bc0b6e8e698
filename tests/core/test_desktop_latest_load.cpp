/*
 * Checks that of several loads of one value only the one started last may store its result.
 * startLatestLoad takes a stamp from the holder and starts a coroutine that waits on a reply the
 * test controls; when the reply is set, the holder decides whether it still counts and the run
 * records that answer. The tests then settle replies out of order, or after the holder was
 * dropped, cleared or failed or its owner went away, and look at the value, error and loading
 * state left behind.
 */
#include "core/async/desktop_latest_load.h"
#include "core/async/shared_result.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

#include <optional>

namespace {

// Taking the handle by value keeps it in the coroutine frame while it waits. Copies share one
// result, so setting the test's copy resumes this one.
QCoro::Task<QString> latestReplyOf(SharedResult<QString> reply)
{
    co_return co_await reply;
}

// One load of the holder under its own stamp, answered when the test says; `counted` once it ended.
struct LatestLoadRun
{
    SharedResult<QString> reply;
    // Empty while the load is open, then true if its reply counted and false if it was dropped.
    std::optional<bool> counted;
    QCoro::Task<void> running;
};

// Holder and result slot are plain pointers, so both must still exist when the reply is set.
QCoro::Task<void> runLatestLoad(DesktopLatestLoad<QString> *holder, QObject *owner, quint64 stamp,
                                SharedResult<QString> reply, std::function<bool()> alsoCurrent,
                                std::optional<bool> *counted)
{
    QCoro::Task<bool> read = holder->await(
        owner, stamp, [reply] { return latestReplyOf(reply); }, alsoCurrent);
    *counted = co_await std::move(read);
}

std::unique_ptr<LatestLoadRun> startLatestLoad(DesktopLatestLoad<QString> &holder, QObject &owner,
                                               bool keepsValue = false,
                                               std::function<bool()> alsoCurrent = {})
{
    // On the heap, so the address of `counted` given to the coroutine stays the same when the
    // pointer is returned.
    auto load = std::make_unique<LatestLoadRun>();
    // The stamp is taken before the coroutine starts; a later start makes it out of date.
    const quint64 stamp = holder.start(keepsValue);
    load->running =
        runLatestLoad(&holder, &owner, stamp, load->reply, std::move(alsoCurrent), &load->counted);
    return load;
}

} // namespace

// The holder of a value loaded again and again, where only the load started last counts.
class TestDesktopLatestLoad final : public QObject
{
    Q_OBJECT

private slots:
    void latestReplyWins();
    void failureKeepsItsTextAndAReloadMayKeepTheValue();
    void droppedOrOrphanedRepliesNeverLand_data();
    void droppedOrOrphanedRepliesNeverLand();
    void ownFailureTextsAndValuesHandedOn();
    void aWidgetOwnerCountsWhileItLives();
};

void TestDesktopLatestLoad::latestReplyWins()
{
    OwnedNotifier owner;
    DesktopLatestLoad<QString> holder;
    std::unique_ptr<LatestLoadRun> older = startLatestLoad(holder, owner);
    std::unique_ptr<LatestLoadRun> newer = startLatestLoad(holder, owner);
    QVERIFY(holder.isLoading());
    newer->reply.setValue(QStringLiteral("新"));
    // Setting the reply runs the waiting coroutine at once, so the outcome can be read without an
    // event loop.
    QCOMPARE(newer->counted, std::optional<bool>(true));
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("新")));
    QVERIFY(!holder.isLoading());
    // The older reply arrives last and is dropped.
    older->reply.setValue(QStringLiteral("旧"));
    QCOMPARE(older->counted, std::optional<bool>(false));
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("新")));
}

void TestDesktopLatestLoad::failureKeepsItsTextAndAReloadMayKeepTheValue()
{
    OwnedNotifier owner;
    DesktopLatestLoad<QString> holder;
    std::unique_ptr<LatestLoadRun> first = startLatestLoad(holder, owner);
    first->reply.setValue(QStringLiteral("12.50"));
    // A reload that keeps the value shows it meanwhile; its failure keeps both.
    std::unique_ptr<LatestLoadRun> reload = startLatestLoad(holder, owner, true);
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("12.50")));
    QVERIFY(holder.isLoading());
    reload->reply.setException(std::make_exception_ptr(StateError(QStringLiteral("合计加载失败"))));
    // True although the load failed: this tells whether the reply was current, not whether it
    // succeeded.
    QCOMPARE(reload->counted, std::optional<bool>(true));
    QVERIFY(!holder.isLoading());
    QVERIFY(holder.error().has_value());
    QVERIFY(holder.error()->contains(QStringLiteral("合计加载失败")));
    QVERIFY(holder.failure());
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("12.50")));
    // A plain reload forgets value and failure at its start.
    std::unique_ptr<LatestLoadRun> again = startLatestLoad(holder, owner);
    // Checked before the new reply arrives, so it is the start itself that clears them.
    QVERIFY(!holder.value() && !holder.error() && !holder.failure());
    again->reply.setValue(QStringLiteral("0.00"));
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("0.00")));
}

void TestDesktopLatestLoad::droppedOrOrphanedRepliesNeverLand_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("dropped") << "drop";
    QTest::newRow("cleared") << "clear";
    QTest::newRow("owner disposed") << "dispose";
    QTest::newRow("page it belongs to gone") << "alsoCurrent";
}

void TestDesktopLatestLoad::droppedOrOrphanedRepliesNeverLand()
{
    QFETCH(QString, how);
    OwnedNotifier owner;
    DesktopLatestLoad<QString> holder;
    // A value from before the load shows which interruptions keep it and which forget it.
    holder.set(QStringLiteral("旧值"));
    bool pageCurrent = true;
    // The condition reads pageCurrent by reference, so a change made after the start is seen when
    // the reply arrives.
    std::unique_ptr<LatestLoadRun> load =
        startLatestLoad(holder, owner, true, [&pageCurrent] { return pageCurrent; });
    if (how == QLatin1String("drop")) {
        holder.drop();
        // Dropping ends the loading state at once, without waiting for the reply.
        QVERIFY(!holder.isLoading());
    } else if (how == QLatin1String("clear")) {
        holder.clear();
    } else if (how == QLatin1String("dispose")) {
        owner.dispose();
    } else {
        pageCurrent = false;
    }
    load->reply.setValue(QStringLiteral("迟到"));
    QCOMPARE(load->counted, std::optional<bool>(false));
    QVERIFY(holder.value() != std::optional<QString>(QStringLiteral("迟到")));
    // Only clearing forgets the old value; after the other three it is still there.
    QCOMPARE(holder.value().has_value(), how != QLatin1String("clear"));
}

void TestDesktopLatestLoad::ownFailureTextsAndValuesHandedOn()
{
    OwnedNotifier owner;
    // The holder's own function replaces the failure's text, so "内部错误" must not show, while the
    // failure itself stays readable.
    DesktopLatestLoad<QString> holder(
        [](const std::exception_ptr &) { return QStringLiteral("用户加载失败，请重试"); });
    std::unique_ptr<LatestLoadRun> failing = startLatestLoad(holder, owner);
    failing->reply.setException(std::make_exception_ptr(StateError(QStringLiteral("内部错误"))));
    QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("用户加载失败，请重试")));
    QVERIFY(holder.failure());

    // A value handed on leaves none behind; the stamp stays the load's.
    std::unique_ptr<LatestLoadRun> loaded = startLatestLoad(holder, owner);
    const quint64 stamp = holder.latest();
    loaded->reply.setValue(QStringLiteral("岗位"));
    // Taking the value empties the holder but does not make the load's stamp out of date.
    QCOMPARE(holder.take(), std::optional<QString>(QStringLiteral("岗位")));
    QVERIFY(!holder.value());
    QVERIFY(holder.isCurrent(stamp));

    // The owner's own failure (its access lost) ends the load in flight and forgets the value.
    holder.set(QStringLiteral("旧值"));
    // This load was started to keep the value, yet the failure set by the owner forgets it all the
    // same.
    std::unique_ptr<LatestLoadRun> lost = startLatestLoad(holder, owner, true);
    holder.fail(QStringLiteral("会话已变化，请重新进入"));
    QVERIFY(!holder.isLoading());
    QVERIFY(!holder.value());
    QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("会话已变化，请重新进入")));
    lost->reply.setValue(QStringLiteral("迟到"));
    QCOMPARE(lost->counted, std::optional<bool>(false));
    QVERIFY(!holder.value());
}

void TestDesktopLatestLoad::aWidgetOwnerCountsWhileItLives()
{
    // A plain QObject has no dispose to call, so its destruction alone must end its claim on
    // replies. The pointer lets the test destroy it midway.
    auto owner = std::make_unique<QObject>();
    DesktopLatestLoad<QString> holder;
    std::unique_ptr<LatestLoadRun> counted = startLatestLoad(holder, *owner);
    counted->reply.setValue(QStringLiteral("部门"));
    QCOMPARE(counted->counted, std::optional<bool>(true));
    QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("部门")));

    std::unique_ptr<LatestLoadRun> orphaned = startLatestLoad(holder, *owner);
    // The owner is gone while the load still waits; the late reply must be dropped without
    // touching it.
    owner.reset();
    orphaned->reply.setValue(QStringLiteral("迟到"));
    QCOMPARE(orphaned->counted, std::optional<bool>(false));
}

APP_TEST_GUILESS_MAIN(TestDesktopLatestLoad)
#include "test_desktop_latest_load.moc"

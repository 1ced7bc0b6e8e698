/*
 * Checks DesktopListSummaryCards against a fake list whose applied filter, idle flag and error are
 * plain fields. The cards read these fields through the callbacks of a Source and hand a tapped
 * filter back through its apply callback, which changes the fake and notifies, so the cards
 * refresh within the same click. Each test builds the fake before the cards because the callbacks
 * point into it. The tests cover the filter a tap asks for, the columns, cards that change during
 * a tap, and a failure with its retry.
 */
#include "core/change_notifier.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/list/desktop_list_summary_cards.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using Cards = DesktopListSummaryCards;

// A list's filter as the cards see it: what is applied, whether the list is idle, what was asked.
class FakeList final : public ChangeNotifier
{
public:
    QString applied;
    bool idle = true;
    // Filters passed to apply, oldest first. An empty string here is a request to clear the
    // filter, which differs from an empty list, where nothing was asked.
    QStringList asked;
    // Holds no value while the summary is fine; a text makes the cards show the error with its
    // retry.
    std::optional<QString> error;

    void notify() { notifyListeners(); }

    // The callbacks capture this and read the fields at call time, so a test may change a field
    // and call notify() without making a new source. The fake must outlive whatever holds the
    // source.
    Cards::Source source()
    {
        Cards::Source source;
        source.notifier = this;
        source.applied = [this] { return applied; };
        source.idle = [this] { return idle; };
        source.error = [this] { return error; };
        // The field changes before the notification because listeners read it back at once;
        // notifying first would show them the old selection.
        source.apply = [this](const QString &filter) {
            asked.append(filter);
            applied = filter;
            notify();
        };
        return source;
    }
};

// The first card has an empty filter and a value callback. The other two carry a filter but no
// callback, which the cards show as "-".
QList<Cards::Card> threeCards()
{
    return {{QStringLiteral("总额"), QStringLiteral("total"), QString(), false,
             [] { return QStringLiteral("3.00"); }},
            {QStringLiteral("已付"), QStringLiteral("paid"), QStringLiteral("paid"), false, {}},
            {QStringLiteral("未付"), QStringLiteral("unpaid"), QStringLiteral("unpaid"), false, {}}};
}

// Gives null when no card has that name, so it also serves to check that a name is not in use.
DesktopMetricCard *cardNamed(const Cards &cards, const QString &name)
{
    return cards.findChild<DesktopMetricCard *>(name);
}

} // namespace

// The metric cards over a list's summary: what a tap applies, how the cards lie and follow the list.
class TestDesktopListSummaryCards final : public QObject
{
    Q_OBJECT

private slots:
    void taps_data();
    void taps();
    void columnsFollowTheWidthUnlessFixed_data();
    void columnsFollowTheWidthUnlessFixed();
    void cardsFollowTheSource();
    void namesTheFailureAndItsRetry();
};

void TestDesktopListSummaryCards::taps_data()
{
    // The first four columns are the setup; "asked" is the expected list of requests and is read
    // by QTEST, not by QFETCH.
    QTest::addColumn<bool>("cancels");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("applies its own") << false << true << ""
                                     << "paid" << QStringList{"paid"};
    QTest::newRow("switches") << false << true << "paid"
                              << "unpaid" << QStringList{"unpaid"};
    // Without tapCancels a tap on the applied card asks for "paid" once more instead of clearing
    // it.
    QTest::newRow("again applies again") << false << true << "paid"
                                         << "paid" << QStringList{"paid"};
    QTest::newRow("a cancelling tap lets go") << true << true << "paid"
                                              << "paid" << QStringList{""};
    QTest::newRow("a cancelling tap switches") << true << true << "paid"
                                               << "unpaid" << QStringList{"unpaid"};
    // The total card's own filter is empty, so tapping it asks for "" while "paid" is applied.
    QTest::newRow("the empty card clears") << true << true << "paid"
                                           << "total" << QStringList{""};
    // The same tap as in the cancelling row, with idle false: no request reaches the list, not
    // even an empty one.
    QTest::newRow("busy does nothing") << true << false << "paid"
                                       << "paid" << QStringList{};
}

void TestDesktopListSummaryCards::taps()
{
    QFETCH(bool, cancels);
    QFETCH(bool, idle);
    QFETCH(QString, applied);
    QFETCH(QString, card);
    FakeList list;
    list.applied = applied;
    list.idle = idle;
    Cards::Look look;
    look.tapCancels = cancels;
    Cards cards(QStringLiteral("board"), threeCards(), list.source(), look);
    // The selection must already be right before a tap, taken from the filter the list had when
    // the cards were made.
    QCOMPARE(cardNamed(cards, QStringLiteral("board-paid"))->isSelected(), applied == QLatin1String("paid"));
    cardNamed(cards, QStringLiteral("board-") + card)->click();
    QTEST(list.asked, "asked");
    // Compared with what the list holds now, not with the tapped card: after "switches" the list
    // holds "unpaid", so the paid card must have let go.
    QCOMPARE(cardNamed(cards, QStringLiteral("board-paid"))->isSelected(),
             list.applied == QLatin1String("paid"));
    QCOMPARE(cardNamed(cards, QStringLiteral("board-total"))->valueText(), QStringLiteral("3.00"));
    QCOMPARE(cardNamed(cards, QStringLiteral("board-unpaid"))->valueText(), QStringLiteral("-"));
}

void TestDesktopListSummaryCards::columnsFollowTheWidthUnlessFixed_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("wide") << 0 << 1200 << 6;
    QTest::newRow("narrow") << 0 << 400 << 2;
    QTest::newRow("fixed wide") << 3 << 1200 << 3;
    QTest::newRow("fixed narrow") << 3 << 400 << 3;
}

void TestDesktopListSummaryCards::columnsFollowTheWidthUnlessFixed()
{
    QFETCH(int, fixed);
    QFETCH(int, width);
    FakeList list;
    Cards::Look look;
    look.columns = fixed;
    Cards cards(QStringLiteral("board"), threeCards(), list.source(), look);
    cards.resize(width, 200);
    cards.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cards));
    QTEST(cards.columns(), "columns");
    // These are the first and the third card, so they share a row exactly when at least three
    // columns fit. At width 400 there are two columns and the third card wraps to the second row.
    const QRect total = cardNamed(cards, QStringLiteral("board-total"))->geometry();
    const QRect unpaid = cardNamed(cards, QStringLiteral("board-unpaid"))->geometry();
    QCOMPARE(total.top() == unpaid.top(), cards.columns() >= 3);
}

void TestDesktopListSummaryCards::cardsFollowTheSource()
{
    FakeList list;
    QStringList keys{QStringLiteral("all"), QStringLiteral("paid")};
    Cards::Source source = list.source();
    // The cards come from this callback, so the fixed list given to the constructor stays empty.
    // It reads keys by reference, and a later notification therefore sees the added key.
    source.cards = [&keys] {
        QList<Cards::Card> cards;
        for (const QString &key : keys) {
            cards.append({key, key, key, false, {}});
        }
        return cards;
    };
    // Several filters at once: a card is selected by its own.
    source.applies = [&list](const QString &filter) { return list.applied.contains(filter); };
    // A tap on "paid" offers another card, made while the tap still runs.
    source.apply = [&list, &keys](const QString &filter) {
        // The applied text goes from "" to "paid". It contains "paid" but not "cash", so the new
        // card must come up unselected.
        list.applied += filter;
        keys.append(QStringLiteral("cash"));
        list.notify();
    };
    Cards::Look look;
    look.cardStem = QStringLiteral("board-card-");
    Cards cards(QStringLiteral("board"), {}, std::move(source), look);
    QCOMPARE(cards.cards().size(), 2);
    cardNamed(cards, QStringLiteral("board-card-paid"))->click();
    // A card retired with deleteLater stays a child until its DeferredDelete event is delivered.
    // Without this step such cards could still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(cards.cards().size(), 3);
    QCOMPARE(cards.findChildren<DesktopMetricCard *>().size(), 3);
    QVERIFY(cardNamed(cards, QStringLiteral("board-card-paid"))->isSelected());
    QVERIFY(!cardNamed(cards, QStringLiteral("board-card-cash"))->isSelected());
    // The stem replaces the default "board-" prefix instead of adding a second name.
    QVERIFY(!cardNamed(cards, QStringLiteral("board-all")));
}

void TestDesktopListSummaryCards::namesTheFailureAndItsRetry()
{
    FakeList list;
    list.error = QStringLiteral("汇总失败");
    int retried = 0;
    Cards::Source source = list.source();
    source.retry = [&retried] { ++retried; };
    Cards::Look look;
    look.retryLabel = QStringLiteral("汇总重试");
    Cards cards(QStringLiteral("board"), threeCards(), std::move(source), look);
    cards.show();
    auto *retry = cards.findChild<QAbstractButton *>(QStringLiteral("board-retry"));
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("汇总重试"));
    QVERIFY(retry->isVisible());
    retry->click();
    QCOMPARE(retried, 1);
    list.error.reset();
    list.notify();
    // The error widget is looked up and used after the error is gone, so it has to stay as a
    // hidden child rather than be destroyed.
    QVERIFY(!cards.findChild<QWidget *>(QStringLiteral("board-error"))->isVisible());
}

APP_TEST_MAIN(TestDesktopListSummaryCards)
#include "test_desktop_list_summary_cards.moc"

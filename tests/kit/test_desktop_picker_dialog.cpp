/*
 * Opens the picker dialog in real windows and drives it as a user would. A typical test fills a
 * DesktopPickerSpec, starts showDesktopPickerDialog as a coroutine whose result recordOutcome
 * stores in a shared Outcome, finds the dialog by object name, acts on it and waits until the
 * outcome is done. Searches are answered by a coroutine with a chosen delay, which lets a test
 * reorder replies, hold a loading state or make a read fail. The last test needs no dialog: it
 * shows a line-items section directly and watches its empty text and add button.
 */
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_text_input.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <memory>

namespace {

// The searches a picker ran: each answers after its delay with the entries whose title holds the
// keyword, or fails for "坏".
struct PickerSearches
{
    // Filled when a search starts, not when it answers, so it also lists searches whose reply the
    // picker drops or that fail.
    QStringList keywords;
    // Only the title is matched: "华" finds key 1 and "西区" finds key 2, while "华东建设" finds nothing
    // although the first entry carries it. Tests that need more rows append them before the dialog
    // opens.
    QList<DesktopPickerEntry> entries{
        {QStringLiteral("1"), QStringLiteral("华东展厅"), QStringLiteral("华东建设")},
        {QStringLiteral("2"), QStringLiteral("西区仓库")}};
};

// The arguments are taken by value because the coroutine outlives the call: its frame keeps the
// keyword and a share of the record alive while it sleeps, even when the picker no longer waits
// for this answer.
QCoro::Task<QList<DesktopPickerEntry>> pickerSearchAnswer(std::shared_ptr<PickerSearches> searches,
                                                          QString keyword, int delay)
{
    // A QCoro task runs at once up to its first suspension, so the keyword is recorded before the
    // call returns.
    searches->keywords.append(keyword);
    // The sleep hands control back to the event loop, so two searches can overlap and the one with
    // the shorter delay answers first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    if (keyword == QStringLiteral("坏")) {
        // The exception is kept in the task and rethrown where the task is awaited, which is how
        // the picker learns of the failure.
        throw std::runtime_error("search failed");
    }
    QList<DesktopPickerEntry> found;
    for (const DesktopPickerEntry &entry : searches->entries) {
        // An empty keyword is contained in every title, so it returns the whole list.
        if (entry.title.contains(keyword)) {
            found.append(entry);
        }
    }
    co_return found;
}

// Waits for the dialog to turn up below the window and returns null if the wait ends without one,
// so callers check the pointer before using it. The name must be unique in the window at that
// moment, since findChild returns the first match.
DesktopPickerDialog *shownPicker(QWidget &window, const QString &name)
{
    DesktopPickerDialog *found = nullptr;
    waitUntil([&] { return (found = window.findChild<DesktopPickerDialog *>(name)) != nullptr; });
    return found;
}

} // namespace

// The kit's picker dialog (single and multiple choice, searches while typing or on Enter, the two ways
// a failure shows, the row cap, quantities per entry and "仅看已选") and the line-items section's add
// button under the table with its empty text.
class TestDesktopPickerDialog final : public QObject
{
    Q_OBJECT

private slots:
    void singleChoiceClosesWithTheTappedKey();
    void outsideClickClosesOnlyADismissiblePicker_data();
    void outsideClickClosesOnlyADismissiblePicker();
    void latestSearchWinsAndAFailureKeepsTheList();
    void multipleChoiceClosesWithTickedKeysInListOrder();
    void submittedSearchCapsRowsAndOffersOnlyAReloadAfterAFailure();
    void searchFieldShowsOneMagnifier_data();
    void searchFieldShowsOneMagnifier();
    void quantitiesAreCheckedBeforeTheChoiceCloses();
    void lineItemsShowTheirEmptyTextAndAddBelow();
};

void TestDesktopPickerDialog::singleChoiceClosesWithTheTappedKey()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-picker");
    spec.title = QStringLiteral("选择项目");
    spec.entries = PickerSearches().entries;
    // The outcome is shared with the recording coroutine. Its value is an optional of an optional:
    // the outer layer is filled once the dialog has answered, and the inner one stays empty when
    // the answer is a cancel.
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    // Widgets inside the dialog are found by the spec's object name plus a suffix; a row's suffix
    // ends with the key of its entry.
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("test-picker-row-1")));
    // In a single choice the tap is the whole answer, so the confirm button exists but stays
    // hidden.
    QVERIFY(!window.findChild<DesktopButton *>(QStringLiteral("test-picker-confirm"))->isVisible());
    picker->tap(QStringLiteral("2"));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value,
             std::optional<std::optional<DesktopPickerChoice>>(DesktopPickerChoice{{QStringLiteral("2")}}));

    // Cancelled: no result.
    auto cancelled = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> again = recordOutcome(showDesktopPickerDialog(&window, spec), cancelled);
    // Both dialogs bear the same object name. Carrying out posted deletions now keeps shownPicker
    // from returning the first dialog if it is still waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    picker->cancel();
    QVERIFY(waitUntil([&] { return cancelled->done; }));
    // The inner optional is spelled out so that the outer one counts as filled. A bare nullopt
    // would leave the outer one empty and stand for a dialog that never answered.
    QCOMPARE(cancelled->value,
             std::optional<std::optional<DesktopPickerChoice>>(std::optional<DesktopPickerChoice>()));
}

void TestDesktopPickerDialog::outsideClickClosesOnlyADismissiblePicker_data()
{
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<QString>("press");
    // "open": still open; "none": closed without a choice; "all": closed with the empty key.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("dismissible, beside") << true << QStringLiteral("beside") << QStringLiteral("none");
    QTest::newRow("dismissible, on its body") << true << QStringLiteral("body") << QStringLiteral("open");
    QTest::newRow("dismissible, all") << true << QStringLiteral("all") << QStringLiteral("all");
    QTest::newRow("dismissible, close") << true << QStringLiteral("close") << QStringLiteral("none");
    // Presses the same spot as the first row with only the flag changed, so the different result
    // comes from closesOnOutsideClick alone.
    QTest::newRow("default, beside") << false << QStringLiteral("beside") << QStringLiteral("open");
}

void TestDesktopPickerDialog::outsideClickClosesOnlyADismissiblePicker()
{
    QFETCH(bool, dismissible);
    QFETCH(QString, press);
    QFETCH(QString, outcome);
    QWidget window;
    window.resize(1200, 900);
    window.show();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-picker");
    spec.title = QStringLiteral("选择项目");
    // The dialog is much smaller than the 1200 by 900 window, which leaves free space around it.
    // Centred, it would start at (300, 210), well away from the press at (10, 10).
    spec.width = 600;
    spec.height = 480;
    spec.entries = PickerSearches().entries;
    spec.closesOnOutsideClick = dismissible;
    spec.cancelLabel = QStringLiteral("关闭");
    spec.allLabel = QStringLiteral("全部项目");
    auto result = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), result);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    auto *close = window.findChild<DesktopButton *>(QStringLiteral("test-picker-cancel"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    // The dialog is a child of the modal barrier, and a press beside the dialog lands on that
    // barrier.
    QWidget *barrier = picker->parentWidget();
    QVERIFY(barrier && barrier->objectName() == QStringLiteral("desktop-modal-barrier"));
    if (press == QStringLiteral("beside")) {
        // QTest delivers the click to the widget it is given without looking for what lies under
        // the point, so the barrier itself has to be named here.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    } else if (press == QStringLiteral("body")) {
        // A press on the dialog where no control takes it (its title row).
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() / 2, 12));
    } else if (press == QStringLiteral("all")) {
        auto *all = window.findChild<DesktopButton *>(QStringLiteral("test-picker-all"));
        QVERIFY(all && all->isVisible());
        QCOMPARE(all->text(), QStringLiteral("全部项目"));
        all->click();
    } else {
        close->click();
    }
    if (outcome == QStringLiteral("open")) {
        // Gives a close that was wrongly started time to finish; checked at once, the dialog would
        // look open in either case.
        QTest::qWait(50);
        QVERIFY(!result->done);
        QVERIFY(window.findChild<DesktopPickerDialog *>(spec.objectName));
        // The dialog is still open, so it is cancelled to let its coroutine finish before the
        // window and the spec go out of scope.
        picker->cancel();
        QVERIFY(waitUntil([&] { return result->done; }));
        return;
    }
    QVERIFY(waitUntil([&] { return result->done; }));
    // "all" expects a choice holding one key that is an empty string, which differs both from a
    // choice without keys and from the missing choice of a cancel.
    const std::optional<DesktopPickerChoice> expected =
        outcome == QStringLiteral("none") ? std::nullopt : std::optional(DesktopPickerChoice{{QString()}});
    QCOMPARE(result->value, std::optional<std::optional<DesktopPickerChoice>>(expected));
}

void TestDesktopPickerDialog::latestSearchWinsAndAFailureKeepsTheList()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto searches = std::make_shared<PickerSearches>();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-search-picker");
    // These entries are listed without a search, so the picker starts with both rows.
    spec.entries = searches->entries;
    spec.searchFailure = QStringLiteral("项目搜索失败，请重试");
    // The first search answers after the second: its reply is dropped.
    spec.search = [searches](QString keyword) {
        // "华" takes 150 ms and other keywords 10 ms, so a search started right after "华" overtakes
        // it.
        return pickerSearchAnswer(searches, keyword, keyword == QStringLiteral("华") ? 150 : 10);
    };
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    picker->setKeyword(QStringLiteral("华"));
    // The search must already be running when setKeyword returns. Otherwise the later waits for
    // isSearching to turn false would pass before anything had been read.
    QVERIFY(picker->isSearching());
    // The blanks around the keyword are trimmed before the search: " 西区 " is recorded below as
    // "西区".
    picker->setKeyword(QStringLiteral(" 西区 "));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    // Outlasts the 150 ms of the first search, so its late reply has come in before the list is
    // checked.
    QTest::qWait(200);
    QCOMPARE(searches->keywords, (QStringList{QStringLiteral("华"), QStringLiteral("西区")}));
    QCOMPARE(picker->entries().size(), 1);
    // The size alone proves nothing, because "华" also finds exactly one entry. Key 2 shows that
    // the reply to "西区" stands and that key 1 from the late reply did not replace it.
    QCOMPARE(picker->entries().front().key, QStringLiteral("2"));

    picker->setKeyword(QStringLiteral("坏"));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    // The message shown is the spec's searchFailure; the text of the thrown exception does not
    // reach the user.
    QCOMPARE(picker->error(), std::optional<QString>(QStringLiteral("项目搜索失败，请重试")));
    // The one row left is the "西区" entry from the last search that succeeded.
    QCOMPARE(picker->entries().size(), 1);
    // No title holds "无", so this search succeeds with nothing found. That clears the earlier
    // error and shows the empty label, which keeps "nothing found" apart from "failed".
    picker->setKeyword(QStringLiteral("无"));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    QCOMPARE(picker->error(), std::nullopt);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("test-search-picker-empty"))->isVisible());
    picker->cancel();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopPickerDialog::multipleChoiceClosesWithTickedKeysInListOrder()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-multi-picker");
    spec.multiple = true;
    spec.entries = {{QStringLiteral("a"), QStringLiteral("钢管")},
                    {QStringLiteral("b"), QStringLiteral("焊条")},
                    {QStringLiteral("c"), QStringLiteral("扣件")}};
    // One entry starts out ticked, so the taps below cover both ticking and unticking.
    spec.selected = {QStringLiteral("b")};
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    picker->tap(QStringLiteral("c"));
    picker->tap(QStringLiteral("a"));
    // A tap toggles: from {b}, tapping c and a gives {a, b, c}, and tapping b again takes it out,
    // leaving {a, c}.
    picker->tap(QStringLiteral("b"));
    QCOMPARE(picker->selected(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    picker->confirm();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The keys are compared as a list, so order counts: c was tapped before a, yet the result
    // follows the order of the entries.
    QCOMPARE(outcome->value, std::optional<std::optional<DesktopPickerChoice>>(
                                 DesktopPickerChoice{{QStringLiteral("a"), QStringLiteral("c")}}));
}

void TestDesktopPickerDialog::submittedSearchCapsRowsAndOffersOnlyAReloadAfterAFailure()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto searches = std::make_shared<PickerSearches>();
    // Adds keys 3 to 6 to the two default entries, which makes six in all, twice the row limit set
    // below.
    for (int i = 3; i <= 6; ++i) {
        searches->entries.append({QString::number(i), QStringLiteral("华南料场 ") + QString::number(i),
                                  QStringLiteral("消耗品 · 吨"), QStringLiteral("¥12.00")});
    }
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-read-picker");
    spec.rowLimit = 3;
    spec.search = [searches](QString keyword) {
        // The read on opening uses an empty keyword and gets the long delay, so the spinner is
        // still there when the test looks for it; the later reads need only 30 ms.
        return pickerSearchAnswer(searches, keyword, keyword.isEmpty() ? 300 : 30);
    };
    spec.searchOn = DesktopPickerSpec::SearchOn::submit;
    spec.searchesOnOpen = true;
    spec.failure = DesktopPickerSpec::Failure::reloadOnly;
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    // The first read runs as the picker opens; nothing is listed yet, so the spinner shows.
    QCOMPARE(searches->keywords, QStringList{QString()});
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("test-read-picker-loading"))->isVisible());
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    // The cap applies to what is shown, not to what was read: entries() keeps all six while
    // shownEntries() stops at the limit of three.
    QCOMPARE(picker->entries().size(), 6);
    QCOMPARE(picker->shownEntries().size(), 3);
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("test-read-picker-row-3")));
    // A row past the cap is not created at all, so the lookup finds nothing rather than a hidden
    // widget.
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("test-read-picker-row-4")));

    // Typing alone reads nothing; Enter reads the text.
    auto *input = window.findChild<DesktopTextInput *>(QStringLiteral("test-read-picker-search"));
    QVERIFY(input);
    QTest::keyClicks(input->lineEdit(), QStringLiteral("x"));
    QTest::qWait(20);
    // The count is still one, from the read on opening, although the text has changed to "x".
    QCOMPARE(searches->keywords.size(), 1);
    input->setText(QStringLiteral("坏"));
    QTest::keyClick(input->lineEdit(), Qt::Key_Return);
    // Relies on Enter starting the search within the key event. If it began later, this wait would
    // end at once and the next check would still see the first keyword.
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    QCOMPARE(searches->keywords.last(), QStringLiteral("坏"));
    // Only the reload stands in place of the list.
    QVERIFY(picker->isFailed());
    // The error label exists but stays hidden, because reloadOnly replaces the message and the
    // list with the reload button.
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("test-read-picker-error"))->isVisible());
    auto *reload = window.findChild<DesktopButton *>(QStringLiteral("test-read-picker-reload"));
    QVERIFY(reload && reload->isVisible());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("test-read-picker-results"))->isVisible());
    // The text is changed before the reload to show which keyword is read: the reload takes the
    // field's present text. Repeating the failed "坏" would fail again, while "西区" gives one row.
    input->setText(QStringLiteral("西区"));
    reload->click();
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    QVERIFY(!picker->isFailed());
    QCOMPARE(picker->shownEntries().size(), 1);
    picker->tap(QStringLiteral("2"));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The first value() opens the recorded outcome and the second the choice inside it; either
    // throws when empty, so a cancel could not pass for a choice.
    QCOMPARE(outcome->value->value().keys, QStringList{QStringLiteral("2")});
}

void TestDesktopPickerDialog::searchFieldShowsOneMagnifier_data()
{
    QTest::addColumn<bool>("submit");
    QTest::addColumn<bool>("iconBefore");
    QTest::addColumn<int>("magnifiers");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("searched by its button") << true << false << 1 << "picker-search-button.png";
    QTest::newRow("searched as typed") << false << false << 1 << "picker-search-typed.png";
    // The only row that expects two magnifiers, since the spec asks for the icon in addition to
    // the button.
    QTest::newRow("button and an icon before, asked for") << true << true << 2 << "picker-search-both.png";
}

// The search box of a picker has one magnifier: its button's when a button searches, else an icon
// before the text; a picker may ask for both. It takes the focus as the picker opens.
void TestDesktopPickerDialog::searchFieldShowsOneMagnifier()
{
    QFETCH(bool, submit);
    QFETCH(bool, iconBefore);
    QFETCH(int, magnifiers);
    QFETCH(QString, artifact);
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Typing reaches the active window only.
    QApplication::setActiveWindow(&window);
    // Without an active window the focus check and the typed keys below would depend on the window
    // system, so the test stops here if activation fails.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto searches = std::make_shared<PickerSearches>();
    searches->entries.append({QStringLiteral("1"), QStringLiteral("嘉定汽配厂房扩建"),
                              QStringLiteral("上海嘉定汽配有限公司"), QString()});
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-search-picker");
    spec.title = QStringLiteral("选择项目");
    spec.searchHint = QStringLiteral("按项目名称或客户名称搜索");
    spec.search = [searches](QString keyword) { return pickerSearchAnswer(searches, keyword, 10); };
    spec.searchOn = submit ? DesktopPickerSpec::SearchOn::submit : DesktopPickerSpec::SearchOn::typing;
    spec.searchIconBeforeButton = iconBefore;
    spec.searchesOnOpen = true;
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    // Lets the read on opening finish first, so that the focus is checked after the rows have
    // arrived and not just before.
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    auto *input = window.findChild<DesktopTextInput *>(QStringLiteral("test-search-picker-search"));
    QVERIFY(input);
    const bool before = input->findChild<QWidget *>(QStringLiteral("desktop-text-input-prefix")) != nullptr;
    const bool button =
        input->findChild<QWidget *>(QStringLiteral("test-search-picker-search-button")) != nullptr;
    QCOMPARE(button, submit);
    // Counts the two possible places: 0 + 1 with a button, 1 + 0 when searching as typed, and 1 +
    // 1 when both are asked for.
    QCOMPARE(int(before) + int(button), magnifiers);
    // The field has the focus from the start: what is typed at once lands in it.
    QVERIFY2(window.focusWidget() == input->lineEdit(),
             qPrintable(window.focusWidget() ? window.focusWidget()->objectName() + QLatin1Char(' ') +
                                                   window.focusWidget()->metaObject()->className()
                                             : QStringLiteral("none")));
    // The keys go to whichever widget has the focus, not to the input by name, so the text
    // arriving in the input proves the focus is real.
    QTest::keyClicks(window.focusWidget(), QStringLiteral("ab"));
    QCOMPARE(input->text(), QStringLiteral("ab"));
    // Two backspaces remove "ab", so the picture is taken with an empty search field. When
    // searching as typed, these edits also start searches, which the wait below lets finish.
    QTest::keyClick(window.focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(window.focusWidget(), Qt::Key_Backspace);
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&window, artifact));
    picker->tap(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopPickerDialog::quantitiesAreCheckedBeforeTheChoiceCloses()
{
    QWidget window;
    window.resize(1200, 800);
    window.show();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-quantity-picker");
    spec.width = 900;
    spec.height = 560;
    spec.multiple = true;
    spec.confirmNeedsSelection = true;
    spec.onlySelectedLabel = QStringLiteral("仅看已选");
    spec.countText = QStringLiteral("已选择 %1 项");
    spec.columns = {{QStringLiteral("物料名称"), 4}, {QStringLiteral("单位"), 1}};
    // The last list of each entry holds its cell texts in the order of the columns, here the name
    // and then the unit.
    spec.entries = {
        {QStringLiteral("7"), QStringLiteral("钢管"), {}, {}, {QStringLiteral("钢管"), QStringLiteral("根")}},
        {QStringLiteral("8"), QStringLiteral("扣件"), {}, {}, {QStringLiteral("扣件"), QStringLiteral("个")}},
        {QStringLiteral("9"),
         QStringLiteral("钢筋"),
         {},
         {},
         {QStringLiteral("钢筋"), QStringLiteral("吨")}}};
    // With no search function set, the keyword filters the given entries through this function.
    spec.matches = [](const DesktopPickerEntry &entry, const QString &keyword) {
        return entry.title.contains(keyword);
    };
    DesktopPickerQuantity quantity;
    quantity.accepts = [](const QString &text) { return !text.contains(QLatin1Char('-')); };
    quantity.initial = {{QStringLiteral("9"), QStringLiteral("2")}};
    spec.quantity = quantity;
    spec.selected = {QStringLiteral("9")};
    // Runs on confirm and returns the message that keeps the dialog open, or nothing to let it
    // close. A missing, empty or unreadable quantity converts to 0 and is refused like a typed 0.
    // The position in the message counts from 1 among the chosen keys, not among all rows.
    spec.check = [](const DesktopPickerChoice &choice) -> std::optional<QString> {
        for (qsizetype i = 0; i < choice.keys.size(); ++i) {
            if (choice.quantities.value(choice.keys.at(i)).toDouble() <= 0) {
                return QStringLiteral("第 %1 项无数量").arg(i + 1);
            }
        }
        return std::nullopt;
    };
    auto outcome = std::make_shared<Outcome<std::optional<DesktopPickerChoice>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    auto *count = window.findChild<QLabel *>(QStringLiteral("test-quantity-picker-count"));
    QVERIFY(count);
    // The one item is key 9, ticked from the start through the spec.
    QCOMPARE(count->text(), QStringLiteral("已选择 1 项"));
    auto *input7 =
        window.findChild<DesktopTextInput *>(QStringLiteral("test-quantity-picker-row-7-quantity"));
    QVERIFY(input7);
    // A quantity is typed only for a ticked entry.
    QVERIFY(!input7->isEnabled());
    picker->tap(QStringLiteral("7"));
    QVERIFY(input7->isEnabled());
    QCOMPARE(count->text(), QStringLiteral("已选择 2 项"));
    // A click on the closed input of an entry ticks it and what is typed next is its quantity.
    auto *input8 =
        window.findChild<DesktopTextInput *>(QStringLiteral("test-quantity-picker-row-8-quantity"));
    QVERIFY(input8 && !input8->isEnabled());
    // The click is sent to a line edit that is still disabled, so the picker has to notice it
    // there, tick the entry, open the input and move the focus into it.
    QTest::mouseClick(input8->lineEdit(), Qt::LeftButton, {}, input8->lineEdit()->rect().center());
    QVERIFY(waitUntil([&] { return input8->isEnabled(); }));
    QCOMPARE(input8->window()->focusWidget(), input8->lineEdit());
    QTest::keyClicks(input8->lineEdit(), QStringLiteral("4"));
    QCOMPARE(input8->text(), QStringLiteral("4"));
    // Unticks key 8 again, and the next call clears its typed 4, leaving keys 7 and 9 ticked.
    picker->tap(QStringLiteral("8"));
    picker->setQuantity(QStringLiteral("8"), QString());
    QCOMPARE(count->text(), QStringLiteral("已选择 2 项"));
    picker->setQuantity(QStringLiteral("7"), QStringLiteral(" 0 "));
    picker->confirm();
    // Key 7 comes first in list order and its quantity is 0, so the check names item 1. Key 9 has
    // its initial 2 and would pass.
    QCOMPARE(picker->error(), std::optional<QString>(QStringLiteral("第 1 项无数量")));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("test-quantity-picker-error"))->isVisible());
    QVERIFY(!outcome->done);

    // The name filter and "仅看已选" only narrow the list.
    picker->setKeyword(QStringLiteral("钢"));
    // "钢" is in 钢管 and 钢筋 but not in 扣件, so two of the three rows remain.
    QCOMPARE(picker->shownEntries().size(), 2);
    picker->setKeyword(QString());
    picker->setOnlySelected(true);
    QCOMPARE(picker->shownEntries().size(), 2);
    // The narrowed list follows the ticks at once: unticking key 9 leaves only key 7, and
    // unticking that one empties the list.
    picker->tap(QStringLiteral("9"));
    QCOMPARE(picker->shownEntries().size(), 1);
    picker->tap(QStringLiteral("7"));
    QVERIFY(picker->shownEntries().isEmpty());
    // Nothing ticked: the confirm button waits.
    QVERIFY(!window.findChild<DesktopButton *>(QStringLiteral("test-quantity-picker-confirm"))->isActive());
    // It is confirmNeedsSelection that stops this confirm. The check above would let it through,
    // as its loop finds no key to refuse.
    picker->confirm();
    QVERIFY(!outcome->done);
    picker->setOnlySelected(false);
    // Key 8 is ticked before key 7 so that the result can show list order once more.
    picker->tap(QStringLiteral("8"));
    picker->tap(QStringLiteral("7"));
    picker->setQuantity(QStringLiteral("7"), QStringLiteral("3"));
    picker->setQuantity(QStringLiteral("8"), QStringLiteral("1.5 "));
    picker->confirm();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    const DesktopPickerChoice chosen = outcome->value->value();
    QCOMPARE(chosen.keys, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    QCOMPARE(chosen.quantities.value(QStringLiteral("7")), QStringLiteral("3"));
    // The quantity was set as "1.5 " and comes back without its trailing blank.
    QCOMPARE(chosen.quantities.value(QStringLiteral("8")), QStringLiteral("1.5"));
}

void TestDesktopPickerDialog::lineItemsShowTheirEmptyTextAndAddBelow()
{
    // The widgets of one row. The section builds a set per row through the first callback and gets
    // the widgets to place from the second.
    struct Cells
    {
        QLabel *name = nullptr;
    };
    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("test-items");
    options.addName = QStringLiteral("test-items-add");
    options.addLabel = QStringLiteral("新增明细");
    options.removeName = QStringLiteral("test-items-remove-");
    options.columns = {{QStringLiteral("物料名称"), 180}, {QStringLiteral("操作"), 90}};
    options.addBelow = true;
    options.emptyText = QStringLiteral("暂无数据");
    int adds = 0;
    DesktopFormLineItems<Cells> items(
        options, [](int) { return Cells{new QLabel(QStringLiteral("钢管"))}; },
        [](const Cells &cells) { return QList<QWidget *>{cells.name}; }, [&adds] { ++adds; }, [](int) {});
    QWidget *widget = items.widget();
    widget->resize(600, 300);
    widget->show();
    // No rows are passed, which is the case where the empty text must show.
    items.show({}, true, {}, [](int, Cells &) {});
    auto *empty = widget->findChild<QLabel *>(QStringLiteral("test-items-empty"));
    auto *add = widget->findChild<DesktopButton *>(QStringLiteral("test-items-add"));
    QVERIFY(empty && add);
    QVERIFY(empty->isVisible());
    QVERIFY(add->geometry().top() > items.table()->geometry().top());
    items.show({1}, true, {}, [](int, Cells &) {});
    QVERIFY(!empty->isVisible());
    // Refused while its source loads, whatever the rows allow.
    items.setAddEnabled(false);
    QVERIFY(!add->isActive());
    // The second argument is true again, yet the button stays refused: setAddEnabled is remembered
    // across show() and a redraw does not undo it.
    items.show({1}, true, {}, [](int, Cells &) {});
    QVERIFY(!add->isActive());
    items.setAddEnabled(true);
    QVERIFY(add->isActive());
    add->click();
    // Exactly one call shows that the click reached the callback and that redrawing the rows did
    // not connect the button twice.
    QCOMPARE(adds, 1);
    delete widget;
}

// The test class with Q_OBJECT is declared in this source file, not in a header, so the generated
// moc code has to be included after it.
APP_TEST_MAIN(TestDesktopPickerDialog)
#include "test_desktop_picker_dialog.moc"

/*
 * Drives the kit's picker dialog, and the line-items section of a form, through their own calls.
 * Each picker test starts the dialog as a coroutine whose result recordOutcome() puts into a
 * shared Outcome, finds the dialog by its object name, acts on it with tap(), setKeyword(),
 * confirm() or cancel(), and waits until the outcome is done. PickerSearches answers the searches,
 * with a delay chosen by keyword so that replies can arrive out of order. The line-items test
 * needs no coroutine and checks its widgets right after each call.
 */
#include "kit/dialogs/desktop_search_picker_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_line_items.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "support/test_main.h"
#include "support/test_support.h"

#include <memory>

namespace {

// The searches a picker ran: each answers after its delay with the entries whose title holds the
// keyword, or fails for "坏".
struct PickerSearches
{
    QStringList keywords;
    QList<DesktopPickerEntry> entries{
        {QStringLiteral("1"), QStringLiteral("华东展厅"), QStringLiteral("华东建设")},
        {QStringLiteral("2"), QStringLiteral("西区仓库")}};
};

// The parameters are taken by value because the coroutine is suspended beyond the call that made
// it: it needs its own keyword and its own share of the searches.
QCoro::Task<QList<DesktopPickerEntry>> pickerSearchAnswer(std::shared_ptr<PickerSearches> searches,
                                                          QString keyword, int delay)
{
    // Logged before the first suspension, so the list gives the order in which searches began, not
    // the order in which they answered.
    searches->keywords.append(keyword);
    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    if (keyword == QStringLiteral("坏")) {
        // The exception travels in the task and is thrown again where the task is awaited.
        throw std::runtime_error("search failed");
    }
    QList<DesktopPickerEntry> found;
    for (const DesktopPickerEntry &entry : searches->entries) {
        // The title alone is matched, so "华东建设" in the first entry finds nothing.
        if (entry.title.contains(keyword)) {
            found.append(entry);
        }
    }
    co_return found;
}

// Gives null if the wait ends without a dialog of that name, so callers check the pointer before
// using it.
DesktopPickerDialog *shownPicker(QWidget &window, const QString &name)
{
    DesktopPickerDialog *found = nullptr;
    waitUntil([&] { return (found = window.findChild<DesktopPickerDialog *>(name)) != nullptr; });
    return found;
}

} // namespace

// The kit's picker dialog (single and multiple choice, stamped searches) and the line-items section's
// add button under the table with its empty text.
class TestDesktopSearchPickerDialog final : public QObject
{
    Q_OBJECT

private slots:
    void singleChoiceClosesWithTheTappedKey();
    void latestSearchWinsAndAFailureKeepsTheList();
    void multipleChoiceClosesWithTickedKeysInListOrder();
    void lineItemsShowTheirEmptyTextAndAddBelow();
};

void TestDesktopSearchPickerDialog::singleChoiceClosesWithTheTappedKey()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-picker");
    spec.title = QStringLiteral("选择项目");
    spec.entries = PickerSearches().entries;
    auto outcome = std::make_shared<Outcome<std::optional<QStringList>>>();
    // The task is held while the test goes on. Its result reaches the test through the outcome,
    // which both sides share by pointer.
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("test-picker-row-1")));
    // With single choice the confirm button exists but is hidden: a tap is enough to finish the
    // dialog.
    QVERIFY(!window.findChild<DesktopButton *>(QStringLiteral("test-picker-confirm"))->isVisible());
    picker->tap(QStringLiteral("2"));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The outer optional says whether a result was recorded, the inner one is the dialog's own
    // answer.
    QCOMPARE(outcome->value, std::optional<std::optional<QStringList>>(QStringList{QStringLiteral("2")}));

    // Cancelled: no result.
    auto cancelled = std::make_shared<Outcome<std::optional<QStringList>>>();
    QCoro::Task<void> again = recordOutcome(showDesktopPickerDialog(&window, spec), cancelled);
    // The new dialog has the same object name as the first. Flushing pending deletions clears away
    // a first dialog queued for deletion, so that the lookup does not find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    picker->cancel();
    QVERIFY(waitUntil([&] { return cancelled->done; }));
    // The outer optional is filled and the inner one empty: the dialog did answer, and its answer
    // was no choice.
    QCOMPARE(cancelled->value, std::optional<std::optional<QStringList>>(std::optional<QStringList>()));
}

void TestDesktopSearchPickerDialog::latestSearchWinsAndAFailureKeepsTheList()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto searches = std::make_shared<PickerSearches>();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("test-search-picker");
    spec.entries = searches->entries;
    spec.searchFailure = QStringLiteral("项目搜索失败，请重试");
    // The first search answers after the second: its reply is dropped.
    spec.search = [searches](QString keyword) {
        // Started first, "华" answers after about 150 ms; "西区", started second, after about 10 ms.
        return pickerSearchAnswer(searches, keyword, keyword == QStringLiteral("华") ? 150 : 10);
    };
    auto outcome = std::make_shared<Outcome<std::optional<QStringList>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    picker->setKeyword(QStringLiteral("华"));
    // Searching has to be on as soon as setKeyword() returns; otherwise the wait below could end
    // before the search had begun.
    QVERIFY(picker->isSearching());
    // The spaces are cut off before the search runs, as the logged keywords show.
    picker->setKeyword(QStringLiteral(" 西区 "));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    // Outlasts the 150 ms of the slower search, so its late reply has had the chance to replace
    // the list before the list is checked.
    QTest::qWait(200);
    QCOMPARE(searches->keywords, (QStringList{QStringLiteral("华"), QStringLiteral("西区")}));
    QCOMPARE(picker->entries().size(), 1);
    // The reply to "华" would have brought the entry with key 1; key 2 belongs to the later
    // keyword.
    QCOMPARE(picker->entries().front().key, QStringLiteral("2"));

    picker->setKeyword(QStringLiteral("坏"));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    // The error is the text of the spec, not that of the exception, and the entry found before
    // stays listed.
    QCOMPARE(picker->error(), std::optional<QString>(QStringLiteral("项目搜索失败，请重试")));
    QCOMPARE(picker->entries().size(), 1);
    // No title holds this keyword. An empty answer is still a success: it clears the error and
    // brings up the empty text.
    picker->setKeyword(QStringLiteral("无"));
    QVERIFY(waitUntil([&] { return !picker->isSearching(); }));
    QCOMPARE(picker->error(), std::nullopt);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("test-search-picker-empty"))->isVisible());
    picker->cancel();
    // Lets the dialog's coroutine finish while its window still exists.
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopSearchPickerDialog::multipleChoiceClosesWithTickedKeysInListOrder()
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
    spec.selected = {QStringLiteral("b")};
    auto outcome = std::make_shared<Outcome<std::optional<QStringList>>>();
    QCoro::Task<void> shown = recordOutcome(showDesktopPickerDialog(&window, spec), outcome);
    DesktopPickerDialog *picker = shownPicker(window, spec.objectName);
    QVERIFY(picker);
    // A tap toggles and leaves the dialog open. Starting from b, the set becomes b c, then a b c,
    // then a c.
    picker->tap(QStringLiteral("c"));
    picker->tap(QStringLiteral("a"));
    picker->tap(QStringLiteral("b"));
    QCOMPARE(picker->selected(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    picker->confirm();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The keys come in the order of the entries: a before c, although c was tapped first.
    QCOMPARE(outcome->value, std::optional<std::optional<QStringList>>(
                                 QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

void TestDesktopSearchPickerDialog::lineItemsShowTheirEmptyTextAndAddBelow()
{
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
    // The callbacks in turn build the cells of a row, list the widgets of those cells, and count
    // the adds; the last one does nothing here. The counter is captured by reference and so has to
    // outlive the section.
    DesktopFormLineItems<Cells> items(
        options, [](int) { return Cells{new QLabel(QStringLiteral("钢管"))}; },
        [](const Cells &cells) { return QList<QWidget *>{cells.name}; }, [&adds] { ++adds; }, [](int) {});
    QWidget *widget = items.widget();
    widget->resize(600, 300);
    widget->show();
    // The first argument holds the rows: none brings up the empty text, and a single one hides it
    // again.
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
    // Showing rows again with adding allowed must not undo the refusal; only setAddEnabled(true)
    // does.
    items.show({1}, true, {}, [](int, Cells &) {});
    QVERIFY(!add->isActive());
    items.setAddEnabled(true);
    QVERIFY(add->isActive());
    add->click();
    QCOMPARE(adds, 1);
    // The widget was given no parent here, so the test deletes it. This comes last because the
    // empty text and the button are its descendants and go with it.
    delete widget;
}

APP_TEST_MAIN(TestDesktopSearchPickerDialog)
#include "test_desktop_search_picker_dialog.moc"

/*
 * Drives the desktop's main screen against the demo service, makes the service lose its answer to
 * a write, and checks what the screen says, what it reads again and when it sends again. Each
 * WriteKind row describes one write, and its open function walks the page to the point where a
 * single press sends it; one shared test body then sets the fault, presses, and compares dialog
 * texts with the service's request log. Two further tests cover the quick approval, which answers
 * with a toast. All tests share one kept DemoShellWorld, so records used up, toasts and open pages
 * carry over: counts are taken as differences, and each test closes its workspace at the end.
 */
#include "core/state/write_outcome.h"
#include "features/approvals/pages/desktop_waiting_tasks_page.h"
#include "features/desktop_features.h"
#include "features/materials/pages/desktop_supplier_page.h"
#include "features/payables_receivables/pages/desktop_project_payable_page.h"
#include "features/payables_receivables/pages/desktop_receivable_page.h"
#include "features/system_config/tools/pages/desktop_system_tools_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_shell_world.h"
#include "support/row_actions.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <functional>

namespace {

// Finds a child that is really on screen: isVisible() is false as soon as a parent is hidden. With
// the name left out, children of any name match. The answer is null when nothing is shown, which
// lets callers poll it in waitUntil().
template <typename T>
T *shownWriteChild(QWidget *root, const QString &name = {})
{
    // The loop does not stop at the first hit, so with several visible matches the last one in
    // findChildren() order is returned. For buttons repeated on every card this decides which card
    // is used.
    T *found = nullptr;
    for (T *candidate : root->findChildren<T *>(name)) {
        if (candidate->isVisible()) {
            found = candidate;
        }
    }
    return found;
}

// One write of a page in the demo's main screen: what it sends, how its page is brought to the point
// where one press sends it, and the dialog the write stands in.
struct WriteKind
{
    // The navigation code that leads to the page; it also names the screenshots when shot is
    // empty.
    QString code;
    std::string method;
    std::string path;
    // Opens the write's dialog over its page; empty on success, else why not.
    std::function<QString(DemoShellWorld &world)> open;
    // The dialog's name, or the name of what it holds ("#name").
    QString dialogName;
    // What the list reads again after such a write: at once, or once the dialog closes.
    std::string reloadPath;
    // Decides when the reload is looked for: when false, while the dialog is still open, counted
    // from the press; when true, only after the dialog has closed, counted from the closing.
    bool reloadsOnClose = false;
    // A resend asks first; the receipt's retry sends the same request with its key, unasked.
    bool asksBeforeResend = true;
    // The words that tell of it: what the write may already have done, in the act's own terms.
    WriteOutcome::Act act = WriteOutcome::Act::save;
    // Written out in each row and not taken from WriteOutcome, so that the shared wording is
    // checked against a text of the test's own, both in the dialog and in the resend question.
    QString mayAlready;
    // The screens' names when the page has more than one such write.
    QString shot = {};
};

// Whether the service was asked for the path since the mark.
bool readSinceMark(const LocalService &service, std::size_t mark, const std::string &path)
{
    // The mark is a request count taken earlier and so doubles as the index of the first request
    // after it: with 12 requests before the press, the search begins at index 12. Paths are
    // compared whole here, so a pattern with * would match nothing.
    const std::vector<ServiceRequest> requests = service.requests();
    for (std::size_t at = mark; at < requests.size(); ++at) {
        if (requests.at(at).path == path) {
            return true;
        }
    }
    return false;
}

// As with the other openers, the text returned is empty on success and otherwise says what was
// missing. The press only brings up the question; the delete is sent by the confirm press in the
// test body.
QString deleteFirstSupplier(DemoShellWorld &world)
{
    auto *page = shownWriteChild<DesktopSupplierPage>(world.page.get());
    if (!page || page->table()->rows().isEmpty()) {
        return QStringLiteral("no supplier listed");
    }
    const QString id = page->table()->rows().front().id;
    return pressRowAction(page->table(), id, QStringLiteral("删除")) ? QString()
                                                                     : QStringLiteral("no delete action");
}

QString deleteAnOperationLog(DemoShellWorld &world)
{
    auto *page = shownWriteChild<DesktopSystemToolsPage>(world.page.get());
    // The row at index 1 is used below, so a single listed entry is not enough.
    if (!page || page->table()->rows().size() < 2) {
        return QStringLiteral("no operation log listed");
    }
    // Not the newest: a delete is itself logged.
    const QString id = page->table()->rows().at(1).id;
    return pressRowAction(page->table(), id, QStringLiteral("删除")) ? QString()
                                                                     : QStringLiteral("no delete action");
}

// Ticks the first row that may be ticked, presses the page's pay button and goes on to the confirm
// step of the payment dialog, whose next press sends the payment.
QString payFirstTicked(DemoShellWorld &world, const DesktopDataTable *table, const QString &payName,
                       const QString &dialogName)
{
    // A table without a toggle callback has no ticking at all, and calling the empty std::function
    // would throw.
    if (!table->selection().onToggle) {
        return QStringLiteral("nothing can be ticked");
    }
    // Held by value, so the loop does not depend on what ticking a row does to the table.
    const QList<DesktopTableRowData> rows = table->rows();
    for (const DesktopTableRowData &row : rows) {
        // A table that sets no isSelectable lets every row be ticked. If no row qualifies the loop
        // ends with nothing ticked, and it is left to the pay button's enabled state to report
        // that.
        if (!table->selection().isSelectable || table->selection().isSelectable(row)) {
            table->selection().onToggle(row);
            break;
        }
    }
    auto *pay = world.page->findChild<QAbstractButton *>(payName);
    if (!pay || !pay->isEnabled()) {
        return QStringLiteral("no pay button");
    }
    pay->click();
    DesktopModalDialog *dialog = nullptr;
    // The dialog may be up before its preview has loaded, so its mere presence is not enough; the
    // confirm button becoming enabled is taken as the sign that it can go on.
    if (!waitUntil([&] {
            dialog = shownWriteChild<DesktopModalDialog>(world.page.get(), dialogName);
            return dialog && dialog->confirmButton()->isEnabled();
        })) {
        return QStringLiteral("the payment preview did not load");
    }
    // The change of title is how the confirm step is recognised, so the old title has to be read
    // before the press. It is compared right after the click without waiting, which means that the
    // step must change within the click itself.
    const QString editTitle = dialog->title();
    dialog->confirmButton()->click();
    return dialog->title() != editTitle ? QString() : QStringLiteral("no confirm step");
}

// A finance detail list paying what is ticked through the shared batch payment dialog.
QString payFirstListed(DemoShellWorld &world, const QString &payName)
{
    // Looks the page up by the common DesktopListPage type, so one function serves both finance
    // lists. The page is fetched anew on every poll, until it has rows.
    DesktopListPage *page = nullptr;
    if (!waitUntil([&] {
            page = shownWriteChild<DesktopListPage>(world.page.get());
            return page && !page->table()->rows().isEmpty();
        })) {
        return QStringLiteral("nothing listed");
    }
    return payFirstTicked(world, page->table(), payName, QStringLiteral("batch-payment-dialog"));
}

// The wage and the performance list differ only in the name of their pay button; page, ticking and
// dialog are handled in the same way.
QString payFirstWage(DemoShellWorld &world)
{
    return payFirstListed(world, QStringLiteral("financial-wage-pay"));
}

QString payFirstPerformance(DemoShellWorld &world)
{
    return payFirstListed(world, QStringLiteral("financial-performance-pay"));
}

QString payFirstPayable(DemoShellWorld &world)
{
    // This page has a type and a payment dialog of its own, so it skips payFirstListed(). It does
    // not wait for rows either and relies on the settle() that the test body runs after opening
    // the page.
    auto *page = shownWriteChild<DesktopProjectPayablePage>(world.page.get());
    if (!page || page->table()->rows().isEmpty()) {
        return QStringLiteral("no payable listed");
    }
    return payFirstTicked(world, page->table(), QStringLiteral("payable-pay"),
                          QStringLiteral("payable-payment-dialog"));
}

QString receiveOnFirstBatch(DemoShellWorld &world)
{
    // Opens one receivable after another until a detail offers a usable receipt button, then
    // chooses a partial receipt and fills in its amount, so that the next press on confirm sends
    // it.
    auto *page = shownWriteChild<DesktopReceivablePage>(world.page.get());
    if (!page || page->table()->rows().isEmpty()) {
        return QStringLiteral("no receivable listed");
    }
    QAbstractButton *mark = nullptr;
    // Opening a detail rebuilds the rows: walk a copy.
    const QList<DesktopTableRowData> rows = page->table()->rows();
    for (const DesktopTableRowData &row : rows) {
        page->openDetail(row.id);
        world.settle();
        mark = world.page->findChild<QAbstractButton *>(QStringLiteral("receivable-mark-receipt"));
        if (mark && mark->isVisible() && mark->isEnabled()) {
            break;
        }
        // Cleared before the next row, so that after the loop a null button means that none of the
        // details had one to press. The detail is closed as well, so that only one is open at a
        // time.
        mark = nullptr;
        page->closeDetailDialog();
        world.settle();
    }
    if (!mark) {
        return QStringLiteral("no batch to mark received");
    }
    mark->click();
    DesktopModalDialog *dialog = nullptr;
    if (!waitUntil([&] {
            // The assignment inside the condition is intended: the lambda stores the dialog for
            // use below and reports whether it is there yet.
            return (dialog = shownWriteChild<DesktopModalDialog>(
                        world.page.get(), QStringLiteral("receivable-receipt-dialog")));
        })) {
        return QStringLiteral("no receipt dialog");
    }
    for (QAbstractButton *radio : dialog->findChildren<QAbstractButton *>()) {
        // The choice is recognised by the end of its object name, whatever stands before it.
        // Choosing it is what brings up the amount field awaited next.
        if (radio->objectName().endsWith(QStringLiteral("partial")) && radio->isEnabled()) {
            radio->click();
        }
    }
    auto *amount = dialog->findChild<DesktopTextInput *>(QStringLiteral("receipt-amount"));
    // The field is looked up once, before the wait. If the dialog has none, the condition stays
    // false and the function reports it when the wait runs out.
    if (!waitUntil([&] { return amount && amount->isVisible(); })) {
        return QStringLiteral("no partial receipt");
    }
    amount->setText(QStringLiteral("1"));
    // Text set from code is not an edit by the user, and a line edit in Qt does not emit
    // textEdited for it; the signal is sent by hand so that whoever listens to typing learns of
    // the amount.
    emit amount->textEdited(amount->text());
    return QString();
}

// The dialog named so, or the one holding what is named "#name".
DesktopModalDialog *writeDialog(QWidget *root, const QString &name)
{
    // A name such as "#desktop-approval-action-form" stands for a widget inside the dialog: the
    // sign is cut off, the visible widget is found, and its parents are climbed until one is a
    // dialog. Null means not shown yet, so the caller can go on waiting.
    if (!name.startsWith(QLatin1Char('#'))) {
        return shownWriteChild<DesktopModalDialog>(root, name);
    }
    QWidget *content = shownWriteChild<QWidget>(root, name.mid(1));
    for (QWidget *at = content; at; at = at->parentWidget()) {
        if (auto *dialog = qobject_cast<DesktopModalDialog *>(at)) {
            return dialog;
        }
    }
    return nullptr;
}

QString rejectFirstTask(DemoShellWorld &world)
{
    // The button found is the last visible one, since that is what shownWriteChild() returns; it
    // need not belong to the first card.
    if (!waitUntil([&] {
            return shownWriteChild<QAbstractButton>(world.page.get(), QStringLiteral("waiting-card-reject"));
        })) {
        return QStringLiteral("no waiting task");
    }
    shownWriteChild<QAbstractButton>(world.page.get(), QStringLiteral("waiting-card-reject"))->click();
    DesktopTextInput *opinion = nullptr;
    if (!waitUntil([&] {
            return (opinion = shownWriteChild<DesktopTextInput>(
                        world.page.get(), QStringLiteral("desktop-approval-action-opinion")));
        })) {
        return QStringLiteral("no reject dialog");
    }
    // Fills in the opinion and leaves the dialog open; the rejection itself is sent by the test
    // body's confirm press.
    opinion->setText(QStringLiteral("金额有误"));
    emit opinion->textEdited(opinion->text());
    return QString();
}

// Opens the first waiting task's detail (the quick actions below take the last) and presses its 同意,
// which opens the approval's action dialog.
QString approveInFirstTaskDetail(DemoShellWorld &world)
{
    QAbstractButton *detail = nullptr;
    // Page, cards and button are all looked up again on each poll, because the list may be rebuilt
    // while it loads and an earlier pointer would then belong to an old card.
    if (!waitUntil([&] {
            auto *page = shownWriteChild<DesktopWaitingTasksPage>(world.page.get());
            const QList<WaitingCard *> cards = page ? page->cards() : QList<WaitingCard *>();
            detail = cards.isEmpty()
                         ? nullptr
                         : cards.front()->findChild<QAbstractButton *>(QStringLiteral("waiting-card-detail"));
            return detail && detail->isVisible() && detail->isEnabled();
        })) {
        return QStringLiteral("no waiting task");
    }
    detail->click();
    QAbstractButton *approve = nullptr;
    if (!waitUntil([&] {
            approve = shownWriteChild<QAbstractButton>(world.page.get(),
                                                       QStringLiteral("desktop-approval-action-approve"));
            return approve && approve->isEnabled();
        })) {
        return QStringLiteral("no 同意 in the task detail");
    }
    approve->click();
    return QString();
}

// Finds a card by its task and not by its place, so it gives the same task's card after a reload.
// Null covers both no page and no such card, and a test also uses it to see that a handled task
// has gone.
WaitingCard *shownWaitingCard(QWidget *root, const QString &taskId)
{
    // The cards the page shows now: a rebuilt list's old cards may linger, hidden, until deleted.
    auto *page = shownWriteChild<DesktopWaitingTasksPage>(root);
    for (WaitingCard *card : page ? page->cards() : QList<WaitingCard *>()) {
        if (card->task().id == taskId && card->isVisible()) {
            return card;
        }
    }
    return nullptr;
}

// Gives the button only when it could be pressed at this moment, else null, so that callers can
// poll it and press what it returns. The button is searched within the one card, as every card has
// a button of this name.
QAbstractButton *enabledQuickApprove(QWidget *root, const QString &taskId)
{
    WaitingCard *card = shownWaitingCard(root, taskId);
    auto *approve =
        card ? card->findChild<QAbstractButton *>(QStringLiteral("waiting-card-approve")) : nullptr;
    return approve && approve->isVisible() && approve->isEnabled() ? approve : nullptr;
}

// The kept world with 我的待办 open; null when it cannot be opened.
DemoShellWorld *openWaitingTasks(std::unique_ptr<DemoShellWorld> &kept)
{
    // The world stays with the kept pointer and is used again by the next test; the pointer handed
    // out is only borrowed.
    DemoShellWorld &world = keptDemoShellWorld(kept, false);
    const std::optional<DesktopNavigationEntry> entry = world.entry(QStringLiteral("todo_wait"));
    if (!world.signedIn || !world.accessRead || !entry) {
        return nullptr;
    }
    // The same fixed size as in the test over all writes, so that layout and screenshots do not
    // depend on the screen.
    world.page->resize(1600, 1000);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    return &world;
}

// A list's delete, asked in its question, whose list reads again at once.
WriteKind deleteKind(QString code, std::string path, std::function<QString(DemoShellWorld &)> open,
                     QString dialogName, std::string reloadPath)
{
    // Designated initializers have to follow the order in which the fields are declared, so moving
    // a field of WriteKind means moving it here as well. Fields not named keep their defaults: the
    // reload is expected at once, and a resend asks first.
    return WriteKind{.code = std::move(code),
                     .method = "DELETE",
                     .path = std::move(path),
                     .open = std::move(open),
                     .dialogName = std::move(dialogName),
                     .reloadPath = std::move(reloadPath),
                     .act = WriteOutcome::Act::remove,
                     .mayAlready = QStringLiteral("记录可能已经删除")};
}

// A batch payment in its dialog, whose page reads again once the dialog closes.
WriteKind paymentKind(QString code, std::function<QString(DemoShellWorld &)> open, QString dialogName,
                      std::string reloadPath)
{
    // The payments share one endpoint and differ in the page they start from and the list that is
    // read again. Their path holds no id, so the counts are kept per test and not per record.
    return WriteKind{.code = std::move(code),
                     .method = "POST",
                     .path = "/erp/finance/batch-payment",
                     .open = std::move(open),
                     .dialogName = std::move(dialogName),
                     .reloadPath = std::move(reloadPath),
                     .reloadsOnClose = true,
                     .act = WriteOutcome::Act::pay,
                     .mayAlready = QStringLiteral("付款可能已经发起")};
}

// An approval action of 我的待办 in its action dialog; the list reads again once it closes.
WriteKind approvalKind(std::string path, std::function<QString(DemoShellWorld &)> open, QString shot)
{
    // Both approval rows have the same navigation code, so without a name of its own in shot the
    // second would write its screenshots over those of the first.
    return WriteKind{.code = QStringLiteral("todo_wait"),
                     .method = "POST",
                     .path = std::move(path),
                     .open = std::move(open),
                     .dialogName = QStringLiteral("#desktop-approval-action-form"),
                     .reloadPath = "/workflow/task/pageByTaskWait",
                     .reloadsOnClose = true,
                     .act = WriteOutcome::Act::review,
                     .mayAlready = QStringLiteral("任务可能已经处理"),
                     .shot = std::move(shot)};
}

} // namespace

// Lets a WriteKind travel in a QVariant, which the test table's column and QFETCH need. The macro
// must stand outside the namespace, at global scope.
Q_DECLARE_METATYPE(WriteKind)

// A write outside the form road whose answer is lost after the service did it: its dialog says the
// outcome is unknown in the forms' words, the list behind reads again, and one more press asks before
// anything is sent again.
class TestDemoUnknownWriteOutcomes final : public QObject
{
    Q_OBJECT

private slots:
    // The features are registered once, before the first test builds the world whose pages come
    // from them.
    void initTestCase() { registerDesktopFeatures(); }
    void cleanupTestCase() { m_world.reset(); }
    void aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending_data();
    void aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending();
    void aQuickApprovalWhoseAnswerIsLostSaysSoInItsToastAndReloads();
    void aSecondQuickApprovalAfterALostAnswerAsksFirst();

private:
    // Built on first use through keptDemoShellWorld() and released in cleanupTestCase(). What one
    // test changes in the demo's data is still changed for the next.
    std::unique_ptr<DemoShellWorld> m_world;
};

// The fault used with these rows lets the service carry the write out, so each row uses up a
// record in the shared world. The two approval rows take waiting tasks that the quick approval
// tests after them can no longer use.
void TestDemoUnknownWriteOutcomes::aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending_data()
{
    QTest::addColumn<WriteKind>("kind");
    QTest::newRow("供应商 delete") << deleteKind(
        QStringLiteral("base_supplier"), "/erp/base/supplier/*", deleteFirstSupplier,
        DesktopSupplierPage::objectStem + QStringLiteral("-delete-dialog"), "/erp/base/supplier/list");
    QTest::newRow("操作日志 delete") << deleteKind(
        QStringLiteral("system_operation_logs"), "/monitor/operlog/*", deleteAnOperationLog,
        QStringLiteral("system-operlog-page-confirm"), "/monitor/operlog/list");
    QTest::newRow("挂账明细 batch payment")
        << paymentKind(QStringLiteral("project_payable"), payFirstPayable,
                       QStringLiteral("payable-payment-dialog"), "/erp/purchase/payable/list");
    QTest::newRow("工资明细 batch payment")
        << paymentKind(QStringLiteral("wage_details"), payFirstWage, QStringLiteral("batch-payment-dialog"),
                       "/erp/finance/query/worker-wage/list");
    QTest::newRow("绩效明细 batch payment")
        << paymentKind(QStringLiteral("performance_details"), payFirstPerformance,
                       QStringLiteral("batch-payment-dialog"), "/erp/finance/query/worker-performance/list");
    QTest::newRow("我的待办 驳回") << approvalKind("/workflow/task/backProcess", rejectFirstTask, QString());
    QTest::newRow("我的待办 详情 通过") << approvalKind(
        "/workflow/task/completeTask", approveInFirstTaskDetail, QStringLiteral("todo_wait-detail-approve"));
    // Written out in full because no other row combines these settings: the list is read again at
    // once, and the retry goes out without a question.
    QTest::newRow("应收看板 receipt") << WriteKind{.code = QStringLiteral("receivable_dashboard"),
                                                   .method = "POST",
                                                   .path = "/erp/finance/query/receivable/*",
                                                   .open = receiveOnFirstBatch,
                                                   .dialogName = QStringLiteral("receivable-receipt-dialog"),
                                                   .reloadPath = "/erp/finance/query/receivable/list",
                                                   .asksBeforeResend = false,
                                                   .act = WriteOutcome::Act::receive,
                                                   .mayAlready = QStringLiteral("回款可能已经登记")};
}

// Goes through the whole course of a lost answer: press, unknown outcome in the dialog, reload,
// question before a resend, declined, closed. The receipt leaves early, since its retry is sent
// without a question.
void TestDemoUnknownWriteOutcomes::aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending()
{
    QFETCH(WriteKind, kind);
    DemoShellWorld &world = keptDemoShellWorld(m_world, false);
    QVERIFY(world.signedIn && world.accessRead);
    const std::optional<DesktopNavigationEntry> entry = world.entry(kind.code);
    QVERIFY(entry);
    world.page->resize(1600, 1000);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    const QString opened = kind.open(world);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = writeDialog(world.page.get(), kind.dialogName)); }));
    // The dialog may be deleted while the test waits. The QPointer then turns null, where the
    // plain pointer would be left dangling, so everything after the press goes through it.
    QPointer<DesktopModalDialog> guarded(dialog);

    auto &service = world.fixture.service;
    // The fault has to be in place before the press. The two counts are taken just before it as
    // well, so that only what the press causes is compared.
    service.fault(kind.method, kind.path, Fault::commitThenDrop());
    const std::size_t writesBefore = service.requestCount(kind.method, kind.path);
    const std::size_t mark = service.requestCount();
    dialog->confirmButton()->click();
    // The forms' sentence after the failure's own text, in the terms of what the write does.
    const QString maybeSaved = WriteOutcome::maybeDoneText(QString(), kind.act);
    QVERIFY(maybeSaved.contains(kind.mayAlready));
    QVERIFY(maybeSaved.contains(QStringLiteral("请先在列表中核对")));
    QVERIFY2(waitUntil([&] {
                 if (!guarded) {
                     return false;
                 }
                 for (const QString &text : shownTexts(guarded)) {
                     if (text.endsWith(maybeSaved)) {
                         // The first text that ends in the sentence decides the poll, so the
                         // failure's own words must stand in that same text and not elsewhere in
                         // the dialog.
                         return text.contains(QStringLiteral("网络连接失败，请检查网络后重试"));
                     }
                 }
                 return false;
             }),
             qPrintable(guarded ? shownTexts(guarded).join(QLatin1Char('|')) : QStringLiteral("closed")));
    // Exactly one request: a client that quietly sent the write again after the dropped connection
    // would show two here.
    QCOMPARE(service.requestCount(kind.method, kind.path), writesBefore + 1);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-") +
                                                     (kind.shot.isEmpty() ? kind.code : kind.shot) +
                                                     QStringLiteral(".png")));

    if (!kind.reloadsOnClose) {
        // Checked while the dialog is still open, so the read cannot come from closing it.
        QVERIFY2(waitUntil([&] { return readSinceMark(service, mark, kind.reloadPath); }),
                 "the list was not read again");
    }

    if (!kind.asksBeforeResend) {
        // The retry resends the kept request as it was, its key with it.
        QVERIFY(guarded && guarded->confirmButton()->isEnabled());
        // The fault was spent on the first press. This request gets its answer, and the dialog is
        // expected to close.
        guarded->confirmButton()->click();
        QVERIFY(waitUntil([&] { return service.requestCount(kind.method, kind.path) == writesBefore + 2; }));
        const std::vector<ServiceRequest> sent = service.requests(kind.method, kind.path);
        // The wait above ensures two matching requests, so the last and the one before it can be
        // compared; equal bodies show that the form was not read again for the retry.
        QCOMPARE(sent.back().body, sent.at(sent.size() - 2).body);
        QVERIFY(waitUntil([&] { return !guarded || !guarded->isVisible(); }));
        world.settle();
        // This branch returns before the end of the test, so it closes the workspace itself;
        // otherwise the next row would start with this page still open.
        world.page->state()->closeActiveWorkspace();
        return;
    }
    // One more press asks first; declined, nothing goes and the dialog keeps its words.
    QVERIFY(guarded && guarded->confirmButton()->isEnabled());
    guarded->confirmButton()->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        return (question = shownWriteChild<DesktopModalDialog>(world.page.get(),
                                                               QStringLiteral("desktop-resend-question")));
    }));
    // The question is held against the shared words for this act, and these in turn against the
    // row's own phrase, so that a text meant for another kind of write is noticed.
    const WriteOutcome::Words &words = WriteOutcome::wordsOf(kind.act);
    QVERIFY(words.resendMessage.contains(kind.mayAlready));
    QVERIFY(shownTexts(question).contains(words.resendMessage));
    QCOMPARE(question->title(), words.resendTitle);
    QCOMPARE(question->confirmButton()->text(), words.resendConfirm);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-") +
                                                     (kind.shot.isEmpty() ? kind.code : kind.shot) +
                                                     QStringLiteral("-resend.png")));
    question->cancelButton()->click();
    world.settle();
    // Still one request since the start: neither the press that raised the question nor its cancel
    // has sent anything.
    QCOMPARE(service.requestCount(kind.method, kind.path), writesBefore + 1);
    QVERIFY(guarded && guarded->isVisible());
    bool kept = false;
    // Declining must leave the warning in place, as the outcome is no clearer than before.
    for (const QString &text : shownTexts(guarded)) {
        kept = kept || text.endsWith(maybeSaved);
    }
    QVERIFY(kept);

    // Closed now, the dialog leaves the page with its list read again.
    const std::size_t closedAt = service.requestCount();
    guarded->cancelButton()->click();
    // One cancel need not close a dialog that has an earlier step to go back to, as the payment
    // dialog has. If it is still shown, a second press follows.
    if (guarded && guarded->isVisible()) {
        guarded->cancelButton()->click();
    }
    QVERIFY(waitUntil([&] { return !guarded || !guarded->isVisible(); }));
    world.settle();
    if (kind.reloadsOnClose) {
        // Looked up once and not polled, so it relies on the settle() above to have let the reload
        // reach the service.
        QVERIFY2(readSinceMark(service, closedAt, kind.reloadPath), "the list was not read again");
    }
    // What nobody could confirm is not called a success once the dialog has gone.
    world.settle();
    QVERIFY2(!toastHolding(world.page.get(), QStringLiteral("发起付款成功")),
             qPrintable(shownToasts(world.page.get()).join(QLatin1Char('|'))));
    // Leaves the kept world without this page, ready for the next row to open its own.
    world.page->state()->closeActiveWorkspace();
}

// The waiting list's quick approval has no dialog: its toast carries the forms' words instead.
void TestDemoUnknownWriteOutcomes::aQuickApprovalWhoseAnswerIsLostSaysSoInItsToastAndReloads()
{
    // Uses the same kind of fault as the dialogs, so the approval is carried out although the
    // client never hears of it. Only the place where the words appear differs.
    DemoShellWorld *opened = openWaitingTasks(m_world);
    QVERIFY(opened);
    DemoShellWorld &world = *opened;
    // Looked up at every use and not kept, because the reload may replace the cards and their
    // buttons.
    const auto approveButton = [&] {
        return shownWriteChild<QAbstractButton>(world.page.get(), QStringLiteral("waiting-card-approve"));
    };
    QVERIFY(waitUntil([&] { return approveButton() != nullptr; }));

    auto &service = world.fixture.service;
    const std::string path = "/workflow/task/completeTask";
    service.fault("POST", path, Fault::commitThenDrop());
    const std::size_t writesBefore = service.requestCount("POST", path);
    // Taken before the press, so the reading of the list that opened the page does not pass for
    // the reload.
    const std::size_t mark = service.requestCount();
    approveButton()->click();
    const QString maybeSaved = WriteOutcome::maybeDoneText(QString(), WriteOutcome::Act::review);
    // Matched by its end, since the failure's own text comes first in the toast as it does in the
    // dialog.
    const auto toastSaysSo = [&] {
        for (const QString &text : shownToasts(world.page.get())) {
            if (text.endsWith(maybeSaved)) {
                return true;
            }
        }
        return false;
    };
    QVERIFY2(waitUntil(toastSaysSo), qPrintable(shownToasts(world.page.get()).join(QLatin1Char('|'))));
    // The approval must have gone out once; the toast alone would not show whether a second one
    // followed by itself.
    QCOMPARE(service.requestCount("POST", path), writesBefore + 1);
    QVERIFY2(waitUntil([&] { return readSinceMark(service, mark, "/workflow/task/pageByTaskWait"); }),
             "the list was not read again");
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-todo_wait-approve.png")));
    world.settle();

    world.page->state()->closeActiveWorkspace();
}

// The service never took the approval, but the client cannot know: the card is still listed after the
// reload, and its next quick 通过 asks before it goes; declined, nothing is sent, and confirmed it goes once.
void TestDemoUnknownWriteOutcomes::aSecondQuickApprovalAfterALostAnswerAsksFirst()
{
    DemoShellWorld *opened = openWaitingTasks(m_world);
    QVERIFY(opened);
    DemoShellWorld &world = *opened;
    QString taskId;
    // Settles on the first card once its quick approval can be pressed, and keeps the task's id
    // and not the card: the reload may rebuild the list, and the id finds the task again.
    QVERIFY(waitUntil([&] {
        auto *page = shownWriteChild<DesktopWaitingTasksPage>(world.page.get());
        const QList<WaitingCard *> cards = page ? page->cards() : QList<WaitingCard *>();
        if (!cards.isEmpty() && enabledQuickApprove(world.page.get(), cards.front()->task().id)) {
            taskId = cards.front()->task().id;
        }
        return !taskId.isEmpty();
    }));

    auto &service = world.fixture.service;
    const std::string path = "/workflow/task/completeTask";
    // Only this drop: a fault an earlier test left unused would run the approval.
    service.clearFaults();
    // This fault drops the request without carrying it out, unlike the one in the other tests. Had
    // the approval been done, the card would be gone after the reload and there would be no second
    // press to check.
    service.fault("POST", path, Fault::drop());
    const std::size_t writesBefore = service.requestCount("POST", path);
    const std::size_t mark = service.requestCount();
    const QString maybeDone = WriteOutcome::maybeDoneText(QString(), WriteOutcome::Act::review);
    const auto toastSaysSo = [&] {
        const QStringList toasts = shownToasts(world.page.get());
        return std::any_of(toasts.cbegin(), toasts.cend(),
                           [&](const QString &text) { return text.endsWith(maybeDone); });
    };
    // An earlier test's toast is gone first, so that the one looked for is this press's.
    QVERIFY(waitUntil([&] { return !toastSaysSo(); }, std::chrono::milliseconds(15000)));
    enabledQuickApprove(world.page.get(), taskId)->click();
    QVERIFY2(waitUntil(toastSaysSo), qPrintable(shownToasts(world.page.get()).join(QLatin1Char('|'))));
    QCOMPARE(service.requestCount("POST", path), writesBefore + 1);
    QVERIFY2(waitUntil([&] { return readSinceMark(service, mark, "/workflow/task/pageByTaskWait"); }),
             "the list was not read again");
    // Builds the text shown if the card does not come back: for each card the task id, + or - for
    // a quick approval that is enabled or not, and v or h for visible or hidden. A card "7+v"
    // could be pressed, a "7-h" is disabled and hidden.
    const auto listed = [&] {
        QStringList shown;
        auto *page = shownWriteChild<DesktopWaitingTasksPage>(world.page.get());
        for (WaitingCard *card : page ? page->cards() : QList<WaitingCard *>()) {
            auto *approve = card->findChild<QAbstractButton *>(QStringLiteral("waiting-card-approve"));
            shown << card->task().id + QLatin1String(approve && approve->isEnabled() ? "+" : "-") +
                         QLatin1String(card->isVisible() ? "v" : "h");
        }
        return taskId + QStringLiteral(": ") + shown.join(QLatin1Char(','));
    };
    // Waits for the button to be usable again, since the press below uses the returned pointer
    // without a check.
    QVERIFY2(waitUntil([&] { return enabledQuickApprove(world.page.get(), taskId) != nullptr; }),
             qPrintable(listed()));

    // Searched again on every call, so the same lambda serves to wait for the question, to press
    // its buttons and to see that it has gone.
    const auto resendQuestion = [&] {
        return shownWriteChild<DesktopModalDialog>(world.page.get(),
                                                   QStringLiteral("desktop-resend-question"));
    };
    const WriteOutcome::Words &words = WriteOutcome::wordsOf(WriteOutcome::Act::review);
    enabledQuickApprove(world.page.get(), taskId)->click();
    QVERIFY(waitUntil([&] { return resendQuestion() != nullptr; }));
    QVERIFY(shownTexts(resendQuestion()).contains(words.resendMessage));
    QCOMPARE(resendQuestion()->confirmButton()->text(), words.resendConfirm);
    QVERIFY(
        saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-todo_wait-approve-resend.png")));
    resendQuestion()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return resendQuestion() == nullptr; }));
    world.settle();
    // The settle() before it gives a request that was wrongly started time to arrive and be
    // counted.
    QCOMPARE(service.requestCount("POST", path), writesBefore + 1);

    // Asked again on the next press, and sent once when confirmed.
    QVERIFY(waitUntil([&] { return enabledQuickApprove(world.page.get(), taskId) != nullptr; }));
    enabledQuickApprove(world.page.get(), taskId)->click();
    QVERIFY(waitUntil([&] { return resendQuestion() != nullptr; }));
    // Counted while the question is open, so an approval sent before the answer would show.
    QCOMPARE(service.requestCount("POST", path), writesBefore + 1);
    resendQuestion()->confirmButton()->click();
    // One request from the first press and one from this confirmation make the two; the declined
    // press added none.
    QVERIFY(waitUntil([&] { return service.requestCount("POST", path) == writesBefore + 2; }));
    QVERIFY2(
        waitUntil([&] { return toastHolding(world.page.get(), QStringLiteral("审批已通过，待办已刷新")); }),
        qPrintable(shownToasts(world.page.get()).join(QLatin1Char('|'))));
    // The card leaves the list only now, which shows that this approval reached the service and
    // took effect.
    QVERIFY(waitUntil([&] { return shownWaitingCard(world.page.get(), taskId) == nullptr; }));
    world.settle();
    // Counted again once everything has settled, because the wait above ends as soon as the count
    // reaches two and would miss a third request that came later.
    QCOMPARE(service.requestCount("POST", path), writesBefore + 2);

    world.page->state()->closeActiveWorkspace();
}

APP_TEST_MAIN(TestDemoUnknownWriteOutcomes)
#include "test_demo_unknown_write_outcomes.moc"

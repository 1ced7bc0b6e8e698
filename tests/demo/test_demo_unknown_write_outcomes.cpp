#include "core/state/write_outcome.h"
#include "features/desktop_features.h"
#include "features/materials/pages/desktop_supplier_page.h"
#include "features/payables_receivables/pages/desktop_project_payable_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_shell_world.h"
#include "support/row_actions.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace {

template <typename T>
T *shownChild(QWidget *root, const QString &name = {})
{
    T *found = nullptr;
    for (T *candidate : root->findChildren<T *>(name)) {
        if (candidate->isVisible()) {
            found = candidate;
        }
    }
    return found;
}

// The rows of the shown table.
QStringList rowIds(const DesktopDataTable *table)
{
    QStringList ids;
    for (const DesktopTableRowData &row : table->rows()) {
        ids.append(row.id);
    }
    return ids;
}

// One write of a page in the demo's main screen: what it sends, how its page is brought to the point
// where one press sends it, and the dialog the write stands in.
struct WriteKind
{
    QString code;
    std::string method;
    std::string path;
    // Opens the write's dialog over its page; empty on success, else why not.
    std::function<QString(DemoShellWorld &world)> open;
    QString dialogName;
    // What the list reads again after such a write: at once, or once the dialog closes.
    std::string reloadPath;
    bool reloadsOnClose = false;
};

// Whether the service was asked for the path with a GET since the mark.
bool readSince(const LocalService &service, std::size_t mark, const std::string &path)
{
    const std::vector<ServiceRequest> requests = service.requests();
    for (std::size_t at = mark; at < requests.size(); ++at) {
        if (requests.at(at).method == "GET" && requests.at(at).path == path) {
            return true;
        }
    }
    return false;
}

using Opener = std::function<QString(DemoShellWorld &world)>;

QString deleteFirstSupplier(DemoShellWorld &world)
{
    auto *page = shownChild<DesktopSupplierPage>(world.page.get());
    if (!page || page->table()->rows().isEmpty()) {
        return QStringLiteral("no supplier listed");
    }
    const QString id = page->table()->rows().front().id;
    return pressRowAction(page->table(), id, QStringLiteral("删除")) ? QString()
                                                                      : QStringLiteral("no delete action");
}

QString payFirstPayable(DemoShellWorld &world)
{
    auto *page = shownChild<DesktopProjectPayablePage>(world.page.get());
    if (!page || page->table()->rows().isEmpty()) {
        return QStringLiteral("no payable listed");
    }
    const DesktopDataTable *table = page->table();
    const QList<DesktopTableRowData> rows = table->rows();
    if (!table->selection().onToggle) {
        return QStringLiteral("nothing can be ticked");
    }
    table->selection().onToggle(rows.front());
    auto *pay = world.page->findChild<QAbstractButton *>(QStringLiteral("payable-pay"));
    if (!pay || !pay->isEnabled()) {
        return QStringLiteral("no pay button");
    }
    pay->click();
    DesktopModalDialog *dialog = nullptr;
    if (!waitUntil([&] {
            dialog = shownChild<DesktopModalDialog>(world.page.get(), QStringLiteral("payable-payment-dialog"));
            return dialog && dialog->confirmButton()->isEnabled();
        })) {
        return QStringLiteral("the payment preview did not load");
    }
    // The edit step goes on to the confirm step; the next press sends the payment.
    dialog->confirmButton()->click();
    return dialog->title() == QStringLiteral("确认挂账付款") ? QString() : QStringLiteral("no confirm step");
}

} // namespace

Q_DECLARE_METATYPE(WriteKind)

// A write outside the form road whose answer is lost after the service did it: its dialog says the
// outcome is unknown in the forms' words, the list behind reads again, and one more press asks before
// anything is sent again.
class TestDemoUnknownWriteOutcomes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void cleanupTestCase() { m_world.reset(); }
    void aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending_data();
    void aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending();

private:
    std::unique_ptr<DemoShellWorld> m_world;
};

void TestDemoUnknownWriteOutcomes::aWriteWhoseAnswerIsLostSaysSoReloadsAndAsksBeforeResending_data()
{
    QTest::addColumn<WriteKind>("kind");
    QTest::newRow("供应商 delete") << WriteKind{QStringLiteral("base_supplier"),
                                                "DELETE",
                                                "/erp/base/supplier/*",
                                                deleteFirstSupplier,
                                                DesktopSupplierPage::objectStem + QStringLiteral("-delete-dialog"),
                                                "/erp/base/supplier/list",
                                                false};
    QTest::newRow("挂账明细 batch payment")
        << WriteKind{QStringLiteral("project_payable"),
                     "POST",
                     "/erp/finance/batch-payment",
                     payFirstPayable,
                     QStringLiteral("payable-payment-dialog"),
                     "/erp/purchase/payable/list",
                     true};
}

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
    QVERIFY(waitUntil([&] { return (dialog = shownChild<DesktopModalDialog>(world.page.get(), kind.dialogName)); }));
    QPointer<DesktopModalDialog> guarded(dialog);

    auto &service = world.fixture.service;
    service.fault(kind.method, kind.path, Fault::commitThenDrop());
    const std::size_t writesBefore = service.requestCount(kind.method, kind.path);
    const std::size_t mark = service.requestCount();
    dialog->confirmButton()->click();
    // The forms' words after the failure's own text.
    const QString maybeSaved = WriteOutcome::maybeSavedText(QString());
    QVERIFY2(waitUntil([&] {
                 if (!guarded) {
                     return false;
                 }
                 for (const QString &text : shownTexts(guarded)) {
                     if (text.endsWith(maybeSaved)) {
                         return text.contains(QStringLiteral("网络连接失败，请检查网络后重试"));
                     }
                 }
                 return false;
             }),
             qPrintable(guarded ? shownTexts(guarded).join(QLatin1Char('|')) : QStringLiteral("closed")));
    QCOMPARE(service.requestCount(kind.method, kind.path), writesBefore + 1);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-") + kind.code + QStringLiteral(".png")));

    if (!kind.reloadsOnClose) {
        QVERIFY2(waitUntil([&] { return readSince(service, mark, kind.reloadPath); }), "the list was not read again");
    }

    // One more press asks first; declined, nothing goes and the dialog keeps its words.
    QVERIFY(guarded && guarded->confirmButton()->isEnabled());
    guarded->confirmButton()->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        return (question = shownChild<DesktopModalDialog>(world.page.get(), QStringLiteral("desktop-resend-question")));
    }));
    QVERIFY(shownTexts(question).contains(WriteOutcome::resendMessage));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("unknown-outcome-") + kind.code + QStringLiteral("-resend.png")));
    question->cancelButton()->click();
    world.settle();
    QCOMPARE(service.requestCount(kind.method, kind.path), writesBefore + 1);
    QVERIFY(guarded && guarded->isVisible());
    bool kept = false;
    for (const QString &text : shownTexts(guarded)) {
        kept = kept || text.endsWith(maybeSaved);
    }
    QVERIFY(kept);

    // Closed now, the dialog leaves the page with its list read again.
    const std::size_t closedAt = service.requestCount();
    guarded->cancelButton()->click();
    if (guarded && guarded->isVisible()) {
        guarded->cancelButton()->click();
    }
    QVERIFY(waitUntil([&] { return !guarded || !guarded->isVisible(); }));
    world.settle();
    if (kind.reloadsOnClose) {
        QVERIFY2(readSince(service, closedAt, kind.reloadPath), "the list was not read again");
    }
    world.page->state()->closeActiveWorkspace();
}

APP_TEST_MAIN(TestDemoUnknownWriteOutcomes)
#include "test_demo_unknown_write_outcomes.moc"

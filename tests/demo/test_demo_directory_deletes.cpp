/*
 * Drives deletion end to end in the demo's main screen, for the factory and av domains in turn.
 * The data function builds the rows, and the test function opens each destination, chooses or
 * creates a record, presses its delete action and confirms the question. Directory records are
 * saved through the API against the fixture's service and then looked up through the page, while
 * an operation log is taken from those already listed. The request count taken just before
 * confirming separates the reload from earlier reads. Every row shares one world slot, so a row
 * that passes closes its workspace for the next.
 */
#include "core/async/ignoring_failure.h"
#include "features/desktop_features.h"
#include "features/system_config/directory/desktop_system_directory_api.h"
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"
#include "features/system_config/directory/pages/desktop_system_directory_page.h"
#include "features/system_config/tools/pages/desktop_system_tools_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_shell_world.h"
#include "support/failure_text.h"
#include "support/row_actions.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

using Kind = SystemDirectoryKind;

// What one row of the flow deletes: the destination, the kind of its page (none for the operation
// logs), the filter the new record is found by and the name it is given.
struct DeletedRecord
{
    QString code;
    std::optional<Kind> kind;
    // Empty when the page is not filtered: departments then reload their list, and operation logs
    // pick a row by position.
    QString filterKey;
    QString name;
};

// Looks through all descendants of the type, hidden ones included, and keeps the last visible one,
// or null if none is visible. An empty name matches any object name.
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

} // namespace

// Lets the optional kind travel through a test data column and QFETCH. It has to stand at global
// scope, ahead of the functions that use the type as a column.
Q_DECLARE_METATYPE(std::optional<SystemDirectoryKind>)

// A record of each directory kind, and an operation log, deleted through its real page in the demo's
// main screen: the question closes, the list reads again without the record, and the page takes the
// next action.
class TestDemoDirectoryDeletes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    // QtTest calls this once after the last row, so the world outlives the single rows.
    void cleanupTestCase() { m_world.reset(); }
    void aDeleteClosesItsQuestionAndReloads_data();
    void aDeleteClosesItsQuestionAndReloads();

private:
    DemoShellWorld &world(bool av);
    std::unique_ptr<DemoShellWorld> m_world;
};

DemoShellWorld &TestDemoDirectoryDeletes::world(bool av)
{
    return keptDemoShellWorld(m_world, av);
}

void TestDemoDirectoryDeletes::aDeleteClosesItsQuestionAndReloads_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<Kind>>("kind");
    QTest::addColumn<QString>("filterKey");
    QTest::addColumn<QString>("name");
    const QList<DeletedRecord> records{
        {QStringLiteral("system_department_management"), Kind::departments, QString(),
         QStringLiteral("待撤销部门")},
        {QStringLiteral("system_post_management"), Kind::posts, QStringLiteral("postName"),
         QStringLiteral("待撤销岗位")},
        // The entries first: the types' search that finds the new type leaves no type chosen after it.
        {QStringLiteral("system_dictionary_management"), Kind::dictionaryData, QStringLiteral("dictLabel"),
         QStringLiteral("待撤销标签")},
        {QStringLiteral("system_dictionary_management"), Kind::dictionaryTypes, QStringLiteral("dictName"),
         QStringLiteral("待撤销字典")},
        {QStringLiteral("system_notice_management"), Kind::notices, QStringLiteral("noticeTitle"),
         QStringLiteral("待撤销公告")},
        {QStringLiteral("system_operation_logs"), std::nullopt, QString(), QString()},
    };
    // Six records in two domains give twelve rows.
    for (const bool av : {false, true}) {
        for (const DeletedRecord &record : records) {
            // The kind's title is added because both dictionary rows have the same code, which
            // alone would give them the same row name.
            const QString row =
                (av ? QStringLiteral("av/") : QStringLiteral("factory/")) + record.code +
                (record.kind ? QStringLiteral("/") + SystemDirectoryKinds::title(*record.kind) : QString());
            QTest::newRow(qPrintable(row))
                << av << record.code << record.kind << record.filterKey << record.name;
        }
    }
}

void TestDemoDirectoryDeletes::aDeleteClosesItsQuestionAndReloads()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(std::optional<Kind>, kind);
    QFETCH(QString, filterKey);
    QFETCH(QString, name);
    DemoShellWorld &world = this->world(av);
    QVERIFY(world.signedIn && world.accessRead);
    const std::optional<DesktopNavigationEntry> entry = world.entry(code);
    QVERIFY(entry);
    world.page->resize(1600, 1000);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();

    DesktopListPage *page = nullptr;
    DesktopSystemDirectoryPage *directory = nullptr;
    QString id;
    QString dialogName;
    if (!kind) {
        auto *tools = shownChild<DesktopSystemToolsPage>(world.page.get());
        // Two rows are the minimum, since the record is taken from index 1.
        QVERIFY(tools && tools->table()->rows().size() >= 2);
        page = tools;
        // Not the newest: the delete is itself logged, under the next id after the newest.
        id = tools->table()->rows().at(1).id;
        dialogName = QStringLiteral("system-operlog-page-confirm");
    } else {
        // The dictionary page holds two directory panels, so a search by panel type could return
        // the wrong one. The panel is picked by kind instead.
        if (*kind == Kind::dictionaryTypes || *kind == Kind::dictionaryData) {
            auto *dictionary = shownChild<DesktopSystemDictionaryPage>(world.page.get());
            QVERIFY(dictionary && dictionary->dataPanel());
            directory = *kind == Kind::dictionaryTypes ? dictionary->typesPanel() : dictionary->dataPanel();
        } else {
            directory = shownChild<DesktopSystemDirectoryPage>(world.page.get());
        }
        // The form, the filter's name and the dialog's name below are all built from this kind, so
        // a panel of another kind must stop the row here.
        QVERIFY(directory && directory->kind() == *kind);
        page = directory;
        // A record of the tenant's own to delete, made beside the page.
        const DesktopSystemDirectoryApi api = DesktopSystemDirectoryApi::scoped(
            [](Kind, SystemDirectoryAction) { return true; }, *world.fixture.scope(), *world.fixture.client);
        SystemDirectoryForm form(*kind);
        // Read for every kind, though only departments and posts use the result: the first
        // department becomes the parent of the new one, or the department of the new post.
        const auto departments = awaitOutcome(api.list(Kind::departments, SystemAccessQuery(1, 10, {})));
        QVERIFY(departments.value && !departments.value->rows.isEmpty());
        const QString root = departments.value->rows.front().id();
        switch (*kind) {
        case Kind::departments:
            form.setText(QStringLiteral("parentId"), root);
            form.setText(QStringLiteral("deptName"), name);
            break;
        case Kind::posts:
            form.setText(QStringLiteral("postName"), name);
            form.setText(QStringLiteral("postCode"), QStringLiteral("to_revoke"));
            form.setText(QStringLiteral("deptId"), root);
            break;
        case Kind::dictionaryTypes:
            form.setText(QStringLiteral("dictName"), name);
            form.setText(QStringLiteral("dictType"), QStringLiteral("demo_to_revoke"));
            break;
        case Kind::dictionaryData:
            // The entry joins the type currently chosen on the page, so that the entries panel can
            // list it.
            form.setText(QStringLiteral("dictType"), directory->list()->directory()->dictionaryType());
            form.setText(QStringLiteral("dictLabel"), name);
            form.setText(QStringLiteral("dictValue"), QStringLiteral("to_revoke"));
            break;
        case Kind::notices:
            form.setText(QStringLiteral("noticeTitle"), name);
            form.setText(QStringLiteral("noticeType"), QStringLiteral("1"));
            break;
        }
        const auto saved = awaitOutcome(api.save(form));
        QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
        // Found through the page: its filter, or the departments' whole tree read again.
        if (filterKey.isEmpty()) {
            // The outcome is not examined here. If the read brings no new record, the check for an
            // empty id below fails the row.
            ignoringFailure(directory->list()->load());
        } else {
            auto *filter =
                directory->findChild<QWidget *>(DesktopSystemDirectoryPage::nameOf(*kind) + QLatin1Char('-') +
                                                filterKey + QStringLiteral("-input"));
            QVERIFY(filter);
            // The named widget may be the line edit itself or a wrapper around one, and both are
            // accepted.
            auto *input = qobject_cast<QLineEdit *>(filter) ? qobject_cast<QLineEdit *>(filter)
                                                            : filter->findChild<QLineEdit *>();
            QVERIFY(input);
            input->setFocus();
            // Typed as an input method commits Chinese text.
            QInputMethodEvent typed;
            typed.setCommitString(name);
            QApplication::sendEvent(input, &typed);
            // The commit event only puts the text in; Return is pressed afterwards to apply it as
            // the filter.
            QTest::keyClick(input, Qt::Key_Return);
        }
        world.settle();
        for (const DesktopTableRowData &row : directory->table()->rows()) {
            if (row.cells.contains(name)) {
                id = row.id;
            }
        }
        QVERIFY2(!id.isEmpty(), "the new record is not listed");
        dialogName = DesktopSystemDirectoryPage::nameOf(*kind) + QStringLiteral("-delete-dialog");
    }

    QVERIFY(pressRowAction(page->table(), id, QStringLiteral("删除")));
    // A guarded pointer, because the dialog may be destroyed once confirmed. The wait below
    // accepts either a null pointer or a hidden dialog.
    QPointer<DesktopModalDialog> question;
    // The assignment inside the condition is intended: it stores the dialog as soon as one is
    // visible and ends the wait.
    QVERIFY(
        waitUntil([&] { return (question = shownChild<DesktopModalDialog>(world.page.get(), dialogName)); }));
    const QString shot = QStringLiteral("directory-delete-%1-%2")
                             .arg(av ? QStringLiteral("av") : QStringLiteral("factory"), page->objectName());
    QVERIFY(saveScreenArtifact(world.page.get(), shot + QStringLiteral("-asked.png")));
    // Taken after the question is shown and before the click. With 40 requests so far, the scan
    // starts at index 40, the first one made after this point.
    const std::size_t mark = world.fixture.service.requestCount();
    question->confirmButton()->click();
    QVERIFY2(waitUntil([&] { return !question || !question->isVisible(); }), "the question stayed open");
    world.settle();
    bool reloaded = false;
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    for (std::size_t at = mark; at < requests.size(); ++at) {
        const ServiceRequest &request = requests.at(at);
        // One GET whose path contains "/list" is enough; the delete request itself does not count.
        reloaded = reloaded || (request.method == "GET" && request.path.find("/list") != std::string::npos);
    }
    QVERIFY2(reloaded, "the list was not read again");
    for (const DesktopTableRowData &row : page->table()->rows()) {
        // Ids are compared, not names. If the newest log, say 9, were deleted, the log of that
        // delete could take id 9 again and fail this check; deleting 8 avoids that.
        QVERIFY2(row.id != id, qPrintable(id));
    }
    QVERIFY(!directory || (!directory->isDialogOpen() && !directory->isLocked()));
    // The cast holds because a row without a kind set the page from the tools page; with a kind,
    // the left side ends the test first.
    QVERIFY(kind || !static_cast<DesktopSystemToolsPage *>(page)->isDialogOpen());
    QVERIFY(world.shownFailures().isEmpty());
    QVERIFY(saveScreenArtifact(world.page.get(), shot + QStringLiteral("-deleted.png")));
    // Leaves no page of this row visible for the next row's search. A failed check returns earlier
    // and skips this.
    world.page->state()->closeActiveWorkspace();
}

APP_TEST_MAIN(TestDemoDirectoryDeletes)
#include "test_demo_directory_deletes.moc"

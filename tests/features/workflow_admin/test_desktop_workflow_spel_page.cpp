/*
 * Drives the workflow expression page through its widgets against a local HTTP service with seeded
 * routes, and checks both what the user sees and what the service receives. Each test builds its
 * own SpelPageWorld, whose constructor installs the routes, signs in and makes the controller;
 * open() then creates the page and waits for the list to settle before rows, dialogs or requests
 * are looked at. The controller and the workspace context belong to the world, so a test can drop
 * the page and open another one on the same state. Several tests also save a picture, and a failed
 * save fails the test.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_spel_page.h"
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_tool_button.h"

#include "service/workflow_admin_routes.h"
#include "support/api_fixture.h"
#include "support/base_data_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <memory>

namespace {

// The expression library page over the local service's routes, signed in to the factory domain.
struct SpelPageWorld : BaseDataPageWorld<SpelPageWorld>
{
    // The defaults allow everything but exporting; a test switches off single flags before it
    // passes them to open().
    struct Rights
    {
        bool read = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = false;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<WorkflowAdminRouteState> routes;
    std::unique_ptr<DesktopWorkflowSpelController> controller;
    // Lives in the world and not in the page, so the focus recorded by one page is still there for
    // the next one.
    DesktopWorkspaceContextController context;
    Rights live;
    // Every busy report of the page in the order it came, so a test can compare the whole history
    // and not just the last state.
    QList<bool> busyReports;
    std::unique_ptr<DesktopWorkflowSpelPage> page;

    explicit SpelPageWorld(WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed())
    {
        routes = installWorkflowAdminRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<DesktopWorkflowSpelController>(
            DesktopWorkflowSpelRepository(DesktopWorkflowSpelApi(ApiOperations::of(*fixture.client))));
    }
    // The page holds plain pointers to the controller and the context, and its busy callback
    // captures this world, so it has to go while all of them are still alive.
    ~SpelPageWorld() { page.reset(); }

    bool open() { return open(Rights()); }
    // May be called again after page.reset(): the controller and the context are reused and only
    // the page is new. The result is false when the page is not restored, or the controller still
    // loads, by the end of the wait.
    bool open(Rights flags)
    {
        live = flags;
        DesktopWorkflowSpelPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        inputs.busy = [this](bool busy) { busyReports.append(busy); };
        page = std::make_unique<DesktopWorkflowSpelPage>(std::move(inputs));
        page->resize(1400, 860);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    DesktopBaseDataFieldForm *form() const { return fields<DesktopBaseDataFieldForm>(); }
    QString preview() const { return form()->derived(QStringLiteral("preview"))->shownText(); }
    // Types into a text box as the user does, each edit announced.
    void type(const QString &key, const QString &text) const
    {
        QLineEdit *line = form()->textInput(key)->lineEdit();
        line->setFocus();
        line->selectAll();
        // With the whole text selected, one Backspace empties the box as an edit of its own; the
        // keys that follow then arrive one by one, so the preview is worked out for each partial
        // text too.
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
};

bool saveSpelScreen(QWidget *widget, const QString &name)
{
    // Lets the event loop run for a moment, so pending layout and painting are done before the
    // window is captured.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

class TestDesktopWorkflowSpelPage final : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryStatus();
    void previewFollowsTheTyping();
    void refusedNameKeepsTheDraft();
    void deleteQuestion();
    void withoutAccess();
    void filterToggleComesBackFocused();
};

void TestDesktopWorkflowSpelPage::listsEveryStatus()
{
    SpelPageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.rowIds(), (QStringList{"801", "802", "803", "804"}));
    // Row 803 has neither component nor method, so both cells show a dash and the expression is
    // built from the parameter alone: "initiator" gives "${initiator}".
    QCOMPARE(world.cellsOf(QStringLiteral("803")).mid(0, 6),
             (QStringList{"—", "—", "initiator", "${initiator}", "正常", "发起人"}));
    QCOMPARE(world.cellsOf(QStringLiteral("804")).at(4), QStringLiteral("停用"));
    QCOMPARE(world.operations(QStringLiteral("801")), (QStringList{"修改", "删除"}));
    world.page->toggleRow(QStringLiteral("802"));
    QVERIFY(saveSpelScreen(world.page.get(), QStringLiteral("workflow-spel")));
}

void TestDesktopWorkflowSpelPage::previewFollowsTheTyping()
{
    SpelPageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("新增流程表达式"));
    QCOMPARE(world.preview(), QStringLiteral("—"));
    world.type(QStringLiteral("params"), QStringLiteral("deptId"));
    QCOMPARE(world.preview(), QStringLiteral("${deptId}"));
    world.type(QStringLiteral("component"), QStringLiteral("spelRuleComponent"));
    // A component without a method is no complete call, so the preview asks for both names instead
    // of still showing "${deptId}".
    QCOMPARE(world.preview(), QStringLiteral("请填写组件名称和方法名"));
    world.type(QStringLiteral("method"), QStringLiteral("selectLeader"));
    QCOMPARE(world.preview(), QStringLiteral("#{@spelRuleComponent.selectLeader(#deptId)}"));
    QVERIFY(saveSpelScreen(dialog, QStringLiteral("workflow-spel-form")));
    dialog->confirmButton()->click();
    // The dialog closes once the save has gone through; waiting for that comes first because
    // back() needs a recorded request.
    QVERIFY(
        waitUntil([&] { return !world.dialogShown(QStringLiteral("desktop-workflow-spel-form-dialog")); }));
    const nlohmann::ordered_json sent =
        world.fixture.service.requests("POST", "/workflow/spel").back().json();
    // The expression sent must equal the last preview. A missing key reads as an empty string and
    // so fails the comparison.
    QCOMPARE(sent.value("viewSpel", std::string()),
             std::string("#{@spelRuleComponent.selectLeader(#deptId)}"));
    QCOMPARE(sent.value("status", std::string()), std::string("0"));
}

void TestDesktopWorkflowSpelPage::refusedNameKeepsTheDraft()
{
    SpelPageWorld world;
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("801"));
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("修改流程表达式"));
    QCOMPARE(world.preview(), QStringLiteral("#{@spelRuleComponent.selectDeptLeaderById(#deptId)}"));
    // The space is what gets the name refused; the refusal has to leave it in the box, as the text
    // check below shows.
    world.type(QStringLiteral("method"), QStringLiteral("select Leader"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        const QStringList shown = world.labels(dialog);
        return shown.contains(
            QStringLiteral("Invalid argument(s): 组件名称、方法名和参数只能包含字母、数字、_ 和 $"));
    }));
    QCOMPARE(world.form()->textInput(QStringLiteral("method"))->text(), QStringLiteral("select Leader"));
    // No PUT at all: the name is turned down before a request is made.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/workflow/spel"), std::size_t(0));
    QVERIFY(saveSpelScreen(dialog, QStringLiteral("workflow-spel-form-refused")));
}

void TestDesktopWorkflowSpelPage::deleteQuestion()
{
    SpelPageWorld world;
    QVERIFY(world.open());
    world.page->deleteRows({QStringLiteral("803")});
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->title(), QStringLiteral("删除流程表达式"));
    QCOMPARE(SpelPageWorld::dialogMessage(question), QStringLiteral("确定删除“此流程表达式”吗？"));
    QVERIFY(saveSpelScreen(question, QStringLiteral("workflow-spel-delete")));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.rowIds() == QStringList({"801", "802", "804"}); }));
    // Compared over the page's whole life, so opening the list must not report busy; only the
    // deletion does, once on and once off.
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));
}

void TestDesktopWorkflowSpelPage::withoutAccess()
{
    SpelPageWorld world;
    SpelPageWorld::Rights none;
    none.read = false;
    // Called for its effect only: without read access the outcome of open() does not matter, and
    // the wait below decides the test.
    QVERIFY(world.open(none) || true);
    QVERIFY(waitUntil([&] {
        return world.labels(world.page.get()).contains(QStringLiteral("当前没有流程表达式访问权限"));
    }));
    QCOMPARE(world.fixture.service.requestCount("GET", "/workflow/spel/list"), std::size_t(0));
}

// The filter toggle reads "显示/隐藏搜索" whatever the filters' state, and a tab left with the focus on
// it comes back with the focus there.
void TestDesktopWorkflowSpelPage::filterToggleComesBackFocused()
{
    SpelPageWorld world;
    QVERIFY(world.open());
    const QString name = DesktopWorkflowSpelPage::objectStem + QStringLiteral("-toggle-filters");
    auto *toggle = world.page->findChild<DesktopListToolButton *>(name);
    QVERIFY(toggle);
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示/隐藏搜索"));
    // Two clicks put the filters back as they were, with the tooltip checked in between while
    // their state is changed.
    toggle->click();
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示/隐藏搜索"));
    toggle->click();
    world.page->activateWindow();
    toggle->setFocus(Qt::TabFocusReason);
    // The context must have taken in the focused key before the page is destroyed, or the next
    // page would have nothing to restore.
    QVERIFY(waitUntil([&] {
        return world.context.snapshot().focusedElementKey() ==
               std::optional<QString>(QStringLiteral("toggleSearch"));
    }));
    world.page.reset();
    QVERIFY(world.open());
    // The old button died with its page, so the pointer is looked up again before it is used.
    toggle = world.page->findChild<DesktopListToolButton *>(name);
    QVERIFY(waitUntil([&] { return toggle && toggle->hasFocus(); }));
}

APP_TEST_MAIN(TestDesktopWorkflowSpelPage)
#include "test_desktop_workflow_spel_page.moc"

/*
 * Drives the shell's main screen without a service and checks that its tab strip, sidebar, page
 * host, top bar and router agree. Each test builds its own ShellPageWorld, grants features, opens
 * the page, then acts through widget clicks or through the shell state. It settles the world
 * before reading widgets, and compares the open tab ids, the router's destination and the page the
 * host shows. The form pages registered once at the start stand in for real ones, so typed text
 * and scroll offsets reveal whether a page was kept or rebuilt.
 */
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/main/desktop_shell_sidebar_group.h"
#include "shell/main/desktop_shell_sidebar_item.h"
#include "shell/main/desktop_shell_top_bar.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/main/desktop_workspace_tabs.h"
#include "shell/pages/desktop_placeholder_page.h"

#include "shell_page_world.h"
#include "support/test_main.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

using D = DesktopDestination;

// A page with an input and a tall scrolling body, so that kept state can be seen.
QWidget *makeFormPage(const DesktopDestinationPageRequest &request)
{
    auto *page = new QWidget;
    // A request may come without an entry, and the name is then just the prefix.
    page->setObjectName(QStringLiteral("test-page-") + (request.entry ? request.entry->id() : QString()));
    // The layout makes the input and the scroll area children of the page, which is what lets the
    // lookups below find them by object name. The page itself has no parent yet when it is
    // returned.
    auto *layout = new QVBoxLayout(page);
    auto *input = new QLineEdit;
    input->setObjectName(QStringLiteral("test-input"));
    layout->addWidget(input);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("test-scroll"));
    auto *tall = new QWidget;
    // The height gives the vertical scroll bar enough range for the offset of 300 that the tab
    // switching test sets. With a short body the value would be clamped to a smaller one.
    tall->setMinimumSize(200, 4000);
    scroll->setWidget(tall);
    layout->addWidget(scroll, 1);
    return page;
}

void registerTestPages()
{
    // The profile page would ask the service for the profile; these tests stay offline.
    for (D destination : {D::baseRatio, D::supplier, D::warningConfiguration, D::profile}) {
        DesktopDestinationPageFactory factory;
        factory.create = &makeFormPage;
        DesktopDestinationPages::registerPage(destination, factory);
    }
}

// Gives null when the host keeps no page for the id or the page has no such input. The pointer
// belongs to the page, so it must not be used after the tab is closed.
QLineEdit *inputOf(DesktopShellPage *page, const QString &id)
{
    QWidget *kept = page->host()->pageFor(id);
    return kept ? kept->findChild<QLineEdit *>(QStringLiteral("test-input")) : nullptr;
}

// Follows the same path as inputOf and also gives null when a step finds nothing. After a tab is
// reopened, the bar has to be looked up again because it belongs to a new page.
QScrollBar *scrollOf(DesktopShellPage *page, const QString &id)
{
    QWidget *kept = page->host()->pageFor(id);
    auto *scroll = kept ? kept->findChild<QScrollArea *>(QStringLiteral("test-scroll")) : nullptr;
    return scroll ? scroll->verticalScrollBar() : nullptr;
}

// Collects the accessible name and the label texts of each toast under the window. The same
// message can therefore appear more than once, so the result is for searching, not for counting
// toasts.
QStringList shellPageToastTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        texts.append(toast->accessibleName());
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Opens the entries' tabs in order, as picking them in the sidebar does.
void openTabs(ShellPageWorld &w, const QStringList &codes)
{
    for (const QString &code : codes) {
        w.state()->openNavigationEntry(w.entry(code));
    }
}

// The main screen of the default features, with the tabs of `codes` opened.
DesktopShellPage *openShellPage(ShellPageWorld &w, const QStringList &codes = {})
{
    // Features are granted before the page is built, and tabs are opened last through the state.
    // No settle follows the opening of the tabs, so a test that reads widgets next has to call it.
    w.grant(ShellPageWorld::defaultFeatures());
    DesktopShellPage *page = w.open();
    openTabs(w, codes);
    return page;
}

// Waits for the close to finish, so it suits closes that raise no confirmation. The test of dirty
// tabs keeps the task in hand instead, because it must click the dialog before the task can end.
void closeTab(ShellPageWorld &w, const QString &id, DesktopWorkspaceCloseCommand command)
{
    awaitOutcome(w.state()->requestClose(id, command));
}

DesktopModalDialog *openDialog(QWidget *window)
{
    for (auto *dialog :
         window->findChildren<DesktopModalDialog *>(QStringLiteral("desktop-close-confirmation"))) {
        // A dialog that was already answered may still be a child of the window, so only a visible
        // one counts as open.
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

class TestDesktopShellPage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithOnlyTheWorkbench();
    void sidebarOpensOneTabPerFeature();
    void switchingTabsKeepsPagesAndReopeningRestoresScroll();
    void busyTabRefusesTheClose();
    void dirtyTabsAskOnceAndDecliningKeepsMarks();
    void protectedPageMarksItsOwnTab();
    void withdrawnFeatureClosesItsTabWithoutAsking();
    void reloadingCatalogClosesNothing();
    void accountMenuOpensProfileAndSignsOut();
    void pendingWorkspaceShowsItsTitle();
    void newScopeStartsFreshAndOldShellIgnoresEvents();
    void collapsingTheSidebar();
};

void TestDesktopShellPage::initTestCase()
{
    registerTestPages();
}

void TestDesktopShellPage::startsWithOnlyTheWorkbench()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w);
    QCOMPARE(page->objectName(), QStringLiteral("desktop-shell-page"));
    // The workbench is missing from tabIds but present in the tab strip, so a fresh screen has no
    // ids and one tab. Later index checks on the strip rely on this offset.
    QCOMPARE(w.tabIds(), QStringList());
    QCOMPARE(page->tabs()->tabs().size(), 1);
    QCOMPARE(page->tabs()->tabs().first().title, QStringLiteral("首页"));
    QVERIFY(page->tabs()->tabs().first().selected);
    QCOMPARE(page->host()->shownId(), QStringLiteral("__desktop_workbench__"));
    // The test does not fix what the workbench shows: a page containing a label passes, and so
    // does the placeholder page.
    QVERIFY(page->host()->pageFor(QStringLiteral("__desktop_workbench__"))->findChild<QLabel *>() ||
            qobject_cast<DesktopPlaceholderPage *>(
                page->host()->pageFor(QStringLiteral("__desktop_workbench__"))));
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("desktop-sidebar-group-基础设置")));
    QVERIFY(page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-home"))->isSelected());
}

void TestDesktopShellPage::sidebarOpensOneTabPerFeature()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w);
    auto *group =
        page->findChild<DesktopShellSidebarGroup *>(QStringLiteral("desktop-sidebar-group-基础设置"));
    QVERIFY(group);
    // The group is opened first and the item is looked up only after settling, so the item does
    // not need to exist while the group is closed.
    QTest::mouseClick(group, Qt::LeftButton);
    w.settle();
    auto *item =
        page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-base_ratio"));
    QVERIFY(item);
    QTest::mouseClick(item, Qt::LeftButton);
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio")}));
    QCOMPARE(w.router->destination(), D::baseRatio);
    QCOMPARE(page->host()->shownId(), QStringLiteral("base_ratio"));
    QVERIFY(page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-base_ratio"))
                ->isSelected());
    QVERIFY(!page->topBar()->inputs().title.isEmpty());

    // Going to the workbench leaves the base_ratio tab open in the background. The second click on
    // its sidebar item must then activate that tab and not add another, which the unchanged id
    // list shows.
    w.state()->openWorkbenchFromTab();
    w.settle();
    QCOMPARE(w.router->destination(), D::workbench);
    // The item is looked up again because the sidebar may have rebuilt its items since the first
    // click, and the earlier pointer could be stale.
    item = page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-base_ratio"));
    QTest::mouseClick(item, Qt::LeftButton);
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio")}));
    QCOMPARE(w.state()->workspace()->activeId(), QStringLiteral("base_ratio"));

    // The sidebar's Home moves the router and the workbench tab follows.
    QTest::mouseClick(page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-home")),
                      Qt::LeftButton);
    w.settle();
    QCOMPARE(w.state()->workspace()->activeId(), QStringLiteral("__desktop_workbench__"));
    QCOMPARE(page->host()->shownId(), QStringLiteral("__desktop_workbench__"));
}

void TestDesktopShellPage::switchingTabsKeepsPagesAndReopeningRestoresScroll()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"base_ratio"});
    w.settle();
    QLineEdit *ratio = inputOf(page, QStringLiteral("base_ratio"));
    QVERIFY(ratio);
    QTest::keyClicks(ratio, QStringLiteral("12.5"));
    scrollOf(page, QStringLiteral("base_ratio"))->setValue(300);
    openTabs(w, {"base_supplier"});
    w.settle();
    QTest::keyClicks(inputOf(page, QStringLiteral("base_supplier")), QStringLiteral("acme"));
    QCOMPARE(page->host()->shownId(), QStringLiteral("base_supplier"));

    QTest::mouseClick(page->tabs()->itemFor(QStringLiteral("base_ratio")), Qt::LeftButton);
    w.settle();
    QCOMPARE(page->host()->shownId(), QStringLiteral("base_ratio"));
    // Comparing the pointers proves that the very same widget came back. Equal text alone would
    // also pass for a new page that had its input restored.
    QCOMPARE(inputOf(page, QStringLiteral("base_ratio")), ratio);
    QCOMPARE(ratio->text(), QStringLiteral("12.5"));
    QCOMPARE(scrollOf(page, QStringLiteral("base_ratio"))->value(), 300);
    QCOMPARE(inputOf(page, QStringLiteral("base_supplier"))->text(), QStringLiteral("acme"));

    // Closed and reopened: a fresh page, scrolled where the old one was.
    closeTab(w, QStringLiteral("base_ratio"), DesktopWorkspaceCloseCommand::current);
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_supplier")}));
    QVERIFY(!page->host()->pageFor(QStringLiteral("base_ratio")));
    openTabs(w, {"base_ratio"});
    w.settle();
    QVERIFY(inputOf(page, QStringLiteral("base_ratio")));
    // The typed 12.5 is gone, so the page really is new. Only the scroll offset survives the
    // close.
    QCOMPARE(inputOf(page, QStringLiteral("base_ratio"))->text(), QString());
    // A new scroll area has no range until it is laid out, and an offset set before that would be
    // clamped. The check therefore polls, and finds the bar afresh on each try.
    QVERIFY(waitUntil([&] { return scrollOf(page, QStringLiteral("base_ratio"))->value() == 300; },
                      std::chrono::seconds(2)));
}

void TestDesktopShellPage::busyTabRefusesTheClose()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"base_ratio", "base_supplier"});
    w.state()->workspace()->setBusy(QStringLiteral("base_supplier"), true);
    w.settle();
    // Seen from base_ratio, the other tabs and the tabs to the right are the same single tab, the
    // busy base_supplier. Both commands must therefore leave both tabs in place.
    closeTab(w, QStringLiteral("base_ratio"), DesktopWorkspaceCloseCommand::others);
    closeTab(w, QStringLiteral("base_ratio"), DesktopWorkspaceCloseCommand::right);
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio"), QStringLiteral("base_supplier")}));
    const QStringList toasts = shellPageToastTexts(page->window());
    // Only the end of the text is matched, which leaves open what the toast puts in front of the
    // fixed sentence.
    QVERIFY(std::any_of(toasts.cbegin(), toasts.cend(), [](const QString &text) {
        return text.endsWith(QStringLiteral("正在提交数据，完成后再关闭工作区"));
    }));
    // Busy work is refused outright. A confirmation here would wrongly offer the user a way to
    // close the tab anyway.
    QVERIFY(!openDialog(page->window()));
    // The idle tab alone closes at once.
    closeTab(w, QStringLiteral("base_ratio"), DesktopWorkspaceCloseCommand::current);
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_supplier")}));
}

void TestDesktopShellPage::dirtyTabsAskOnceAndDecliningKeepsMarks()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"base_ratio", "base_supplier", "warning_configuration"});
    DesktopShellState *state = w.state();
    // The profile becomes the fourth tab. Closing the others from it aims at three tabs at once,
    // two of them dirty and warning_configuration clean.
    state->openProfile();
    DesktopWorkspaceController *workspace = state->workspace();
    // The marks are set in the reverse of the tab order. The dialog is expected to name base_ratio
    // first, so its text must follow the order of the tabs and not the order of marking.
    workspace->markDirty(QStringLiteral("base_supplier"));
    workspace->markDirty(QStringLiteral("base_ratio"));
    w.settle();
    const QString ratioTitle = workspace->entryFor(QStringLiteral("base_ratio"))->title();
    const QString supplierTitle = workspace->entryFor(QStringLiteral("base_supplier"))->title();
    QVERIFY(!page->tabs()->itemFor(QStringLiteral("base_ratio"))->dirtyMark()->isHidden());

    // The task is only stored here. Waiting for it at once would block, since it cannot finish
    // until the dialog below is answered.
    auto declined =
        state->requestClose(QStringLiteral("desktop_profile"), DesktopWorkspaceCloseCommand::others);
    QVERIFY(waitUntil([&] { return openDialog(page->window()) != nullptr; }));
    DesktopModalDialog *dialog = openDialog(page->window());
    // Two dirty tabs share one question, so exactly one confirmation may exist under the window.
    QCOMPARE(page->window()
                 ->findChildren<DesktopModalDialog *>(QStringLiteral("desktop-close-confirmation"))
                 .size(),
             1);
    const QStringList texts = visibleTexts(dialog);
    QVERIFY(texts.contains(ratioTitle + QStringLiteral("、") + supplierTitle +
                           QStringLiteral("存在未保存修改，关闭后将丢失这些内容。")));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("放弃修改并关闭"));
    dialog->cancelButton()->click();
    QVERIFY(waitForTask(declined));
    w.settle();
    // Declining cancels the whole request: the clean warning_configuration tab stays too, which
    // makes three features plus the profile.
    QCOMPARE(w.tabIds().size(), 4);
    QVERIFY(workspace->isDirty(QStringLiteral("base_ratio")));
    QVERIFY(workspace->isDirty(QStringLiteral("base_supplier")));

    // The same request is made again to show that a declined one leaves nothing behind that would
    // block or skip the next question.
    auto confirmed =
        state->requestClose(QStringLiteral("desktop_profile"), DesktopWorkspaceCloseCommand::others);
    QVERIFY(waitUntil([&] { return openDialog(page->window()) != nullptr; }));
    openDialog(page->window())->confirmButton()->click();
    QVERIFY(waitForTask(confirmed));
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("desktop_profile")}));
    QCOMPARE(w.router->destination(), D::profile);

    // A clean tab closes without a dialog.
    openTabs(w, {"base_ratio"});
    closeTab(w, QStringLiteral("base_ratio"), DesktopWorkspaceCloseCommand::current);
    QVERIFY(!openDialog(page->window()));
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("desktop_profile")}));
}

void TestDesktopShellPage::protectedPageMarksItsOwnTab()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"warning_configuration"});
    DesktopShellState *state = w.state();
    w.settle();
    // Opening base_ratio makes it the active tab and puts the protected page in the background. A
    // mark that went to the active tab by mistake would show up on base_ratio.
    openTabs(w, {"base_ratio"});
    w.settle();
    // Reported from the inactive protected page: its own tab is marked.
    QLineEdit *input = inputOf(page, QStringLiteral("warning_configuration"));
    QVERIFY(input);
    // The scope is found from a widget inside the page, so a page's inputs need no knowledge of
    // the tab they belong to.
    QVERIFY(DesktopWorkspaceEditScope::maybeOf(input));
    DesktopWorkspaceEditScope::markChanged(input);
    QVERIFY(state->workspace()->isDirty(QStringLiteral("warning_configuration")));
    QVERIFY(!state->workspace()->isDirty(QStringLiteral("base_ratio")));
    DesktopWorkspaceEditScope::markBusy(input, true);
    QVERIFY(state->workspace()->isBusy(QStringLiteral("warning_configuration")));
    DesktopWorkspaceEditScope::markSaved(input);
    QVERIFY(!state->workspace()->isDirty(QStringLiteral("warning_configuration")));
    // Pages of destinations without protection report nothing.
    DesktopWorkspaceEditScope::markChanged(inputOf(page, QStringLiteral("base_ratio")));
    QVERIFY(!state->workspace()->isDirty(QStringLiteral("base_ratio")));
    QVERIFY(!DesktopWorkspaceEditScope::maybeOf(inputOf(page, QStringLiteral("base_ratio"))));
}

void TestDesktopShellPage::withdrawnFeatureClosesItsTabWithoutAsking()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"base_ratio", "warning_configuration", "base_supplier"});
    DesktopShellState *state = w.state();
    state->openMessages();
    // The order is now base_ratio, warning_configuration, base_supplier, messages. Activating the
    // second tab gives the one about to be withdrawn a neighbour on each side, so the choice of
    // the next active tab can be seen.
    state->activateWorkspaceEntry(*state->workspace()->entryFor(QStringLiteral("warning_configuration")));
    state->workspace()->markDirty(QStringLiteral("warning_configuration"));
    w.settle();
    QCOMPARE(w.router->destination(), D::warningConfiguration);

    // The new grant omits warning_configuration. Its tab has to go although it is dirty, and
    // without a question, because the user no longer has the feature to return to.
    w.grant({QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    w.settle();
    QVERIFY(!openDialog(page->window()));
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio"), QStringLiteral("base_supplier"),
                                      QStringLiteral("desktop_messages")}));
    // The tab to the right of the closed one is active and the router follows.
    QCOMPARE(state->workspace()->activeId(), QStringLiteral("base_supplier"));
    QCOMPARE(w.router->destination(), D::supplier);
    QVERIFY(!page->host()->pageFor(QStringLiteral("warning_configuration")));

    // Nothing visible at all: only the global tabs stay.
    w.world.loadPermissions(w.scope, {});
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("desktop_messages")}));
    QCOMPARE(w.router->destination(), D::messages);
}

void TestDesktopShellPage::reloadingCatalogClosesNothing()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"warning_configuration"});
    DesktopShellState *state = w.state();
    // The busy mark also serves as a witness: a tab that was closed and opened again during the
    // reload would have the right id but would have lost the mark.
    state->workspace()->setBusy(QStringLiteral("warning_configuration"), true);
    w.settle();
    // A forced reload passes through loading and failure; neither is a verdict.
    w.world.permissions->beginLoading(w.scope, w.scope.tenantId());
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("warning_configuration")}));
    // The sidebar switches to its loading state while the tabs stay as they are. An empty catalog
    // during loading must not be read as a withdrawal.
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("desktop-sidebar-loading")));
    w.world.permissions->setFailed(std::make_exception_ptr(StateError(QStringLiteral("offline"))), w.scope,
                                   w.scope.tenantId());
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("warning_configuration")}));
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("desktop-sidebar-failed")));
    // The features arrive again with warning_configuration still among them, so this real verdict
    // has no reason to close the tab either.
    w.grant(ShellPageWorld::defaultFeatures());
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("warning_configuration")}));
    QVERIFY(state->workspace()->isBusy(QStringLiteral("warning_configuration")));
}

void TestDesktopShellPage::accountMenuOpensProfileAndSignsOut()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w);
    QMenu *menu = page->topBar()->accountMenu();
    // The actions are triggered directly, without popping up the menu, so the test needs no open
    // popup or mouse position.
    menu->findChild<QAction *>(QStringLiteral("desktop-account-profile"))->trigger();
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("desktop_profile")}));
    QCOMPARE(w.router->destination(), D::profile);
    QCOMPARE(page->topBar()->inputs().title, QStringLiteral("个人中心"));
    // Index 0 holds the workbench, so the first tab that was opened sits at index 1.
    QCOMPARE(page->tabs()->tabs().at(1).title, QStringLiteral("个人中心"));
    menu->findChild<QAction *>(QStringLiteral("desktop-account-logout"))->trigger();
    QVERIFY(waitUntil([&] { return w.signOuts == 1; }));
}

void TestDesktopShellPage::pendingWorkspaceShowsItsTitle()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w);
    // The entry is built by hand because the test needs a destination for which this class
    // registers no page. The host then has to fall back to a placeholder that carries the entry's
    // title.
    w.state()->openNavigationEntry(DesktopNavigationEntry(QStringLiteral("pending_feature"),
                                                          QStringLiteral("待接入功能"),
                                                          D::avPendingWorkspace),
                                   false);
    w.settle();
    QCOMPARE(w.router->destination(), D::avPendingWorkspace);
    QCOMPARE(page->topBar()->inputs().title, QStringLiteral("待接入功能"));
    auto *placeholder =
        qobject_cast<DesktopPlaceholderPage *>(page->host()->pageFor(QStringLiteral("pending_feature")));
    QVERIFY(placeholder);
    QVERIFY(visibleTexts(placeholder).contains(QStringLiteral("待接入功能")));
    QVERIFY(visibleTexts(placeholder).contains(DesktopPlaceholderPage::noticeText()));
}

void TestDesktopShellPage::newScopeStartsFreshAndOldShellIgnoresEvents()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w, {"base_ratio"});
    DesktopShellState *old = w.state();
    w.settle();
    QVERIFY(old->isCurrent());

    const ManagementDomainScope second =
        w.world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    // The old state stops being current as soon as another user signs in, before a new screen is
    // built.
    QVERIFY(!old->isCurrent());
    // What the root does: reset the router and build a new screen for the new scope.
    w.router->reset();
    // Calls on the outdated state must have no effect. The open tabs, the sidebar and the router
    // are checked for this while w.state() still refers to the old shell.
    old->openNavigationEntry(w.entry(QStringLiteral("base_supplier")));
    old->openProfile();
    old->toggleSidebar();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio")}));
    QVERIFY(!old->sidebarCollapsed());
    QCOMPARE(w.router->destination(), D::workbench);

    // The world's scope is switched and its access data loaded before the page is opened, so the
    // new screen starts from the second user's features.
    w.scope = second;
    w.world.loadAll(second, {QStringLiteral("*:*:*")}, {},
                    AccessWorld::menuGranting(ShellPageWorld::defaultFeatures()));
    DesktopShellPage *fresh = w.open();
    QVERIFY(fresh != page);
    QVERIFY(w.state()->isCurrent());
    // The first user's base_ratio tab must not carry over to the second user.
    QCOMPARE(w.tabIds(), QStringList());
    QCOMPARE(w.router->destination(), D::workbench);
    openTabs(w, {"base_supplier"});
    QCOMPARE(w.router->destination(), D::supplier);
}

void TestDesktopShellPage::collapsingTheSidebar()
{
    ShellPageWorld w;
    DesktopShellPage *page = openShellPage(w);
    auto *toggle = page->findChild<DesktopIconButton *>(QStringLiteral("desktop-shell-nav-toggle"));
    toggle->click();
    w.settle();
    QVERIFY(w.state()->sidebarCollapsed());
    QCOMPARE(page->sidebar()->width(), DesktopSidebar::collapsedWidth);
    // In the collapsed sidebar the item is found without opening its group, unlike in the expanded
    // one, where the group is clicked first.
    QVERIFY(page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-base_ratio")));
    QTest::mouseClick(
        page->findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-base_ratio")),
        Qt::LeftButton);
    w.settle();
    QCOMPARE(w.tabIds(), QStringList({QStringLiteral("base_ratio")}));
    // The toggle is clicked a second time to expand. Reaching the expanded width also proves that
    // picking an item did not expand the sidebar, since this click would then have collapsed it.
    toggle->click();
    w.settle();
    QCOMPARE(page->sidebar()->width(), DesktopSidebar::expandedWidth);
}

APP_TEST_MAIN(TestDesktopShellPage)
#include "test_desktop_shell_page.moc"

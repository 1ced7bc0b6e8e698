/*
 * Builds the shell's main screen and keeps its widgets in step with the shell state. User actions
 * go from the widgets to the state; the state answers with rebuildRequested, and one deferred
 * rebuild reads the state afresh and hands new inputs to the sidebar, top bar, banner, tabs and
 * workspace host. The close hooks run the other way, letting the state ask the page for toasts,
 * confirmation and what a form knows. Two coroutines, for discarding edits and signing out, hold
 * the page weakly because it may be gone when they resume.
 */
#include "shell/main/desktop_shell_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/company/desktop_company_controller.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_banner_card.h"
#include "shell/main/desktop_shell_top_bar.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/main/desktop_workspace_tabs.h"
#include "shell/navigation/desktop_router.h"
#include "shell/pages/desktop_placeholder_page.h"
#include "shell/profile/desktop_profile_page.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace {

QWidget *fallbackView()
{
    auto *label = new QLabel(DesktopDestinationPages::fallbackText());
    label->setObjectName(QStringLiteral("desktop-shell-fallback"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DesktopThemeFonts::font(14));
    return label;
}

// rebuildHost finds the page again through this frame's object name and its first layout item, so
// both must stay as they are. The layout gives the frame ownership of the page.
QWidget *padded(QWidget *page)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("desktop-shell-page-padding"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->addWidget(page);
    return frame;
}

} // namespace

QString DesktopShellPage::closeConfirmationTitle()
{
    return QStringLiteral("关闭未保存的工作区？");
}

// The two lists get separate sentences because their risks differ: titles lose edits for certain,
// maybeSaved may already be stored. Titles A and B are joined as "A、B" before the first sentence;
// with both lists empty the text is empty.
QString DesktopShellPage::closeConfirmationMessage(const QStringList &titles, const QStringList &maybeSaved)
{
    QString text;
    if (!titles.isEmpty()) {
        text = titles.join(QStringLiteral("、")) + QStringLiteral("存在未保存修改，关闭后将丢失这些内容。");
    }
    if (!maybeSaved.isEmpty()) {
        text += maybeSaved.join(QStringLiteral("、")) +
                QStringLiteral(
                    "上次提交的结果未能确认，记录可能已经保存，关闭后请在列表中核对，如未保存需重新填写。");
    }
    return text;
}

// The state comes first because the actions below capture it, and the hooks are set before any
// widget can ask it to close a tab. The first rebuild comes last, when the widgets it fills exist.
DesktopShellPage::DesktopShellPage(DesktopMainScreenArguments arguments, DesktopShellServices services,
                                   QWidget *parent)
    : QWidget(parent)
    , m_state(new DesktopShellState(std::move(arguments), std::move(services), this))
{
    setObjectName(QStringLiteral("desktop-shell-page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DesktopPalette::pageBackground);
    setPalette(palette);

    DesktopShellState *state = m_state;
    DesktopShellState::CloseHooks hooks;
    hooks.refuse = [this](const QString &message) { DesktopToast::showWarning(this, message); };
    // The question stays open across a co_await, so the coroutine gets a weak pointer instead of
    // relying on this.
    hooks.confirmDiscard = [this](QStringList titles, QStringList maybeSaved) {
        return confirmDiscard(QPointer<DesktopShellPage>(this), std::move(titles), std::move(maybeSaved));
    };
    // The hooks are installed before the host is made, so they check it. A tab without an edit
    // scope counts as not maybe saved.
    hooks.maybeSaved = [this](const QString &id) {
        const DesktopWorkspaceEditScope *scope =
            m_host ? DesktopWorkspaceEditScope::maybeOf(m_host->containerFor(id)) : nullptr;
        return scope && scope->maybeSaved();
    };
    hooks.formSaved = [this](const QString &tabId) {
        const QWidget *page = m_host ? m_host->pageFor(tabId) : nullptr;
        // The toast repeats the notice found in the form's own page; without one, nothing is
        // shown.
        if (const std::optional<QString> said = DesktopFormFrame::successNoticeIn(page)) {
            DesktopToast::showSuccess(this, *said);
        }
    };
    m_state->setCloseHooks(std::move(hooks));

    DesktopSidebar::Actions sidebarActions;
    sidebarActions.openEntry = [state](const DesktopNavigationEntry &entry) {
        state->openNavigationEntry(entry);
    };
    sidebarActions.openWorkbench = [state] { state->openWorkbenchFromSidebar(); };
    sidebarActions.openMessages = [state] { state->openMessages(); };
    sidebarActions.refreshCatalog = [state] { state->refreshNavigation(); };
    m_sidebar = new DesktopSidebar(std::move(sidebarActions));

    DesktopShellTopBar::Actions topActions;
    topActions.toggleNavigation = [state] { state->toggleSidebar(); };
    topActions.openMessages = [state] { state->openMessages(); };
    topActions.openProfile = [state] { state->openProfile(); };
    topActions.signOut = [this] {
        // The flag stops a second click from starting another sign-out while the first is waiting.
        // runSignOut handles its own failure, so its task is not awaited.
        if (!m_signingOut && m_state->isCurrent()) {
            runSignOut(QPointer<DesktopShellPage>(this));
        }
    };
    topActions.reloadCompany = [state] { state->reloadCompany(); };
    m_topBar = new DesktopShellTopBar(std::move(topActions));

    DesktopWorkspaceTabs::Actions tabActions;
    tabActions.onSelect = [state](const QString &id) {
        // The home tab has no navigation entry, so it is told apart by its id before the lookup.
        // Any other id without an entry is ignored.
        if (id == DesktopTabIds::workbenchId()) {
            state->openWorkbenchFromTab();
        } else if (const auto entry = state->workspace()->entryFor(id)) {
            state->activateWorkspaceEntry(*entry);
        }
    };
    tabActions.onClose = [state](const QString &id) {
        if (const auto entry = state->workspace()->entryFor(id)) {
            state->closeTab(*entry);
        }
    };
    tabActions.onCloseCommand = [state](const QString &id, DesktopWorkspaceCloseCommand command) {
        ignoringFailure(state->requestClose(id, command));
    };
    m_tabs = new DesktopWorkspaceTabs(std::move(tabActions));
    m_host = new DesktopWorkspaceHost;

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    // Toasts stand in the top bar's middle, over no tab and no field.
    DesktopToast::setBand(m_topBar);
    column->addWidget(m_tabs);
    column->addWidget(m_host, 1);
    row->addLayout(column, 1);
    // The scope wraps the sidebar as well as the workspace, so Escape is handled for the whole
    // body.
    auto *scope = new DesktopShortcutScope(body, [state] { state->handleEscape(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);

    // Starts as a hidden child of the page; rebuild moves it to the window when there is a banner
    // to show.
    m_banner = new DesktopShellBannerCard(this);
    m_banner->hide();
    setDesktopAboveDialogs(m_banner);
    // The window's focus is the application's: a dialog of its own does not take it away.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [state](Qt::ApplicationState now) { state->windowFocusChanged(now == Qt::ApplicationActive); });

    // Connected before the first rebuild, so a change signalled during it is not lost but leads to
    // another one.
    connect(m_state, &DesktopShellState::rebuildRequested, this, &DesktopShellPage::scheduleRebuild);
    rebuild();
}

DesktopShellPage::~DesktopShellPage()
{
    // Done first, so that a focus change during the teardown no longer reaches the state.
    disconnect(qGuiApp, nullptr, this, nullptr);
    // The banner lives on the window, which outlives the page.
    delete m_banner.data();
    // Called here and not left to the deletion of child objects, because the state's hooks capture
    // this page and its members are still alive now.
    m_state->dispose();
}

void DesktopShellPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void DesktopShellPage::placeBanner()
{
    // Because of this check, the card must be shown before it is placed, as rebuild does.
    if (!m_banner->isVisible()) {
        return;
    }
    m_banner->adjustSize();
    // Over the workspace, below the tab strip, and over any dialog of the window.
    QWidget *window = this->window();
    // The card is positioned in window coordinates, since the window is normally its parent; the
    // host's top and the page's right edge are mapped there.
    const QPoint hostTop = m_host->mapTo(window, QPoint(0, 0));
    const int right = mapTo(window, QPoint(width(), 0)).x();
    // Leaves 20 pixels to the right and 12 above: with the page's right edge at 1200 and the
    // host's top at 100, the card ends at 1180 and starts at 112.
    m_banner->move(right - DesktopShellBannerCard::cardWidth - 20, hostTop.y() + 12);
    m_banner->raise();
}

DesktopShellBannerCard *DesktopShellPage::banner() const
{
    return m_banner.data();
}

void DesktopShellPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // As a child of the window the card would stay visible without the page, so it is hidden by
    // hand. The next rebuild with a banner shows it again.
    if (m_banner && m_banner->parentWidget() != this) {
        m_banner->hide();
    }
}

void DesktopShellPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits until the page is shown. Later shows come through here too, so startFirstLoads
    // has to bear repeated calls.
    m_state->startFirstLoads();
}

// Requests that arrive before the timer fires share one rebuild, so a burst of changes costs a
// single pass.
void DesktopShellPage::scheduleRebuild()
{
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    // Rebuilding replaces rows whose click may still be running; after the event it is safe.
    QTimer::singleShot(0, this, [this] {
        // The flag is down if rebuildNow ran in the meantime, and the timer then has nothing left
        // to do.
        if (m_rebuildPending) {
            rebuild();
        }
    });
}

void DesktopShellPage::rebuildNow()
{
    // Runs at once, without the deferral above, so it must not be called from a click handler of a
    // row that the rebuild may replace.
    rebuild();
}

void DesktopShellPage::rebuild()
{
    // Cleared before the work, so a change signalled while rebuilding schedules a new pass instead
    // of being dropped.
    m_rebuildPending = false;
    DesktopShellState *state = m_state;
    DesktopWorkspaceController *workspace = state->workspace();
    const DesktopDestination destination =
        state->router() ? state->router()->destination() : DesktopDestination::workbench;

    DesktopSidebarInputs sidebar;
    sidebar.collapsed = state->sidebarCollapsed();
    sidebar.destination = destination;
    sidebar.activeTabId = workspace->activeId();
    sidebar.selectedByTab = DesktopDestinationPages::isSelectedByTab(destination);
    // After disposal the catalog and the badge counts are not asked, and the sidebar keeps the
    // defaults of a fresh inputs object.
    if (!state->isDisposed()) {
        DesktopNavigationCatalog *catalog = state->navigation();
        sidebar.sections = catalog->sections();
        sidebar.loading = catalog->isLoading();
        sidebar.accessError = catalog->hasAccessError();
        sidebar.waitingCount = state->entryBadgeCount(DesktopSidebar::waitingEntryId);
        sidebar.unreadTotal = state->entryBadgeCount(DesktopSidebar::messagesEntryId);
    }
    m_sidebar->setInputs(sidebar);

    DesktopShellTopBarInputs top;
    top.title = state->currentTitle();
    if (const auto profile = state->userProfile()->profile()) {
        top.avatarUrl = profile->avatar;
    }
    DesktopCompanyController *company = state->company();
    top.companyName = company->companyName();
    top.companyLoading = company->loading();
    top.companyError = company->error();
    // Takes the sidebar's count rather than asking again, so both places show the same number.
    top.unreadTotal = sidebar.unreadTotal;
    m_topBar->setInputs(top);

    const std::optional<DesktopShellBanner> banner = state->isDisposed() ? std::nullopt : state->banner();
    // Without the focus the card is hidden even if a feature still has a banner.
    if (banner && state->windowFocused()) {
        m_banner->setBanner(*banner);
        // The window's dialogs stand over the page: the banner goes to the window to stand over them.
        if (QWidget *window = this->window(); window != this && m_banner->parentWidget() != window) {
            m_banner->setParent(window);
        }
        // setParent hides a widget, so show must follow it, and placeBanner must follow show
        // because it skips a hidden card.
        m_banner->show();
        placeBanner();
    } else {
        m_banner->hide();
    }

    QList<DesktopWorkspaceTab> tabs;
    const QString workbenchId = DesktopTabIds::workbenchId();
    // The home tab is not among the workspace's tabs, so it is added by hand, first in the strip
    // and never marked dirty.
    tabs.append({workbenchId, QStringLiteral("首页"), workspace->activeId() == workbenchId, false, false});
    for (const DesktopNavigationEntry &entry : workspace->tabs()) {
        tabs.append({entry.id(), entry.title(), entry.id() == workspace->activeId(), true,
                     workspace->isDirty(entry.id())});
    }
    m_tabs->setTabs(tabs);

    rebuildHost();
}

// Describes the page to show as an update: which tab it belongs to, an identity string, and
// callbacks to build or refresh it. The page itself is made only when the build callback runs.
void DesktopShellPage::rebuildHost()
{
    DesktopShellState *state = m_state;
    DesktopWorkspaceController *workspace = state->workspace();
    const DesktopDestination destination =
        state->router() ? state->router()->destination() : DesktopDestination::workbench;
    const std::optional<DesktopNavigationEntry> active = workspace->activeEntry();
    QString title;
    if (!active) {
        title = QStringLiteral("首页");
    } else if (destination == DesktopDestination::avPendingWorkspace) {
        // Here the entry's title is used even when it is empty; other destinations fall back to
        // their own title.
        title = active->title();
    } else {
        title = active->title().isEmpty() ? desktopDestinationTitle(destination) : active->title();
    }

    DesktopDestinationPageRequest request;
    request.state = state;
    request.destination = destination;
    request.entry = active;
    request.title = title;
    request.closeActiveWorkspace = [state] { state->closeActiveWorkspace(); };
    const DesktopDestinationPageFactory *factory = DesktopDestinationPages::find(destination);
    // The disposed check comes first so that the access question does not reach the catalog after
    // disposal.
    const bool mismatch =
        !state->isDisposed() &&
        DesktopDestinationPages::isDomainMismatch(destination, state->isAv(), [state](const QString &code) {
            return state->navigation()->canEnterFeature(code);
        });

    DesktopWorkspaceHost::Update update;
    update.activeId = workspace->activeId();
    update.workspaceIds = workspace->workspaceIds();
    // A destination numbered 3 with title X gives "3|X", or "3|fallback" on a mismatch, so the
    // identity changes when access to the page is gained or lost.
    QString identity = QString::number(int(destination)) + QLatin1Char('|') +
                       (mismatch ? QStringLiteral("fallback") : title);
    // A factory may name its own identity in place of the title, for pages that depend on
    // something else. A mismatch keeps the fallback identity, matching what build makes.
    if (factory && factory->identity && !mismatch) {
        identity = QString::number(int(destination)) + QLatin1Char('|') + factory->identity(request);
    }
    update.identity = identity;
    // Captures by value because it may run after this function has returned. The mismatch is
    // tested first, so a page that must not be shown is not even created.
    update.build = [this, destination, title, request, factory, mismatch]() -> QWidget * {
        QWidget *page = nullptr;
        if (mismatch) {
            page = fallbackView();
        } else if (factory && factory->create) {
            page = factory->create(request);
        } else if (destination == DesktopDestination::profile) {
            page = new DesktopProfilePage(m_state->userProfile());
        }
        // Covers destinations without a factory as well as a factory that returns null.
        if (!page) {
            page = new DesktopPlaceholderPage(title);
        }
        return DesktopDestinationPages::isUnpadded(destination) ? page : padded(page);
    };
    if (factory && factory->refresh && !mismatch) {
        update.refresh = [factory, request](QWidget *page) {
            // The page may stand in the shell's padding frame.
            QWidget *inner = page;
            if (page->objectName() == QLatin1String("desktop-shell-page-padding") && page->layout() &&
                page->layout()->count() > 0) {
                // padded() puts the real page in the frame's first layout item; the factory must
                // get that page, not the frame around it.
                inner = page->layout()->itemAt(0)->widget();
            }
            factory->refresh(inner, request);
        };
    }
    update.protectedPage = isProtectedWorkspace(destination);
    // The callbacks live on in the host's update, so they hold the controller weakly and do
    // nothing once it is gone.
    QPointer<DesktopWorkspaceController> controller(workspace);
    update.markDirty = [controller](const QString &id) {
        if (controller) {
            controller->markDirty(id);
        }
    };
    update.markSaved = [controller](const QString &id) {
        if (controller) {
            controller->markSaved(id);
        }
    };
    update.setBusy = [controller](const QString &id, bool busy) {
        if (controller) {
            controller->setBusy(id, busy);
        }
    };
    m_host->update(update);
}

// Takes its arguments by value, so the coroutine owns them while it waits. A page that is already
// gone counts as a refusal, which discards nothing.
QCoro::Task<bool> DesktopShellPage::confirmDiscard(QPointer<DesktopShellPage> self, QStringList titles,
                                                   QStringList maybeSaved)
{
    if (!self) {
        co_return false;
    }
    const QString text = closeConfirmationMessage(titles, maybeSaved);
    const bool onlyMaybeSaved = titles.isEmpty();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [text, onlyMaybeSaved](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(closeConfirmationTitle(), DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("desktop-close-confirmation"));
        dialog->setDialogWidth(480);
        dialog->setMessage(text);
        // Only tabs whose record may already be stored: closing gives up nothing that is sure to be lost.
        dialog->setConfirmLabel(onlyMaybeSaved ? QStringLiteral("关闭") : QStringLiteral("放弃修改并关闭"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(self.data(), build);
    const std::optional<bool> answer = co_await shown;
    // A dialog closed without an answer counts as no, so the edits are kept.
    co_return answer.value_or(false);
}

QCoro::Task<void> DesktopShellPage::runSignOut(QPointer<DesktopShellPage> self)
{
    // Set before the first co_await, so the click guard already holds when control returns to the
    // caller, which passes a live page.
    self->m_signingOut = true;
    QString failure;
    try {
        co_await self->m_state->signOut();
    } catch (...) {
        failure = AppError::messageOf(std::current_exception());
    }
    // A completed sign-out replaces this screen before it resumes.
    if (!self) {
        co_return;
    }
    // Lowered again while the page still stands, so that the user can retry after a failure.
    self->m_signingOut = false;
    if (!failure.isEmpty()) {
        DesktopToast::showError(self, failure);
    }
}

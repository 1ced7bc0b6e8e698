/*
 * Shows the tasks waiting for the user as cards under a set of filters. The inputs and the time
 * scope live in the page, while rows, paging and the loading state come from the inbox controller.
 * Searching, resetting and paging only send a request to the controller; its changed signal then
 * runs rebuild, which sets the filters' enabled state and has the list frame make new cards. A
 * card is fixed once built, so a new state of a task or of the busy test shows through new cards.
 */
#include "features/approvals/pages/desktop_waiting_tasks_page.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_task_list_frame.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString waitKey = DesktopApprovalInboxController::waitKey;

} // namespace

// Builds the whole card from the task: an avatar, a column of text lines and an action row, which
// setParts then arranges. The task is copied into the card and into each handler, so a click acts
// on the task as it was when the card was built.
WaitingCard::WaitingCard(const DesktopApprovalTask &task, bool busy, bool selected,
                         const DesktopWaitingTasksPageActions &actions, QWidget *parent)
    : DesktopApprovalTaskCardSurface(parent)
    , m_task(task)
    , m_busy(busy)
{
    setObjectName(QStringLiteral("waiting-card-") + task.id);
    setSelected(selected);
    // An empty applicant has no first character, so the avatar falls back to "审".
    const QString applicantInitial = desktopApprovalFirstCharacter(task.applicant);
    auto *avatar = new DesktopApprovalTaskAvatar(
        applicantInitial.isEmpty() ? QStringLiteral("审") : applicantInitial, false);
    avatar->setObjectName(QStringLiteral("waiting-card-avatar"));

    // The handlers run long after this constructor returns, so they hold copies of the callbacks
    // and not the `actions` reference.
    const auto open = actions.open;
    const auto approve = actions.approve;
    const auto reject = actions.reject;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new DesktopApprovalCardTitle(
        task.cardTitle(),
        [open, task] {
            // Calling an empty std::function throws, so a callback the workspace left unset makes
            // the click do nothing.
            if (open) {
                open(task, false);
            }
        },
        false);
    title->setObjectName(QStringLiteral("waiting-card-title"));
    column->addWidget(title);

    column->addWidget(desktopApprovalCardFactLine(
        {desktopApprovalCardLine(QStringLiteral("提交人：") + task.applicant,
                                 QStringLiteral("waiting-card-applicant")),
         desktopApprovalCardLine(QStringLiteral("到达时间：") +
                                     (task.timeText.isEmpty() ? QStringLiteral("-") : task.timeText),
                                 QStringLiteral("waiting-card-time"))}));

    const QString node = task.currentNode.value_or(QString());
    // A missing node leaves its line out altogether, unlike a missing time, which is shown as "-".
    if (!node.isEmpty()) {
        column->addWidget(desktopApprovalCardLine(QStringLiteral("当前节点：") + node,
                                                  QStringLiteral("waiting-card-node")));
    }

    DesktopApprovalSummaryFields::Options options;
    options.cellWidth = 150;
    options.compactRightGap = 64;
    DesktopApprovalSummaryFields *summary =
        desktopApprovalAddCardSummary(column, task.summaryFields.mid(0, shownSummaryFields), options,
                                      QStringLiteral("waiting-card-summary"));

    auto *actionBox = new QWidget;
    actionBox->setObjectName(QStringLiteral("waiting-card-actions"));
    auto *row = new QHBoxLayout(actionBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *detail = new DesktopPlainButton(QStringLiteral("详情"), DesktopPlainButtonTone::Primary);
    detail->setObjectName(QStringLiteral("waiting-card-detail"));
    detail->setIconName(QStringLiteral("visibility"));
    auto *pass = new DesktopButton(QStringLiteral("通过"), DesktopButton::Variant::Filled);
    pass->setObjectName(QStringLiteral("waiting-card-approve"));
    pass->setIconName(QStringLiteral("check"));
    pass->setToneColor(DesktopPalette::success);
    pass->setMinimumButtonSize(QSize(80, 32));
    pass->setRadius(6);
    auto *back = new DesktopPlainButton(QStringLiteral("驳回"), DesktopPlainButtonTone::Danger);
    back->setObjectName(QStringLiteral("waiting-card-reject"));
    back->setIconName(QStringLiteral("close"));
    // While busy the three buttons get no handler. The title keeps its own, so the task can still
    // be opened during a quick action.
    if (!busy) {
        detail->setOnPressed([open, task] {
            if (open) {
                open(task, false);
            }
        });
        pass->setOnPressed([approve, task] {
            if (approve) {
                approve(task);
            }
        });
        back->setOnPressed([reject, task] {
            if (reject) {
                reject(task);
            }
        });
    }
    row->addWidget(detail);
    row->addWidget(pass);
    row->addWidget(back);

    // The test is strict: a card 799 wide is compact, one 800 wide is not.
    setParts(avatar, body, actionBox, [](const QWidget *card) { return card->width() < compactBelow; });
    fitWhenCompact(summary);
}

// Builds the filters and the frame, takes over the stored filter texts, shows what the controller
// already holds and then asks it for a fresh load.
DesktopWaitingTasksPage::DesktopWaitingTasksPage(DesktopApprovalInboxController *inbox,
                                                 DesktopWaitingTasksPageActions actions, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_actions(std::move(actions))
    , m_scope(DesktopTimeScope::modeAll)
{
    setObjectName(QStringLiteral("desktop-waiting-tasks-page"));
    // The four text filters share this one search, which reads all the inputs together and not
    // just the one submitted.
    const auto submit = [this] { search(); };
    m_scopeFilter = desktopApprovalTimeScopeFilter(
        QStringLiteral("到达时间"), m_scope,
        [this](const DesktopTimeScope &scope) { changeTimeScope(scope); },
        QStringLiteral("waiting-tasks-time-scope"));
    m_applicant = desktopApprovalTextFilter(QStringLiteral("申请人"), QStringLiteral("请输入申请人"),
                                            QStringLiteral("waiting-tasks-applicant"), submit);
    m_node = desktopApprovalTextFilter(QStringLiteral("当前节点"), QStringLiteral("请输入当前节点"),
                                       QStringLiteral("waiting-tasks-node"), submit);
    m_flow = desktopApprovalTextFilter(QStringLiteral("流程定义名称"), QStringLiteral("请输入流程定义名称"),
                                       QStringLiteral("waiting-tasks-flow"), submit);
    m_keyword = desktopApprovalTextFilter(QStringLiteral("业务关键词"), QStringLiteral("请输入业务关键词"),
                                          QStringLiteral("waiting-tasks-keyword"), submit);
    m_filterActions = new DesktopFilterActions;
    m_filterActions->searchButton()->setObjectName(QStringLiteral("waiting-tasks-search"));
    m_filterActions->resetButton()->setObjectName(QStringLiteral("waiting-tasks-reset"));

    QWidget *filters =
        desktopApprovalFilterColumn(m_scopeFilter, {m_applicant, m_node, m_flow, m_keyword, m_filterActions});
    m_frame = new DesktopApprovalTaskListFrame(QStringLiteral("waiting-tasks"), filters, false);
    m_frame->setOnFind([this] { m_frame->setFiltersShown(true); });
    m_frame->setOnPageChanged([this](int page, int pageSize) { changePage(page, pageSize); });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    if (m_inbox) {
        // The controller outlives a closed page with its applied filter, so the texts are put back
        // before the first rebuild and the inputs match the list.
        const DesktopApprovalFilter stored = m_inbox->waitingFilter();
        m_applicant->setText(stored.applicant);
        m_node->setText(stored.nodeName);
        m_flow->setText(stored.flowName);
        m_keyword->setText(stored.keyword);
        // With the page as receiver, Qt drops the connection when either side is destroyed.
        connect(m_inbox, &ChangeNotifier::changed, this, &DesktopWaitingTasksPage::rebuild);
    }
    rebuild();
    // The load starts from the event loop, after the constructor has returned. The page as context
    // cancels it if the page is destroyed first, and the controller is tested again because it may
    // have gone in between.
    QTimer::singleShot(0, this, [this] {
        if (m_inbox) {
            ignoringFailure(m_inbox->loadWaiting());
        }
    });
}

DesktopWaitingTasksPage::~DesktopWaitingTasksPage() = default;

QList<WaitingCard *> DesktopWaitingTasksPage::cards() const
{
    return m_frame->cardsOf<WaitingCard>();
}

void DesktopWaitingTasksPage::setSelectedTaskId(const std::optional<QString> &id)
{
    // The frame's answer decides whether the cards are built again, which is how the mark moves,
    // as a card takes its selected state only in its constructor.
    if (m_frame->setSelectedTaskId(id)) {
        rebuild();
    }
}

void DesktopWaitingTasksPage::rebuild()
{
    // Without a controller the page keeps what it last showed.
    if (!m_inbox) {
        return;
    }
    const bool loading = m_inbox->isLoadingOf(waitKey);
    desktopApprovalSetFiltersEnabled(
        !loading, m_scopeFilter, {m_applicant, m_node, m_flow, m_keyword}, m_filterActions,
        [this] { search(); }, [this] { reset(); });
    // The card builder captures a copy of the actions, so it does not reach back into the page.
    const DesktopWaitingTasksPageActions actions = m_actions;
    m_frame->showList(m_inbox, waitKey, loading, m_inbox->waitingPage(), m_inbox->waitingPageSize(),
                      QStringLiteral("暂无待办任务"),
                      [actions](const DesktopApprovalTask &task, bool selected) -> QWidget * {
                          // An unset busy test counts as not busy. The answer is stored in the
                          // card, so whoever changes it has to call rebuild for the buttons to
                          // follow.
                          const bool busy = actions.isQuickActionBusy && actions.isQuickActionBusy(task);
                          return new WaitingCard(task, busy, selected, actions);
                      });
}

// Collects the filter from the inputs as they stand, with outer spaces removed from the texts and
// the times taken from m_scope.
DesktopApprovalFilter DesktopWaitingTasksPage::draftFilter() const
{
    DesktopApprovalFilter filter;
    filter.applicant = m_applicant->text().trimmed();
    filter.nodeName = m_node->text().trimmed();
    filter.flowName = m_flow->text().trimmed();
    filter.keyword = m_keyword->text().trimmed();
    desktopApprovalFillTimes(filter, m_scope);
    return filter;
}

void DesktopWaitingTasksPage::search()
{
    if (!m_inbox) {
        return;
    }
    m_frame->scrollToTop();
    ignoringFailure(m_inbox->applyWaitingFilter(draftFilter()));
}

void DesktopWaitingTasksPage::reset()
{
    if (!m_inbox) {
        return;
    }
    // The inputs are emptied as well as the applied filter; otherwise the next search would read
    // the old texts back in.
    desktopApprovalClearFilters(m_scope, m_scopeFilter, {m_applicant, m_node, m_flow, m_keyword});
    m_frame->scrollToTop();
    ignoringFailure(m_inbox->applyWaitingFilter(DesktopApprovalFilter()));
}

void DesktopWaitingTasksPage::changeTimeScope(const DesktopTimeScope &scope)
{
    // The scope has to be stored before the search, because draftFilter reads m_scope and not the
    // filter widget.
    m_scope = scope;
    m_scopeFilter->setScope(scope);
    search();
}

void DesktopWaitingTasksPage::changePage(int page, int pageSize)
{
    if (m_inbox) {
        ignoringFailure(m_inbox->setWaitingPage(page, pageSize));
    }
}

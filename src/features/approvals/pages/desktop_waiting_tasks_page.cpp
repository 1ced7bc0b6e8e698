#include "features/approvals/pages/desktop_waiting_tasks_page.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_task_list_frame.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString waitKey = DesktopApprovalInboxController::waitKey;

} // namespace

WaitingCard::WaitingCard(const DesktopApprovalTask &task, bool busy, bool selected,
                         const DesktopWaitingTasksPageActions &actions, QWidget *parent)
    : DesktopApprovalTaskCardSurface(parent)
    , m_task(task)
    , m_busy(busy)
{
    setObjectName(QStringLiteral("waiting-card-") + task.id);
    setSelected(selected);
    const QString applicantInitial = desktopApprovalFirstCharacter(task.applicant);
    auto *avatar = new DesktopApprovalTaskAvatar(
        applicantInitial.isEmpty() ? QStringLiteral("审") : applicantInitial, false);
    avatar->setObjectName(QStringLiteral("waiting-card-avatar"));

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
            if (open) {
                open(task, false);
            }
        },
        false);
    title->setObjectName(QStringLiteral("waiting-card-title"));
    column->addWidget(title);

    auto *meta = new QWidget;
    auto *metaFlow = new DesktopFlowLayout(meta, 20, 4);
    metaFlow->addWidget(desktopApprovalCardLine(QStringLiteral("提交人：") + task.applicant,
                                                QStringLiteral("waiting-card-applicant")));
    metaFlow->addWidget(desktopApprovalCardLine(
        QStringLiteral("到达时间：") + (task.timeText.isEmpty() ? QStringLiteral("-") : task.timeText),
        QStringLiteral("waiting-card-time")));
    column->addWidget(meta);

    const QString node = task.currentNode.value_or(QString());
    if (!node.isEmpty()) {
        column->addWidget(desktopApprovalCardLine(QStringLiteral("当前节点：") + node,
                                                  QStringLiteral("waiting-card-node")));
    }

    DesktopApprovalSummaryFields *summary = nullptr;
    if (!task.summaryFields.isEmpty()) {
        DesktopApprovalSummaryFields::Options options;
        options.cellWidth = 150;
        options.compactRightGap = 64;
        summary = new DesktopApprovalSummaryFields(task.summaryFields.mid(0, shownSummaryFields), options);
        summary->setObjectName(QStringLiteral("waiting-card-summary"));
        column->addWidget(summary);
    }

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

    setParts(avatar, body, actionBox, [](const QWidget *card) { return card->width() < compactBelow; });
    if (summary) {
        summary->setCompact(isCompact());
        connect(this, &DesktopApprovalTaskCardSurface::compactChanged, summary,
                &DesktopApprovalSummaryFields::setCompact);
    }
}

DesktopWaitingTasksPage::DesktopWaitingTasksPage(DesktopApprovalInboxController *inbox,
                                                 DesktopWaitingTasksPageActions actions, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_actions(std::move(actions))
    , m_scope(DesktopTimeScope::modeAll)
{
    setObjectName(QStringLiteral("desktop-waiting-tasks-page"));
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

    auto *filters = new QWidget;
    auto *filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(16);
    filterColumn->addWidget(m_scopeFilter);
    filterColumn->addWidget(new DesktopFilterRow({m_applicant, m_node, m_flow, m_keyword, m_filterActions}));

    m_frame = new DesktopApprovalTaskListFrame(QStringLiteral("waiting-tasks"), filters, false);
    m_frame->setOnFind([this] { m_frame->setFiltersShown(true); });
    m_frame->pagination()->setOnChanged([this](int page, int pageSize) { changePage(page, pageSize); });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    if (m_inbox) {
        const DesktopApprovalFilter stored = m_inbox->waitingFilter();
        m_applicant->setText(stored.applicant);
        m_node->setText(stored.nodeName);
        m_flow->setText(stored.flowName);
        m_keyword->setText(stored.keyword);
        connect(m_inbox, &ChangeNotifier::changed, this, &DesktopWaitingTasksPage::rebuild);
    }
    rebuild();
    QTimer::singleShot(0, this, [this] {
        if (m_inbox) {
            ignoringFailure(m_inbox->loadWaiting());
        }
    });
}

DesktopWaitingTasksPage::~DesktopWaitingTasksPage() = default;

QList<WaitingCard *> DesktopWaitingTasksPage::cards() const
{
    QList<WaitingCard *> cards;
    for (QWidget *card : m_frame->cards()) {
        if (auto *waiting = qobject_cast<WaitingCard *>(card)) {
            cards.append(waiting);
        }
    }
    return cards;
}

void DesktopWaitingTasksPage::setSelectedTaskId(const std::optional<QString> &id)
{
    if (m_selectedTaskId == id) {
        return;
    }
    m_selectedTaskId = id;
    rebuild();
}

void DesktopWaitingTasksPage::rebuild()
{
    if (!m_inbox) {
        return;
    }
    const bool loading = m_inbox->isLoadingOf(waitKey);
    const std::optional<QString> error = m_inbox->errorOf(waitKey);
    m_scopeFilter->setFilterEnabled(!loading);
    for (DesktopTextFilter *filter : {m_applicant, m_node, m_flow, m_keyword}) {
        filter->setFilterEnabled(!loading);
    }
    m_filterActions->setOnSearch(loading ? std::function<void()>() : [this] { search(); });
    m_filterActions->setOnReset(loading ? std::function<void()>() : [this] { reset(); });
    QPointer<DesktopApprovalInboxController> inbox = m_inbox;
    const std::function<void()> refresh = [inbox] {
        if (inbox) {
            ignoringFailure(inbox->refresh(waitKey));
        }
    };
    m_frame->setOnRefresh(loading ? std::function<void()>() : refresh);

    const QList<DesktopApprovalTask> tasks = m_inbox->tasksOf(waitKey);
    if (loading) {
        m_frame->showLoading();
    } else if (error) {
        m_frame->showError(*error, refresh);
    } else if (!tasks.isEmpty()) {
        QList<QWidget *> cards;
        for (const DesktopApprovalTask &task : tasks) {
            const bool busy = m_actions.isQuickActionBusy && m_actions.isQuickActionBusy(task);
            cards.append(new WaitingCard(task, busy, m_selectedTaskId == task.id, m_actions));
        }
        m_frame->showCards(cards);
    } else {
        m_frame->showEmpty(QStringLiteral("暂无待办任务"));
    }

    DesktopTablePagination *pagination = m_frame->pagination();
    pagination->setState(m_inbox->waitingPage(), m_inbox->waitingPageSize(), m_inbox->totalOf(waitKey));
    pagination->setLoading(loading);
    pagination->setControlsEnabled(!error);
}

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
    for (DesktopTextFilter *filter : {m_applicant, m_node, m_flow, m_keyword}) {
        filter->setText(QString());
    }
    m_scope = DesktopTimeScope(DesktopTimeScope::modeAll);
    m_scopeFilter->setScope(m_scope);
    ignoringFailure(m_inbox->applyWaitingFilter(DesktopApprovalFilter()));
}

void DesktopWaitingTasksPage::changeTimeScope(const DesktopTimeScope &scope)
{
    m_scope = scope;
    m_scopeFilter->setScope(scope);
    search();
}

void DesktopWaitingTasksPage::changePage(int page, int pageSize)
{
    if (!m_inbox) {
        return;
    }
    m_frame->scrollToTop();
    ignoringFailure(m_inbox->setWaitingPage(page, pageSize));
}

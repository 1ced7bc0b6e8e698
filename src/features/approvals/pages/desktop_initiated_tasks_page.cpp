/*
 * Shows one inbox list as cards with filters, paging and per-task actions, and confirms a cancel
 * or delete in a modal dialog. The controller holds the tasks, the stored filter and the page
 * numbers; the page sends it requests and redraws whenever it signals a change. A cancel or delete
 * runs from a card button through change() into the dialog, which awaits the controller call and
 * closes with true on success or stays open with an error text. Page, controller and dialog can
 * each disappear while a coroutine is suspended, so weak pointers are tested after a wait.
 */
#include "features/approvals/pages/desktop_initiated_tasks_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/approvals/pages/desktop_approval_task_list_frame.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString mineKey = DesktopApprovalInboxController::mineKey;

QLabel *statusCaption(const QString &text)
{
    auto *caption = new QLabel(text);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(DesktopThemeFonts::font(12));
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    caption->setPalette(palette);
    return caption;
}

} // namespace

// The card takes its state once, at construction: a changed task, busy flag or selection shows up
// because the page builds a new card. A completed task mutes the surface, the avatar and the title
// together.
InitiatedTaskCard::InitiatedTaskCard(const DesktopApprovalTask &task, QWidget *actionRow,
                                     std::function<void()> open, bool busy, bool selected, QWidget *parent)
    : DesktopApprovalTaskCardSurface(parent)
    , m_task(task)
{
    setObjectName(QStringLiteral("initiated-card-") + task.id);
    setHoverLift(true);
    const bool muted = task.isCompleted();
    setMuted(muted);
    setSelected(selected);
    // An applicant without a first character, such as an empty name, gets the fixed character 审,
    // so the avatar is not blank.
    const QString initial = desktopApprovalFirstCharacter(task.applicant);
    auto *avatar = new DesktopApprovalTaskAvatar(initial.isEmpty() ? QStringLiteral("审") : initial, muted);
    avatar->setObjectName(QStringLiteral("initiated-card-avatar"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The open callback is moved into the title, so the parameter must not be used after this
    // statement.
    auto *title = new DesktopApprovalCardTitle(task.cardTitle(), std::move(open), muted);
    title->setObjectName(QStringLiteral("initiated-card-title"));
    // While the list is busy the title is disabled, matching the action buttons, which then carry
    // no handler.
    title->setEnabled(!busy);
    column->addWidget(title);

    // An empty start time is written as "-", so the label still has something after it.
    column->addWidget(desktopApprovalCardFactLine(
        {desktopApprovalCardLine(QStringLiteral("提交人：") + task.applicant,
                                 QStringLiteral("initiated-card-applicant")),
         desktopApprovalCardLine(QStringLiteral("发起时间：") +
                                     (task.timeText.isEmpty() ? QStringLiteral("-") : task.timeText),
                                 QStringLiteral("initiated-card-time"))}));

    // Stays empty unless the flow is waiting, since a current node and handlers are shown for that
    // status alone. The empty list is still passed to fitWhenCompact below.
    QList<DesktopElidedLabel *> progress;
    if (task.source.flowStatus == QStringLiteral("waiting")) {
        progress = desktopApprovalAddCardProgress(
            column, QStringLiteral("initiated-card-progress"),
            {{QStringLiteral("当前节点："), task.currentNode.value_or(QString()),
              QStringLiteral("initiated-card-node")},
             {QStringLiteral("当前办理人："), task.currentApprovers,
              QStringLiteral("initiated-card-approvers")}});
    }
    DesktopApprovalSummaryFields *summary =
        desktopApprovalAddCardSummary(column, task.summaryFields, DesktopApprovalSummaryFields::everyFact(),
                                      QStringLiteral("initiated-card-summary"));

    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("initiated-card-status"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    statusRow->addWidget(statusCaption(QStringLiteral("整单状态：")));
    // The tone follows the raw status code, while the text prefers the flow's own label and falls
    // back to the task's statusLabel. A missing code becomes an empty string for the tone lookup.
    const QString flowStatus = task.source.flowStatus.value_or(QString());
    const QString label = task.source.flowStatusLabel.value_or(task.statusLabel);
    auto *tag = DesktopTag::web(label, desktopApprovalFlowStatusTone(flowStatus), true);
    tag->setObjectName(QStringLiteral("initiated-card-flow-status"));
    statusRow->addWidget(tag);
    statusRow->addStretch(1);
    column->addWidget(status);

    // The rule is handed over as a function pointer, so the surface can evaluate it for the card
    // without knowing this class.
    setParts(avatar, body, actionRow, &InitiatedTaskCard::compactRule);
    fitWhenCompact(summary, progress);
}

// Either limit is enough to make the card compact. The window limit is inclusive and the card
// limit exclusive: a window exactly compactWindowWidth wide counts, a card exactly compactBelow
// wide does not. A card without a parent is its own window(), so the window test is skipped for it
// and its own width decides.
bool InitiatedTaskCard::compactRule(const QWidget *card)
{
    const QWidget *window = card->window();
    return (window && window != card && window->width() <= compactWindowWidth) ||
           card->width() < compactBelow;
}

// The dialog runs the operation itself instead of just reporting a choice, so a failure can be
// shown in place and tried again. errorText turns the caught exception into the message and may be
// empty.
DesktopInitiatedTaskConfirmDialog::DesktopInitiatedTaskConfirmDialog(bool isDelete, Operation operation,
                                                                     ErrorText errorText,
                                                                     DesktopModalRoute *route,
                                                                     QWidget *parent)
    : QWidget(parent)
    , m_operation(std::move(operation))
    , m_errorText(std::move(errorText))
    , m_route(route)
{
    setObjectName(QStringLiteral("initiated-task-confirm-dialog"));
    m_dialog = new DesktopModalDialog(isDelete ? QStringLiteral("确认删除") : QStringLiteral("确认撤销"),
                                      DesktopModalPresentation::Confirmation, this);
    m_dialog->setObjectName(QStringLiteral("initiated-task-confirm"));
    m_dialog->setConfirmLabel(QStringLiteral("确定"));
    m_dialog->setTone(DesktopModalActionTone::Danger);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *text =
        new QLabel(isDelete ? QStringLiteral("是否确认删除？") : QStringLiteral("是否确认撤销当前单据？"));
    text->setObjectName(QStringLiteral("initiated-task-confirm-text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(DesktopThemeFonts::font(14));
    column->addWidget(text);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("initiated-task-confirm-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(DesktopThemeFonts::font(13));
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errorLabel->setPalette(palette);
    // Hidden until refresh() finds an error, so the first display shows just the question.
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    m_dialog->setContent(content);

    m_dialog->setOnConfirm([this] { submit(); });
    // Cancel is ignored while the operation runs, so the dialog stays to report the outcome. After
    // a failure m_submitting is false again and cancel works. This path passes no true to the
    // route, which is how change() tells it from a success.
    m_dialog->setOnCancel([this] {
        if (!m_submitting && m_route) {
            m_route->close();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);
}

// Repeated presses during a run are dropped by the flag. The flag, the cleared error and the
// refresh must come before run(), because a QCoro task starts executing at the call: an operation
// that fails without suspending has already reset the flag when run() returns, and setting it
// afterwards would leave the dialog locked.
void DesktopInitiatedTaskConfirmDialog::submit()
{
    if (m_submitting) {
        return;
    }
    m_submitting = true;
    m_error.reset();
    refresh();
    ignoringFailure(run(this));
}

// Static, with a weak pointer, because the dialog may be destroyed while the operation is awaited.
// The pointer is used unchecked up to the first co_await, which is valid since submit() passes a
// live this.
QCoro::Task<void> DesktopInitiatedTaskConfirmDialog::run(QPointer<DesktopInitiatedTaskConfirmDialog> self)
{
    // Copied into the coroutine frame, so the callable and its captures outlive the dialog if that
    // goes away during the wait.
    const Operation operation = self->m_operation;
    // The exception is kept rather than handled in the catch block, so success and failure both
    // pass the same check of self before any member is touched.
    std::exception_ptr failure;
    try {
        if (operation) {
            co_await operation();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // An empty operation also counts as success. m_submitting is left true here, so a press
    // arriving while the route closes cannot start a second run.
    if (!failure) {
        if (self->m_route) {
            self->m_route->closeWith(true);
        }
        co_return;
    }
    // Unlocking before refresh() makes the buttons usable for another attempt while the message is
    // visible. The fixed text applies when no errorText was supplied.
    self->m_submitting = false;
    self->m_error = self->m_errorText ? self->m_errorText(failure) : QStringLiteral("操作失败，请重试");
    self->refresh();
}

// Derives the whole visible state from m_submitting and m_error, so callers set those first and
// then call this. With no error the label is emptied and hidden.
void DesktopInitiatedTaskConfirmDialog::refresh()
{
    m_dialog->setBusy(m_submitting);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

// The scope starts as "all" and is replaced by the controller's stored one before the time filter
// is built, because that widget receives its starting scope at construction. A page created
// without a controller still has its controls, but search, reset, paging and rebuild do nothing.
DesktopInitiatedTasksPage::DesktopInitiatedTasksPage(DesktopApprovalInboxController *inbox,
                                                     DesktopInitiatedTasksPageActions actions,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_actions(std::move(actions))
    , m_scope(DesktopTimeScope::modeAll)
{
    setObjectName(QStringLiteral("desktop-initiated-tasks-page"));
    const auto submit = [this] { search(); };
    if (m_inbox) {
        m_scope = desktopApprovalScopeOfFilter(m_inbox->mineFilter());
    }
    m_scopeFilter = desktopApprovalTimeScopeFilter(
        QStringLiteral("发起时间"), m_scope,
        [this](const DesktopTimeScope &scope) { changeTimeScope(scope); },
        QStringLiteral("initiated-tasks-time-scope"));
    m_flow = desktopApprovalTextFilter(QStringLiteral("流程定义名称"), QStringLiteral("请输入流程定义名称"),
                                       QStringLiteral("initiated-tasks-flow"), submit);
    m_keyword = desktopApprovalTextFilter(QStringLiteral("业务关键词"),
                                          QStringLiteral("请输入项目名称、客户、收款人或业务标题"),
                                          QStringLiteral("initiated-tasks-keyword"), submit, 330);
    m_filterActions = new DesktopFilterActions;
    m_filterActions->searchButton()->setObjectName(QStringLiteral("initiated-tasks-search"));
    m_filterActions->resetButton()->setObjectName(QStringLiteral("initiated-tasks-reset"));

    QWidget *filters = desktopApprovalFilterColumn(m_scopeFilter, {m_flow, m_keyword, m_filterActions});
    m_frame = new DesktopApprovalTaskListFrame(QStringLiteral("initiated-tasks"), filters, true);
    m_frame->setOnFind([this] { find(); });
    m_frame->setOnPageChanged([this](int page, int pageSize) { changePage(page, pageSize); });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    // The stored texts go back into the inputs, so a reopened page shows the filter the controller
    // is still applying.
    if (m_inbox) {
        const DesktopApprovalFilter stored = m_inbox->mineFilter();
        m_flow->setText(stored.flowName);
        m_keyword->setText(stored.keyword);
        connect(m_inbox, &ChangeNotifier::changed, this, &DesktopInitiatedTasksPage::rebuild);
    }
    // Draws what the controller already holds, before the load below has run.
    rebuild();
    // The load waits for the event loop, so a change signal it causes finds a fully constructed
    // page. Using this as context drops the call if the page is destroyed first, and the
    // controller is tested again because it may have gone in between.
    QTimer::singleShot(0, this, [this] {
        if (m_inbox) {
            ignoringFailure(m_inbox->load(mineKey));
        }
    });
}

DesktopInitiatedTasksPage::~DesktopInitiatedTasksPage() = default;

// Covers both a running load of this list and a running cancel or delete. Without a controller the
// page is not busy.
bool DesktopInitiatedTasksPage::isBusy() const
{
    return m_inbox && (m_inbox->isLoadingOf(mineKey) || m_inbox->isChangingMine());
}

QList<InitiatedTaskCard *> DesktopInitiatedTasksPage::cards() const
{
    return m_frame->cardsOf<InitiatedTaskCard>();
}

// Cards receive their selected state in the constructor, so a reported change of selection needs a
// rebuild to become visible.
void DesktopInitiatedTasksPage::setSelectedTaskId(const std::optional<QString> &id)
{
    if (m_frame->setSelectedTaskId(id)) {
        rebuild();
    }
}

// Needs a live m_inbox, which rebuild() checks before it lists the tasks. The buttons offered
// depend on the controller's answers for this task, so the row is right just for the state in
// which it was built.
QWidget *DesktopInitiatedTasksPage::actionRow(const DesktopApprovalTask &task, bool busy)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("initiated-card-actions"));
    auto *flow = new DesktopFlowLayout(row, 8, 8);
    const auto button = [flow, busy](const QString &label, DesktopPlainButtonTone tone, const QString &icon,
                                     const QString &name, std::function<void()> action) {
        auto *plain = new DesktopPlainButton(label, tone);
        plain->setObjectName(name);
        plain->setIconName(icon);
        // A busy row still shows its buttons, but without handlers, so the layout keeps its shape
        // while presses do nothing.
        if (!busy) {
            plain->setOnPressed(std::move(action));
        }
        flow->addWidget(plain);
        return plain;
    };
    // Handlers capture copies of the callbacks and the task, not the page, so they don't depend on
    // page members when pressed.
    const DesktopInitiatedTasksPageActions actions = m_actions;
    // One answer governs both edit and delete. Edit also needs its callback, while delete is
    // carried out by the page itself.
    const bool deletable = m_inbox->canDeleteMine(task);
    if (deletable && actions.edit) {
        button(QStringLiteral("修改"), DesktopPlainButtonTone::Primary, QStringLiteral("edit"),
               QStringLiteral("initiated-card-edit"), [actions, task] {
                   if (actions.edit) {
                       actions.edit(task);
                   }
               });
    }
    // Offered whatever the task's state; without an open callback the press has no effect.
    button(QStringLiteral("查看"), DesktopPlainButtonTone::Primary, QStringLiteral("search"),
           QStringLiteral("initiated-card-view"), [actions, task] {
               if (actions.open) {
                   actions.open(task);
               }
           });
    const DesktopApprovalUrgeGateway &reminders = m_inbox->reminders();
    if (reminders.canUrge(task)) {
        DesktopPlainButton *urge =
            button(QStringLiteral("催办"), DesktopPlainButtonTone::Warning, QStringLiteral("notifications"),
                   QStringLiteral("initiated-card-urge"), [actions, task] {
                       if (actions.urge) {
                           actions.urge(task);
                       }
                   });
        // A reminder already being sent for this task removes the handler, even when the list as a
        // whole is not busy. The button remains visible.
        if (reminders.isSubmitting(task)) {
            urge->setOnPressed({});
        }
    }
    // Cancel and delete need the page as the dialog's context, so they hold it weakly and test it
    // at the press. The last argument of change() selects the action: false cancels, true deletes.
    QPointer<DesktopInitiatedTasksPage> self(this);
    if (m_inbox->canCancelMine(task)) {
        button(QStringLiteral("撤销"), DesktopPlainButtonTone::Danger, QStringLiteral("undo"),
               QStringLiteral("initiated-card-cancel"), [self, task] {
                   if (self) {
                       ignoringFailure(change(self, task, false));
                   }
               });
    }
    if (deletable) {
        button(QStringLiteral("删除"), DesktopPlainButtonTone::Danger, QStringLiteral("delete_outline"),
               QStringLiteral("initiated-card-delete"), [self, task] {
                   if (self) {
                       ignoringFailure(change(self, task, true));
                   }
               });
    }
    return row;
}

// Runs on each change signal as well as after a selection change, so it must be repeatable: it
// sets the filter handlers again and passes a new card builder each time.
void DesktopInitiatedTasksPage::rebuild()
{
    if (!m_inbox) {
        return;
    }
    // Read once, so the filters, the frame and the cards of one pass agree on the same busy state.
    const bool busy = isBusy();
    desktopApprovalSetFiltersEnabled(
        !busy, m_scopeFilter, {m_flow, m_keyword}, m_filterActions, [this] { search(); },
        [this] { reset(); });
    const DesktopInitiatedTasksPageActions actions = m_actions;
    m_frame->showList(m_inbox, mineKey, busy, m_inbox->minePage(), m_inbox->minePageSize(),
                      QStringLiteral("暂无我发起的流程"),
                      [this, actions, busy](const DesktopApprovalTask &task, bool selected) -> QWidget * {
                          const auto open = [actions, task] {
                              if (actions.open) {
                                  actions.open(task);
                              }
                          };
                          return new InitiatedTaskCard(task, actionRow(task, busy), open, busy, selected);
                      });
}

// Builds a fresh filter from the controls, so a cleared input drops its old condition. Outer
// blanks are trimmed: "  报销 " is sent as "报销". The time range comes from m_scope, not from the
// widget.
void DesktopInitiatedTasksPage::search()
{
    if (!m_inbox) {
        return;
    }
    m_frame->scrollToTop();
    DesktopApprovalFilter filter;
    filter.flowName = m_flow->text().trimmed();
    filter.keyword = m_keyword->text().trimmed();
    desktopApprovalFillTimes(filter, m_scope);
    ignoringFailure(m_inbox->applyFilter(filter, mineKey));
}

void DesktopInitiatedTasksPage::reset()
{
    if (!m_inbox) {
        return;
    }
    // The page's controls are cleared along with the controller's filter; clearing one side alone
    // would leave the inputs and the listed tasks disagreeing.
    desktopApprovalClearFilters(m_scope, m_scopeFilter, {m_flow, m_keyword});
    m_frame->scrollToTop();
    ignoringFailure(m_inbox->clearFilter(mineKey));
}

// The filters are shown first and the focus follows on the next turn of the event loop. The input
// is held weakly and its editor tested, since either may be absent by then.
void DesktopInitiatedTasksPage::find()
{
    m_frame->setFiltersShown(true);
    QPointer<DesktopTextFilter> flow = m_flow;
    QTimer::singleShot(0, this, [flow] {
        if (flow && flow->input()->editor()) {
            flow->input()->editor()->setFocus(Qt::ShortcutFocusReason);
        }
    });
}

// m_scope must be set before search(), which reads it. Updating the widget as well keeps it in
// step when the new scope did not come from it.
void DesktopInitiatedTasksPage::changeTimeScope(const DesktopTimeScope &scope)
{
    m_scope = scope;
    m_scopeFilter->setScope(scope);
    search();
}

void DesktopInitiatedTasksPage::changePage(int page, int pageSize)
{
    if (m_inbox) {
        ignoringFailure(m_inbox->setMinePage(page, pageSize));
    }
}

// A static coroutine taking its arguments by value, so the task and the pointer live in its frame
// across the wait. Callers must pass a live page, because self is used before any check.
QCoro::Task<void> DesktopInitiatedTasksPage::change(QPointer<DesktopInitiatedTasksPage> self,
                                                    DesktopApprovalTask task, bool isDelete)
{
    // Held apart from the page, so the confirmed operation can still reach the controller if the
    // page is gone by then.
    QPointer<DesktopApprovalInboxController> inbox = self->m_inbox;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [inbox, task, isDelete](DesktopModalRoute *route) -> QWidget * {
        // The controller is tested when the user confirms, not when the dialog opens. If it has
        // gone, the awaited task fails and the dialog shows the error like any other failure. The
        // lambda is no coroutine itself; it just passes on the task it obtained.
        DesktopInitiatedTaskConfirmDialog::Operation operation = [inbox, task,
                                                                  isDelete]() -> QCoro::Task<void> {
            if (!inbox) {
                return DesktopInitiatedTasksPage::unavailable();
            }
            return inbox->changeMine(task, isDelete);
        };
        return new DesktopInitiatedTaskConfirmDialog(isDelete, std::move(operation),
                                                     &DesktopApprovalInboxController::mineActionError, route);
    };
    auto shown = showDesktopModalDialog<bool>(self.data(), build);
    const std::optional<bool> result = co_await shown;
    // Just an explicit true, sent by the dialog after the operation succeeded, leads to the toast;
    // a cancelled dialog or a destroyed page ends here silently. No reload is requested at this
    // point.
    if (!self || result != std::optional<bool>(true)) {
        co_return;
    }
    DesktopToast::showSuccess(self, isDelete ? QStringLiteral("删除成功") : QStringLiteral("撤销成功"));
}

// The co_return after the throw makes this function a coroutine, so the exception is stored in the
// returned task and surfaces at co_await. Without it the function would throw at the call itself.
QCoro::Task<void> DesktopInitiatedTasksPage::unavailable()
{
    throw StateError(QStringLiteral("当前操作不可用"));
    co_return;
}

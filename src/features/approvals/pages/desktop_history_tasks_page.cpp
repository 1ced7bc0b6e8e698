/*
 * Shows finished tasks or tasks copied to the user, told apart by the list key, as filterable,
 * paged cards. The inbox controller holds the lists, filters and pages; the page keeps the filter
 * being edited, in its fields, m_scope and m_applicants, and hands it over in search. Data comes
 * back through the inbox's changed signal, on which rebuild locks or frees the filters and gives
 * the frame a factory for new cards. The stored filter has to be read before the filter widgets
 * are made, and the signal connected before the first load.
 */
#include "features/approvals/pages/desktop_history_tasks_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_time_formatter.h"
#include "features/approvals/pages/desktop_approval_task_list_frame.h"
#include "features/approvals/pages/desktop_initiated_tasks_page.h"
#include "features/user_picker/desktop_user_selection_dialog.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString copyKey = DesktopApprovalInboxController::copyKey;
const QString restoredApplicant = QStringLiteral("已选申请人");

// The round count on the applicant button.
class CountBadge final : public QLabel
{
public:
    CountBadge()
    {
        setAlignment(Qt::AlignCenter);
        setFont(DesktopThemeFonts::font(11, QFont::DemiBold));
        // The badge covers part of the button; without this a press there would not reach the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override
    {
        // Five pixels of room on each side, but never narrower than high: a text 7 wide gives 17
        // and so 18, a circle, while 21 gives 31, a pill.
        const int width = fontMetrics().horizontalAdvance(text()) + 10;
        return QSize(qMax(18, width), 18);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? DesktopPalette::error : DesktopPalette::disabledText);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(DesktopPalette::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The applicant button with its count riding on the upper right corner, half outside it.
class ApplicantPicker final : public QWidget
{
public:
    ApplicantPicker(DesktopButton *button, QLabel *badge)
        : m_button(button)
        , m_badge(badge)
    {
        button->setParent(this);
        badge->setParent(this);
        badge->raise();
    }
    // Room for the badge above and, so the button stays centred on the filter line, below.
    QSize sizeHint() const override { return m_button->sizeHint() + QSize(badgeReach, 2 * badgeReach); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *event) override
    {
        // No layout manages the two children, so a badge that calls updateGeometry is announced to
        // this widget as a LayoutRequest. Answering it moves the badge when the count grows from 9
        // to 10 without any resize.
        if (event->type() == QEvent::LayoutRequest) {
            place();
        }
        return QWidget::event(event);
    }

private:
    static constexpr int badgeReach = 8;
    void place()
    {
        const QSize button = m_button->sizeHint();
        m_button->setGeometry(0, (height() - button.height()) / 2, button.width(), button.height());
        const QSize badge = m_badge->sizeHint();
        // QRect::right is x + width - 1, hence the + 1. A button 100 wide and 32 high in a widget
        // 48 high sits at y 8; a badge of 18 by 18 then starts at x 90 and y 1, reaching 8 pixels
        // past the button's right edge, which is the extra width sizeHint asks for.
        m_badge->setGeometry(m_button->geometry().right() + 1 - badge.width() + badgeReach,
                             m_button->geometry().top() - badge.height() / 2 + 2, badge.width(),
                             badge.height());
    }

    DesktopButton *m_button;
    QLabel *m_badge;
};

// Builds a caption with a tag beside it. The pill has no parent, so the caller must put it into a
// layout, which adopts it; the children's object names are derived from name, as in
// "history-card-flow-status-tag".
QWidget *statusPill(const QString &caption, const QString &text, DesktopTagTone tone, const QString &name)
{
    auto *pill = new QWidget;
    pill->setObjectName(name);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new QLabel(caption);
    label->setObjectName(name + QStringLiteral("-caption"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    label->setPalette(palette);
    row->addWidget(label);
    auto *tag = DesktopTag::web(text, tone, true);
    tag->setObjectName(name + QStringLiteral("-tag"));
    row->addWidget(tag);
    return pill;
}

// Works on the raw status code, not on the label shown. "reject" gets the same tone as "back"
// though the card has fixed wording only for "back", and an unknown code becomes Info.
DesktopTagTone handlingTone(const QString &code)
{
    if (code == QLatin1String("pass")) {
        return DesktopTagTone::Success;
    }
    if (code == QLatin1String("copy")) {
        return DesktopTagTone::Primary;
    }
    if (code == QLatin1String("back") || code == QLatin1String("reject")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

} // namespace

// The card is filled once, from the task given here; the page shows changed tasks by having
// rebuild make new cards.
HistoryCard::HistoryCard(const DesktopApprovalTask &task, bool copyList, std::function<void()> open,
                         bool selected, QWidget *parent)
    : DesktopApprovalTaskCardSurface(parent)
    , m_task(task)
{
    setObjectName(QStringLiteral("history-card-") + task.id);
    setHoverLift(true);
    const bool muted = task.isCompleted();
    setMuted(muted);
    setSelected(selected);
    const QString initial = desktopApprovalFirstIdeograph(task.applicant);
    auto *avatar = new DesktopApprovalTaskAvatar(
        !initial.isEmpty() ? initial : (copyList ? QStringLiteral("抄") : QStringLiteral("已")), muted);
    avatar->setObjectName(QStringLiteral("history-card-avatar"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The title gets its own copy of open; the view button below takes the original with
    // std::move, so that must remain the last use.
    auto *title = new DesktopApprovalCardTitle(task.cardTitle(), open, muted);
    title->setObjectName(QStringLiteral("history-card-title"));
    column->addWidget(title);

    QList<DesktopElidedLabel *> meta;
    meta.append(desktopApprovalCardLine((copyList ? QStringLiteral("发起人") : QStringLiteral("申请人")) +
                                            QStringLiteral("：") + task.applicant,
                                        QStringLiteral("history-card-applicant")));
    const QString startTime = task.source.startTime.value_or(QString());
    meta.append(desktopApprovalCardLine(QStringLiteral("发起时间：") +
                                            (startTime.isEmpty() ? QStringLiteral("-") : startTime),
                                        QStringLiteral("history-card-start")));
    if (!task.timeText.isEmpty()) {
        meta.append(desktopApprovalCardLine(
            (copyList ? QStringLiteral("抄送时间") : QStringLiteral("办理时间")) + QStringLiteral("：") +
                (copyList ? copyTime(task.timeText) : task.timeText),
            QStringLiteral("history-card-time")));
    }
    column->addWidget(desktopApprovalCardFactLine(meta, QStringLiteral("history-card-meta")));

    const QList<DesktopElidedLabel *> progress = desktopApprovalAddCardProgress(
        column, QStringLiteral("history-card-progress"),
        {{QStringLiteral("审批节点："), task.currentNode.value_or(QString()),
          QStringLiteral("history-card-node")},
         {QStringLiteral("办理人："), copyList ? QString() : task.source.approverName.value_or(QString()),
          QStringLiteral("history-card-approver")}});
    DesktopApprovalSummaryFields *summary =
        desktopApprovalAddCardSummary(column, task.summaryFields, DesktopApprovalSummaryFields::everyFact(),
                                      QStringLiteral("history-card-summary"));

    const QString flowStatus = task.source.flowStatus.value_or(QString());
    const QString taskStatus = task.source.flowTaskStatus.value_or(QString());
    // The user's own handling is shown for finished tasks only; in the copy list the status code
    // is left out even when present.
    const bool showsHandling = !copyList && !taskStatus.isEmpty();
    // The holder is made only when at least one pill will go in, which avoids an empty row with
    // its spacing.
    if (!flowStatus.isEmpty() || showsHandling) {
        auto *pills = new QWidget;
        pills->setObjectName(QStringLiteral("history-card-statuses"));
        auto *flow = new DesktopFlowLayout(pills, 16, 6);
        if (!flowStatus.isEmpty()) {
            flow->addWidget(statusPill(
                QStringLiteral("整单状态："), task.source.flowStatusLabel.value_or(task.statusLabel),
                desktopApprovalFlowStatusTone(flowStatus), QStringLiteral("history-card-flow-status")));
        }
        if (showsHandling) {
            QString text;
            if (taskStatus == QLatin1String("pass")) {
                text = QStringLiteral("通过");
            } else if (taskStatus == QLatin1String("copy")) {
                text = QStringLiteral("抄送");
            } else if (taskStatus == QLatin1String("back")) {
                text = QStringLiteral("退回");
            } else {
                // Codes without fixed wording, "reject" among them, use the task's own handling
                // label and, without one, the general status label.
                text = task.source.flowTaskStatusLabel.value_or(task.statusLabel);
            }
            flow->addWidget(statusPill(QStringLiteral("我的处理："), text, handlingTone(taskStatus),
                                       QStringLiteral("history-card-handling")));
        }
        column->addWidget(pills);
    }

    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("history-card-actions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    auto *view = new DesktopPlainButton(QStringLiteral("查看"), DesktopPlainButtonTone::Primary);
    view->setObjectName(QStringLiteral("history-card-view"));
    view->setIconName(QStringLiteral("visibility"));
    view->setOnPressed(std::move(open));
    actionRow->addWidget(view);

    setParts(avatar, body, actions, &HistoryCard::compactRule);
    fitWhenCompact(summary, progress);
}

bool HistoryCard::compactRule(const QWidget *card)
{
    return InitiatedTaskCard::compactRule(card);
}

// Cuts a copy time to month, day, hour and minute with two digits each: month 3, day 5, 9:07
// becomes "03-05 09:07". The year and seconds are lost, and a text that does not parse is returned
// as it came.
QString HistoryCard::copyTime(const QString &text)
{
    const std::optional<AppDateTime> time = AppTimeFormatter::parse(text);
    if (!time) {
        return text;
    }
    const auto two = [](int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    return two(time->month) + QLatin1Char('-') + two(time->day) + QLatin1Char(' ') + two(time->hour) +
           QLatin1Char(':') + two(time->minute);
}

DesktopHistoryTasksPage::DesktopHistoryTasksPage(const QString &listKey,
                                                 DesktopApprovalInboxController *inbox,
                                                 std::function<void(const DesktopApprovalTask &task)> open,
                                                 DesktopApplicantPicker pickApplicants, QWidget *parent)
    : QWidget(parent)
    , m_key(listKey)
    , m_inbox(inbox)
    , m_open(std::move(open))
    , m_pickApplicants(std::move(pickApplicants))
    , m_scope(DesktopTimeScope::modeAll)
{
    setObjectName(QStringLiteral("desktop-history-tasks-page-") + listKey);
    if (!m_pickApplicants) {
        m_pickApplicants = [](QWidget *context, QList<SelectableUser> chosen) {
            return showDesktopUsersSelectionDialog(context, std::move(chosen));
        };
    }
    DesktopApprovalFilter stored;
    if (m_inbox) {
        stored = m_inbox->historyFilter(m_key);
        m_scope = desktopApprovalScopeOfFilter(stored);
        // Users restored from the stored ids stand for themselves until the picker names them.
        for (const QString &id : std::as_const(stored.createByIds)) {
            SelectableUser user;
            user.userId = id;
            // The filter stores ids alone, so the name is a placeholder; the ids still go back
            // into the next search unchanged.
            user.nickName = restoredApplicant;
            m_applicants.append(user);
        }
    }

    const auto submit = [this] { search(); };
    m_scopeFilter = desktopApprovalTimeScopeFilter(
        isCopyList() ? QStringLiteral("抄送时间") : QStringLiteral("办结时间"), m_scope,
        [this](const DesktopTimeScope &scope) { changeTimeScope(scope); },
        QStringLiteral("history-tasks-time-scope"));
    QList<QWidget *> row;
    // Copies are not filtered by applicant, so the button and its count are made only for the
    // other list, and refreshApplicantButton tests for that.
    if (!isCopyList()) {
        m_applicantButton = new DesktopButton(QStringLiteral("选择申请人"), DesktopButton::Variant::Outlined);
        m_applicantButton->setObjectName(QStringLiteral("history-tasks-pick-applicants"));
        m_applicantButton->setIconName(QStringLiteral("person"));
        auto *badge = new CountBadge;
        m_applicantCount = badge;
        badge->setObjectName(QStringLiteral("history-tasks-applicant-count"));
        auto *holder = new ApplicantPicker(m_applicantButton, badge);
        holder->setObjectName(QStringLiteral("history-tasks-applicants"));
        row.append(holder);
    }
    m_node = desktopApprovalTextFilter(QStringLiteral("审批节点"), QStringLiteral("请输入审批节点"),
                                       QStringLiteral("history-tasks-node"), submit);
    m_flow = desktopApprovalTextFilter(QStringLiteral("流程定义名称"), QStringLiteral("请输入流程定义名称"),
                                       QStringLiteral("history-tasks-flow"), submit);
    m_keyword = desktopApprovalTextFilter(QStringLiteral("业务关键词"), QStringLiteral("请输入业务关键词"),
                                          QStringLiteral("history-tasks-keyword"), submit);
    m_filterActions = new DesktopFilterActions;
    m_filterActions->searchButton()->setObjectName(QStringLiteral("history-tasks-search"));
    m_filterActions->resetButton()->setObjectName(QStringLiteral("history-tasks-reset"));
    row << m_node << m_flow << m_keyword << m_filterActions;
    // The fields show the stored filter again, so a page built anew for the same list continues
    // with the filter its inbox holds.
    m_node->setText(stored.nodeName);
    m_flow->setText(stored.flowName);
    m_keyword->setText(stored.keyword);

    m_frame = new DesktopApprovalTaskListFrame(QStringLiteral("history-tasks"),
                                               desktopApprovalFilterColumn(m_scopeFilter, row), true);
    m_frame->setOnFind([this] { m_frame->setFiltersShown(true); });
    m_frame->setOnPageChanged([this](int page, int pageSize) { changePage(page, pageSize); });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    if (m_inbox) {
        // With this as the receiver the connection ends with the page, which the workspace may
        // delete while the inbox lives on.
        connect(m_inbox, &ChangeNotifier::changed, this, &DesktopHistoryTasksPage::rebuild);
    }
    rebuild();
    // The load waits for the next turn of the event loop, after the constructor has returned and
    // the workspace has set the selection. With this as context, a page deleted before then starts
    // no load.
    QTimer::singleShot(0, this, [this] {
        if (m_inbox) {
            ignoringFailure(m_inbox->load(m_key));
        }
    });
}

DesktopHistoryTasksPage::~DesktopHistoryTasksPage() = default;

bool DesktopHistoryTasksPage::isCopyList() const
{
    return m_key == copyKey;
}

QList<HistoryCard *> DesktopHistoryTasksPage::cards() const
{
    return m_frame->cardsOf<HistoryCard>();
}

// The workspace calls this for new inputs on the same list; the cards are rebuilt only when the
// frame answers true.
void DesktopHistoryTasksPage::setSelectedTaskId(const std::optional<QString> &id)
{
    if (m_frame->setSelectedTaskId(id)) {
        rebuild();
    }
}

// Brings the applicant button and its badge in line with m_applicants and the loading state.
// Whoever changes m_applicants must call it, since the badge does not follow the list by itself.
void DesktopHistoryTasksPage::refreshApplicantButton(bool loading)
{
    if (!m_applicantButton) {
        return;
    }
    QPointer<DesktopHistoryTasksPage> self(this);
    // The QPointer is tested here because pickApplicants uses self unchecked until its first
    // await.
    m_applicantButton->setOnPressed([self] {
        if (self) {
            ignoringFailure(pickApplicants(self));
        }
    });
    m_applicantButton->setActive(!loading);
    m_applicantCount->setText(QString::number(m_applicants.size()));
    m_applicantCount->setEnabled(!loading);
    m_applicantCount->updateGeometry();
}

void DesktopHistoryTasksPage::rebuild()
{
    if (!m_inbox) {
        return;
    }
    const bool loading = m_inbox->isLoadingOf(m_key);
    desktopApprovalSetFiltersEnabled(
        !loading, m_scopeFilter, {m_node, m_flow, m_keyword}, m_filterActions, [this] { search(); },
        [this] { reset(); });
    refreshApplicantButton(loading);
    // Copied so that the frame's factory and the cards capture no pointer to this page.
    const auto open = m_open;
    const bool copyList = isCopyList();
    m_frame->showList(m_inbox, m_key, loading, m_inbox->historyPage(m_key), m_inbox->historyPageSize(m_key),
                      copyList ? QStringLiteral("暂无抄送审批") : QStringLiteral("暂无已办任务"),
                      [open, copyList](const DesktopApprovalTask &task, bool selected) -> QWidget * {
                          return new HistoryCard(
                              task, copyList,
                              [open, task] {
                                  // open may be an empty function, and calling that would throw
                                  // std::bad_function_call.
                                  if (open) {
                                      open(task);
                                  }
                              },
                              selected);
                      });
}

// Gathers the whole filter afresh, so a cleared field or an emptied applicant list no longer
// restricts the result. Blanks around the texts are cut, so a field holding only blanks counts as
// empty.
void DesktopHistoryTasksPage::search()
{
    if (!m_inbox) {
        return;
    }
    m_frame->scrollToTop();
    DesktopApprovalFilter filter;
    filter.nodeName = m_node->text().trimmed();
    filter.flowName = m_flow->text().trimmed();
    filter.keyword = m_keyword->text().trimmed();
    desktopApprovalFillTimes(filter, m_scope);
    for (const SelectableUser &user : std::as_const(m_applicants)) {
        filter.createByIds.append(user.userId);
    }
    ignoringFailure(m_inbox->applyFilter(filter, m_key));
}

// Clears the page's own filter state as well as the inbox's; were m_applicants left, the next
// search would bring the old applicants back.
void DesktopHistoryTasksPage::reset()
{
    if (!m_inbox) {
        return;
    }
    desktopApprovalClearFilters(m_scope, m_scopeFilter, {m_node, m_flow, m_keyword});
    m_applicants.clear();
    refreshApplicantButton(m_inbox->isLoadingOf(m_key));
    m_frame->scrollToTop();
    ignoringFailure(m_inbox->clearFilter(m_key));
}

// search reads m_scope, so the new scope must be stored before it runs. A changed time applies at
// once, while the text fields wait for a submit.
void DesktopHistoryTasksPage::changeTimeScope(const DesktopTimeScope &scope)
{
    m_scope = scope;
    m_scopeFilter->setScope(scope);
    search();
}

void DesktopHistoryTasksPage::changePage(int page, int pageSize)
{
    if (m_inbox) {
        ignoringFailure(m_inbox->setHistoryPage(m_key, page, pageSize));
    }
}

QCoro::Task<void> DesktopHistoryTasksPage::pickApplicants(QPointer<DesktopHistoryTasksPage> self)
{
    // The picker is copied into the coroutine frame, so the function object outlives a page that
    // is deleted while its dialog is open.
    const DesktopApplicantPicker picker = self->m_pickApplicants;
    auto picked = picker(self.data(), self->m_applicants);
    const std::optional<QList<SelectableUser>> chosen = co_await picked;
    // No value leaves the applicants as they were; an empty list is a choice and removes the
    // restriction.
    if (!self || !chosen) {
        co_return;
    }
    self->m_applicants = *chosen;
    // Without an inbox, loading counts as false here and search returns without a request.
    self->refreshApplicantButton(self->m_inbox && self->m_inbox->isLoadingOf(self->m_key));
    self->search();
}

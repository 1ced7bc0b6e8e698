/*
 * Lays out a task list page, with filters above a panel of tool buttons, cards and pagination, and
 * supplies helpers that build, reset and convert its filters. showList() is the central entry: it
 * reads one key of the inbox and picks the loading, error, card or empty view. Cards are rebuilt
 * instead of updated, so clearCards() and showCards() carry the scroll position across through
 * m_keptOffset. When the filters are bounded, fitFilters() limits their height again after a
 * resize or when they are shown.
 */
#include "features/approvals/pages/desktop_approval_task_list_frame.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_time_formatter.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The tooltip names what a press will do, not the current state, so the hide text belongs to
// visible filters.
const QString hideFilters = QStringLiteral("隐藏筛选");
const QString showFilters = QStringLiteral("显示筛选");

// A plain widget does not fill its background by itself, so the line becomes visible only through
// the auto fill together with the Window colour.
QWidget *taskListDivider()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("approval-task-list-divider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

} // namespace

// The stem is the prefix of the child object names, so two frames with different stems can be told
// apart. With bounded filters the panel sits in a scroll area; otherwise it stands in the column
// directly. m_filterHolder is whichever of the two has to be shown or hidden, while
// m_filterContent is always the panel that gets measured.
DesktopApprovalTaskListFrame::DesktopApprovalTaskListFrame(const QString &stem, QWidget *filters,
                                                           bool boundedFilters, QWidget *parent)
    : QWidget(parent)
    , m_boundedFilters(boundedFilters)
{
    setObjectName(stem);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *filterPanel = new DesktopPanel(filters, 8, false, QMargins(20, 16, 20, 16));
    filterPanel->setObjectName(stem + QStringLiteral("-filter-panel"));
    m_filterContent = filterPanel;
    if (boundedFilters) {
        m_filterScroll = new QScrollArea;
        m_filterScroll->setFrameShape(QFrame::NoFrame);
        m_filterScroll->setWidgetResizable(true);
        m_filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setDesktopScrollContent(m_filterScroll, filterPanel);
        // The viewport is watched rather than the scroll area, because its width is what the
        // panel's height is computed from.
        m_filterScroll->viewport()->installEventFilter(this);
        m_filterHolder = m_filterScroll;
    } else {
        m_filterHolder = filterPanel;
    }
    m_filterHolder->setObjectName(stem + QStringLiteral("-filters"));
    column->addWidget(m_filterHolder);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(8);
    toolbar->addStretch(1);
    m_toggle = new DesktopListToolButton(hideFilters, QStringLiteral("filter_list"),
                                         [this] { setFiltersShown(!m_filtersShown); });
    m_toggle->setObjectName(stem + QStringLiteral("-toggle-filters"));
    m_refresh = new DesktopListToolButton(QStringLiteral("刷新"), QStringLiteral("refresh"));
    m_refresh->setObjectName(stem + QStringLiteral("-refresh"));
    toolbar->addWidget(m_toggle);
    toolbar->addWidget(m_refresh);
    contentColumn->addLayout(toolbar);
    contentColumn->addWidget(taskListDivider());

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(stem + QStringLiteral("-cards"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardBox = new QWidget;
    m_cardBox->setObjectName(stem + QStringLiteral("-card-box"));
    m_cardLayout = new QVBoxLayout(m_cardBox);
    // The cards paint their shadow inside their own margin, so the gap between two is the rest.
    m_cardLayout->setContentsMargins(0, 0, 4, 0);
    m_cardLayout->setSpacing(cardGap - 12);
    // The stretch stays last and takes up the spare height, so a few cards stay at the top instead
    // of spreading out.
    m_cardLayout->addStretch(1);
    setDesktopScrollContent(m_scroll, m_cardBox);
    // The stack wraps the scroll area, so the loading, error and empty views take the place of the
    // cards while the toolbar and pagination stay.
    m_states = new DesktopStateStack(m_scroll);
    m_states->stateView()->setObjectName(stem + QStringLiteral("-state"));
    contentColumn->addWidget(m_states, 1);

    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(stem + QStringLiteral("-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    contentColumn->addWidget(m_pagination);

    auto *contentPanel = new DesktopPanel(content, 8, false, QMargins(20, 14, 20, 14));
    contentPanel->setObjectName(stem + QStringLiteral("-content"));
    column->addWidget(contentPanel, 1);

    m_shortcut = new DesktopFindShortcut(inner, [this] {
        if (m_onFind) {
            // Called through a copy, so that a handler which replaces itself with setOnFind() does
            // not destroy the function that is still running.
            const std::function<void()> find = m_onFind;
            find();
        }
    });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_shortcut);
    // No refresh handler exists until showList() or the owner sets one.
    setOnRefresh({});
}

// Visibility is changed on the holder, so it works with and without the scroll area. fitFilters()
// does nothing while the filters are hidden, so a resize during that time is made up for here.
void DesktopApprovalTaskListFrame::setFiltersShown(bool shown)
{
    m_filtersShown = shown;
    m_filterHolder->setVisible(shown);
    m_toggle->setTooltipText(shown ? hideFilters : showFilters);
    if (shown) {
        fitFilters();
    }
}

void DesktopApprovalTaskListFrame::setOnRefresh(std::function<void()> refresh)
{
    m_refresh->setOnPressed(std::move(refresh));
}

void DesktopApprovalTaskListFrame::setOnFind(std::function<void()> find)
{
    m_onFind = std::move(find);
}

// Scrolls up before telling the caller, so the new page starts at its top. Coming from offset 600,
// both the bar and the kept offset are 0 by the time the change triggers a reload, and that reload
// then restores 0.
void DesktopApprovalTaskListFrame::setOnPageChanged(std::function<void(int page, int pageSize)> change)
{
    m_pagination->setOnChanged([this, change = std::move(change)](int page, int pageSize) {
        scrollToTop();
        if (change) {
            change(page, pageSize);
        }
    });
}

void DesktopApprovalTaskListFrame::showLoading()
{
    // The cards go first, while the bar still holds the reader's position for clearCards() to
    // keep.
    clearCards();
    m_states->showLoading();
}

void DesktopApprovalTaskListFrame::showError(const QString &message, std::function<void()> retry)
{
    // After a loading view there are no cards left, so this call leaves the kept offset as it was.
    clearCards();
    m_states->showFailure(message, std::move(retry));
}

void DesktopApprovalTaskListFrame::showEmpty(const QString &message)
{
    clearCards();
    m_states->showMessage(message, QStringLiteral("inbox"));
}

DesktopStateView *DesktopApprovalTaskListFrame::stateView() const
{
    return m_states->stateView();
}

// Replaces all cards and puts the reader back to the former offset. The new cards must be fresh
// widgets, since the old ones are scheduled for deletion; the layout gives them their parent.
void DesktopApprovalTaskListFrame::showCards(const QList<QWidget *> &cards)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A rebuild keeps the reader where they were; a reload, where they were before its loading view.
    const int offset = m_cards.isEmpty() ? m_keptOffset : bar->value();
    clearCards();
    m_cards = cards;
    int index = 0;
    for (QWidget *card : cards) {
        // Inserting by a rising index keeps the given order and leaves the stretch behind the last
        // card.
        m_cardLayout->insertWidget(index++, card);
        // Shown now, not at the layout's deferred show: a layout pass in between would count no
        // cards, shrink the box and drop the reader to the top.
        card->show();
    }
    m_states->showBody();
    // The scroll area takes the cards' height now, so the offset is measured against them.
    QEvent settle(QEvent::LayoutRequest);
    // Sent directly instead of posted, so the scroll area handles it before the next line.
    // Otherwise the bar would still have the old range and cut the offset down to it.
    QCoreApplication::sendEvent(m_scroll, &settle);
    // The bar limits the value to its range, so a list that became shorter ends at its last
    // position: 340 with a maximum of 200 shows 200.
    bar->setValue(offset);
    m_keptOffset = offset;
}

// Detaches and deletes the current cards and remembers the scroll position.
void DesktopApprovalTaskListFrame::clearCards()
{
    // With no cards the bar says nothing about the reader's place. Loading followed by an error
    // calls this twice, and the second call must not replace the kept offset.
    if (!m_cards.isEmpty()) {
        m_keptOffset = m_scroll->verticalScrollBar()->value();
    }
    for (QWidget *card : std::as_const(m_cards)) {
        m_cardLayout->removeWidget(card);
        card->hide();
        // Deletion is deferred because the rebuild may have been started from a card's own event
        // handler. The card is hidden at once so that it does not linger on screen until then.
        card->deleteLater();
    }
    m_cards.clear();
}

// Returns true only when the selection changed, which tells the caller whether a rebuild is
// worthwhile. Existing cards are not touched: the selection reaches them as the second argument of
// cardOf when showList() next builds them.
bool DesktopApprovalTaskListFrame::setSelectedTaskId(const std::optional<QString> &id)
{
    if (m_selectedTaskId == id) {
        return false;
    }
    m_selectedTaskId = id;
    return true;
}

// Loading wins over an error, and an error over tasks, so tasks still held from an earlier load
// are not shown in either case. Calling it again for the same data is allowed and builds new cards
// at the kept position.
void DesktopApprovalTaskListFrame::showList(DesktopApprovalInboxController *inbox, const QString &key,
                                            bool busy, int page, int pageSize, const QString &emptyText,
                                            const CardOf &cardOf)
{
    const bool loading = inbox->isLoadingOf(key);
    const std::optional<QString> error = inbox->errorOf(key);
    // The refresh handler stays in the button and in the error view after this call, so it holds
    // the controller weakly and does nothing once that is gone.
    QPointer<DesktopApprovalInboxController> guarded = inbox;
    const std::function<void()> refresh = [guarded, key] {
        if (guarded) {
            ignoringFailure(guarded->refresh(key));
        }
    };
    // While busy the button gets an empty handler, which prevents a second refresh from it. The
    // retry of the error view uses the same refresh.
    setOnRefresh(busy ? std::function<void()>() : refresh);

    const QList<DesktopApprovalTask> tasks = inbox->tasksOf(key);
    if (loading) {
        showLoading();
    } else if (error) {
        showError(*error, refresh);
    } else if (!tasks.isEmpty()) {
        QList<QWidget *> cards;
        for (const DesktopApprovalTask &task : tasks) {
            cards.append(cardOf(task, isSelectedTask(task.id)));
        }
        showCards(cards);
    } else {
        showEmpty(emptyText);
    }

    m_pagination->setState(page, pageSize, inbox->totalOf(key));
    m_pagination->setLoading(busy);
    // Paging stays disabled after an error, which leaves retry and refresh as the ways to load
    // this list again.
    m_pagination->setControlsEnabled(!error);
}

void DesktopApprovalTaskListFrame::scrollToTop()
{
    m_keptOffset = 0;
    m_scroll->verticalScrollBar()->setValue(0);
}

// The limit for the filters is a share of this widget's height, so each resize can change it.
void DesktopApprovalTaskListFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFilters();
}

// Only observes: the event is passed on to the base class and not consumed.
bool DesktopApprovalTaskListFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (m_filterScroll && watched == m_filterScroll->viewport() && event->type() == QEvent::Resize) {
        // The panel's height follows its width; fit again once the viewport settled.
        QTimer::singleShot(0, this, [this] { fitFilters(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Gives the filters the height they want, up to 40 percent of this widget. At a height of 700 the
// limit is 280: filters wanting 320 get 280 and scroll, filters wanting 180 get 180. Does nothing
// for unbounded or hidden filters.
void DesktopApprovalTaskListFrame::fitFilters()
{
    if (!m_filterScroll || !m_filtersShown) {
        return;
    }
    const int width = m_filterScroll->viewport()->width();
    // The panel can wrap its rows, so its height depends on the width. Before the first layout the
    // width may be 0, and the size hint is used instead.
    const int wanted = m_filterContent->hasHeightForWidth() && width > 0
                           ? m_filterContent->heightForWidth(width)
                           : m_filterContent->sizeHint().height();
    const int bound = qMax(0, int(height() * 0.4));
    const int fitted = qMin(wanted, bound);
    // Setting the height can resize the viewport, which schedules another fit; this check ends
    // that cycle. The minimum is compared too, because the height may match by chance without
    // having been fixed yet.
    if (m_filterScroll->height() != fitted || m_filterScroll->minimumHeight() != fitted) {
        m_filterScroll->setFixedHeight(fitted);
    }
}

DesktopTimeScopeFilter *
desktopApprovalTimeScopeFilter(const QString &label, const DesktopTimeScope &scope,
                               std::function<void(const DesktopTimeScope &)> onChanged,
                               const QString &objectName)
{
    DesktopTimeScopeFilter::Options options;
    options.label = label;
    options.customLabel = QStringLiteral("自定义范围");
    auto *filter = new DesktopTimeScopeFilter(scope, std::move(onChanged), options);
    filter->setObjectName(objectName);
    return filter;
}

DesktopTextFilter *desktopApprovalTextFilter(const QString &label, const QString &placeholder,
                                             const QString &objectName, std::function<void()> onSubmit,
                                             int inputWidth)
{
    DesktopTextFilter::Options options;
    options.hint = placeholder;
    options.inputWidth = inputWidth;
    // Labels of up to four characters share the narrow column of 68, and a fifth character moves
    // the label to 96. Filters whose labels fall in the same class therefore line up.
    options.labelWidth = label.size() > 4 ? 96 : 68;
    auto *filter = new DesktopTextFilter(label, options);
    filter->setObjectName(objectName);
    filter->setInputKey(objectName + QStringLiteral("-input"));
    // The submitted text is not passed on, so the handler has to read it from the filter. The
    // filter is also the context object, so the connection ends with it.
    QObject::connect(filter, &DesktopTextFilter::submitted, filter, [onSubmit](const QString &) {
        if (onSubmit) {
            onSubmit();
        }
    });
    return filter;
}

// The time filter gets a line of its own and the other widgets share the row below. The returned
// widget has no parent yet, so the caller must place it or delete it.
QWidget *desktopApprovalFilterColumn(QWidget *timeFilter, const QList<QWidget *> &row)
{
    auto *filters = new QWidget;
    auto *column = new QVBoxLayout(filters);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(timeFilter);
    column->addWidget(new DesktopFilterRow(row));
    return filters;
}

// Search and reset are switched off by removing their handlers. Enabling therefore needs both
// handlers passed in again on each call; those given earlier are not remembered.
void desktopApprovalSetFiltersEnabled(bool enabled, DesktopTimeScopeFilter *timeFilter,
                                      const QList<DesktopTextFilter *> &texts, DesktopFilterActions *actions,
                                      std::function<void()> search, std::function<void()> reset)
{
    timeFilter->setFilterEnabled(enabled);
    for (DesktopTextFilter *filter : texts) {
        filter->setFilterEnabled(enabled);
    }
    actions->setOnSearch(enabled ? std::move(search) : std::function<void()>());
    actions->setOnReset(enabled ? std::move(reset) : std::function<void()>());
}

// Resets the caller's scope variable together with the widgets, so the two stay in step. No search
// is started here; that is left to the caller.
void desktopApprovalClearFilters(DesktopTimeScope &scope, DesktopTimeScopeFilter *timeFilter,
                                 const QList<DesktopTextFilter *> &texts)
{
    for (DesktopTextFilter *filter : texts) {
        filter->setText(QString());
    }
    scope = DesktopTimeScope(DesktopTimeScope::modeAll);
    timeFilter->setScope(scope);
}

// Turns stored filter times back into a scope for the time filter. Both ends are needed: if one is
// absent or cannot be parsed, the result is the unrestricted scope, not a half-open range. The
// time of day is dropped, so 08:30 on the 1st to 17:00 on the 5th becomes the custom range from
// the 1st to the 5th.
DesktopTimeScope desktopApprovalScopeOfFilter(const DesktopApprovalFilter &filter)
{
    const std::optional<AppDateTime> begin = AppTimeFormatter::parse(filter.beginTime);
    const std::optional<AppDateTime> end = AppTimeFormatter::parse(filter.endTime);
    if (!begin || !end) {
        return DesktopTimeScope(DesktopTimeScope::modeAll);
    }
    const QDate start = begin->toDateTime().date();
    const QDate last = end->toDateTime().date();
    if (!start.isValid() || !last.isValid()) {
        return DesktopTimeScope(DesktopTimeScope::modeAll);
    }
    return DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt, DesktopDateRange{start, last});
}

// Both fields are overwritten, so a scope without bounds also clears times left over from an
// earlier choice. Other fields of the filter stay as they are.
void desktopApprovalFillTimes(DesktopApprovalFilter &filter, const DesktopTimeScope &scope)
{
    filter.beginTime = scope.beginTime().value_or(QString());
    filter.endTime = scope.endTime().value_or(QString());
}

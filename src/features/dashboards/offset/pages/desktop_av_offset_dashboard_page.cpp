/*
 * Shows settled projects beside peer payables, lets the user tick rows on both sides and submits
 * the ticked ones as one offset. Filter inputs are drafts until search() turns them into a query
 * for the controller's load(). The controller's changed signal leads to rebuild(), which refreshes
 * buttons, cards and content from the controller and the page's own selection. The selection is
 * held as ids outside the tables, so it survives their being torn down and made anew. The range
 * picker, submit and export run as coroutines that hold the page by QPointer and test it after
 * waiting.
 */
#include "features/dashboards/offset/pages/desktop_av_offset_dashboard_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_savers.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "features/dashboards/offset/pages/desktop_av_offset_records_dialogs.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_panel.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_columns_of.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// One format serves the query, the stored drafts, the filter's label and the parsing in the
// constructor. A change here must keep dayText() and QDate::fromString() reading each other's
// text, or stored ranges are dropped on reopening.
const QString dayFormat = QStringLiteral("yyyy-MM-dd");
// The page width from which cards and tool bar lie side by side: 900 counts as wide, 899 does not.
constexpr int wideFrom = 900;

// An invalid date gives an empty string, as QDate::toString() does.
QString dayText(const QDate &day)
{
    return day.toString(dayFormat);
}

QLabel *heading(const QString &text, int size = 15)
{
    auto *label = new QLabel(text);
    // Group titles carry peer names from the service. Plain text stops QLabel from reading a name
    // with markup characters as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, QFont::DemiBold));
    return label;
}

} // namespace

// Builds a table whose columns are only titles and widths; the cells come ready made in the rows
// and have to be in the order of the headers. With an onSelect the table gains a trailing action
// column and reacts to a click on a row as well. With an empty onSelect, as both table builders of
// the page pass it, neither is added, and the caller sets a tick selection instead.
DesktopDataTable *createAvOffsetTable(const QString &key, const QStringList &headers,
                                      const QList<DesktopTableRowData> &rows,
                                      std::function<void(const QString &id)> onSelect)
{
    auto *table = new DesktopDataTable;
    table->setObjectName(key);
    QList<DesktopTableColumn> columns;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        DesktopTableColumn column;
        column.key = QStringLiteral("col-") + QString::number(i);
        column.title = headers[i];
        // Titles that mention a project get 160 as their least width, since those columns tend to
        // hold the longer texts; the rest get 110.
        column.minWidth = headers[i].contains(QStringLiteral("项目")) ? 160 : 110;
        columns.append(column);
    }
    QList<DesktopTableRowData> shown = rows;
    if (onSelect) {
        DesktopTableColumn action;
        action.key = QStringLiteral("action");
        action.title = QStringLiteral("操作");
        action.width = 90;
        // The callback and the row's id are captured by value, because the action runs long after
        // the row reference passed to the builder has ended.
        action.cellBuilder = [onSelect](const DesktopTableRowData &row,
                                        int) -> std::optional<DesktopTableCell> {
            const QString id = row.id;
            return DesktopTableCell::actionList({DesktopTableCellAction{
                QStringLiteral("visibility"), QStringLiteral("详情"), [onSelect, id] { onSelect(id); }}});
        };
        columns.append(action);
        table->setFixedTrailingColumn(true);
        table->setOnSelect([onSelect](const DesktopTableRowData &row) { onSelect(row.id); });
    }
    table->setColumns(columns);
    // The same 48 is used in the height sum below; change both together, or the table is cut off
    // or leaves a gap.
    table->setRowHeight(48);
    table->setRows(shown);
    table->setEmptyLabel(QStringLiteral("暂无数据"));
    // The height follows the rows between a least and a most, with room for a sideways scroll bar.
    const int height =
        DesktopDataTable::defaultHeaderHeight + 48 * int(std::max<qsizetype>(rows.size(), 1)) + 36;
    // Three rows need the header height plus 3 * 48 + 36 = 180. No rows are counted as one, which
    // leaves space for the empty label. From eleven rows on, 11 * 48 + 36 = 564 already passes the
    // most, so the table stays at 560 and has to scroll.
    table->setFixedHeight(std::clamp(height, 150, 560));
    return table;
}

// Settles the drafts first, then builds the widgets from them, then connects the controller and
// the scroll bar, and calls rebuild() last, because rebuild() uses the buttons, cards, select and
// content layout without testing them. The drafts start as the applied filter and give way to
// those stored in the workspace context, so text typed but not yet searched for comes back.
DesktopAvOffsetDashboardPage::DesktopAvOffsetDashboardPage(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_controller(inputs.controller)
    , m_context(inputs.context)
    , m_approval(inputs.approval)
    , m_chooser(systemSaveLocationChooser())
{
    setObjectName(QStringLiteral("desktop-av-offset-dashboard"));
    const AvOffsetQuery applied = m_controller ? m_controller->filter() : AvOffsetQuery();
    QString peerDraft = applied.peerName;
    m_statusDraft = applied.offsetStatus;
    QString begin = applied.beginDate;
    QString end = applied.endDate;
    double scroll = 0;
    if (m_context) {
        const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
        const auto filters = snapshot.filters();
        m_layout = filters.value(QStringLiteral("layout"), grouped);
        bool ok = false;
        const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
        // A missing, unreadable or non-positive size becomes 5. The value is used to cut pages, so
        // zero must not get through: "20" gives 20, while "0" and "abc" both give 5.
        m_groupsPerPage = ok && size > 0 ? size : 5;
        m_groupPage = std::max(1, snapshot.page());
        // contains() is tested rather than an empty value, because a stored empty draft means that
        // the user cleared the field. Falling back to the applied filter then would bring the old
        // text back.
        if (filters.contains(QStringLiteral("peerDraft"))) {
            peerDraft = filters.value(QStringLiteral("peerDraft"));
        }
        if (filters.contains(QStringLiteral("statusDraft"))) {
            m_statusDraft = filters.value(QStringLiteral("statusDraft"));
        }
        // The two days are taken as a pair. If either key is stored, both come from the context,
        // so a stored day is never combined with one from the applied filter.
        if (filters.contains(QStringLiteral("beginDraft")) || filters.contains(QStringLiteral("endDraft"))) {
            begin = filters.value(QStringLiteral("beginDraft"));
            end = filters.value(QStringLiteral("endDraft"));
        }
        scroll = snapshot.detailScrollOffset();
    }
    const QDate first = QDate::fromString(begin, dayFormat);
    const QDate last = QDate::fromString(end, dayFormat);
    // A range needs both ends. With "2024-03-01" and an empty end, or a day that does not exist
    // such as "2024-02-30", the page starts without a range.
    if (first.isValid() && last.isValid()) {
        m_range = DesktopDateRange{first, last};
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("av-offset-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    auto *body = new QWidget;
    m_scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Filters.
    m_peer = new DesktopTextFilter(QStringLiteral("客户名称"));
    m_peer->setObjectName(QStringLiteral("av-offset-peer"));
    m_peer->setInputKey(QStringLiteral("av-offset-peer-input"));
    m_peer->setText(peerDraft);
    connect(m_peer, &DesktopTextFilter::submitted, this, [this] { search(); });
    m_rangeFilter = new DesktopDateRangeFilter;
    m_rangeFilter->setObjectName(QStringLiteral("av-offset-range"));
    m_rangeFilter->setClearTooltip(QStringLiteral("清除日期范围"));
    // The callbacks below are kept by widgets, so they reach the page through this pointer and do
    // nothing once it is gone.
    QPointer<DesktopAvOffsetDashboardPage> self(this);
    m_rangeFilter->setOnPressed([self] {
        if (self) {
            ignoringFailure(runRange(self));
        }
    });
    auto *actions = new DesktopFilterActions;
    m_search = actions->searchButton();
    m_search->setObjectName(QStringLiteral("av-offset-search"));
    m_reset = actions->resetButton();
    m_reset->setObjectName(QStringLiteral("av-offset-reset"));
    actions->setOnSearch([self] {
        if (self) {
            self->search();
        }
    });
    actions->setOnReset([self] {
        if (self) {
            self->reset();
        }
    });
    column->addWidget(
        new DesktopFilterToolbar(QStringLiteral("筛选条件"), {m_peer, m_rangeFilter}, {actions}));

    // Summary cards.
    auto *cards = new QWidget;
    m_cardsLayout = new QBoxLayout(QBoxLayout::LeftToRight, cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(16);
    for (const QString &title :
         {QStringLiteral("已结算项目总金额"), QStringLiteral("同行挂账总金额"), QStringLiteral("差异")}) {
        // The title over the count ("3 条") and the figure.
        DesktopMetricCard::Options options;
        options.summaryStyle = false;
        auto *card = new DesktopMetricCard(options, title, QString(), QStringLiteral("—"));
        // The number is the card's index in m_cards, read before the append: 0 for projects, 1 for
        // payables, 2 for the difference. rebuild() fills the cards by the same indexes, so the
        // order of the titles must not change alone.
        card->setObjectName(QStringLiteral("av-offset-card-") + QString::number(m_cards.size()));
        m_cards.append(card);
        m_cardsLayout->addWidget(card, 1);
    }
    column->addWidget(cards);

    // The panel: tool bar and content.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("av-offset-panel"));
    panel->setAttribute(Qt::WA_StyledBackground, false);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(12);
    auto *toolbar = new QWidget;
    m_toolbarLayout = new QBoxLayout(QBoxLayout::LeftToRight, toolbar);
    m_toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbarLayout->setSpacing(12);
    m_layoutTabs = new DesktopSegmentSelect({{grouped, QStringLiteral("分组对照")},
                                             {flat, QStringLiteral("平铺对照")},
                                             {stacked, QStringLiteral("上下列表")}});
    m_layoutTabs->setObjectName(QStringLiteral("av-offset-layouts"));
    // A stored layout is not checked against the three tabs. rebuildContent() treats a value that
    // is neither grouped nor flat as the stacked lists.
    m_layoutTabs->setValue(m_layout);
    m_layoutTabs->setOnChanged([self](const QString &value) {
        if (self) {
            self->setLayoutMode(value);
        }
    });
    m_submit = new DesktopButton(QStringLiteral("发起冲账"), DesktopButton::Variant::Filled);
    m_submit->setObjectName(QStringLiteral("av-offset-submit"));
    m_submit->setOnPressed([self] {
        if (self) {
            self->startSubmit();
        }
    });
    // "All" is not an option of its own. It is the cleared state, in which the hint shows and the
    // draft is an empty string, so the query carries no status.
    auto *status =
        new DesktopOptionSelect<QString>([](const QString &code) { return offsetStatusLabel(code); });
    status->setOptions({QStringLiteral("unoffset"), QStringLiteral("offset")});
    status->setHint(QStringLiteral("全部状态"));
    status->setObjectName(QStringLiteral("av-offset-status"));
    status->setFixedWidth(140);
    status->setOnChanged([self](const QString &value) {
        if (self) {
            self->setStatusDraft(value);
        }
    });
    status->setOnClear([self] {
        if (self) {
            self->setStatusDraft(QString());
        }
    });
    // setStatusDraft() casts this member back to DesktopOptionSelect<QString>, so it must go on
    // holding exactly that type.
    m_status = status;
    m_export = new DesktopButton(QStringLiteral("导出列表"), DesktopButton::Variant::Outlined);
    m_export->setObjectName(QStringLiteral("av-offset-export"));
    m_export->setOnPressed([self] {
        if (self) {
            self->startExport();
        }
    });
    m_records = new DesktopButton(QStringLiteral("查看冲账记录"), DesktopButton::Variant::Outlined);
    m_records->setObjectName(QStringLiteral("av-offset-records"));
    m_records->setOnPressed([self] {
        if (self) {
            self->openRecords();
        }
    });
    auto *leading = new QWidget;
    auto *leadingLayout = new QHBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    leadingLayout->setSpacing(12);
    leadingLayout->addWidget(m_layoutTabs);
    leadingLayout->addWidget(m_submit);
    auto *trailing = new QWidget;
    auto *trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(12);
    trailingLayout->addWidget(status);
    trailingLayout->addWidget(m_export);
    trailingLayout->addWidget(m_records);
    m_toolbarLayout->addWidget(leading);
    m_toolbarLayout->addStretch(1);
    m_toolbarLayout->addWidget(trailing);
    panelLayout->addWidget(toolbar);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("av-offset-content"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(12);
    panelLayout->addWidget(m_content);
    column->addWidget(panel);
    column->addStretch(1);

    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, [this] { rebuild(); });
    }
    // While m_restoring is set, movements of the bar are not written to the context. Otherwise the
    // range changes of the first layout could replace the saved offset before it has been applied.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_restoring && m_context) {
            m_context->setDetailScrollOffset(value);
        }
    });
    rebuild();
    // Deferred to the event loop, because the bar has no useful range to clamp to inside the
    // constructor. A load is started only when there is neither a summary nor a load under way, so
    // reopening the page over a filled controller shows its data at once. m_restoring is cleared
    // after setValue(), which keeps the restored position from being stored again.
    QTimer::singleShot(0, this, [self, scroll] {
        if (!self) {
            return;
        }
        if (self->m_controller && !self->m_controller->summary() && !self->m_controller->isLoading()) {
            ignoringFailure(self->m_controller->load(self->m_controller->filter()));
        }
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        bar->setValue(std::clamp(int(scroll), bar->minimum(), bar->maximum()));
        self->m_restoring = false;
    });
}

DesktopAvOffsetDashboardPage::~DesktopAvOffsetDashboardPage()
{
    // The peer input and the scroll area can still be read here: QWidget deletes its children in
    // its own destructor, which runs after this body.
    storeContext();
}

void DesktopAvOffsetDashboardPage::setSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    m_chooser = std::move(chooser);
}

// Writes the keys the constructor reads back, so both places have to change together. Every key is
// written even when its draft is empty, which is how a cleared field is told from one that was
// never stored. The remaining parts of the snapshot are carried over by copyWith().
void DesktopAvOffsetDashboardPage::storeContext()
{
    if (!m_context) {
        return;
    }
    DesktopWorkspaceContextSnapshot::Filters filters;
    filters.insert(QStringLiteral("layout"), m_layout);
    filters.insert(QStringLiteral("pageSize"), QString::number(m_groupsPerPage));
    filters.insert(QStringLiteral("peerDraft"), m_peer ? m_peer->text() : QString());
    filters.insert(QStringLiteral("statusDraft"), m_statusDraft);
    filters.insert(QStringLiteral("beginDraft"), m_range ? dayText(m_range->start) : QString());
    filters.insert(QStringLiteral("endDraft"), m_range ? dayText(m_range->end) : QString());
    m_context->update(m_context->snapshot().copyWith(
        {.filters = filters,
         .page = m_groupPage,
         .detailScrollOffset = m_scroll ? double(m_scroll->verticalScrollBar()->value()) : 0.0}));
}

// Changes only how the loaded groups are drawn. Nothing is fetched, the group page stays, and
// ticks carry over because m_selection does not depend on the layout.
void DesktopAvOffsetDashboardPage::setLayoutMode(const QString &layout)
{
    m_layout = layout;
    m_layoutTabs->setValue(layout);
    storeContext();
    rebuildContent();
}

// Pages are cut from the groups already loaded, so turning one does not call the service.
void DesktopAvOffsetDashboardPage::setGroupPage(int page, int size)
{
    m_groupPage = page;
    m_groupsPerPage = size;
    storeContext();
    rebuildContent();
}

// Sets the draft and brings the select in line with it; the list does not change until the next
// search. rebuild() passes m_statusDraft itself, which is harmless because the assignment then
// leaves it as it is.
void DesktopAvOffsetDashboardPage::setStatusDraft(const QString &status)
{
    m_statusDraft = status;
    auto *select = static_cast<DesktopOptionSelect<QString> *>(m_status);
    // The select marks "no choice" by nullopt, the draft by an empty string. Passing the empty
    // string on would count as a chosen code instead of showing the hint.
    select->setValue(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
}

void DesktopAvOffsetDashboardPage::setRangeDraft(const std::optional<DesktopDateRange> &range)
{
    m_range = range;
    // A full rebuild is needed because the filter's label and its clear button both depend on
    // whether a range is set.
    rebuild();
}

// Reads the drafts as they stand. The peer name is not trimmed here, since toQueryParameters()
// does that, and without a range both days stay empty and are left out of the request.
AvOffsetQuery DesktopAvOffsetDashboardPage::draftQuery() const
{
    AvOffsetQuery query;
    query.peerName = m_peer->text();
    query.offsetStatus = m_statusDraft;
    if (m_range) {
        query.beginDate = dayText(m_range->start);
        query.endDate = dayText(m_range->end);
    }
    return query;
}

void DesktopAvOffsetDashboardPage::search()
{
    // A new result may have fewer groups than the old one, so a search starts again from the first
    // page. The drafts are stored before the load and are therefore kept even if it fails.
    m_groupPage = 1;
    storeContext();
    if (m_controller) {
        ignoringFailure(m_controller->load(draftQuery()));
    }
}

void DesktopAvOffsetDashboardPage::reset()
{
    m_peer->setText(QString());
    setStatusDraft(QString());
    m_range.reset();
    // Going through search() loads the unfiltered list right away and stores the emptied drafts.
    search();
}

// The page must be alive at the call, which the button's callback has tested. It may be closed
// while the picker is open, so it is tested again before the result is used. A picker left without
// a choice gives nullopt, and the old range stays.
QCoro::Task<void> DesktopAvOffsetDashboardPage::runRange(QPointer<DesktopAvOffsetDashboardPage> self)
{
    DesktopDateRangePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialRange = self->m_range;
    QCoro::Task<std::optional<DesktopDateRange>> picking = showDesktopDateRangePicker(self, options);
    const std::optional<DesktopDateRange> picked = co_await std::move(picking);
    if (self && picked) {
        self->setRangeDraft(picked);
    }
}

void DesktopAvOffsetDashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void DesktopAvOffsetDashboardPage::placeCards()
{
    const bool wide = width() >= wideFrom;
    m_cardsLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_toolbarLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Brings everything that depends on state up to date, and runs after each change the controller
// reports as well as after each tick. It only reads the controller and starts no load, so it can
// be called at any time once the constructor has built the widgets.
void DesktopAvOffsetDashboardPage::rebuild()
{
    const bool loading = m_controller && m_controller->isLoading();
    m_search->setActive(!loading);
    m_reset->setActive(!loading);
    m_export->setActive(!loading);
    // At least one tick on each side is needed: two projects and no payable leave the button off.
    // This counts ids only; runSubmit() still puts the rows behind them through selectionError().
    m_submit->setActive(m_controller && !m_controller->isSaving() && !m_selection.projectIds.isEmpty() &&
                        !m_selection.payableKeys.isEmpty());
    m_rangeFilter->setLabel(m_range ? dayText(m_range->start) + QStringLiteral(" 至 ") + dayText(m_range->end)
                                    : QStringLiteral("结算／成本日期"));
    QPointer<DesktopAvOffsetDashboardPage> self(this);
    // The clear handler is there only while there is a range to clear; an empty handler takes it
    // away again.
    if (m_range) {
        m_rangeFilter->setOnClear([self] {
            if (self) {
                self->setRangeDraft(std::nullopt);
            }
        });
    } else {
        m_rangeFilter->setOnClear({});
    }
    setStatusDraft(m_statusDraft);
    const std::optional<AvOffsetSummary> summary =
        m_controller ? m_controller->summary() : std::optional<AvOffsetSummary>();
    const auto countText = [](const std::optional<qint64> &count) {
        // Tests whether the count is present, not its value, so zero gives "0 条" and a missing
        // count an empty label.
        return count ? QString::number(*count) + QStringLiteral(" 条") : QString();
    };
    m_cards[0]->setValue(summary ? AvOffsetView::money(summary->projectTotalAmount) : QStringLiteral("—"));
    m_cards[1]->setValue(summary ? AvOffsetView::money(summary->payableTotalAmount) : QStringLiteral("—"));
    m_cards[2]->setValue(summary ? AvOffsetView::money(summary->diffAmount) : QStringLiteral("—"));
    m_cards[0]->setLabel(summary ? countText(summary->projectCount) : QString());
    m_cards[1]->setLabel(summary ? countText(summary->payableCount) : QString());
    rebuildContent();
}

QList<AvOffsetView::Group> DesktopAvOffsetDashboardPage::shownGroups() const
{
    if (!m_controller) {
        return {};
    }
    return AvOffsetView::pageOf(AvOffsetView::groupsOf(m_controller->projects(), m_controller->payables()),
                                m_groupPage, m_groupsPerPage);
}

// Empties the content and fills it by the first state that applies: loading, load error, no
// groups, then the tables. Loading comes first, so rows or an error of an earlier load are not
// shown while a new one runs.
void DesktopAvOffsetDashboardPage::rebuildContent()
{
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // This often runs inside a callback of one of these very widgets, such as a tick or a
            // page change. Deleting it at once would destroy the object whose code is still
            // running. The layout item does not own the widget, so it is deleted separately.
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_controller) {
        return;
    }
    QPointer<DesktopAvOffsetDashboardPage> self(this);
    const auto stateView = [this](const QString &message, DesktopStateTone tone, bool busy) {
        auto *view = new DesktopStateView;
        view->setObjectName(QStringLiteral("av-offset-state"));
        view->setMessage(message);
        view->setTone(tone);
        view->setLoading(busy);
        view->setMinimumHeight(240);
        m_contentLayout->addWidget(view);
        return view;
    };
    if (m_controller->isLoading()) {
        stateView(QStringLiteral("加载中"), DesktopStateTone::Neutral, true);
        return;
    }
    if (m_controller->loadError()) {
        DesktopStateView *view = stateView(*m_controller->loadError(), DesktopStateTone::Error, false);
        view->setOnRetry([self] {
            if (self && self->m_controller) {
                // Retries with the filter the controller holds, not with the drafts, so edits made
                // since then wait for a search.
                ignoringFailure(self->m_controller->load(self->m_controller->filter()));
            }
        });
        return;
    }
    const QList<AvOffsetView::Group> groups =
        AvOffsetView::groupsOf(m_controller->projects(), m_controller->payables());
    if (groups.isEmpty()) {
        stateView(QStringLiteral("暂无同行项目与挂账"), DesktopStateTone::Neutral, false);
        return;
    }
    // Only the page's groups are drawn, while the pagination below needs the count of all of them.
    const QList<AvOffsetView::Group> shown = AvOffsetView::pageOf(groups, m_groupPage, m_groupsPerPage);
    if (m_layout == grouped) {
        for (const AvOffsetView::Group &group : shown) {
            QLabel *title = heading(AvOffsetView::orDash(group.peerName) + QStringLiteral(" · ") +
                                    offsetStatusLabel(group.offsetStatus));
            title->setObjectName(QStringLiteral("av-offset-group-title"));
            m_contentLayout->addWidget(title);
            // Each group gets a table of its own, so its key is part of the object name to keep
            // the tables apart.
            m_contentLayout->addWidget(comparisonTable(QStringLiteral("group-") + group.key, {group}));
        }
    } else if (m_layout == flat) {
        m_contentLayout->addWidget(comparisonTable(QStringLiteral("flat-comparison"), shown));
    } else {
        m_contentLayout->addWidget(
            sourceTable(QStringLiteral("已结算立项"), QStringLiteral("project-list"), true, shown));
        m_contentLayout->addWidget(
            sourceTable(QStringLiteral("同行挂账"), QStringLiteral("payable-list"), false, shown));
    }
    auto *pagination = new DesktopTablePagination;
    pagination->setObjectName(QStringLiteral("av-offset-pagination"));
    pagination->setPageSizes({5, 10, 20, 50});
    // The unit is the group, not the row: 12 groups at 5 a page make 3 pages, however many
    // projects and payables they hold. m_groupPage itself is not corrected here; shownPage() works
    // out the number to display.
    pagination->setState(AvOffsetView::shownPage(m_groupPage, groups.size(), m_groupsPerPage),
                         m_groupsPerPage, groups.size());
    pagination->setOnChanged([self](int page, int size) {
        if (self) {
            self->setGroupPage(page, size);
        }
    });
    m_contentLayout->addWidget(pagination);
}

// Builds one side of the stacked layout. The projects flag decides the rows, headers, ticked ids
// and toggle together, so a project id never ends up among the payable keys. The rows of the
// page's groups are joined into one table in group order.
QWidget *DesktopAvOffsetDashboardPage::sourceTable(const QString &title, const QString &key, bool projects,
                                                   const QList<AvOffsetView::Group> &groups)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading(title));
    QList<DesktopTableRowData> rows;
    QSet<QString> selectable;
    // Written once for both row types: idOf, cellsOf and nameOf say how to read a source. idOf is
    // a pointer to a member, hence std::invoke. The same id becomes the row's id and the entry in
    // selectable, which is what lets the two be compared later.
    const auto add = [&rows, &selectable](const auto &sources, auto idOf, auto cellsOf, auto nameOf) {
        rows.append(desktopTableRowsOf(sources, idOf, cellsOf, nameOf));
        for (const auto &source : sources) {
            if (AvOffsetView::canSelect(source)) {
                selectable.insert(std::invoke(idOf, source));
            }
        }
    };
    for (const AvOffsetView::Group &group : groups) {
        if (projects) {
            add(group.projects, &AvOffsetProject::projectId, &AvOffsetView::projectCells,
                &AvOffsetProject::projectName);
        } else {
            add(group.payables, &AvOffsetPayable::recordKey, &AvOffsetView::payableCells,
                &AvOffsetPayable::projectName);
        }
    }
    DesktopDataTable *table = createAvOffsetTable(
        key, projects ? AvOffsetView::projectHeaders() : AvOffsetView::payableHeaders(), rows, {});
    QPointer<DesktopAvOffsetDashboardPage> self(this);
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    const QSet<QString> &picked = projects ? m_selection.projectIds : m_selection.payableKeys;
    // Only ticks that belong to selectable rows of this page are handed to the table. With A and B
    // ticked and B and C selectable here, it receives B alone, while A stays in m_selection for
    // its own page.
    selection.selectedIds = picked & selectable;
    selection.isSelectable = [selectable](const DesktopTableRowData &row) {
        return selectable.contains(row.id);
    };
    selection.onToggle = [self, projects](const DesktopTableRowData &row) {
        if (self) {
            projects ? self->toggleProject(row.id) : self->togglePayable(row.id);
        }
    };
    table->setSelection(selection);
    layout->addWidget(table);
    return box;
}

// Serves the grouped layout with one group and the flat one with the whole page. A row may stand
// for sources on both sides, so its tick is worked out from m_selection by comparisonChecked()
// instead of being stored under the row's id.
QWidget *DesktopAvOffsetDashboardPage::comparisonTable(const QString &key,
                                                       const QList<AvOffsetView::Group> &groups)
{
    const QList<AvOffsetView::ComparisonRow> comparison = AvOffsetView::comparisonRows(groups);
    const QList<DesktopTableRowData> rows =
        desktopTableRowsOf(comparison, &AvOffsetView::ComparisonRow::id, &AvOffsetView::comparisonCells,
                           &AvOffsetView::ComparisonRow::id);
    QSet<QString> selectable;
    QSet<QString> checked;
    for (const AvOffsetView::ComparisonRow &row : comparison) {
        if (AvOffsetView::comparisonSelectable(row)) {
            selectable.insert(row.id);
        }
        if (AvOffsetView::comparisonChecked(row, m_selection)) {
            checked.insert(row.id);
        }
    }
    DesktopDataTable *table = createAvOffsetTable(key, AvOffsetView::comparisonHeaders(), rows, {});
    table->setMinimumTableWidth(1080);
    QPointer<DesktopAvOffsetDashboardPage> self(this);
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    selection.selectedIds = checked;
    selection.isSelectable = [selectable](const DesktopTableRowData &row) {
        return selectable.contains(row.id);
    };
    // Only the id is passed on. toggleComparisonRow() looks the row up again, so the callback
    // holds no copy of rows that a later load could replace.
    selection.onToggle = [self](const DesktopTableRowData &row) {
        if (self) {
            self->toggleComparisonRow(row.id);
        }
    };
    table->setSelection(selection);
    return table;
}

void DesktopAvOffsetDashboardPage::toggleProject(const QString &projectId)
{
    // remove() tells whether the id was there, so one call both unticks and decides whether to
    // tick. The rebuild then redraws the tables and sets the submit button.
    if (!m_selection.projectIds.remove(projectId)) {
        m_selection.projectIds.insert(projectId);
    }
    rebuild();
}

void DesktopAvOffsetDashboardPage::togglePayable(const QString &recordKey)
{
    if (!m_selection.payableKeys.remove(recordKey)) {
        m_selection.payableKeys.insert(recordKey);
    }
    rebuild();
}

void DesktopAvOffsetDashboardPage::toggleComparisonRow(const QString &rowId)
{
    if (!m_controller) {
        return;
    }
    // Searches all groups, not just the shown page, so comparisonRows() must give a row the same
    // id whether it receives one group, a page or the full list. An id that has gone since, or a
    // row that may not be selected, changes nothing.
    const QList<AvOffsetView::Group> groups =
        AvOffsetView::groupsOf(m_controller->projects(), m_controller->payables());
    for (const AvOffsetView::ComparisonRow &row : AvOffsetView::comparisonRows(groups)) {
        if (row.id == rowId && AvOffsetView::comparisonSelectable(row)) {
            m_selection = AvOffsetView::comparisonToggled(row, m_selection);
            rebuild();
            return;
        }
    }
}

void DesktopAvOffsetDashboardPage::startSubmit()
{
    ignoringFailure(runSubmit(this));
}

// Checks the selection, asks for a remark, then submits. The chosen rows are copied before the
// dialog opens, so the command is made of the rows that were checked even if the controller loads
// another list meanwhile. Page and controller are tested again after the dialog, as either may
// have gone.
QCoro::Task<void> DesktopAvOffsetDashboardPage::runSubmit(QPointer<DesktopAvOffsetDashboardPage> self)
{
    if (!self || !self->m_controller) {
        co_return;
    }
    const QList<AvOffsetProject> projects =
        AvOffsetView::selectedProjects(self->m_controller->projects(), self->m_selection);
    const QList<AvOffsetPayable> payables =
        AvOffsetView::selectedPayables(self->m_controller->payables(), self->m_selection);
    if (const std::optional<QString> refused = AvOffsetView::selectionError(projects, payables)) {
        DesktopToast::showError(self, *refused);
        co_return;
    }
    const bool differ = AvOffsetView::amountsDiffer(projects, payables);
    // Refused in the open dialog, so the user adds the remark where it is asked for.
    const AvOffsetRemarkCheck check = [differ](const QString &remark) -> std::optional<QString> {
        if (remark.isEmpty() && differ) {
            return QStringLiteral("立项金额与挂账金额存在差异时必须填写备注");
        }
        return std::nullopt;
    };
    QCoro::Task<std::optional<QString>> asking = showAvOffsetRemarkDialog(self, self->m_lastRemark, check);
    const std::optional<QString> remark = co_await std::move(asking);
    // nullopt means the dialog was left without submitting. An empty string is a real answer and
    // goes on.
    if (!self || !remark || !self->m_controller) {
        co_return;
    }
    // Kept before the save, so that after a failed one the dialog opens with the text already
    // filled in.
    self->m_lastRemark = *remark;
    // offsetId and attachmentUrl stay empty, as this is a new offset without an attachment.
    AvOffsetSubmitCommand command;
    command.peerProfileId = AvOffsetView::peerProfileOf(projects, payables);
    for (const AvOffsetProject &project : projects) {
        command.projectIds.append(project.projectId);
    }
    for (const AvOffsetPayable &payable : payables) {
        command.payableRecordKeys.append(payable.recordKey);
    }
    command.remark = *remark;
    QCoro::Task<std::optional<QString>> saving = self->m_controller->submit(std::move(command));
    const std::optional<QString> id = co_await std::move(saving);
    if (!self) {
        co_return;
    }
    // Ticks are dropped only once an id has come back, so a failed save can be sent again without
    // choosing anew. They are cleared before rebuild(), which then turns the submit button off. No
    // id and no saveError() ends without a message.
    if (id) {
        self->m_selection = {};
        DesktopToast::showSuccess(self, QStringLiteral("同行冲账已提交"));
        self->rebuild();
    } else if (self->m_controller && self->m_controller->saveError()) {
        DesktopToast::showError(self, *self->m_controller->saveError());
    }
}

void DesktopAvOffsetDashboardPage::startExport()
{
    // runExport() uses the controller without a test of its own and relies on this one. That holds
    // because a QCoro task runs at once up to its first wait.
    if (m_controller && !m_controller->isLoading()) {
        ignoringFailure(runExport(this));
    }
}

// Exports all loaded projects and payables, whatever the page, layout or ticks. A failure is
// carried out of the catch block, so that one test of the page covers both messages. When saving
// returns false without an exception, nothing is shown.
QCoro::Task<void> DesktopAvOffsetDashboardPage::runExport(QPointer<DesktopAvOffsetDashboardPage> self)
{
    std::exception_ptr failure;
    bool saved = false;
    try {
        QByteArray bytes =
            AvOffsetView::workbook(self->m_controller->projects(), self->m_controller->payables());
        // Lets the saver find out that the page has closed while it is still at work.
        DesktopCancelQuery gone = [self] { return !self; };
        QCoro::Task<bool> saving = saveDesktopExcelExport(std::move(bytes), QStringLiteral("同行看板"),
                                                          std::move(gone), self->m_chooser);
        saved = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        DesktopToast::showError(self, QStringLiteral("导出失败：") + failureListText(failure));
    } else if (saved) {
        DesktopToast::showSuccess(self, QStringLiteral("同行看板已导出"));
    }
}

void DesktopAvOffsetDashboardPage::openRecords()
{
    ignoringFailure(showAvOffsetRecordsDialog(this, m_controller, m_approval));
}

void DesktopAvOffsetDashboardPage::openDetail(const QString &offsetId)
{
    ignoringFailure(showAvOffsetDetailDialog(this, m_controller, m_approval, offsetId));
}

// Asks for the remark and yields it trimmed when confirmed. The check runs on each confirm; a
// refusal is shown at the field and leaves the dialog open with the text in place. An empty check
// accepts every remark. The start text and the check are copied into the builder, so they need not
// outlive the call.
QCoro::Task<std::optional<QString>> showAvOffsetRemarkDialog(QWidget *context, QString initial,
                                                             AvOffsetRemarkCheck check)
{
    DesktopModalStack::Builder builder = [initial, check](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(QStringLiteral("提交同行冲账"), DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("av-offset-remark-dialog"));
        dialog->setDialogWidth(520);
        dialog->setConfirmLabel(QStringLiteral("提交"));
        auto *input = new DesktopTextInput(5);
        input->setObjectName(QStringLiteral("av-offset-remark"));
        input->setMinimumBoxHeight(72);
        input->setText(initial);
        DesktopFormFieldOptions options;
        options.labelPosition = DesktopFormLabelPosition::Top;
        options.labelAlign = Qt::AlignLeft;
        options.fullWidth = true;
        auto *formField = new DesktopFormField(QStringLiteral("备注（金额有差异时必填）"), input, options);
        dialog->setContent(formField);
        // The handlers are stored in the dialog, so the route, input and field are held as guarded
        // pointers and tested before use.
        QPointer<DesktopModalRoute> guarded(route);
        QPointer<DesktopTextInput> field(input);
        QPointer<DesktopFormField> shown(formField);
        dialog->setOnConfirm([guarded, field, shown, check] {
            const QString remark = field ? field->text().trimmed() : QString();
            if (const std::optional<QString> refused = check ? check(remark) : std::nullopt) {
                if (shown) {
                    shown->setError(*refused);
                }
                return;
            }
            if (guarded) {
                // Closing with a value is what tells a confirmed empty remark from a cancel, which
                // closes without one.
                guarded->closeWith(remark);
            }
        });
        dialog->setOnCancel([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        return dialog;
    };
    return showDesktopModalDialog<QString>(context, std::move(builder));
}

/*
 * Builds the workbench page, a toolbar of kind chips and a to-do button above a month calendar,
 * and keeps it in step with the calendar controller. The constructor creates the widgets once and
 * ends in `setInputs`, which binds the controller and refreshes. Chip taps and the controller's
 * change signal lead to the same `refresh`, which rebuilds the whole month view from the
 * controller's current values and the page's kind filter. Opening a day starts the `runDayDialog`
 * coroutine, which may still be suspended when the page is destroyed and so holds it through a
 * guarded pointer.
 */
#include "features/dashboards/pages/desktop_workbench_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/pages/desktop_workbench_day_dialog.h"
#include "features/dashboards/pages/desktop_workbench_legend_chip.h"
#include "features/dashboards/pages/desktop_workbench_month_grid.h"
#include "features/dashboards/pages/desktop_workbench_month_view.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_breakpoint_layout.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QTime>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

int scaled(int base)
{
    // The lower bound matters because a font's pixel size has to be greater than zero.
    return std::max(1, qRound(base * DesktopThemeFonts::textScaleFactor()));
}

// The grid's own strip: as high as the grid (and the scroll bar when the grid is wider than the page),
// scrolling sideways only.
class GridScroller final : public QScrollArea
{
public:
    explicit GridScroller(QWidget *grid)
    {
        setObjectName(QStringLiteral("home-month-grid-scroll"));
        setFrameShape(QFrame::NoFrame);
        // The grid is stretched to the viewport but not below its own minimum width; from there on
        // the strip scrolls instead of squeezing the day columns.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setDesktopScrollContent(this, grid);
    }

    // Makes the surrounding layout ask heightForWidth(), as the needed height depends on whether
    // the scroll bar shows.
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const QWidget *grid = widget();
        // A strip narrower than the grid's minimum, such as 500 against 560, adds the bar's height
        // so that the bar doesn't take space from the last week.
        const int bar = width < grid->minimumWidth() ? horizontalScrollBar()->sizeHint().height() : 0;
        return grid->minimumHeight() + bar;
    }

    QSize sizeHint() const override
    {
        return QSize(widget()->minimumWidth(), heightForWidth(widget()->minimumWidth()));
    }

    // The zero width lets the page become narrower than the grid, which is when sideways scrolling
    // starts.
    QSize minimumSizeHint() const override { return QSize(0, widget()->minimumHeight()); }
};

QLabel *plainLabel(const QString &name, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    // Without this QLabel would guess the format and could read a text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The summary line with its numbers set off in colour.
QString summaryMarkup(const DesktopWorkbenchMonthView &view)
{
    QString markup;
    for (const DesktopWorkbenchSummaryPart &part : view.summary) {
        // Rich text collapses ordinary spaces, so the gap before each kind's total is made of
        // non-breaking ones.
        if (part.kind) {
            markup += QStringLiteral("&nbsp;&nbsp;");
        }
        const QColor color = part.kind ? DesktopWorkbenchKind::at(*part.kind).color : DesktopPalette::accent;
        // The words are escaped because the label reads the result as HTML; the number and the
        // colour name hold no special characters.
        markup += part.text.toHtmlEscaped() +
                  QStringLiteral("<span style=\"color:%1; font-weight:600;\">%2</span>")
                      .arg(color.name(), QString::number(part.number)) +
                  part.suffix.toHtmlEscaped();
    }
    return markup;
}

} // namespace

DesktopWorkbenchPage::DesktopWorkbenchPage(DesktopWorkbenchPageInputs inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-workbench-page"));
    // A plain child widget doesn't paint its palette's window colour unless it is told to fill its
    // background.
    setAutoFillBackground(true);
    QPalette pagePalette = palette();
    pagePalette.setColor(QPalette::Window, DesktopPalette::pageBackground);
    setPalette(pagePalette);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("desktop-workbench-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Sideways scrolling is left to the grid's own strip, so the toolbar and the header stay
    // within the page's width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-workbench-content"));
    setDesktopScrollContent(m_scroll, content);
    outer->addWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);

    auto *toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("workbench-toolbar"));
    auto *toolbarLayout = new QHBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(10);
    for (const DesktopWorkbenchKind &kind : DesktopWorkbenchKind::all()) {
        auto *chip = new DesktopWorkbenchLegendChip(kind);
        // The lambda captures this copy, as `kind` is a reference that belongs to the loop.
        const int index = kind.index;
        connect(chip, &QAbstractButton::clicked, this, [this, index] { tapKind(index); });
        toolbarLayout->addWidget(chip);
        m_chips.append(chip);
    }
    // The stretch takes the spare width and pushes the to-do button to the far end.
    toolbarLayout->addStretch();
    m_todoButton = new DesktopButton(QString(), DesktopButton::Variant::Filled);
    m_todoButton->setObjectName(QStringLiteral("workbench-todo-button"));
    m_todoButton->setIconName(QStringLiteral("format_list_bulleted"), 16);
    m_todoButton->setOnPressed([this] { openTodo(); });
    toolbarLayout->addWidget(m_todoButton);
    column->addWidget(toolbar);

    auto *calendar = new QWidget;
    calendar->setObjectName(QStringLiteral("home-month-calendar"));
    auto *calendarLayout = new QVBoxLayout(calendar);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->setSpacing(16);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("home-month-header"));
    auto *titleBlock = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    m_title = plainLabel(QStringLiteral("home-month-title"), scaled(20), QFont::DemiBold,
                         DesktopPalette::primaryText);
    m_summary = plainLabel(QStringLiteral("home-month-summary"), scaled(13), QFont::Normal,
                           DesktopPalette::regularText);
    // Overrides the plain format set by plainLabel(), because summaryMarkup() delivers HTML.
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setWordWrap(true);
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(m_summary);

    auto *navigation = new QWidget;
    navigation->setObjectName(QStringLiteral("home-month-navigation"));
    auto *navigationLayout = new QHBoxLayout(navigation);
    navigationLayout->setContentsMargins(0, 0, 0, 0);
    navigationLayout->setSpacing(8);
    m_previous = new DesktopIconButton(QStringLiteral("chevron_left"), QStringLiteral("上个月"), 32, 20);
    m_previous->setObjectName(QStringLiteral("home-month-previous"));
    m_previous->setAccessibleName(QStringLiteral("上个月"));
    m_previous->setColor(DesktopPalette::regularText);
    // The controller is looked up at the press, not captured, so the button follows one replaced
    // through setInputs() and does nothing without one. The other controller buttons work the same
    // way.
    m_previous->setOnPressed([this] {
        if (m_controller) {
            ignoringFailure(m_controller->moveMonth(-1));
        }
    });
    m_today = new DesktopButton(QStringLiteral("回到今天"), DesktopButton::Variant::Outlined);
    m_today->setObjectName(QStringLiteral("home-month-today"));
    m_today->setOnPressed([this] {
        if (m_controller) {
            ignoringFailure(m_controller->goToday());
        }
    });
    m_next = new DesktopIconButton(QStringLiteral("chevron_right"), QStringLiteral("下个月"), 32, 20);
    m_next->setObjectName(QStringLiteral("home-month-next"));
    m_next->setAccessibleName(QStringLiteral("下个月"));
    m_next->setColor(DesktopPalette::regularText);
    m_next->setOnPressed([this] {
        if (m_controller) {
            ignoringFailure(m_controller->moveMonth(1));
        }
    });
    navigationLayout->addWidget(m_previous);
    navigationLayout->addWidget(m_today);
    navigationLayout->addWidget(m_next);

    // The title block and the navigation sit side by side or stacked depending on the breakpoint,
    // which refreshHeader() sets again on each refresh.
    m_headerLayout = new DesktopBreakpointLayout(header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setLeading(titleBlock);
    m_headerLayout->setTrailing(navigation);
    m_headerLayout->setRowGap(16);
    m_headerLayout->setColumnGap(12);
    m_headerLayout->setRowAlignment(Qt::AlignVCenter);
    m_headerLayout->setColumnTrailingAlignment(Qt::AlignLeft);
    calendarLayout->addWidget(header);

    m_error = new DesktopErrorNotice(QStringLiteral("月历加载失败"));
    m_error->setObjectName(QStringLiteral("home-month-error"));
    m_error->setOnRetry([this] {
        if (m_controller) {
            ignoringFailure(m_controller->load());
        }
    });
    // Stays hidden until refreshHeader() finds an error in the controller.
    m_error->hide();
    calendarLayout->addWidget(m_error);

    m_grid = new DesktopWorkbenchMonthGrid;
    m_grid->setOnOpenDay([this](const QDate &date) { openDay(date); });
    m_gridScroll = new GridScroller(m_grid);
    // The mask is given the strip to cover, so it is the mask and not the strip that goes into the
    // calendar's layout.
    m_mask = new DesktopLoadingMask(m_gridScroll, QStringLiteral("正在加载月历"));
    m_mask->setObjectName(QStringLiteral("home-month-mask"));
    calendarLayout->addWidget(m_mask);

    auto *panel = new DesktopPanel(calendar, 8, true, QMargins(20, 20, 20, 20));
    panel->setObjectName(QStringLiteral("home-month-panel"));
    column->addWidget(panel);
    // Keeps the panel at its own height at the top when the viewport is taller than the content.
    column->addStretch();

    // Has to come last: it runs refresh(), which uses the chips, labels, buttons, grid and mask
    // created above.
    setInputs(std::move(inputs));
}

DesktopWorkbenchPage::~DesktopWorkbenchPage()
{
    // Disconnecting first keeps a change signalled while the dialog closes from running refresh()
    // on a page that is being torn down.
    disconnect(m_controllerConnection);
    if (m_dayRoute) {
        m_dayRoute->close();
    }
}

void DesktopWorkbenchPage::setInputs(DesktopWorkbenchPageInputs inputs)
{
    m_inputs = std::move(inputs);
    // The connection is replaced only for a different controller; connecting the same one again
    // would run refresh() twice for each change. The comparison reads `m_inputs` because `inputs`
    // has been moved from.
    if (m_controller != m_inputs.controller) {
        disconnect(m_controllerConnection);
        m_controller = m_inputs.controller;
        if (m_controller) {
            m_controllerConnection =
                connect(m_controller, &ChangeNotifier::changed, this, &DesktopWorkbenchPage::refresh);
        }
    }
    // Runs even when the controller is the same, as the to-do count or the button's visibility may
    // have changed.
    refresh();
}

void DesktopWorkbenchPage::tapKind(int kind)
{
    // A tap on the active kind clears the filter and a tap on another switches to it: from no
    // filter, tapping 1, 1 and 2 gives 1, none and 2.
    m_kindFilter = m_kindFilter == kind ? DesktopWorkbenchKindFilter() : DesktopWorkbenchKindFilter(kind);
    refresh();
}

void DesktopWorkbenchPage::openDay(const QDate &date)
{
    // The flag, not the dialog pointer, is tested, because it is set before the dialog exists and
    // so also stops a second tap in between.
    if (m_dayDialogOpen || !m_controller || !date.isValid()) {
        return;
    }
    // A QCoro task starts running at once, so the flag is already set when this call returns; the
    // task itself isn't kept.
    runDayDialog(this, date, m_kindFilter);
}

// Null before a dialog has been built and again once it is closed or destroyed.
DesktopDetailDialog *DesktopWorkbenchPage::dayDialog() const
{
    return m_dayDialog.data();
}

bool DesktopWorkbenchPage::navigationBesideTitle() const
{
    return m_headerLayout->currentlyRow();
}

DesktopNavigationEntry DesktopWorkbenchPage::todoEntry()
{
    return {QStringLiteral("todo_wait"), QStringLiteral("我的待办"), DesktopDestination::approvalInbox};
}

bool DesktopWorkbenchPage::headerRowAllowed(qreal textScale)
{
    // Holds up to a scale of about 1.43: 1.4 gives 19.6 and allows the row, 1.5 gives 21 and
    // doesn't. The small tolerance covers rounding right at the limit.
    return 14 * textScale <= 20 + 1e-9;
}

void DesktopWorkbenchPage::refresh()
{
    refreshLegend();
    refreshHeader();
    refreshGrid();
}

void DesktopWorkbenchPage::refreshLegend()
{
    // The const view keeps the loop from detaching, and so copying, the list.
    for (DesktopWorkbenchLegendChip *chip : std::as_const(m_chips)) {
        chip->setFilter(m_kindFilter);
    }
    m_todoButton->setText(QStringLiteral("待办任务 ") + QString::number(m_inputs.todoCount));
    m_todoButton->setAccessibleName(m_todoButton->text());
    m_todoButton->setVisible(m_inputs.showTodoButton);
    // The label's length changes with the count, so the toolbar has to measure the button again.
    m_todoButton->updateGeometry();
}

void DesktopWorkbenchPage::refreshHeader()
{
    // Having no controller counts as loading here and leaves the navigation inactive, while the
    // mask in refreshGrid() then stays off.
    const bool loading = !m_controller || m_controller->isLoading();
    m_previous->setActive(!loading);
    m_today->setActive(!loading);
    m_next->setActive(!loading);
    m_error->setVisible(m_controller && m_controller->error().has_value());
    // At large text scales the breakpoint is set wider than any real window, which keeps the
    // navigation below the title.
    m_headerLayout->setBreakpoint(headerRowAllowed(DesktopThemeFonts::textScaleFactor()) ? headerRowWidth
                                                                                         : 1e9);
}

void DesktopWorkbenchPage::refreshGrid()
{
    // Read again on each refresh, so the mark for today moves on with the first refresh after
    // midnight.
    const QDate today = AppClock::today();
    // Without a controller the page shows the current month with no counts; without a chosen date,
    // today is the selected day.
    QDate month = today;
    QDate selected = today;
    QList<DesktopCalendarDay> days;
    if (m_controller) {
        month = m_controller->month().date();
        if (const std::optional<QDateTime> chosen = m_controller->selectedDate()) {
            selected = chosen->date();
        }
        days = m_controller->days();
    }
    DesktopWorkbenchMonthView view =
        DesktopWorkbenchMonthView::of(month, days, selected, today, m_kindFilter);
    m_title->setText(view.title);
    m_summary->setText(summaryMarkup(view));
    // Assistive tools get the summary without its markup.
    m_summary->setAccessibleName(view.summaryText());
    // The view is moved away here, so the title and the summary have to be taken from it first.
    m_grid->setView(std::move(view));
    // The strip's height is worked out from the grid's minimum height, so the layout is told to
    // ask again after the grid has its new view.
    m_gridScroll->updateGeometry();
    m_mask->setLoading(m_controller && m_controller->isLoading());
}

void DesktopWorkbenchPage::openTodo()
{
    if (m_inputs.openEntry) {
        // Calls a copy, because the callback may navigate away and replace `m_inputs` or destroy
        // the page, and with it the function being run.
        const std::function<void(const DesktopNavigationEntry &)> openEntry = m_inputs.openEntry;
        openEntry(todoEntry());
    }
}

// Takes its arguments by value so that they live in the coroutine's frame; references could dangle
// once it is suspended. After each step that may run other code, `self` is tested before the page
// is touched again.
QCoro::Task<void> DesktopWorkbenchPage::runDayDialog(QPointer<DesktopWorkbenchPage> self, QDate date,
                                                     DesktopWorkbenchKindFilter filter)
{
    self->m_dayDialogOpen = true;
    QPointer<DesktopCalendarController> controller = self->m_controller;
    // Starts loading the day, given as its midnight, without awaiting the result, so the dialog
    // opens without waiting for the data.
    ignoringFailure(controller->loadDay(QDateTime(date, QTime(0, 0))));
    if (!self) {
        co_return;
    }
    DesktopWorkbenchPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [page, controller, date, filter](DesktopModalRoute *route) -> QWidget * {
        // The dialog's close callback may come after the route is gone, and the guarded pointer
        // then turns it into a no-op.
        QPointer<DesktopModalRoute> guardedRoute(route);
        DesktopDetailDialog *dialog =
            DesktopWorkbenchDayDialog::create(controller.data(), date, filter, [guardedRoute] {
                if (guardedRoute) {
                    guardedRoute->close();
                }
            });
        page->m_dayDialog = dialog;
        // Kept so that the page's destructor can close a dialog that is still open.
        page->m_dayRoute = route;
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    // Suspends until the dialog is finished; `build` and `shown` stay alive in the coroutine's
    // frame meanwhile.
    co_await shown;
    if (!self) {
        co_return;
    }
    // Only now can openDay() open another day.
    self->m_dayDialogOpen = false;
    self->m_dayDialog = nullptr;
    self->m_dayRoute = nullptr;
}

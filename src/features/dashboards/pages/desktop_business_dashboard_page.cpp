/*
 * Shows the business figures of a chosen period, with a time filter, a caption naming the period
 * and a list of metric sections. The reader owns the data and the period: filter and reset ask it
 * for another one, and its change signal leads to refresh, which redraws access, controls, caption
 * and content from its current state. The widget frame is built once, while the content is rebuilt
 * on each refresh. Without access a plain notice takes the place of the whole workspace.
 */
#include "features/dashboards/pages/desktop_business_dashboard_page.h"

#include "core/async/ignoring_failure.h"
#include "features/dashboards/desktop_business_dashboard_reader.h"
#include "features/dashboards/pages/desktop_business_dashboard_sections.h"
#include "features/dashboards/pages/desktop_dashboard_metric_section.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_panel.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace {

// Uses the local calendar day, so 16:00 UTC on 4 March 2024 reads "2024-03-05" in a UTC+8 zone.
// Month and day are padded to two digits.
QString dayText(const QDateTime &moment)
{
    const QDate day = moment.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// The filter's scope for the reader's period: the whole period, the default year, or a custom range
// (a month or quarter chosen before comes back as that range).
DesktopTimeScope scopeOf(const DesktopBusinessDashboardReader &reader)
{
    if (reader.allTime()) {
        return DesktopTimeScope(DesktopTimeScope::modeAll);
    }
    // Tested before the custom case, because the default year also has a begin and an end and
    // would otherwise come back as a custom range.
    if (reader.isDefaultPeriod()) {
        return DesktopTimeScope(DesktopTimeScope::modeYear, reader.defaultBeginDate());
    }
    // Converted to local days, as in dayText, so the filter and the caption name the same dates.
    return DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt,
                            DesktopDateRange{reader.selectedBeginDate().toLocalTime().date(),
                                             reader.selectedEndDate().toLocalTime().date()});
}

// Changes just the text role in a copy of the label's palette, leaving its other colours as they
// were.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The time scope is taken from the reader, so a page opened again shows the period the reader
// still holds. build comes before refresh because refresh writes to the widgets that build
// creates.
DesktopBusinessDashboardPage::DesktopBusinessDashboardPage(DesktopBusinessDashboardReader *reader,
                                                           bool canAccess, QWidget *parent)
    : QWidget(parent)
    , m_reader(reader)
    , m_canAccess(canAccess)
    , m_timeScope(reader ? scopeOf(*reader) : DesktopTimeScope(DesktopTimeScope::modeYear))
{
    setObjectName(QStringLiteral("business-dashboard-page"));
    build();
    if (m_reader) {
        connect(m_reader, &ChangeNotifier::changed, this, &DesktopBusinessDashboardPage::refresh);
    }
    refresh();
    QPointer<DesktopBusinessDashboardPage> self(this);
    // The load waits for the event loop, so the constructor finishes before the reader starts
    // signalling changes from it. Access and reader are checked at that later moment, since either
    // may have changed by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_canAccess && self->m_reader) {
            ignoringFailure(self->m_reader->load());
        }
    });
}

DesktopBusinessDashboardPage::~DesktopBusinessDashboardPage() = default;

// Creates the fixed frame: the scroll area holds header, filter panel and content, and an outer
// stack swaps that scroll area for the no-access notice. refresh later updates these widgets and
// does not create them again.
void DesktopBusinessDashboardPage::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("business-dashboard-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("business-dashboard-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    m_reset = new DesktopButton(QStringLiteral("重置视图"), DesktopButton::Variant::Outlined);
    m_reset->setObjectName(QStringLiteral("business-dashboard-reset"));
    m_reset->setIconName(QStringLiteral("refresh"), 14);
    QPointer<DesktopBusinessDashboardPage> self(this);
    m_reset->setOnPressed([self] {
        if (self) {
            self->resetView();
        }
    });
    column->addWidget(new DesktopWorkspaceHeader(
        QStringLiteral("经营数据"),
        QStringLiteral("项目、开票与回款按项目立项时间归集；支出、挂账与综合费用按各自业务日期统计"),
        {m_reset}));

    DesktopTimeScopeFilter::Options options;
    // A reader that is not av, or no reader, gets no all-time mode. This matches changeTimeScope,
    // which asks for all time from an av reader alone.
    options.modes = m_reader && m_reader->isAv()
                        ? DesktopTimeScope::modes()
                        : QStringList{DesktopTimeScope::modeMonth, DesktopTimeScope::modeQuarter,
                                      DesktopTimeScope::modeYear, DesktopTimeScope::modeCustom};
    options.prominent = true;
    options.customLabel = QStringLiteral("自定义范围");
    options.clearable = true;
    options.label = std::nullopt;
    m_filter = new DesktopTimeScopeFilter(
        m_timeScope,
        [self](const DesktopTimeScope &scope) {
            if (self) {
                self->changeTimeScope(scope);
            }
        },
        options);
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("business-dashboard-caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(DesktopThemeFonts::font(13));
    setTextColor(m_caption, QColor(0xFF64748B));
    m_filterRow = new QWidget;
    auto *filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_filterRow);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(16);
    filterLayout->addWidget(m_filter, 1);
    filterLayout->addWidget(m_caption, 0, Qt::AlignVCenter);
    m_filterPanel = new DesktopPanel(m_filterRow, 12, false, QMargins(20, 16, 20, 16));
    m_filterPanel->setObjectName(QStringLiteral("business-dashboard-filter"));
    column->addWidget(m_filterPanel);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("business-dashboard-content"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(32);
    // The figures, or in their place what keeps them away: loading, a failure, none for the period.
    m_contentState = new DesktopStateStack(m_content, DesktopStateSizing::shown);
    m_contentState->stateView()->setObjectName(QStringLiteral("business-dashboard-state"));
    // A fixed height keeps the loading, failure and empty views the same size, so the page does
    // not jump between them.
    m_contentState->stateView()->setFixedHeight(280);
    column->addWidget(m_contentState);
    column->addStretch(1);
    m_scroll->setWidget(body);

    // Without the read right a quiet line of its own look stands in the workspace's place.
    m_stack = new DesktopStateStack(m_scroll);
    m_denied = new QLabel(QStringLiteral("暂无访问权限"));
    m_denied->setObjectName(QStringLiteral("business-dashboard-no-access"));
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->setFont(DesktopThemeFonts::font(14));
    setTextColor(m_denied, DesktopPalette::secondaryText);
    m_stack->addView(m_denied);
    // The notice is the starting view; refresh, called right after build, switches to the
    // workspace if access is granted.
    m_stack->showView(m_denied);
    root->addWidget(m_stack);
}

// The view changes at once, while the reader is loaded or suspended from the event loop. An
// unchanged value returns early, so repeated calls do not start another load.
void DesktopBusinessDashboardPage::setCanAccess(bool canAccess)
{
    if (canAccess == m_canAccess) {
        return;
    }
    m_canAccess = canAccess;
    refresh();
    QPointer<DesktopBusinessDashboardPage> self(this);
    // Each queued call carries its own value, so access taken away and given back suspends the
    // reader first and then loads it. The page may be destroyed or the reader disposed before the
    // call runs.
    QTimer::singleShot(0, this, [self, canAccess] {
        if (!self || !self->m_reader || self->m_reader->isDisposed()) {
            return;
        }
        if (canAccess) {
            ignoringFailure(self->m_reader->load());
        } else {
            self->m_reader->suspend();
        }
    });
}

// Stores the scope and updates the filter before asking the reader. The caption reads the reader's
// period, so it follows once the reader has taken over the new one.
void DesktopBusinessDashboardPage::changeTimeScope(const DesktopTimeScope &scope)
{
    m_timeScope = scope;
    m_filter->setScope(scope);
    refresh();
    if (!m_reader) {
        return;
    }
    // Both days are included in full: 1 to 31 March becomes 1 March 00:00:00 to 31 March 23:59:59.
    // A scope without a range means all time for an av reader; for another reader the period stays
    // as it is.
    if (const std::optional<DesktopDateRange> range = scope.range()) {
        ignoringFailure(m_reader->applyDateRange(QDateTime(range->start, QTime(0, 0)),
                                                 QDateTime(range->end, QTime(23, 59, 59))));
    } else if (m_reader->isAv() && !m_reader->isDisposed()) {
        ignoringFailure(m_reader->selectAllTime());
    }
}

void DesktopBusinessDashboardPage::resetView()
{
    if (!m_reader) {
        return;
    }
    // The filter is set here by hand, because refresh does not copy the reader's period back into
    // it.
    m_timeScope = DesktopTimeScope(DesktopTimeScope::modeYear, m_reader->defaultBeginDate());
    m_filter->setScope(m_timeScope);
    refresh();
    ignoringFailure(m_reader->resetDateRange());
}

// The times are fixed text that matches the day bounds changeTimeScope sends. The year 2024 reads
// "2024-01-01 00:00:00 至 2024-12-31 23:59:59"; without a reader the caption says the same as for
// all time.
QString DesktopBusinessDashboardPage::captionText() const
{
    if (!m_reader || m_reader->allTime()) {
        return QStringLiteral("当前筛选区间：全部");
    }
    return QStringLiteral("当前筛选区间：") + dayText(m_reader->selectedBeginDate()) +
           QStringLiteral(" 00:00:00 至 ") + dayText(m_reader->selectedEndDate()) +
           QStringLiteral(" 23:59:59");
}

bool DesktopBusinessDashboardPage::captionBesideFilter() const
{
    return m_captionBeside;
}

void DesktopBusinessDashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCaption();
}

// Puts the caption beside the filter or below it. It runs on resize and at the end of refresh, as
// both the width and the text scale count.
void DesktopBusinessDashboardPage::placeCaption()
{
    // Both conditions must hold: at a text scale of 1.3 the caption goes below however wide the
    // panel is, while exactly 1.2 still allows it beside.
    const bool beside =
        m_filterPanel->width() >= captionBesideWidth && DesktopThemeFonts::textScaleFactor() <= 1.2;
    // Leaves the layout alone while the placement stays the same, which is the usual case during a
    // resize.
    if (beside == m_captionBeside) {
        return;
    }
    m_captionBeside = beside;
    // The cast relies on build having given this row a QBoxLayout; another layout type there would
    // break it.
    auto *layout = static_cast<QBoxLayout *>(m_filterRow->layout());
    layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setAlignment(m_caption, beside ? Qt::AlignVCenter : Qt::AlignLeft);
}

void DesktopBusinessDashboardPage::refresh()
{
    if (m_canAccess) {
        m_stack->showBody();
    } else {
        m_stack->showView(m_denied);
    }
    // Reset and filter are inactive while the reader loads, so the user cannot pick another period
    // through them in the meantime.
    const bool loading = m_reader && m_reader->isLoading();
    m_reset->setActive(!loading);
    m_filter->setFilterEnabled(!loading);
    m_caption->setText(captionText());
    rebuildContent();
    placeCaption();
}

void DesktopBusinessDashboardPage::rebuildContent()
{
    // takeAt hands the item over, so it is deleted here, but the widget needs its own removal. The
    // press of the retry button can itself lead to this rebuild, so that button must survive until
    // its handler returns.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Gone at once for lookups too, deleted once the event that rebuilds returns.
            widget->setObjectName(QString());
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // The old content is already cleared at this point, so figures do not stay in the tree after
    // access is withdrawn.
    if (!m_canAccess || !m_reader) {
        m_contentState->showBody();
        return;
    }
    // The shared pointer keeps this summary alive while the sections are built, even if the reader
    // takes a new one.
    const std::shared_ptr<const DashboardSummaryView> summary = m_reader->summary();
    const std::optional<QString> error = m_reader->error();
    const bool loading = m_reader->isLoading();
    // The retry callback is kept by widgets, so it holds a guarded pointer to the reader and not
    // the page.
    QPointer<DesktopBusinessDashboardReader> reader = m_reader;
    const auto retry = [reader] {
        if (reader) {
            ignoringFailure(reader->retry());
        }
    };
    // With nothing to show, loading comes before an error and an error before the empty message.
    // Once a summary exists, a reload or failure leaves the figures standing.
    if (!summary) {
        if (loading) {
            m_contentState->showLoading(QStringLiteral("加载经营数据"));
        } else if (error) {
            m_contentState->showFailure(*error, retry);
        } else {
            m_contentState->showMessage(QStringLiteral("暂无经营数据"), QStringLiteral("inbox"));
        }
        return;
    }
    m_contentState->showBody();
    // A failure alongside older figures is shown as a line above them, with its own retry button,
    // instead of replacing them.
    if (error) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("business-dashboard-error-line"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *text = new QLabel(*error, line);
        text->setObjectName(QStringLiteral("business-dashboard-error-text"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(DesktopThemeFonts::font(13));
        setTextColor(text, DesktopPalette::noticeErrorText);
        row->addWidget(text, 1);
        auto *button = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text, line);
        button->setObjectName(QStringLiteral("business-dashboard-retry"));
        button->setOnPressed(retry);
        // Inactive during a load, so a second retry cannot be started while the error line still
        // stands.
        button->setActive(!loading);
        row->addWidget(button);
        m_contentLayout->addWidget(line);
    }
    // One copy of the capabilities feeds both the switches and the section builder, so the two
    // decide from the same set.
    const QSet<QString> capabilities = m_reader->capabilities();
    const QList<DesktopDashboardSection> sections = desktopBusinessDashboardSections(
        *summary, DesktopDashboardSwitches::of(capabilities, m_reader->isAv()), capabilities,
        m_reader->adminFeeTypeLabels());
    for (const DesktopDashboardSection &section : sections) {
        m_contentLayout->addWidget(new DesktopDashboardMetricSection(section));
    }
}

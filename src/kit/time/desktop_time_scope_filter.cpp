/*
 * Shows a time scope as a track of segments plus the control that fits the selected mode: a date
 * field for month, quarter and year, a quarter menu beside it for quarter, a range field for
 * custom. A click, a clear or a finished picker builds a new scope and hands it to report, which
 * calls the owner's change action and leaves m_scope alone. The display follows when the owner
 * calls setScope, whose refresh sets the controls from m_scope and m_enabled. The pickers are
 * coroutines that can outlast the filter, so they check that it still exists before using it
 * again.
 */
#include "kit/time/desktop_time_scope_filter.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

namespace {

const QDate defaultFirstDate(2000, 1, 1);
// Upper limit of both standard pickers; unlike the first date, no option overrides it.
const QDate pickerLastDate(2100, 12, 31);

// A mode other than the four tested here takes the caller's label, which is how the custom segment
// gets its text.
QString modeLabel(const QString &mode, const QString &customLabel)
{
    if (mode == DesktopTimeScope::modeAll) {
        return QStringLiteral("全部时间");
    }
    if (mode == DesktopTimeScope::modeMonth) {
        return QStringLiteral("月度");
    }
    if (mode == DesktopTimeScope::modeQuarter) {
        return QStringLiteral("季度");
    }
    if (mode == DesktopTimeScope::modeYear) {
        return QStringLiteral("年度");
    }
    return customLabel;
}

// The bordered track behind the segments.
class SegmentTrack final : public QWidget
{
public:
    SegmentTrack(bool prominent, QWidget *parent)
        : QWidget(parent)
        , m_prominent(prominent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(2);
        // Holds the track at the size its segments ask for, so a narrow scroll area scrolls it
        // instead of squeezing them.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopPalette::border, 1));
        painter.setBrush(DesktopPalette::disabledFill);
        const qreal radius = m_prominent ? 12 : 10;
        // The half-pixel inset puts the 1-pixel border on pixel centres; on the bare rectangle,
        // half of the line would fall outside the widget and be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

private:
    bool m_prominent;
};

QString quarterText(int quarter)
{
    return QStringLiteral("第%1季度").arg(quarter);
}

} // namespace

DesktopTimeScopeSegment::DesktopTimeScopeSegment(const QString &mode, const QString &label, bool prominent,
                                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
    , m_prominent(prominent)
{
    setObjectName(QStringLiteral("desktop-time-scope-segment-") + mode);
    setText(label);
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(prominent ? 15 : 14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Repaints when the pointer enters or leaves. paintEvent reads underMouse, so without this the
    // hover fill could go stale.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A click does not select a segment by itself; the filter's refresh does, by comparing each
// segment's mode with the scope.
void DesktopTimeScopeSegment::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

// Prominent segments grow with their text, with 24 pixels on either side and 8 above and below.
// The others have fixed sizes, so their label and font do not change the track's width.
QSize DesktopTimeScopeSegment::sizeHint() const
{
    if (m_prominent) {
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 48, QFontMetrics(font()).height() + 16);
    }
    return QSize(m_mode == DesktopTimeScope::modeCustom ? 89 : 78, 30);
}

void DesktopTimeScopeSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection wins over hover and focus, so a selected segment looks the same with or without
    // them. When disabled it keeps its white text on a fill of the disabled text colour.
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? DesktopPalette::accent : DesktopPalette::disabledText);
        painter.drawRoundedRect(box, 8, 8);
    } else if (isEnabled() && (underMouse() || hasFocus())) {
        painter.setPen(hasFocus() ? QPen(DesktopPalette::accent, 1) : Qt::NoPen);
        painter.setBrush(DesktopPalette::white);
        painter.drawRoundedRect(box, 8, 8);
    }
    QColor color = m_selected ? DesktopPalette::white : DesktopPalette::regularText;
    if (!isEnabled() && !m_selected) {
        color = DesktopPalette::disabledText;
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

DesktopTimeScopeFilter::DesktopTimeScopeFilter(DesktopTimeScope scope,
                                               std::function<void(const DesktopTimeScope &)> onChanged,
                                               Options options, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::move(scope))
    , m_onChanged(std::move(onChanged))
    , m_options(std::move(options))
    , m_segmentScroll(new QScrollArea)
    , m_period(new DesktopDateInput(QStringLiteral("请选择月份")))
    , m_quarterMenu(new DesktopSelectMenu)
    , m_quarterInput(new DesktopSelectInput(QStringLiteral("选择季度")))
    , m_range(new DesktopDateRangeFilter)
    , m_reserve(new QWidget)
{
    setObjectName(QStringLiteral("desktop-time-scope-filter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_options.label) {
        m_label = new DesktopElidedLabel(*m_options.label, this);
        m_label->setObjectName(QStringLiteral("desktop-time-scope-label"));
        m_label->setFont(DesktopThemeFonts::font(14));
        m_label->setColor(DesktopPalette::secondaryText);
        m_label->setFixedWidth(m_options.labelWidth);
        m_label->setContentsMargins(0, 6, 0, 0);
        row->addWidget(m_label, 0, Qt::AlignTop);
    }
    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("desktop-time-scope-controls"));
    auto *flow = new DesktopFlowLayout(controls, 8, 8);
    row->addWidget(controls, 1);

    auto *track = new SegmentTrack(m_options.prominent, m_segmentScroll);
    // Walks the full list of modes, not the option's, so the segments keep their fixed order
    // however the option lists them.
    for (const QString &mode : DesktopTimeScope::modes()) {
        if (!m_options.modes.contains(mode)) {
            continue;
        }
        auto *segment = new DesktopTimeScopeSegment(mode, modeLabel(mode, m_options.customLabel),
                                                    m_options.prominent, track);
        track->layout()->addWidget(segment);
        // Clicking the segment that is already selected reports too, with the scope that current
        // gives for the mode instead of the one on display.
        connect(segment, &QAbstractButton::clicked, this, [this, mode] {
            if (m_enabled) {
                report(DesktopTimeScope::current(mode));
            }
        });
        m_segments.append(segment);
    }
    track->adjustSize();
    m_segmentScroll->setObjectName(QStringLiteral("desktop-time-scope-segments"));
    m_segmentScroll->setFrameShape(QFrame::NoFrame);
    m_segmentScroll->setWidgetResizable(false);
    setDesktopScrollContent(m_segmentScroll, track);
    m_segmentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_segmentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_segmentScroll->viewport()->setAutoFillBackground(false);
    // A plain segment is 30 high and the track's margins add 4 above and 4 below, hence 38.
    // Prominent height depends on the font, with 42 as the least.
    const int trackHeight = m_options.prominent ? qMax(42, track->sizeHint().height()) : 38;
    track->setMinimumHeight(trackHeight);
    track->adjustSize();
    m_segmentScroll->setFixedHeight(trackHeight);
    // The cap at the track's width keeps blank space from opening before the next control, and
    // below that width the segments scroll. One plain segment makes a track of 4 + 78 + 4 = 86, so
    // the minimum is 86; month and quarter make 166, and the minimum is 120.
    m_segmentScroll->setMaximumWidth(track->sizeHint().width());
    m_segmentScroll->setMinimumWidth(qMin(120, track->sizeHint().width()));
    m_segmentScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    flow->addWidget(m_segmentScroll);

    m_period->setObjectName(QStringLiteral("desktop-time-scope-period"));
    m_period->setFixedWidth(220);
    // The tap does not wait for the coroutine; its outcome arrives later through report.
    m_period->setOnTap([this] { ignoringFailure(pickPeriod()); });
    flow->addWidget(m_period);

    m_quarterInput->setObjectName(QStringLiteral("desktop-time-scope-quarter"));
    m_quarterMenu->setTrigger(m_quarterInput);
    m_quarterMenu->setFocusFirstItemOnOpen(true);
    m_quarterMenu->setFixedWidth(130);
    // The tap handler holds a guarded pointer, so a tap after the menu is gone does nothing.
    QPointer<DesktopSelectMenu> menu(m_quarterMenu);
    m_quarterInput->setOnTap([menu] {
        if (menu) {
            menu->toggle();
        }
    });
    flow->addWidget(m_quarterMenu);

    m_range->setObjectName(QStringLiteral("desktop-time-scope-range"));
    m_range->setFixedWidth(270);
    m_range->setClearTooltip(QStringLiteral("清除日期范围"));
    m_range->setOnPressed([this] { ignoringFailure(pickRange()); });
    flow->addWidget(m_range);
    m_reserve->setObjectName(QStringLiteral("desktop-time-scope-reserve"));
    m_reserve->setFixedHeight(1);
    flow->addWidget(m_reserve);
    // Has to come last: refresh goes through the segments and reads the fixed widths set above to
    // size the reserve.
    refresh();
}

// Adds up the fixed widths from the constructor: quarter is 8 + 220 + 8 + 130 = 366, month and
// year 8 + 220 = 228, custom 8 + 270 = 278. The gap must equal the spacing given to the flow
// layout, and a control added to a mode must be counted here too, or the reserve in refresh gets
// the wrong width.
int DesktopTimeScopeFilter::modeControlsWidth(const QString &mode) const
{
    constexpr int gap = 8;
    if (mode == DesktopTimeScope::modeQuarter) {
        return gap + m_period->width() + gap + m_quarterMenu->width();
    }
    if (mode == DesktopTimeScope::modeMonth || mode == DesktopTimeScope::modeYear) {
        return gap + m_period->width();
    }
    if (mode == DesktopTimeScope::modeCustom) {
        return gap + m_range->width();
    }
    return 0;
}

// Does not call the change action, so the owner can call this from inside that action without
// starting a loop.
void DesktopTimeScopeFilter::setScope(const DesktopTimeScope &scope)
{
    m_scope = scope;
    refresh();
}

void DesktopTimeScopeFilter::setFilterEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

QString DesktopTimeScopeFilter::rangeLabel(const std::optional<DesktopDateRange> &range)
{
    if (!range) {
        return QStringLiteral("开始日期 至 结束日期");
    }
    return range->start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           range->end.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate DesktopTimeScopeFilter::firstDate() const
{
    return m_options.firstDate.value_or(defaultFirstDate);
}

// The change action may be empty; the choice is then dropped.
void DesktopTimeScopeFilter::report(const DesktopTimeScope &scope)
{
    if (m_onChanged) {
        m_onChanged(scope);
    }
}

// Starts from the whole state, not from what changed, so it can follow any change of scope or
// enabled flag.
void DesktopTimeScopeFilter::refresh()
{
    const QString &mode = m_scope.mode();
    for (DesktopTimeScopeSegment *segment : std::as_const(m_segments)) {
        segment->setSelected(segment->mode() == mode);
        segment->setEnabled(m_enabled);
        segment->setFocusPolicy(m_enabled ? Qt::StrongFocus : Qt::NoFocus);
    }

    const bool periodMode = mode == DesktopTimeScope::modeMonth || mode == DesktopTimeScope::modeQuarter ||
                            mode == DesktopTimeScope::modeYear;
    m_period->setVisible(periodMode);
    const std::optional<QDateTime> &anchor = m_scope.anchor();
    const bool monthMode = mode == DesktopTimeScope::modeMonth;
    m_period->setPlaceholder(monthMode ? QStringLiteral("请选择月份") : QStringLiteral("请选择年份"));
    QString periodText;
    if (anchor) {
        const QDate day = anchor->date();
        // An anchor in August 2024 reads 2024-08 in month mode and just 2024 in quarter and year
        // mode, where the quarter has its own input.
        periodText = monthMode ? day.toString(QStringLiteral("yyyy-MM")) : QString::number(day.year());
    }
    m_period->setValue(periodText);
    m_period->setChoiceEnabled(m_enabled);
    if (anchor && m_options.clearable) {
        // Clearing keeps the mode and drops the anchor. The mode is read when the clear action
        // runs, not here.
        m_period->setOnClear([this] { report(DesktopTimeScope(m_scope.mode())); });
    } else {
        m_period->setOnClear(nullptr);
    }

    const bool quarterMode = mode == DesktopTimeScope::modeQuarter;
    m_quarterMenu->setVisible(quarterMode);
    // Integer division groups the months by three: August gives (8 - 1) / 3 + 1 = 3, December (12
    // - 1) / 3 + 1 = 4.
    m_quarterInput->setValue(anchor ? quarterText((anchor->date().month() - 1) / 3 + 1) : QString());
    m_quarterInput->setChoiceEnabled(m_enabled);
    m_quarterMenu->setMenuEnabled(m_enabled);
    refreshQuarterItems();

    const bool customMode = mode == DesktopTimeScope::modeCustom;
    m_range->setVisible(customMode);
    // Outside custom mode the range counts as unset, so the label falls back to its placeholder
    // and the clear action is removed.
    const std::optional<DesktopDateRange> range = customMode ? m_scope.customRange() : std::nullopt;
    m_range->setLabel(rangeLabel(range));
    m_range->setFilterEnabled(m_enabled);
    if (range) {
        m_range->setOnClear([this] { report(DesktopTimeScope(DesktopTimeScope::modeCustom)); });
    } else {
        m_range->setOnClear(nullptr);
    }
    // The filter keeps the width of its widest mode, so choosing another kind of period never moves
    // the filters and buttons that follow it from under the pointer.
    int widest = 0;
    for (const QString &shown : m_options.modes) {
        widest = qMax(widest, modeControlsWidth(shown));
    }
    // With every mode offered the widest is quarter at 366. Month mode then leaves room for 366 -
    // 228 = 138, and the reserve gets 130 because the flow layout puts its own gap of 8 before it.
    // In quarter mode the room is 0: the reserve is hidden and qMax keeps its width from becoming
    // -8.
    const int room = widest - modeControlsWidth(mode);
    m_reserve->setFixedWidth(qMax(0, room - 8));
    m_reserve->setVisible(room > 0);
    if (layout()) {
        layout()->invalidate();
    }
}

// Builds four new items on each refresh, so the mark and the enabled state match the current
// scope. Without an anchor, current is 0 and no item is marked.
void DesktopTimeScopeFilter::refreshQuarterItems()
{
    const std::optional<QDateTime> &anchor = m_scope.anchor();
    const int current = anchor ? (anchor->date().month() - 1) / 3 + 1 : 0;
    QList<QWidget *> items;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        auto *item = new DesktopMenuItemButton(quarterText(quarter), quarter == current);
        item->setObjectName(QStringLiteral("desktop-time-scope-quarter-%1").arg(quarter));
        item->setEnabled(m_enabled);
        QPointer<DesktopTimeScopeFilter> guard(this);
        item->setOnPressed([guard, quarter] {
            if (!guard || !guard->m_enabled) {
                return;
            }
            // The scope is read at the press, so the quarter lands in the anchor's year at that
            // moment, or in today's year without an anchor.
            const std::optional<QDateTime> &anchor = guard->m_scope.anchor();
            const int year = anchor ? anchor->date().year() : AppClock::today().year();
            // The first month of a quarter is 3 * quarter - 2: quarter 3 gives 7, so in 2024 the
            // anchor is midnight on 1 July.
            guard->report(DesktopTimeScope(DesktopTimeScope::modeQuarter,
                                           QDateTime(QDate(year, 3 * quarter - 2, 1), QTime(0, 0))));
        });
        items.append(item);
    }
    m_quarterMenu->setItems(items);
}

// Serves month, quarter and year mode. Mode and anchor are copied before the wait, so the answer
// belongs to the mode the picker was opened for, even if setScope ran in between.
QCoro::Task<void> DesktopTimeScopeFilter::pickPeriod()
{
    QPointer<DesktopTimeScopeFilter> guard(this);
    try {
        const QString mode = m_scope.mode();
        const std::optional<QDateTime> anchor = m_scope.anchor();
        const bool monthMode = mode == DesktopTimeScope::modeMonth;
        DesktopDatePickerOptions options;
        options.firstDate = firstDate();
        options.lastDate = pickerLastDate;
        options.initialDate = anchor ? std::optional<QDate>(anchor->date()) : std::nullopt;
        options.anchor = m_period;
        options.helpText = monthMode ? QStringLiteral("选择月份") : QStringLiteral("选择年份");
        // Quarter mode picks only the year here; the quarter itself comes from the menu.
        options.precision = monthMode ? DesktopDatePickerPrecision::Month : DesktopDatePickerPrecision::Year;
        const std::optional<QDate> chosen = co_await showDesktopDatePicker(m_period, options);
        // The guard has to be tested first, since isVisible is a call on this filter, which may
        // have been destroyed during the wait. No choice, or a filter hidden meanwhile, reports
        // nothing.
        if (!guard || !chosen || !isVisible()) {
            co_return;
        }
        // Quarter and year mode keep the anchor's month, so changing the year does not change the
        // quarter: August 2024 with 2021 chosen becomes 1 August 2021, still quarter 3. Without an
        // anchor the month is January, which is quarter 1.
        const QDate day = monthMode ? QDate(chosen->year(), chosen->month(), 1)
                                    : QDate(chosen->year(), anchor ? anchor->date().month() : 1, 1);
        report(DesktopTimeScope(mode, QDateTime(day, QTime(0, 0))));
    } catch (...) {
        // A failed popup leaves the scope as it was.
    }
}

QCoro::Task<void> DesktopTimeScopeFilter::pickRange()
{
    QPointer<DesktopTimeScopeFilter> guard(this);
    try {
        // A range is offered as the starting value only in custom mode; elsewhere the picker opens
        // without one.
        const std::optional<DesktopDateRange> current =
            m_scope.mode() == DesktopTimeScope::modeCustom ? m_scope.customRange() : std::nullopt;
        std::optional<DesktopDateRange> chosen;
        // A replacement picker gets the range field and the current range; the first and last
        // dates go only to the standard picker.
        if (m_options.onPickRange) {
            chosen = co_await m_options.onPickRange(m_range, current);
        } else {
            DesktopDateRangePickerOptions options;
            options.firstDate = firstDate();
            options.lastDate = pickerLastDate;
            options.initialRange = current;
            chosen = co_await showDesktopDateRangePicker(m_range, options);
        }
        if (!guard || !chosen || !isVisible()) {
            co_return;
        }
        // A custom scope carries the range and no anchor. The call stands inside the try, so an
        // exception from the change action ends here too.
        report(DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt, chosen));
    } catch (...) {
        // A failed popup leaves the scope as it was.
    }
}

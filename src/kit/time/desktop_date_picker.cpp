/*
 * Shows a popup calendar and hands the chosen date back to a coroutine. showDesktopDatePicker
 * opens the popup, puts a DesktopSingleDatePanel in it and waits; the panel's two callbacks finish
 * the popup with a date or with none. The panel's shared state is the view, the displayed month
 * and the cursor: clicks and keys change them, and refresh() redraws the header and the current
 * grid from them. Moves go through setCursor(), which keeps the cursor in range and the month in
 * step with it. Picking a year or month reports it or opens the next finer view, depending on the
 * precision.
 */
#include "kit/time/desktop_date_picker.h"

#include "core/time/app_clock.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_calendar_cell.h"
#include "kit/time/desktop_picker_popup.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {

constexpr int panelWidth = 322;
// The day view needs 10 + 28 + 8 + 28 + 1 + 6 * 40 + 10 = 325 pixels and the period view 10 + 28 +
// 8 + 3 * 56 + 2 * 4 + 10 = 232. Both fit their height and the stretch at the bottom takes the
// rest, so check these sums when a row height changes.
constexpr int dayPanelHeight = 342;
constexpr int periodPanelHeight = 260;

// Sunday comes first, in step with refreshDays(), which starts its grid on a Sunday; changing one
// without the other puts the dates under the wrong headings.
const QStringList weekdayNames{QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                               QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                               QStringLiteral("六")};
const QStringList monthNames{QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                             QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                             QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                             QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

// A heading of the calendar header that switches the view when pressed.
class HeadingButton final : public QAbstractButton
{
public:
    explicit HeadingButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        // A click has to leave the focus on the panel, which handles the keys and draws the day
        // cursor only while focused.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
    }

    // The width follows the text, so a heading changes size when its year or month does.
    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 8, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(underMouse() ? DesktopPalette::accent : DesktopPalette::primaryText);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Builds a header arrow that does not take the focus from the panel; its height of 28 matches the
// headings, so the header row stays level.
DesktopIconButton *headerButton(const QString &icon, QWidget *parent)
{
    auto *button = new DesktopIconButton(icon, QString(), 24, 16, parent);
    button->setFixedSize(24, 28);
    button->setFocusPolicy(Qt::NoFocus);
    button->setColor(DesktopPalette::secondaryText);
    return button;
}

QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

// Numbers are not padded: 9 May 2024 gives desktop-single-date-2024-5-9.
QString dayKey(QDate day)
{
    return QStringLiteral("desktop-single-date-%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString spokenDay(QDate day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

} // namespace

int desktopSingleDatePanelHeight(DesktopDatePickerPrecision precision)
{
    return precision == DesktopDatePickerPrecision::Day ? dayPanelHeight : periodPanelHeight;
}

// Works in overlay coordinates with a margin of 8 on each side, shrinking the panel when the
// overlay is too small. In a 1000 by 600 overlay a day panel for an anchor at left 900, top 400,
// height 30 first gets top 434. As 434 + 342 passes 592 it flips to 400 - 342 - 4 = 54, and left
// is pulled back to 670.
QRect desktopSingleDatePopupGeometry(const QSize &overlay, const std::optional<QRect> &anchor,
                                     DesktopDatePickerPrecision precision)
{
    const int wo = overlay.width();
    const int ho = overlay.height();
    const int width = qMax(0, qMin(panelWidth, wo - 16));
    const int height = qMax(0, qMin(desktopSingleDatePanelHeight(precision), ho - 16));
    int left = anchor ? anchor->left() : (wo - width) / 2;
    // The inner qMax keeps the upper bound from dropping below 8 in a tiny overlay, because qBound
    // needs ordered bounds.
    left = qBound(8, left, qMax(8, wo - width - 8));
    int top = anchor ? anchor->top() + anchor->height() + 4 : (ho - height) / 2;
    if (top + height > ho - 8) {
        top = anchor ? anchor->top() - height - 4 : ho / 2 - height - 4;
    }
    top = qBound(8, top, qMax(8, ho - height - 8));
    return QRect(left, top, width, height);
}

// A last date before the first is raised to the first, leaving a range of one day, since
// clampDay() needs ordered bounds. The cells are created once here and refresh() only relabels
// them, so an index into m_days or m_periods is a fixed position on screen.
DesktopSingleDatePanel::DesktopSingleDatePanel(QDate firstDate, QDate lastDate,
                                               std::optional<QDate> initialDate,
                                               DesktopDatePickerPrecision precision, const QString &helpText,
                                               QWidget *parent)
    : QWidget(parent)
    , m_first(firstDate)
    , m_last(lastDate < firstDate ? firstDate : lastDate)
    , m_selected(initialDate)
    , m_precision(precision)
    , m_previousYear(headerButton(QStringLiteral("keyboard_double_arrow_left"), this))
    , m_previousMonth(headerButton(QStringLiteral("chevron_left"), this))
    , m_nextMonth(headerButton(QStringLiteral("chevron_right"), this))
    , m_nextYear(headerButton(QStringLiteral("keyboard_double_arrow_right"), this))
    , m_yearHeading(new HeadingButton(this))
    , m_monthHeading(new HeadingButton(this))
    , m_decadeHeading(new HeadingButton(this))
    , m_dayView(new QWidget(this))
    , m_periodView(new QWidget(this))
{
    setObjectName(QStringLiteral("desktop-single-date-panel"));
    setAccessibleName(helpText);
    // The panel itself takes the keyboard focus; the arrows and headings refuse it, so keys arrive
    // in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    m_yearHeading->setObjectName(QStringLiteral("desktop-single-date-year-heading"));
    m_monthHeading->setObjectName(QStringLiteral("desktop-single-date-month-heading"));
    m_decadeHeading->setObjectName(QStringLiteral("desktop-single-date-decade-heading"));
    m_previousYear->setObjectName(QStringLiteral("desktop-single-date-previous-year"));
    m_previousMonth->setObjectName(QStringLiteral("desktop-single-date-previous-month"));
    m_nextMonth->setObjectName(QStringLiteral("desktop-single-date-next-month"));
    m_nextYear->setObjectName(QStringLiteral("desktop-single-date-next-year"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    header->addWidget(m_previousYear);
    header->addWidget(m_previousMonth);
    header->addStretch(1);
    header->addWidget(m_yearHeading);
    header->addWidget(m_monthHeading);
    header->addWidget(m_decadeHeading);
    header->addStretch(1);
    header->addWidget(m_nextMonth);
    header->addWidget(m_nextYear);
    layout->addLayout(header);

    auto *dayLayout = new QGridLayout(m_dayView);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->setHorizontalSpacing(2);
    dayLayout->setVerticalSpacing(0);
    for (int column = 0; column < 7; ++column) {
        auto *label = new QLabel(weekdayNames.at(column), m_dayView);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(28);
        label->setFont(DesktopThemeFonts::font(13));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::weekdayText);
        label->setPalette(palette);
        dayLayout->addWidget(label, 0, column);
    }
    auto *divider = new QWidget(m_dayView);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, DesktopPalette::divider);
    divider->setPalette(dividerPalette);
    dayLayout->addWidget(divider, 1, 0, 1, 7);
    // Six weeks cover every month: at most 6 leading days plus 31 make 37, which needs a sixth
    // row. Grid rows 0 and 1 hold the weekday names and the divider, hence the offset of 2.
    for (int index = 0; index < 42; ++index) {
        auto *cell = new DesktopCalendarCell(DesktopCalendarCell::Shape::Circle, m_dayView);
        cell->setFixedHeight(40);
        dayLayout->addWidget(cell, 2 + index / 7, index % 7);
        // The lambda keeps the position, not a date, and looks the date up at click time, because
        // refreshDays() gives the same cell a new date for each month. Days out of range are
        // disabled there and so emit no click.
        connect(cell, &QAbstractButton::clicked, this, [this, index] {
            if (index < m_dayDates.size() && m_onPicked) {
                m_onPicked(m_dayDates.at(index));
            }
        });
        m_days.append(cell);
    }
    layout->addWidget(m_dayView);

    auto *periodLayout = new QGridLayout(m_periodView);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->setSpacing(4);
    for (int index = 0; index < 12; ++index) {
        auto *cell = new DesktopCalendarCell(DesktopCalendarCell::Shape::Box, m_periodView);
        cell->setFixedHeight(56);
        periodLayout->addWidget(cell, index / 4, index % 4);
        connect(cell, &QAbstractButton::clicked, this, [this, index] {
            // Positions without a period hold an invalid date in m_periodDates.
            if (index < m_periodDates.size() && m_periodDates.at(index).isValid()) {
                pickPeriod(m_periodDates.at(index));
            }
        });
        m_periods.append(cell);
    }
    layout->addWidget(m_periodView);
    layout->addStretch(1);

    // The view is read at press time, so the same button moves ten years in the year view and one
    // year otherwise.
    m_previousYear->setOnPressed([this] { moveMonths(m_view == View::Year ? -120 : -12); });
    m_nextYear->setOnPressed([this] { moveMonths(m_view == View::Year ? 120 : 12); });
    m_previousMonth->setOnPressed([this] { moveMonths(-1); });
    m_nextMonth->setOnPressed([this] { moveMonths(1); });
    connect(m_yearHeading, &QAbstractButton::clicked, this, [this] {
        showView(View::Year);
        setFocus(Qt::OtherFocusReason);
    });
    connect(m_monthHeading, &QAbstractButton::clicked, this, [this] {
        showView(View::Month);
        setFocus(Qt::OtherFocusReason);
    });
    // The year view is the coarsest, so this heading has nothing to open and only returns the
    // focus to the panel.
    connect(m_decadeHeading, &QAbstractButton::clicked, this, [this] { setFocus(Qt::OtherFocusReason); });

    if (m_selected) {
        m_selected = QDate(m_selected->year(), m_selected->month(), m_selected->day());
    }
    // The cursor is clamped but the selection is not. With a last date of 10 May 2024 and an
    // initial date of 1 June, the cursor starts on 10 May, while 1 June appears filled and
    // disabled at the end of the May grid.
    m_cursor = clampDay(initialDate.value_or(AppClock::today()));
    m_month = firstOfMonth(m_cursor);
    // m_view has no value before this point and refresh() reads it, so it must be set first. The
    // starting view is also the finest one this precision reaches.
    m_view = precision == DesktopDatePickerPrecision::Year    ? View::Year
             : precision == DesktopDatePickerPrecision::Month ? View::Month
                                                              : View::Day;
    refresh();
}

void DesktopSingleDatePanel::setOnPicked(std::function<void(QDate)> action)
{
    m_onPicked = std::move(action);
}

void DesktopSingleDatePanel::setOnDismissed(std::function<void()> action)
{
    m_onDismissed = std::move(action);
}

QSize DesktopSingleDatePanel::sizeHint() const
{
    return QSize(panelWidth, desktopSingleDatePanelHeight(m_precision));
}

// Relies on m_first <= m_last, which the constructor ensures.
QDate DesktopSingleDatePanel::clampDay(QDate day) const
{
    return qBound(m_first, day, m_last);
}

// An overlap test: one allowed day in the month is enough, so a month cut by either bound still
// counts.
bool DesktopSingleDatePanel::monthHasDays(QDate month) const
{
    const QDate start = firstOfMonth(month);
    return start <= m_last && start.addMonths(1).addDays(-1) >= m_first;
}

bool DesktopSingleDatePanel::yearHasDays(int year) const
{
    return QDate(year, 1, 1) <= m_last && QDate(year, 12, 31) >= m_first;
}

// Tells whether a header arrow leads anywhere, judged by the unit on show: month, year or decade.
// With a last date in 2024, moving on 120 months from May 2024 lands in the 2030 decade, which
// starts after 2024, so the arrow is inactive.
bool DesktopSingleDatePanel::canMove(int months) const
{
    const QDate target = m_month.addMonths(months);
    switch (m_view) {
    case View::Day:
        return monthHasDays(target);
    case View::Month:
        return yearHasDays(target.year());
    case View::Year: {
        const int decade = decadeOf(target.year());
        return decade <= m_last.year() && decade + 9 >= m_first.year();
    }
    }
    return false;
}

// Keeps the day of the month where it exists: 31 January 2024 plus one month gives 29 February,
// and one more gives 29 March, as the 31 is not remembered. There is no canMove() check here; a
// move past a bound ends on that bound through setCursor().
void DesktopSingleDatePanel::moveMonths(int months)
{
    const QDate target = m_month.addMonths(months);
    const int day = qMin(m_cursor.day(), target.daysInMonth());
    setCursor(QDate(target.year(), target.month(), day));
    setFocus(Qt::OtherFocusReason);
}

// The one place where cursor and month change after construction, so the month on show holds the
// cursor. It hides QWidget::setCursor(), so setting the mouse pointer of the panel from inside
// this class needs the qualified name.
void DesktopSingleDatePanel::setCursor(QDate day)
{
    m_cursor = clampDay(day);
    m_month = firstOfMonth(m_cursor);
    refresh();
}

// One step is a day, a month or a year. The coarser views count from the first of the month, so a
// short month cannot shift the result, and clamping restores a valid day: with a first date of 15
// June, stepping back from July gives 1 June and then 15 June.
void DesktopSingleDatePanel::stepCursor(int amount)
{
    switch (m_view) {
    case View::Day:
        setCursor(m_cursor.addDays(amount));
        break;
    case View::Month:
        setCursor(firstOfMonth(m_cursor).addMonths(amount));
        break;
    case View::Year:
        setCursor(firstOfMonth(m_cursor).addYears(amount));
        break;
    }
}

// Reports the period when it is as fine as the precision asks, otherwise opens the next finer view
// on it. The reported date is the first day of the period even if the range starts later: with a
// first date of 15 June 2024, picking 2024 by year reports 1 January 2024.
void DesktopSingleDatePanel::pickPeriod(QDate period)
{
    if (m_view == View::Year) {
        // Keyboard picks arrive here as well as clicks, so the range is tested again instead of
        // relying on disabled cells.
        if (!yearHasDays(period.year())) {
            return;
        }
        if (m_precision == DesktopDatePickerPrecision::Year) {
            if (m_onPicked) {
                m_onPicked(QDate(period.year(), 1, 1));
            }
            return;
        }
        const QDate month(period.year(), m_month.month(), 1);
        // The view changes before setCursor() because that call refreshes, and refresh() draws
        // whichever view is set.
        m_view = View::Month;
        setCursor(month);
    } else if (m_view == View::Month) {
        if (!monthHasDays(period)) {
            return;
        }
        if (m_precision == DesktopDatePickerPrecision::Month) {
            if (m_onPicked) {
                m_onPicked(firstOfMonth(period));
            }
            return;
        }
        m_view = View::Day;
        setCursor(firstOfMonth(period));
    }
    setFocus(Qt::OtherFocusReason);
}

// The cursor is kept inside the range, so a day can be reported without another check. The coarser
// views share pickPeriod() with the mouse.
void DesktopSingleDatePanel::pickCursor()
{
    if (m_view == View::Day) {
        if (m_onPicked) {
            m_onPicked(m_cursor);
        }
        return;
    }
    pickPeriod(m_view == View::Year ? QDate(m_cursor.year(), 1, 1) : firstOfMonth(m_cursor));
}

// Only the view changes; cursor and displayed month stay, so the new grid opens around the same
// date.
void DesktopSingleDatePanel::showView(View view)
{
    m_view = view;
    refresh();
}

void DesktopSingleDatePanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The event is accepted before the callback, and no member is touched after it, because
        // the callback ends the popup.
        event->accept();
        if (m_onDismissed) {
            m_onDismissed();
        }
        return;
    }
    // Escape is handled above this test, so it also works when the key comes up from a child
    // widget; the other keys need the focus on the panel.
    if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool dayView = m_view == View::Day;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pickCursor();
        break;
    case Qt::Key_Left:
        stepCursor(-1);
        break;
    case Qt::Key_Right:
        stepCursor(1);
        break;
    case Qt::Key_Up:
        // One row up: a week in the day grid, four cells in the period grid. In the month view
        // this takes May 2024 to January 2024.
        stepCursor(dayView ? -7 : -4);
        break;
    case Qt::Key_Down:
        stepCursor(dayView ? 7 : 4);
        break;
    case Qt::Key_PageUp:
        // Page keys move by what the view shows: a month, a year or a decade. At a bound they move
        // the cursor onto the bound, even where the matching arrow is inactive.
        moveMonths(dayView ? -1 : m_view == View::Month ? -12 : -120);
        break;
    case Qt::Key_PageDown:
        moveMonths(dayView ? 1 : m_view == View::Month ? 12 : 120);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Redraws because refreshDays() rings the cursor only while the panel has the focus; the handler
// for losing it does the same to remove the ring.
void DesktopSingleDatePanel::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    refresh();
}

void DesktopSingleDatePanel::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    refresh();
}

// Rebuilds the whole display from the current state, so it has to run after any change of view,
// cursor or focus. It changes none of that state itself and can be called repeatedly.
void DesktopSingleDatePanel::refresh()
{
    const bool dayView = m_view == View::Day;
    const bool yearView = m_view == View::Year;
    m_previousYear->setToolTip(yearView ? QStringLiteral("前十年") : QStringLiteral("前一年"));
    m_nextYear->setToolTip(yearView ? QStringLiteral("后十年") : QStringLiteral("后一年"));
    m_previousMonth->setToolTip(QStringLiteral("上个月"));
    m_nextMonth->setToolTip(QStringLiteral("下个月"));
    m_previousYear->setActive(canMove(yearView ? -120 : -12));
    m_nextYear->setActive(canMove(yearView ? 120 : 12));
    // The month arrows belong to the day view alone; elsewhere they are both hidden and inactive.
    m_previousMonth->setActive(dayView && canMove(-1));
    m_nextMonth->setActive(dayView && canMove(1));
    m_previousMonth->setVisible(dayView);
    m_nextMonth->setVisible(dayView);
    m_yearHeading->setText(QStringLiteral("%1 年").arg(m_month.year()));
    m_monthHeading->setText(QStringLiteral("%1 月").arg(m_month.month()));
    const int decade = decadeOf(m_month.year());
    m_decadeHeading->setText(QStringLiteral("%1 年 - %2 年").arg(decade).arg(decade + 9));
    m_yearHeading->setVisible(!yearView);
    m_monthHeading->setVisible(dayView);
    m_decadeHeading->setVisible(yearView);
    // Heading widths come from their text, so the layout has to measure them again after the
    // labels change.
    for (QAbstractButton *heading : {m_yearHeading, m_monthHeading, m_decadeHeading}) {
        heading->updateGeometry();
        heading->update();
    }
    m_dayView->setVisible(dayView);
    m_periodView->setVisible(!dayView);
    // Only the grid on show is refilled; the hidden one keeps its old dates until its view returns
    // and refresh() runs again.
    dayView ? refreshDays() : refreshPeriods();
}

void DesktopSingleDatePanel::refreshDays()
{
    const QDate today = AppClock::today();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the remainder is the number of days
    // back to Sunday. 1 May 2024 is a Wednesday, 3, and the grid starts on 28 April; 1 September
    // 2024 is a Sunday, 7 % 7 = 0, and starts its own grid.
    const QDate start = m_month.addDays(-(m_month.dayOfWeek() % 7));
    m_dayDates.clear();
    for (int index = 0; index < 42; ++index) {
        const QDate day = start.addDays(index);
        m_dayDates.append(day);
        DesktopCalendarCell *cell = m_days.at(index);
        const bool enabled = day >= m_first && day <= m_last;
        const bool inMonth = day.month() == m_month.month() && day.year() == m_month.year();
        DesktopCalendarCell::Look look;
        look.muted = !inMonth;
        look.filled = m_selected && *m_selected == day;
        look.bold = day == today;
        // Today stays bold wherever it appears, but takes the accent colour only when it can be
        // picked and belongs to the displayed month.
        look.accent = day == today && enabled && inMonth;
        // No ring on the selected day, where it would have the same colour as the fill.
        look.ring = hasFocus() && day == m_cursor && !look.filled;
        cell->setText(QString::number(day.day()));
        // The name follows the date, not the position, so a cell found by name may stand for
        // another day after the next refresh.
        cell->setObjectName(dayKey(day));
        cell->setAccessibleName(spokenDay(day));
        cell->setEnabled(enabled);
        cell->setLook(look);
    }
}

void DesktopSingleDatePanel::refreshPeriods()
{
    m_periodDates.clear();
    const bool monthView = m_view == View::Month;
    const int year = m_month.year();
    const int decade = decadeOf(year);
    // Month and year precision show the ten years of the decade and leave two cells empty. Day
    // precision uses all twelve cells, adding a year on either side: for 2024 that is 2019 to 2030
    // instead of 2020 to 2029.
    const bool tenYears = m_precision != DesktopDatePickerPrecision::Day;
    for (int index = 0; index < 12; ++index) {
        DesktopCalendarCell *cell = m_periods.at(index);
        DesktopCalendarCell::Look look;
        QDate period;
        QString label;
        bool enabled = false;
        if (monthView) {
            const int month = index + 1;
            period = QDate(year, month, 1);
            label = m_precision == DesktopDatePickerPrecision::Month ? monthNames.at(index)
                                                                     : QStringLiteral("%1 月").arg(month);
            enabled = monthHasDays(period);
            // Unlike the day ring, this one does not depend on the focus and may lie on a filled
            // cell.
            look.ring = m_cursor.year() == year && m_cursor.month() == month;
            look.filled = m_selected && m_selected->year() == year && m_selected->month() == month;
            cell->setObjectName(QStringLiteral("desktop-date-period-month-%1").arg(month));
        } else if (!tenYears || index < 10) {
            const int shown = tenYears ? decade + index : decade - 1 + index;
            period = QDate(shown, 1, 1);
            label = QString::number(shown);
            enabled = yearHasDays(shown);
            look.ring = m_cursor.year() == shown;
            look.filled = m_selected && m_selected->year() == shown;
            cell->setObjectName(QStringLiteral("desktop-date-period-year-%1").arg(shown));
        } else {
            // Clears the name left by an earlier view, so a lookup cannot find this hidden cell
            // under an old month or year.
            cell->setObjectName(QString());
        }
        // Invalid dates are appended too, which keeps list indexes equal to cell positions for the
        // click handler.
        m_periodDates.append(period);
        cell->setVisible(period.isValid());
        cell->setText(label);
        cell->setAccessibleName(label);
        cell->setEnabled(enabled);
        cell->setLook(look);
    }
}

namespace {

DesktopPickerPopup *openSingleDatePopup(QWidget *context, const DesktopDatePickerOptions &options)
{
    const QDate first = options.firstDate;
    const QDate last = options.lastDate;
    // The focused widget is read before the popup opens, so a focus change during opening cannot
    // alter the anchor. An anchor that has been destroyed reads as null here and falls back in the
    // same way.
    QWidget *anchor = options.anchor ? options.anchor.data() : QApplication::focusWidget();
    DesktopPickerPopup *popup = DesktopPickerPopup::open(context, QStringLiteral("关闭") + options.helpText);
    if (!popup) {
        return nullptr;
    }
    std::optional<QRect> anchorRect;
    // mapTo() needs an ancestor, which the window test guarantees. An anchor that is hidden or in
    // another window is dropped, and the popup is then centred.
    if (anchor && anchor->window() == popup->parentWidget() && anchor->isVisible()) {
        anchorRect = QRect(anchor->mapTo(popup->parentWidget(), QPoint(0, 0)), anchor->size());
    }
    auto *panel =
        new DesktopSingleDatePanel(first, last, options.initialDate, options.precision, options.helpText);
    // The callbacks hold a guarded pointer, so a pick or an Escape that comes after the popup is
    // gone does nothing.
    QPointer<DesktopPickerPopup> guard(popup);
    panel->setOnPicked([guard](QDate day) {
        if (guard) {
            guard->finish(day);
        }
    });
    panel->setOnDismissed([guard] {
        if (guard) {
            guard->finish();
        }
    });
    const QRect frame = desktopSingleDatePopupGeometry(popup->size(), anchorRect, options.precision);
    popup->setContent(panel, frame, true);
    return popup;
}

} // namespace

// Without a chosen day, lastDate becomes the initial date, which the panel uses for both the
// selection and the cursor. A lastDate before 2000 leaves 1 January 2000 as the one allowed day,
// since the panel raises its last date to the first.
DesktopDatePickerOptions desktopDatePickerUpTo(const QDate &lastDate, const std::optional<QDate> &chosen)
{
    DesktopDatePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = lastDate;
    options.initialDate = chosen.value_or(lastDate);
    return options;
}

// The options are taken by value, so the coroutine has its own copy while it is suspended. If no
// popup could be opened it completes at once with no date.
QCoro::Task<std::optional<QDate>> showDesktopDatePicker(QWidget *context, DesktopDatePickerOptions options)
{
    DesktopPickerPopup *popup = openSingleDatePopup(context, options);
    if (!popup) {
        co_return std::nullopt;
    }
    std::any result = co_await popup->result();
    // The pointer form of any_cast gives null instead of throwing when the result holds no QDate,
    // so a dismissed popup falls through to the empty answer.
    if (const QDate *day = std::any_cast<QDate>(&result)) {
        co_return *day;
    }
    co_return std::nullopt;
}

/*
 * Lets the user choose a range of days on two neighbouring months shown in a popup, and hands the
 * result to a coroutine. The panel builds its widgets once; each change of month or start then
 * goes through refresh, which assigns new dates and looks to the same cells. Clicks reach choose,
 * which either stores a start or reports a complete range through a callback. That callback
 * finishes the popup, and this resumes the waiting picker function. The anchor is shared through
 * one static pointer and is honoured only while the focus lies within it.
 */
#include "kit/time/desktop_date_range_picker.h"

#include "core/time/app_clock.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_calendar_cell.h"
#include "kit/time/desktop_picker_popup.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {

constexpr int popupWidth = 648;
constexpr int popupHeight = 331;
constexpr int contentWidth = 646;

// The list starts on Sunday to match the dayOfWeek() % 7 offset in refreshMonth; a change of the
// first weekday has to touch both.
const QStringList rangeWeekdayNames{QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                    QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                    QStringLiteral("六")};

// QPointer turns null when the widget is destroyed, so a deleted filter reads as no anchor.
QPointer<QWidget> s_ambientAnchor;

QDate rangeFirstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

DesktopIconButton *headerButton(const QString &icon, const QString &tooltip, const QString &key,
                                QWidget *parent)
{
    auto *button = new DesktopIconButton(icon, tooltip, 24, 16, parent);
    button->setObjectName(key);
    button->setFixedSize(24, 28);
    // Pressing an arrow must not pull the focus away from the panel, which handles Escape.
    button->setFocusPolicy(Qt::NoFocus);
    button->setColor(DesktopPalette::secondaryText);
    return button;
}

} // namespace

void setDesktopDateRangeAmbientAnchor(QWidget *anchor)
{
    s_ambientAnchor = anchor;
}

QWidget *desktopDateRangeAmbientAnchor()
{
    QWidget *anchor = s_ambientAnchor;
    QWidget *focus = QApplication::focusWidget();
    // Nothing resets the pointer after use. The focus test is what retires it: once the focus has
    // moved elsewhere, a later picker no longer lands under the old filter.
    if (!anchor || !focus || !(focus == anchor || anchor->isAncestorOf(focus))) {
        return nullptr;
    }
    return anchor;
}

QRect desktopDateRangePopupGeometry(const QSize &window, const std::optional<QRect> &anchor)
{
    const int ws = window.width();
    const int hs = window.height();
    // Keeps 8 pixels free on both sides: a window 1000 wide gives the full 648, one 500 wide gives
    // 484.
    const int width = qBound(0, popupWidth, qMax(0, ws - 16));
    if (!anchor) {
        return QRect((ws - width) / 2, (hs - popupHeight) / 2, width, popupHeight);
    }
    // Aligns with the anchor's left edge but shifts left near the window's right side. With a
    // width of 1000 and an anchor at 700, the popup starts at 344 and ends at 992. The inner qMax
    // keeps the upper bound from falling below 8, as qBound requires.
    const int left = qBound(8, anchor->left(), qMax(8, ws - width - 8));
    int top = anchor->top() + anchor->height() + 4;
    // Goes above the anchor only if it would overrun below and fits above; 335 is the popup height
    // plus the 4 pixel gap. In a window 800 high, an anchor at 500 with height 32 gives 536, which
    // would end at 867, so the popup moves to 165.
    if (top + popupHeight > hs - 8 && anchor->top() - 335 >= 8) {
        top = anchor->top() - 335;
    }
    // When neither side fits, the popup slides up and may cover the anchor; 339 is the height plus
    // the 8 pixel margin. With a window 600 high and an anchor at 300, 336 becomes 261. A window
    // too short for the popup puts it at 8.
    const int upper = qBound(8, hs - 339, qMax(8, hs));
    top = qBound(8, top, upper);
    return QRect(left, top, width, popupHeight);
}

// A last date before the first collapses the range to the first day, so the qBound calls below get
// ordered limits.
DesktopDateRangePanel::DesktopDateRangePanel(QDate firstDate, QDate lastDate,
                                             std::optional<DesktopDateRange> initialRange,
                                             const QString &helpText, QWidget *parent)
    : QWidget(parent)
    , m_first(firstDate)
    , m_last(lastDate < firstDate ? firstDate : lastDate)
{
    setObjectName(QStringLiteral("desktop-date-range-popper"));
    setAccessibleName(helpText);
    setFocusPolicy(Qt::StrongFocus);
    // The ends are checked separately. With only a valid start, the panel opens half chosen, and
    // one click on or after that day completes the range.
    if (initialRange) {
        if (initialRange->start.isValid()) {
            m_start = qBound(m_first, initialRange->start, m_last);
        }
        if (initialRange->end.isValid()) {
            m_end = qBound(m_first, initialRange->end, m_last);
        }
    }
    // Needs the clamped start from above. Without a start, the month of today is used, moved into
    // the allowed range.
    m_month = rangeFirstOfMonth(m_start.value_or(qBound(m_first, AppClock::today(), m_last)));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(16);
    layout->addWidget(buildMonth(m_left, true));
    auto *divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    divider->setPalette(palette);
    layout->addWidget(divider);
    layout->addWidget(buildMonth(m_right, false));
    // Touches the header buttons and cells of both months, so both must have been built.
    refresh();
}

QWidget *DesktopDateRangePanel::buildMonth(MonthPanel &panel, bool left)
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(2);
    panel.title = new QLabel(box);
    panel.title->setTextFormat(Qt::PlainText);
    panel.title->setAlignment(Qt::AlignCenter);
    panel.title->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
    panel.title->setFixedHeight(28);
    if (left) {
        m_previousYear = headerButton(QStringLiteral("keyboard_double_arrow_left"), QStringLiteral("前一年"),
                                      QStringLiteral("desktop-date-range-previous-year"), box);
        m_previousMonth = headerButton(QStringLiteral("chevron_left"), QStringLiteral("上个月"),
                                       QStringLiteral("desktop-date-range-previous-month"), box);
        m_previousYear->setOnPressed([this] { move(-12); });
        m_previousMonth->setOnPressed([this] { move(-1); });
        header->addWidget(m_previousYear);
        header->addWidget(m_previousMonth);
        header->addWidget(panel.title, 1);
        // Balances the two buttons and their gaps on the other side (24 + 2 + 24 + 2), which keeps
        // the title centred.
        header->addSpacing(52);
    } else {
        m_nextMonth = headerButton(QStringLiteral("chevron_right"), QStringLiteral("下个月"),
                                   QStringLiteral("desktop-date-range-next-month"), box);
        m_nextYear = headerButton(QStringLiteral("keyboard_double_arrow_right"), QStringLiteral("后一年"),
                                  QStringLiteral("desktop-date-range-next-year"), box);
        m_nextMonth->setOnPressed([this] { move(1); });
        m_nextYear->setOnPressed([this] { move(12); });
        header->addSpacing(52);
        header->addWidget(panel.title, 1);
        header->addWidget(m_nextMonth);
        header->addWidget(m_nextYear);
    }
    grid->addLayout(header, 0, 0, 1, 7);
    for (int column = 0; column < 7; ++column) {
        auto *label = new QLabel(rangeWeekdayNames.at(column), box);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(30);
        label->setFont(DesktopThemeFonts::font(13));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::weekdayText);
        label->setPalette(palette);
        grid->addWidget(label, 1, column);
    }
    // Six full weeks cover the worst case: a month of 31 days that starts on Saturday needs 6 + 31
    // = 37 cells, more than five rows hold.
    for (int index = 0; index < 42; ++index) {
        auto *cell = new DesktopCalendarCell(DesktopCalendarCell::Shape::Circle, box);
        cell->setFixedSize(41, 36);
        grid->addWidget(cell, 2 + index / 7, index % 7);
        // Points to m_left or m_right, members of this panel, so it stays valid for the
        // connection's lifetime.
        MonthPanel *target = &panel;
        connect(cell, &QAbstractButton::clicked, this, [this, target, index] {
            // The cell's position is captured, not its date, because refreshMonth gives the cell
            // another date on each change of month.
            if (index < target->dates.size()) {
                choose(target->dates.at(index));
            }
        });
        panel.cells.append(cell);
    }
    return box;
}

void DesktopDateRangePanel::setOnPicked(std::function<void(DesktopDateRange)> action)
{
    m_onPicked = std::move(action);
}

void DesktopDateRangePanel::setOnDismissed(std::function<void()> action)
{
    m_onDismissed = std::move(action);
}

QSize DesktopDateRangePanel::sizeHint() const
{
    return QSize(contentWidth, popupHeight - 2);
}

// With the 10th as start and no end, a click on the 15th reports 10 to 15, one on the 10th reports
// a single day, and one on the 8th becomes the new start. If both ends are set, any click starts
// over. Range limits aren't checked here, because refreshMonth disables the cells outside them.
void DesktopDateRangePanel::choose(QDate day)
{
    if (m_start && !m_end && day >= *m_start) {
        // The end isn't stored and nothing is redrawn, as the callback is expected to close the
        // popup.
        if (m_onPicked) {
            m_onPicked(DesktopDateRange{*m_start, day});
        }
        return;
    }
    m_start = day;
    m_end.reset();
    refresh();
}

void DesktopDateRangePanel::move(int months)
{
    // m_month is always the first of a month, so addMonths never has to shorten the day.
    m_month = m_month.addMonths(months);
    refresh();
    setFocus(Qt::OtherFocusReason);
}

void DesktopDateRangePanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted even without a dismiss action, so Escape doesn't travel on to the parent
        // widgets.
        event->accept();
        if (m_onDismissed) {
            m_onDismissed();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopDateRangePanel::refresh()
{
    const QDate firstMonth = rangeFirstOfMonth(m_first);
    const QDate lastMonth = rangeFirstOfMonth(m_last);
    // Going back is limited by the left month, going forward by the right one, which is a month
    // ahead; hence 2 and 13 instead of 1 and 12. With a last date in June, April on the left can
    // still step, as June would then be on the right, but May can't.
    m_previousYear->setActive(m_month.addMonths(-12) >= firstMonth);
    m_previousMonth->setActive(m_month.addMonths(-1) >= firstMonth);
    m_nextMonth->setActive(m_month.addMonths(2) <= lastMonth);
    m_nextYear->setActive(m_month.addMonths(13) <= lastMonth);
    refreshMonth(m_left, m_month);
    refreshMonth(m_right, m_month.addMonths(1));
}

void DesktopDateRangePanel::refreshMonth(MonthPanel &panel, QDate month)
{
    panel.title->setText(QStringLiteral("%1 年  %2 月").arg(month.year()).arg(month.month()));
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and the remainder turns Sunday into 0. A
    // month starting on Wednesday backs up 3 days, one starting on Sunday none.
    const QDate start = month.addDays(-(month.dayOfWeek() % 7));
    // Rebuilt in cell order, since the click handler looks dates up by cell index.
    panel.dates.clear();
    const bool fullRange = m_start && m_end;
    for (int index = 0; index < 42; ++index) {
        const QDate day = start.addDays(index);
        panel.dates.append(day);
        DesktopCalendarCell *cell = panel.cells.at(index);
        const bool inMonth = day.month() == month.month() && day.year() == month.year();
        // Days of neighbouring months stay disabled, so a day shown in both panels can be clicked
        // only in its own month.
        const bool enabled = inMonth && day >= m_first && day <= m_last;
        DesktopCalendarCell::Look look;
        look.muted = !inMonth;
        look.filled = inMonth && ((m_start && *m_start == day) || (m_end && *m_end == day));
        // A one-day range gets the filled circle without a band. As choose never stores an end,
        // the band appears only for a range passed to the constructor.
        look.band = inMonth && fullRange && day >= *m_start && day <= *m_end && *m_start != *m_end;
        look.bandStart = look.band && day == *m_start;
        look.bandEnd = look.band && day == *m_end;
        const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
        // The panel of a day's own month keys it; a neighbouring month's day, muted here and often shown
        // in the other panel too, gets "-adjacent", so that every key names one cell.
        cell->setObjectName(QStringLiteral("desktop-date-") + text +
                            (inMonth ? QString() : QStringLiteral("-adjacent")));
        cell->setAccessibleName(text);
        cell->setText(QString::number(day.day()));
        cell->setEnabled(enabled);
        cell->setLook(look);
    }
}

namespace {

DesktopPickerPopup *openRangePopup(QWidget *context, const DesktopDateRangePickerOptions &options)
{
    // Must be read before setContent, which moves the focus into the panel and would make this
    // lookup fail.
    QWidget *anchor = desktopDateRangeAmbientAnchor();
    if (!anchor) {
        anchor = QApplication::focusWidget();
    }
    DesktopPickerPopup *popup = DesktopPickerPopup::open(context, QStringLiteral("关闭日期范围"));
    if (!popup) {
        return nullptr;
    }
    std::optional<QRect> anchorRect;
    // mapTo needs an ancestor, so an anchor from another window is dropped and the popup is
    // centred.
    if (anchor && anchor->window() == popup->parentWidget() && anchor->isVisible()) {
        anchorRect = QRect(anchor->mapTo(popup->parentWidget(), QPoint(0, 0)), anchor->size());
    }
    auto *panel = new DesktopDateRangePanel(options.firstDate, options.lastDate, options.initialRange,
                                            options.helpText);
    // The callbacks may outlast the popup, for instance when its window is destroyed, so they hold
    // a guarded pointer.
    QPointer<DesktopPickerPopup> guard(popup);
    panel->setOnPicked([guard](DesktopDateRange range) {
        if (guard) {
            guard->finish(range);
        }
    });
    panel->setOnDismissed([guard] {
        if (guard) {
            guard->finish();
        }
    });
    // The popup covers its window from the start, so its size is the window's size and shares
    // coordinates with anchorRect.
    popup->setContent(panel, desktopDateRangePopupGeometry(popup->size(), anchorRect), false);
    return popup;
}

} // namespace

QCoro::Task<std::optional<DesktopDateRange>> showDesktopDateRangePicker(QWidget *context,
                                                                        DesktopDateRangePickerOptions options)
{
    DesktopPickerPopup *popup = openRangePopup(context, options);
    if (!popup) {
        co_return std::nullopt;
    }
    // The popup schedules its own deletion on finishing, so it must not be used after this line.
    std::any result = co_await popup->result();
    // Leaving by Escape or a press on the barrier yields an empty std::any, for which the cast
    // gives null and the caller gets no range.
    if (const DesktopDateRange *range = std::any_cast<DesktopDateRange>(&result)) {
        co_return *range;
    }
    co_return std::nullopt;
}

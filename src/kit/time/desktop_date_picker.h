#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopCalendarCell;
class DesktopIconButton;
class QAbstractButton;
class QLabel;

// What the single-date picker returns: a day, the first day of a month, or 1 January of a year.
enum class DesktopDatePickerPrecision
{
    Day,
    Month,
    Year
};

struct DesktopDatePickerOptions
{
    QDate firstDate;
    QDate lastDate;
    // The value already chosen; without it the cursor starts on today.
    std::optional<QDate> initialDate = std::nullopt;
    // Where the popup stands; without it, the control that has the focus.
    QPointer<QWidget> anchor = nullptr;
    QString helpText = QStringLiteral("选择日期");
    DesktopDatePickerPrecision precision = DesktopDatePickerPrecision::Day;
};

// A day from 2000-01-01 up to `lastDate`, the cursor on the chosen day, else on `lastDate`.
DesktopDatePickerOptions desktopDatePickerUpTo(const QDate &lastDate, const std::optional<QDate> &chosen);

// Opens the single-date calendar under its anchor (above it when there is no room below) and completes
// with the chosen day, or none after Escape or a click outside. The focus goes back where it was.
QCoro::Task<std::optional<QDate>> showDesktopDatePicker(QWidget *context, DesktopDatePickerOptions options);

// Where the popup of a precision stands in an overlay of the given size, under or above the anchor.
QRect desktopSingleDatePopupGeometry(const QSize &overlay, const std::optional<QRect> &anchor,
                                     DesktopDatePickerPrecision precision);
// The laid-out height of the panel of a precision (its width is always 322).
int desktopSingleDatePanelHeight(DesktopDatePickerPrecision precision);

// The calendar inside the single-date popup: a month of days, the twelve months of a year, or the years
// of a decade, with a keyboard cursor that always stays inside the bounds.
class DesktopSingleDatePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSingleDatePanel)

public:
    enum class View
    {
        Day,
        Month,
        Year
    };

    DesktopSingleDatePanel(QDate firstDate, QDate lastDate, std::optional<QDate> initialDate,
                           DesktopDatePickerPrecision precision, const QString &helpText,
                           QWidget *parent = nullptr);

    void setOnPicked(std::function<void(QDate)> action);
    void setOnDismissed(std::function<void()> action);

    View view() const { return m_view; }
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    DesktopDatePickerPrecision precision() const { return m_precision; }
    QDate cursor() const { return m_cursor; }
    QDate displayedMonth() const { return m_month; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QDate clampDay(QDate day) const;
    bool monthHasDays(QDate month) const;
    bool yearHasDays(int year) const;
    int decadeOf(int year) const { return year - ((year % 10) + 10) % 10; }
    bool canMove(int months) const;
    void moveMonths(int months);
    void setCursor(QDate day);
    void stepCursor(int amount);
    void pickPeriod(QDate period);
    void pickCursor();
    void showView(View view);
    void refresh();
    void refreshDays();
    void refreshPeriods();

    QDate m_first;
    QDate m_last;
    std::optional<QDate> m_selected;
    DesktopDatePickerPrecision m_precision;
    QDate m_cursor;
    QDate m_month;
    View m_view;
    std::function<void(QDate)> m_onPicked;
    std::function<void()> m_onDismissed;

    DesktopIconButton *m_previousYear;
    DesktopIconButton *m_previousMonth;
    DesktopIconButton *m_nextMonth;
    DesktopIconButton *m_nextYear;
    QAbstractButton *m_yearHeading;
    QAbstractButton *m_monthHeading;
    QAbstractButton *m_decadeHeading;
    QWidget *m_dayView;
    QWidget *m_periodView;
    QList<DesktopCalendarCell *> m_days;
    QList<DesktopCalendarCell *> m_periods;
    QList<QDate> m_dayDates;
    QList<QDate> m_periodDates;
};

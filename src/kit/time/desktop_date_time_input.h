#pragma once

#include "kit/time/desktop_date_picker.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopDateInput;
class DesktopTextInput;

// A day and a time of day side by side: the date box ("<name>-date-input") opens the single-date
// calendar, the time box ("<name>-time-input") takes hours and minutes typed as "HH:mm". It keeps no
// value of its own: a picked day (at the time shown, midnight without one) or a complete time typed
// beside a shown day goes to the change action, and the owner sets the new value. A time typed before
// a day is chosen waits for the day.
class DesktopDateTimeInput final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDateTimeInput)

public:
    explicit DesktopDateTimeInput(const QString &name, QWidget *parent = nullptr);

    // The calendar's range and the day it starts on when the date box is tapped; none leaves the tap
    // unanswered.
    void setPickerOptions(std::function<std::optional<DesktopDatePickerOptions>()> options);
    void setOnChanged(std::function<void(const QDateTime &)> action);
    void setValue(const std::optional<QDateTime> &value);
    const std::optional<QDateTime> &value() const { return m_value; }
    void setInputEnabled(bool enabled);

    DesktopDateInput *dateInput() const { return m_date; }
    DesktopTextInput *timeInput() const { return m_time; }

    // "HH:mm" with an hour of 00 to 23 and a minute of 00 to 59.
    static std::optional<QTime> timeOf(const QString &text);

private:
    void pickDay();
    void timeTyped(const QString &text);
    void report(const QDate &day, const QTime &time);

    DesktopDateInput *m_date;
    DesktopTextInput *m_time;
    std::optional<QDateTime> m_value;
    std::function<std::optional<DesktopDatePickerOptions>()> m_options;
    std::function<void(const QDateTime &)> m_onChanged;
};

/*
 * Combines a date box and a time box into one date and time that is reported to the owner. A day
 * picked in the calendar and a time typed by hand take separate paths that meet in report, which
 * leaves m_value alone. Only setValue changes it, so the owner must pass an accepted value back
 * before the next edit can build on it.
 */
#include "kit/time/desktop_date_time_input.h"

#include "core/async/ignoring_failure.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_date_input.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>

namespace {

const QString timeFormat = QStringLiteral("HH:mm");

// What may stand in the box while a time is typed: up to two digits, a colon, up to two digits.
bool partOfTime(const QString &text)
{
    // Checks the shape only: "", "12:" and ":3" pass and "123" doesn't, while "99:99" can be typed
    // but is turned down by timeOf.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{0,2}(:[0-9]{0,2})?$"));
    return pattern.match(text).hasMatch();
}

QCoro::Task<void> pickDayOf(QPointer<DesktopDateInput> anchor, DesktopDatePickerOptions options,
                            std::function<void(const QDate &)> picked)
{
    options.anchor = anchor.data();
    const std::optional<QDate> day = co_await showDesktopDatePicker(anchor, options);
    // The date box may be destroyed while the calendar is open; the result is then dropped, as it
    // is when no day was chosen.
    if (anchor && day) {
        picked(*day);
    }
}

} // namespace

DesktopDateTimeInput::DesktopDateTimeInput(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_date(new DesktopDateInput)
    , m_time(new DesktopTextInput(1))
{
    setObjectName(name);
    m_date->setObjectName(name + QStringLiteral("-date-input"));
    m_date->setOnTap([this] { pickDay(); });
    m_time->setObjectName(name + QStringLiteral("-time-input"));
    m_time->setHint(timeFormat);
    m_time->setMarksChanged(true);
    m_time->setInputFilter(&partOfTime);
    m_time->setFixedWidth(96);
    connect(m_time, &DesktopTextInput::textEdited, this, &DesktopDateTimeInput::timeTyped);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Both boxes were created without a parent; adding them to this layout makes the widget their
    // owner.
    row->addWidget(m_date, 1);
    row->addWidget(m_time);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::optional<QTime> DesktopDateTimeInput::timeOf(const QString &text)
{
    // Both parts need two digits, so "09:05" is a time and "9:05" isn't yet.
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QTime::fromString(text, timeFormat);
}

void DesktopDateTimeInput::setPickerOptions(std::function<std::optional<DesktopDatePickerOptions>()> options)
{
    m_options = std::move(options);
}

void DesktopDateTimeInput::setOnChanged(std::function<void(const QDateTime &)> action)
{
    m_onChanged = std::move(action);
}

void DesktopDateTimeInput::setValue(const std::optional<QDateTime> &value)
{
    // The same value again leaves a time being typed as it is.
    const bool changed = value != m_value;
    m_value = value;
    m_date->setValue(value ? value->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    const std::optional<QTime> time = value ? std::optional<QTime>(value->time()) : std::nullopt;
    // Text that already reads as the new time is left alone, so a typed "12:30" coming back from
    // the owner isn't rewritten. Unfinished text counts as no time and therefore survives a
    // cleared value.
    if (changed && timeOf(m_time->text()) != time) {
        m_time->setText(time ? time->toString(timeFormat) : QString());
    }
}

void DesktopDateTimeInput::setInputEnabled(bool enabled)
{
    m_date->setChoiceEnabled(enabled);
    m_time->setEnabled(enabled);
}

void DesktopDateTimeInput::pickDay()
{
    std::optional<DesktopDatePickerOptions> options = m_options ? m_options() : std::nullopt;
    if (!options) {
        return;
    }
    // The current day is only a fallback; a date given by the options wins.
    if (!options->initialDate && m_value) {
        options->initialDate = m_value->date();
    }
    QPointer<DesktopDateTimeInput> self(this);
    ignoringFailure(pickDayOf(m_date, *options, [self](const QDate &day) {
        if (self) {
            // The time is read when the day arrives, not when the calendar opens, and unfinished
            // text counts as midnight.
            self->report(day, timeOf(self->m_time->text()).value_or(QTime(0, 0)));
        }
    }));
}

void DesktopDateTimeInput::timeTyped(const QString &text)
{
    const std::optional<QTime> time = timeOf(text);
    // An unfinished time, or one without a day, reports nothing; pickDay reads the box later.
    if (time && m_value) {
        report(m_value->date(), *time);
    }
}

void DesktopDateTimeInput::report(const QDate &day, const QTime &time)
{
    if (m_onChanged) {
        m_onChanged(QDateTime(day, time));
    }
}

#pragma once

#include "features/dashboards/desktop_schedule_event.h"
#include "features/dashboards/pages/desktop_workbench_kind.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class DesktopCalendarController;
class DesktopDetailDialog;

// Binds the detail dialog of one day to the calendar controller: loading while the day loads, the
// failure with a retry of the same day, else the day's events under the kind filter the dialog was
// opened with. It lives as the dialog's child.
class DesktopWorkbenchDayDialog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchDayDialog)

public:
    static constexpr int width = 1080;
    static constexpr int height = 720;

    // The dialog "<date> 日程明细"; `onClose` runs on its close controls.
    static DesktopDetailDialog *create(DesktopCalendarController *controller, const QDate &date,
                                       DesktopWorkbenchKindFilter filter, std::function<void()> onClose);
    static QString titleOf(const QDate &date);

private:
    DesktopWorkbenchDayDialog(DesktopDetailDialog *dialog, DesktopCalendarController *controller,
                              const QDate &date, DesktopWorkbenchKindFilter filter);

    void sync();
    void retry();

    QPointer<DesktopDetailDialog> m_dialog;
    QPointer<DesktopCalendarController> m_controller;
    QDate m_date;
    DesktopWorkbenchKindFilter m_filter;
    bool m_showingContent = false;
    QList<DesktopScheduleEvent> m_shownEvents;
};

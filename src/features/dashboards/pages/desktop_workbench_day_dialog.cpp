/*
 * Opens the detail dialog of one day and keeps it in step with the calendar controller. A binding
 * object hangs on the dialog as its child, listens for the controller's change signal and reads
 * the controller's state afresh each time. Opening starts no load; only a retry asks the
 * controller for the day.
 */
#include "features/dashboards/pages/desktop_workbench_day_dialog.h"

#include "core/async/ignoring_failure.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/pages/desktop_workbench_day_details.h"
#include "features/dashboards/pages/desktop_workbench_month_view.h"
#include "kit/detail/desktop_detail_dialog.h"

#include <QtCore/QTime>

DesktopDetailDialog *DesktopWorkbenchDayDialog::create(DesktopCalendarController *controller,
                                                       const QDate &date, DesktopWorkbenchKindFilter filter,
                                                       std::function<void()> onClose)
{
    auto *dialog = new DesktopDetailDialog(titleOf(date));
    dialog->setObjectName(QStringLiteral("workbench-day-dialog"));
    dialog->setDialogWidth(width);
    dialog->setDialogHeight(height);
    dialog->setCloseLabel(QStringLiteral("关闭"));
    dialog->setContentInsets(QMargins(24, 20, 24, 24));
    dialog->setOnClose(std::move(onClose));
    // The dialog owns the binding through its QObject parent, so the pointer need not be kept.
    new DesktopWorkbenchDayDialog(dialog, controller, date, filter);
    return dialog;
}

QString DesktopWorkbenchDayDialog::titleOf(const QDate &date)
{
    return DesktopWorkbenchMonthView::dateKey(date) + QStringLiteral(" 日程明细");
}

DesktopWorkbenchDayDialog::DesktopWorkbenchDayDialog(DesktopDetailDialog *dialog,
                                                     DesktopCalendarController *controller, const QDate &date,
                                                     DesktopWorkbenchKindFilter filter)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_controller(controller)
    , m_date(date)
    , m_filter(filter)
{
    setObjectName(QStringLiteral("workbench-day-dialog-binding"));
    dialog->setOnRetry([this] { retry(); });
    if (controller) {
        connect(controller, &ChangeNotifier::changed, this, &DesktopWorkbenchDayDialog::sync);
    }
    // Fills the dialog at once, without waiting for the first change signal.
    sync();
}

// The day is asked for by its midnight. The outcome reaches the dialog through sync, not through
// this call.
void DesktopWorkbenchDayDialog::retry()
{
    if (m_controller) {
        ignoringFailure(m_controller->loadDay(QDateTime(m_date, QTime(0, 0))));
    }
}

// The order of the checks matters: loading wins over an earlier error, and an error over the
// events. A controller that is gone also shows as loading.
void DesktopWorkbenchDayDialog::sync()
{
    if (!m_dialog) {
        return;
    }
    if (!m_controller || m_controller->isDayLoading()) {
        // Forces a fresh content widget after loading, even if the same events come back.
        m_showingContent = false;
        m_dialog->setMessage(QStringLiteral("正在加载当天事项"));
        m_dialog->setState(DesktopDetailDialogState::Loading);
        return;
    }
    if (m_controller->dayError()) {
        m_showingContent = false;
        m_dialog->setMessage(QStringLiteral("事项加载失败"));
        m_dialog->setState(DesktopDetailDialogState::Error);
        return;
    }
    const QList<DesktopScheduleEvent> events = m_controller->events();
    // Unrelated notices (a month load's flags) keep the shown tables and their scroll position.
    if (!m_showingContent || events != m_shownEvents) {
        m_dialog->setContent(new DesktopWorkbenchDayDetails(events, m_filter));
        m_shownEvents = events;
        m_showingContent = true;
    }
    // Clears the text that a loading or error state left behind.
    m_dialog->setMessage(std::nullopt);
    m_dialog->setState(DesktopDetailDialogState::Content);
}

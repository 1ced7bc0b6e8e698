#pragma once

#include "features/dashboards/pages/desktop_workbench_kind.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopBreakpointLayout;
class DesktopButton;
class DesktopCalendarController;
class DesktopDetailDialog;
class DesktopErrorNotice;
class DesktopIconButton;
class DesktopLoadingMask;
class DesktopModalRoute;
class DesktopNavigationEntry;
class DesktopWorkbenchLegendChip;
class DesktopWorkbenchMonthGrid;
class QLabel;
class QScrollArea;

// What the shell hands the workbench; it pushes a new set whenever the waiting total or the sidebar
// changes.
struct DesktopWorkbenchPageInputs
{
    // Shell-owned, outlives the page.
    DesktopCalendarController *controller = nullptr;
    // The waiting approval tasks, as last known.
    int todoCount = 0;
    // Whether "todo_wait" is visible in the sidebar.
    bool showTodoButton = false;
    // Opens a navigation entry as the sidebar would.
    std::function<void(const DesktopNavigationEntry &)> openEntry;
};

// The home page: the legend filter of the three event kinds, the button to the waiting approvals, and
// the month calendar of the project schedule with its header, navigation, error notice and grid. A day
// opens the dialog of its events. The page keeps only the kind filter; everything else is the
// controller's.
class DesktopWorkbenchPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchPage)

public:
    explicit DesktopWorkbenchPage(DesktopWorkbenchPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkbenchPage() override;

    void setInputs(DesktopWorkbenchPageInputs inputs);
    const DesktopWorkbenchPageInputs &inputs() const { return m_inputs; }

    DesktopWorkbenchKindFilter kindFilter() const { return m_kindFilter; }
    // What a tap on a legend chip does: selects its kind, or clears the filter when it is the selected one.
    void tapKind(int kind);
    // Opens the day dialog of a date (what a tap on its cell does).
    void openDay(const QDate &date);
    bool isDayDialogOpen() const { return m_dayDialogOpen; }
    DesktopDetailDialog *dayDialog() const;

    DesktopWorkbenchMonthGrid *grid() const { return m_grid; }
    // True when the month navigation stands beside the title.
    bool navigationBesideTitle() const;

    // The entry the to-do button opens.
    static DesktopNavigationEntry todoEntry();
    // The header puts the navigation beside the title at this width, when the text scale allows.
    static constexpr int headerRowWidth = 760;
    static bool headerRowAllowed(qreal textScale);

private:
    void refresh();
    void refreshLegend();
    void refreshHeader();
    void refreshGrid();
    void openTodo();
    static QCoro::Task<void> runDayDialog(QPointer<DesktopWorkbenchPage> self, QDate date,
                                          DesktopWorkbenchKindFilter filter);

    DesktopWorkbenchPageInputs m_inputs;
    QPointer<DesktopCalendarController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    DesktopWorkbenchKindFilter m_kindFilter;
    bool m_dayDialogOpen = false;
    QPointer<DesktopDetailDialog> m_dayDialog;
    QPointer<DesktopModalRoute> m_dayRoute;

    QScrollArea *m_scroll = nullptr;
    QList<DesktopWorkbenchLegendChip *> m_chips;
    DesktopButton *m_todoButton = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    DesktopBreakpointLayout *m_headerLayout = nullptr;
    DesktopIconButton *m_previous = nullptr;
    DesktopButton *m_today = nullptr;
    DesktopIconButton *m_next = nullptr;
    DesktopErrorNotice *m_error = nullptr;
    DesktopWorkbenchMonthGrid *m_grid = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    DesktopLoadingMask *m_mask = nullptr;
};

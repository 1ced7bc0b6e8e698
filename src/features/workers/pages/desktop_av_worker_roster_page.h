#pragma once

#include "features/workers/av_worker_roster.h"
#include "kit/list_page/desktop_query_list_page_of.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <optional>

class AvWorkerRosterController;
class DesktopModalRoute;
class DesktopWorkspaceContextController;

struct DesktopAvWorkerRosterPageInputs
{
    // The shell's; outlive the page.
    QPointer<AvWorkerRosterController> roster;
    DesktopWorkspaceContextController *context = nullptr;
};

// The page's roster dialogs, which close with it, and whether it marked its tab busy.
struct DesktopAvWorkerRosterPageState
{
    QList<QPointer<DesktopModalRoute>> dialogs;
    bool markedBusy = false;
};

// The av worker roster on the shared list page: the name, phone and entry-state filters, the tool-bar
// actions "新增工人", "修改" and "删除" by right and by what the ticked rows allow, the twelve columns
// with the row actions each registration's state allows, and the roster's form and action dialogs,
// which close with the page. A running save or action marks the tab busy.
class DesktopAvWorkerRosterPage final
    : public DesktopQueryListPageOf<DesktopAvWorkerRosterPageInputs, AvWorkerRoster,
                                    DesktopAvWorkerRosterPageState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvWorkerRosterPage)

public:
    // The controller and the context are the shell's and outlive the page.
    DesktopAvWorkerRosterPage(AvWorkerRosterController *roster, DesktopWorkspaceContextController *context,
                              QWidget *parent = nullptr);
    ~DesktopAvWorkerRosterPage() override;

    AvWorkerRosterController *roster() const { return inputs().roster; }
    // The roster dialogs the page has open.
    QList<DesktopModalRoute *> openDialogs() const;

    // "新增工人" (no roster), "修改", "详情" (read-only).
    void openForm(std::optional<AvWorkerRoster> roster, bool readOnly);
    // Enter, leave, restrict or lift, delete, after the action dialog's confirmation.
    void act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters);

    // The labels the status and account columns show.
    static QString statusLabel(const QString &status);
    static QString accountLabel(const QString &status);

    static Unit unit();
};

#pragma once

#include "features/workers/av_worker_roster.h"
#include "kit/list_page/desktop_list_page.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

class AvWorkerRosterController;
class AvWorkerRosterList;
class DesktopModalRoute;
class DesktopWorkspaceContextController;

// The av worker roster on the shared list page: the name, phone and entry-state filters, the tool-bar
// actions "新增工人", "修改" and "删除" by right and by what the ticked rows allow, the twelve columns
// with the row actions each registration's state allows, and the roster's form and action dialogs,
// which close with the page. A running save or action marks the tab busy.
class DesktopAvWorkerRosterPage final : public DesktopListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvWorkerRosterPage)

public:
    // The controller and the context are the shell's and outlive the page.
    DesktopAvWorkerRosterPage(AvWorkerRosterController *roster, DesktopWorkspaceContextController *context,
                              QWidget *parent = nullptr);
    ~DesktopAvWorkerRosterPage() override;

    AvWorkerRosterController *roster() const { return m_roster; }
    AvWorkerRosterList *list() const { return m_list; }
    // The roster dialogs the page has open.
    QList<DesktopModalRoute *> openDialogs() const;

    // "新增工人" (no roster), "修改", "详情" (read-only).
    void openForm(std::optional<AvWorkerRoster> roster, bool readOnly);
    // Enter, leave, restrict or lift, delete, after the action dialog's confirmation.
    void act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters);

    // The labels the status and account columns show.
    static QString statusLabel(const QString &status);
    static QString accountLabel(const QString &status);

private:
    using Holder = std::shared_ptr<QPointer<DesktopAvWorkerRosterPage>>;

    DesktopAvWorkerRosterPage(AvWorkerRosterController *roster, AvWorkerRosterList *list, Holder holder,
                              DesktopWorkspaceContextController *context, QWidget *parent);
    static DesktopListPageDefinition definitionOf(QPointer<AvWorkerRosterController> roster,
                                                  QPointer<AvWorkerRosterList> list, Holder holder);
    void changed();
    void track(DesktopModalRoute *route);

    static QCoro::Task<void> runForm(QPointer<DesktopAvWorkerRosterPage> self,
                                     std::optional<AvWorkerRoster> roster, bool readOnly);
    static QCoro::Task<void> runAct(QPointer<DesktopAvWorkerRosterPage> self, DesktopFeatureAction action,
                                    QList<AvWorkerRoster> rosters, QString verb, bool restricted);

    QPointer<AvWorkerRosterController> m_roster;
    AvWorkerRosterList *m_list = nullptr;
    QList<QPointer<DesktopModalRoute>> m_dialogs;
    bool m_markedBusy = false;
};

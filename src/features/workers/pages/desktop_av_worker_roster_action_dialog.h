#pragma once

#include "features/workers/av_worker_roster.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AvWorkerRosterController;
class DesktopFormField;
class DesktopFormFrame;
class DesktopModalRoute;
class DesktopTextInput;

// The confirmation of a roster action (enter, leave, restrict or lift, delete) in the dialog form of
// the form frame: the question, the reason of a leave (required) or a restriction (optional), and the
// controller's refusal in its notice. It closes its route with true once the action was done, and by
// itself after the frame when the right went and nothing runs.
class DesktopAvWorkerRosterActionDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvWorkerRosterActionDialog)

public:
    // The controller outlives the dialog; `restricted` is the target state of a restriction.
    DesktopAvWorkerRosterActionDialog(AvWorkerRosterController *controller, DesktopFeatureAction action,
                                      QList<AvWorkerRoster> rosters, QString verb, bool restricted,
                                      DesktopModalRoute *route, QWidget *parent = nullptr);
    ~DesktopAvWorkerRosterActionDialog() override;

    DesktopFormFrame *frame() const { return m_frame; }
    // The reason input of a leave or a restriction, none otherwise.
    DesktopTextInput *reasonInput() const { return m_reason; }
    void submit();

private:
    void refresh();
    void controllerChanged();
    static QCoro::Task<void> runSubmit(QPointer<DesktopAvWorkerRosterActionDialog> self, QString reason);

    QPointer<AvWorkerRosterController> m_controller;
    DesktopFeatureAction m_action;
    QList<AvWorkerRoster> m_rosters;
    QString m_verb;
    bool m_restricted = false;
    QPointer<DesktopModalRoute> m_route;
    DesktopFormFrame *m_frame = nullptr;
    DesktopTextInput *m_reason = nullptr;
    DesktopFormField *m_reasonField = nullptr;
    QString m_reasonError;
    bool m_closing = false;
};

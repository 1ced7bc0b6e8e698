#pragma once

#include <QtCore/QString>

// One step of a workflow history as a timeline shows it.
struct DesktopWorkflowTimelineNode
{
    enum class Status
    {
        Done,
        Current,
        Rejected,
        Waiting
    };

    QString title = {};
    // Who acted or is to act.
    QString actor = {};
    // As the service wrote it; the timeline formats it.
    QString time = {};
    QString comment = {};
    Status status = Status::Done;

    friend bool operator==(const DesktopWorkflowTimelineNode &,
                           const DesktopWorkflowTimelineNode &) = default;
};

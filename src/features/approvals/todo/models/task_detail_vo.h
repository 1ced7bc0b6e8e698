#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The detail of one workflow task.
struct TaskDetailVo
{
    QString taskId;
    QString businessId;
    QString type;
    QString businessKey;
    QString flowName;
    QString flowCode;
    QString formPath;
    QString nodeName;
    QString applicantName;
    QString createTime;
    QString flowStatus;
    QStringList actions;
    // Only the boolean true: a returned record whose applicant may send it again.
    bool resubmitTask = false;

    // FormatError when "actions" is present and not a list.
    static TaskDetailVo fromJson(const Json &map);

    friend bool operator==(const TaskDetailVo &, const TaskDetailVo &) = default;
};

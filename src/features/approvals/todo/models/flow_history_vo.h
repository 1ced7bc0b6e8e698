#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One node of a flow's history; "waiting" marks an open task of the flow.
struct FlowHistoryVo
{
    QString id;
    QString createTime;
    QString updateTime;
    QString nodeName;
    QString nodeCode;
    QString flowStatus;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    // One name, or several joined by ",".
    QString approveName;
    std::optional<QString> createByName;
    std::optional<QString> message;
    std::optional<QString> runDuration;

    static FlowHistoryVo fromJson(const Json &map);
};

struct FlowHistoryListVo
{
    QString instanceId;
    QList<FlowHistoryVo> list;

    // FormatError when "list" is present and not a list.
    static FlowHistoryListVo fromJson(const Json &map);
};

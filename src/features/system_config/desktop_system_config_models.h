#pragma once

#include "core/base_data/desktop_base_data_query.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>

// One system parameter ("参数设置") as the service returns it: every field a text, never absent.
struct DesktopSystemConfig
{
    // Trimmed when read; a number from the service as its digits.
    QString configId;
    // The others as they came, surrounding blanks kept; empty when absent or null.
    QString configName;
    QString configKey;
    QString configValue;
    QString createTime;
    // "Y" built into the system, "N" not; another code is kept as it came.
    QString configType;
    QString remark;

    // Throws FormatError "参数设置缺少记录身份" for a blank "configId".
    static DesktopSystemConfig fromJson(const Json &json);
};

// What a save sends. The blank form of a new parameter is built in ("Y").
struct DesktopSystemConfigForm
{
    // Empty for a new parameter.
    QString configId;
    QString configName;
    QString configKey;
    QString configValue;
    QString configType = QStringLiteral("Y");
    QString remark;

    // The record's texts without its creation time.
    static DesktopSystemConfigForm fromRecord(const DesktopSystemConfig &record);
    // "configId" (only when not empty), "configName", "configKey", "configValue", "configType",
    // "remark", the texts as entered. ArgumentError "请选择是否系统内置" unless the type is "Y" or "N",
    // then "参数名称、参数键名和参数键值不能为空" when the name, key or value is blank.
    Json toJson() const;
};

// The parameter list's paging and filters. The list has no sort.
struct DesktopSystemConfigQuery : DesktopBaseDataQuery<DesktopSystemConfigQuery>
{
    QString configName;
    QString configKey;
    // Empty (all), "Y" or "N".
    QString configType;
    // "yyyy-MM-dd HH:mm:ss" texts, both empty or both set.
    QString beginTime;
    QString endTime;

    // "configName", "configKey", "configType", "beginTime", "endTime".
    static const DesktopListFilterFields<DesktopSystemConfigQuery> &filterFields();
    // "configType" (when set), "params[beginTime]" and "params[endTime]" (when set, as they stand),
    // "pageNum", "pageSize", then the trimmed name and key unless blank. ArgumentError "分页参数无效",
    // "系统内置筛选无效" or "创建时间范围无效" (one bound only, no real date and time, or the begin
    // after the end) before anything is built.
    QueryParameters toQueryParameters() const;
};

using DesktopSystemConfigListResult = DesktopListPaging::Page<DesktopSystemConfig>;

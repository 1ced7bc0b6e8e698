#pragma once

#include "kit/style/desktop_palette.h"

#include <QtCore/QString>

#include <optional>

class DesktopTag;
class QWidget;

// The texts every worker screen shows for the entry statuses, project scopes and blank values, so the
// console, the audit, the profiles and the attendance views read alike. Codes are compared exactly,
// case and spaces included: " approved" is not approved.

// "待审核", "已通过", "已驳回", "已离场", "已列入黑名单"; any other code trimmed; a blank one "暂无".
QString auditStatusLabel(const std::optional<QString> &code);
// Success for "approved", warning for "pending", danger for "rejected", info for every other code.
DesktopTagTone auditStatusTone(const std::optional<QString> &code);
// The status as a tag of its tone.
DesktopTag *workerAuditStatusTag(const std::optional<QString> &code, QWidget *parent = nullptr);
// "全部项目" for "all", "指定项目" for "assigned", empty when absent, any other code unchanged.
QString projectScope(const std::optional<QString> &code);
// The text trimmed, "暂无" when absent or blank.
QString display(const std::optional<QString> &text);
// A time as received, "-" when absent or blank.
QString auditTime(const std::optional<QString> &text);

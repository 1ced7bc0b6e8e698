/*
 * Maps the status and scope codes of worker records, and their optional texts, to what the screens
 * show. Label and tone match the code in separate chains, and the tag builder joins the two
 * results. A code the label chain doesn't know goes through the blank-text fallback, so a new
 * status still shows its own code.
 */
#include "features/workers/pages/desktop_worker_status_labels.h"

#include "kit/layout/desktop_tag.h"

QString auditStatusLabel(const std::optional<QString> &code)
{
    const QString value = code.value_or(QString());
    if (value == QLatin1String("pending")) {
        return QStringLiteral("待审核");
    }
    if (value == QLatin1String("approved")) {
        return QStringLiteral("已通过");
    }
    if (value == QLatin1String("rejected")) {
        return QStringLiteral("已驳回");
    }
    if (value == QLatin1String("left")) {
        return QStringLiteral("已离场");
    }
    if (value == QLatin1String("blacklisted")) {
        return QStringLiteral("已列入黑名单");
    }
    // An absent code became an empty string above, matched no branch and shows here as "暂无"; "
    // approved" shows as "approved" but keeps the info tone.
    return display(code);
}

DesktopTagTone auditStatusTone(const std::optional<QString> &code)
{
    const QString value = code.value_or(QString());
    if (value == QLatin1String("approved")) {
        return DesktopTagTone::Success;
    }
    if (value == QLatin1String("pending")) {
        return DesktopTagTone::Warning;
    }
    if (value == QLatin1String("rejected")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

DesktopTag *workerAuditStatusTag(const std::optional<QString> &code, QWidget *parent)
{
    return DesktopTag::web(auditStatusLabel(code), auditStatusTone(code), false, parent);
}

QString projectScope(const std::optional<QString> &code)
{
    if (!code) {
        return {};
    }
    if (*code == QLatin1String("all")) {
        return QStringLiteral("全部项目");
    }
    if (*code == QLatin1String("assigned")) {
        return QStringLiteral("指定项目");
    }
    return *code;
}

QString display(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("暂无") : trimmed;
}

QString auditTime(const std::optional<QString> &text)
{
    // Trimming only tests for blankness: " 08:00" comes back with its space, "  " as "-".
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

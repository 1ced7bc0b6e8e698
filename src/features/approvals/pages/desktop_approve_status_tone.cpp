/*
 * Turns a status label into a tag tone by exact match, so "已通过" with a trailing blank gives Info.
 */
#include "features/approvals/pages/desktop_approve_status_tone.h"

DesktopTagTone desktopApproveStatusLabelTone(const QString &label)
{
    if (label == QStringLiteral("已通过")) {
        return DesktopTagTone::Success;
    }
    if (label == QStringLiteral("审批中")) {
        return DesktopTagTone::Warning;
    }
    return label == QStringLiteral("已驳回") ? DesktopTagTone::Danger : DesktopTagTone::Info;
}

/*
 * Holds one reading policy for each domain, built on the first call and returned by reference, so
 * that its address identifies the domain. They differ in party kinds, in the status code sent
 * ("approving" or "pending") and in the summary texts.
 */
#include "features/project_management/desktop_project_management_read_policy.h"

const DesktopProjectManagementReadPolicy &DesktopProjectManagementReadPolicy::factory()
{
    static const DesktopProjectManagementReadPolicy policy{false, true, QStringLiteral("approving"),
                                                           QStringLiteral("个人成本录入合计"),
                                                           QStringLiteral("个人汇总加载失败")};
    return policy;
}

const DesktopProjectManagementReadPolicy &DesktopProjectManagementReadPolicy::av()
{
    static const DesktopProjectManagementReadPolicy policy{true, true, QStringLiteral("pending"),
                                                           QStringLiteral("成本录入合计"),
                                                           QStringLiteral("合计加载失败")};
    return policy;
}

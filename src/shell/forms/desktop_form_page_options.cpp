#include "shell/forms/desktop_form_page_options.h"

DesktopFormModeTexts desktopFormModeTexts(DesktopFormMode mode, const QString &subject)
{
    switch (mode) {
    case DesktopFormMode::create:
        return {subject, QStringLiteral("提交") + subject, subject + QStringLiteral("已提交")};
    case DesktopFormMode::edit:
        return {QStringLiteral("修改") + subject, QStringLiteral("保存") + subject,
                subject + QStringLiteral("已更新")};
    case DesktopFormMode::resubmit:
        break;
    }
    return {QStringLiteral("修改") + subject, QStringLiteral("重新提交") + subject,
            subject + QStringLiteral("已重新提交")};
}

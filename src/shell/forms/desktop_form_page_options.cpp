/*
 * Turns a form's mode and subject into its wording, then overwrites four text fields of a frame
 * spec with it, leaving the success text out.
 */
#include "shell/forms/desktop_form_page_options.h"

#include "kit/forms/desktop_form_frame.h"

DesktopFormModeTexts desktopFormModeTexts(DesktopFormMode mode, const QString &subject)
{
    switch (mode) {
    case DesktopFormMode::create:
        return {subject, QStringLiteral("提交") + subject, subject + QStringLiteral("已提交")};
    case DesktopFormMode::edit:
        return {QStringLiteral("修改") + subject, QStringLiteral("保存") + subject,
                subject + QStringLiteral("已更新")};
    case DesktopFormMode::resubmit:
        // Leaves the switch for the return below, which also answers a value outside the
        // enumerators, so each path returns texts.
        break;
    }
    return {QStringLiteral("修改") + subject, QStringLiteral("重新提交") + subject,
            subject + QStringLiteral("已重新提交")};
}

void applyDesktopFormTabTexts(DesktopFormFrameSpec &spec, DesktopFormMode mode,
                              const DesktopFormTabTexts &texts)
{
    const DesktopFormModeTexts modeTexts = desktopFormModeTexts(mode, texts.subject);
    const bool create = mode == DesktopFormMode::create;
    // An edit of "项目付款" is headed "修改项目付款" even with `createTitle` set; for a new record a present
    // but empty `createTitle` still wins over the subject.
    spec.headerTitle = create && texts.createTitle ? *texts.createTitle : modeTexts.title;
    spec.headerSubtitle = create                          ? texts.createSubtitle
                          : mode == DesktopFormMode::edit ? texts.editSubtitle
                                                          : texts.resubmitSubtitle;
    spec.submitLabel = modeTexts.submitLabel;
    spec.cancelLabel = QStringLiteral("取消");
}

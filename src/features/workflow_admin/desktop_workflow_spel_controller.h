#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_repository.h"

using DesktopWorkflowSpelControllerBase =
    DesktopBaseDataFormController<DesktopWorkflowSpel, DesktopWorkflowSpelQuery, DesktopWorkflowSpelForm,
                                  DesktopWorkflowSpelRepository>;

// The state behind the expression library page for the life of the signed-in workspace: the applied
// query and its page of entries, the open form, and one save or delete at a time. The list has no
// sort. It checks no right: the page asks them at each use.
//
// Refusals by state: "当前无法删除，请重新选择记录", "当前无法保存，请重新加载表单"; a form read of
// another entry gives "流程表达式详情与当前记录不一致" as the form's failure.
class DesktopWorkflowSpelController final : public DesktopWorkflowSpelControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowSpelController)

public:
    // Over the management realm's client.
    explicit DesktopWorkflowSpelController(QObject *parent = nullptr);
    explicit DesktopWorkflowSpelController(DesktopWorkflowSpelRepository repository,
                                           QObject *parent = nullptr);
    ~DesktopWorkflowSpelController() override;
};

/*
 * Supplies the generic form controller with the expression library's repository, refusal texts and
 * id members.
 */
#include "features/workflow_admin/desktop_workflow_spel_controller.h"

namespace {

DesktopBaseDataTexts controllerTexts()
{
    // Built anew for each controller, so no constant of this file has to be initialized before one
    // is constructed.
    DesktopBaseDataTexts texts;
    texts.otherRecord = QStringLiteral("流程表达式详情与当前记录不一致");
    texts.saveRefused = QStringLiteral("当前无法保存，请重新加载表单");
    texts.deleteRefused = QStringLiteral("当前无法删除，请重新选择记录");
    return texts;
}

} // namespace

// Delegates to the constructor below, so both ways of building a controller share the same texts
// and id members.
DesktopWorkflowSpelController::DesktopWorkflowSpelController(QObject *parent)
    : DesktopWorkflowSpelController(DesktopWorkflowSpelRepository(), parent)
{}

DesktopWorkflowSpelController::DesktopWorkflowSpelController(DesktopWorkflowSpelRepository repository,
                                                             QObject *parent)
    : DesktopWorkflowSpelControllerBase(std::move(repository), controllerTexts(), &DesktopWorkflowSpel::id,
                                        &DesktopWorkflowSpelForm::id, parent)
{}

DesktopWorkflowSpelController::~DesktopWorkflowSpelController() = default;

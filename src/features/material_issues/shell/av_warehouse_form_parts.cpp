#include "features/material_issues/shell/av_warehouse_form_parts.h"

#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"

#include <QtCore/QObject>

namespace {

// Keeps an av form alive as long as the controller a form tab owns: the page deletes the controller,
// which takes the form with it.
class AvWarehouseFormKeeper final : public QObject
{
public:
    AvWarehouseFormKeeper(std::shared_ptr<AvMaterialIssueForm> form, QObject *parent)
        : QObject(parent)
        , m_form(std::move(form))
    {}
    ~AvWarehouseFormKeeper() override { m_form->dispose(); }
    Q_DISABLE_COPY_MOVE(AvWarehouseFormKeeper)

private:
    std::shared_ptr<AvMaterialIssueForm> m_form;
};

template <typename Controller>
Controller *keptOver(std::shared_ptr<AvMaterialIssueForm> form)
{
    auto *controller = new Controller(&form->controller(), &form->user(), true);
    new AvWarehouseFormKeeper(std::move(form), controller);
    return controller;
}

} // namespace

void AvWarehouseDialogForm::wrap(std::shared_ptr<AvMaterialIssueForm> built, bool isInbound)
{
    form = std::move(built);
    if (isInbound) {
        inbound = new DesktopWarehouseInController(&form->controller(), &form->user(), true);
    } else {
        outbound = new DesktopWarehouseOutController(&form->controller(), &form->user(), true);
    }
}

void AvWarehouseDialogForm::release()
{
    // The controller disposes the form's own; the form goes after it.
    for (DesktopWarehouseFormController *wrapper :
         {static_cast<DesktopWarehouseFormController *>(inbound.data()),
          static_cast<DesktopWarehouseFormController *>(outbound.data())}) {
        if (wrapper) {
            wrapper->dispose();
            wrapper->deleteLater();
        }
    }
    if (form) {
        form->dispose();
    }
    form.reset();
}

DesktopWarehouseInController *avWarehouseInTabController(std::shared_ptr<AvMaterialIssueForm> form)
{
    return keptOver<DesktopWarehouseInController>(std::move(form));
}

DesktopWarehouseOutController *avWarehouseOutTabController(std::shared_ptr<AvMaterialIssueForm> form)
{
    return keptOver<DesktopWarehouseOutController>(std::move(form));
}

/*
 * Builds a warehouse form controller over an av form and ties their lifetimes together. One
 * overload wraps a given form and parents a keeper to the controller to hold it; the other first
 * creates the form from a client, scope and right. releaseAvWarehouseController ends both at once,
 * controller before form, without waiting for the deferred delete.
 */
#include "features/material_issues/shell/av_warehouse_form_parts.h"

#include "core/session/session_registry.h"
#include "features/av/av_form_transport.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"

#include <QtCore/QObject>

namespace {

// Keeps an av form alive as long as the controller a form tab or dialog owns: the page deletes the
// controller, which takes the form with it.
class AvWarehouseFormKeeper final : public QObject
{
public:
    AvWarehouseFormKeeper(std::shared_ptr<AvMaterialIssueForm> form, QObject *parent)
        : QObject(parent)
        , m_form(std::move(form))
    {}
    // After disposeForm this calls the form's dispose a second time, so that method has to bear a
    // repeat.
    ~AvWarehouseFormKeeper() override { m_form->dispose(); }
    Q_DISABLE_COPY_MOVE(AvWarehouseFormKeeper)

    void disposeForm() { m_form->dispose(); }

private:
    std::shared_ptr<AvMaterialIssueForm> m_form;
};

} // namespace

template <typename Controller>
Controller *avWarehouseController(std::shared_ptr<AvMaterialIssueForm> form)
{
    // The controller gets plain pointers into the form, so they are taken before form is moved
    // into the keeper, whose share keeps them valid.
    auto *controller = new Controller(&form->controller(), &form->user(), true);
    new AvWarehouseFormKeeper(std::move(form), controller);
    return controller;
}

template <typename Controller>
Controller *avWarehouseController(ApiClient &client, const ManagementDomainScope &scope,
                                  std::function<bool()> right, std::optional<QString> editId,
                                  AvSafetyStockConfirmation confirm)
{
    // Stands in for the right that does not apply: with an editId the create check refuses,
    // without one the edit check does.
    const std::function<bool()> none = [] { return false; };
    // Read ahead of the call below, which moves editId within an argument list of unspecified
    // evaluation order.
    const bool editing = editId.has_value();
    return avWarehouseController<Controller>(AvMaterialIssueForm::create(
        editing ? none : right, editing ? right : none, std::make_shared<ApiClientAvFormRequester>(client),
        std::move(confirm), std::move(editId), scope, SessionRegistryHolder::instance()));
}

// The template bodies live in this source file, so other sources can link only against the
// controllers instantiated here.
template DesktopWarehouseInController *avWarehouseController(std::shared_ptr<AvMaterialIssueForm>);
template DesktopWarehouseOutController *avWarehouseController(std::shared_ptr<AvMaterialIssueForm>);
template DesktopWarehouseInController *avWarehouseController(ApiClient &, const ManagementDomainScope &,
                                                             std::function<bool()>, std::optional<QString>,
                                                             AvSafetyStockConfirmation);
template DesktopWarehouseOutController *avWarehouseController(ApiClient &, const ManagementDomainScope &,
                                                              std::function<bool()>, std::optional<QString>,
                                                              AvSafetyStockConfirmation);

void releaseAvWarehouseController(DesktopWarehouseFormController *controller)
{
    if (!controller) {
        return;
    }
    controller->dispose();
    // The delete waits for the event loop, so the keeper is still among the children for the loop
    // below.
    controller->deleteLater();
    for (QObject *child : controller->children()) {
        if (auto *keeper = dynamic_cast<AvWarehouseFormKeeper *>(child)) {
            keeper->disposeForm();
        }
    }
}

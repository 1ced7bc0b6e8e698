#pragma once

#include "features/material_issues/av_material_issue_form.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class DesktopWarehouseFormController;
struct ManagementDomainScope;

// The controller of a form tab or dialog (a DesktopWarehouseInController or
// DesktopWarehouseOutController) over an av form of its own: the form lives as long as the
// controller, which the page deletes.
template <typename Controller>
Controller *avWarehouseController(std::shared_ptr<AvMaterialIssueForm> form);
// The same over a new av form under `right`: the create right of a new application, or the edit
// right of the application `editId` names; `confirm` asks the safety-stock question of its save.
template <typename Controller>
Controller *avWarehouseController(ApiClient &client, const ManagementDomainScope &scope,
                                  std::function<bool()> right, std::optional<QString> editId,
                                  AvSafetyStockConfirmation confirm);

// Ends a dialog's controller as its dialog closes and its form right after it: the controller disposes
// the form's own, the form goes after it.
void releaseAvWarehouseController(DesktopWarehouseFormController *controller);

#pragma once

#include <QtCore/QPointer>

#include <memory>

class AvMaterialIssueForm;
class DesktopWarehouseFormController;
class DesktopWarehouseInController;
class DesktopWarehouseOutController;

// What one av form dialog built: the form and the warehouse controller of the dialog's direction over
// it. release() ends both when the dialog closes, the controller first.
struct AvWarehouseDialogForm
{
    std::shared_ptr<AvMaterialIssueForm> form;
    QPointer<DesktopWarehouseInController> inbound;
    QPointer<DesktopWarehouseOutController> outbound;

    // Builds the controller of the direction over the form.
    void wrap(std::shared_ptr<AvMaterialIssueForm> built, bool isInbound);
    void release();
};

// The controller of a form tab over an av form of its own: the form lives as long as the controller,
// which the page deletes.
DesktopWarehouseInController *avWarehouseInTabController(std::shared_ptr<AvMaterialIssueForm> form);
DesktopWarehouseOutController *avWarehouseOutTabController(std::shared_ptr<AvMaterialIssueForm> form);

#pragma once

#include "features/invoices/base/desktop_invoice_item_export.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopInvoiceItemController;
class DesktopWorkspaceContextController;

// What the shell hands the invoice item page.
struct DesktopInvoiceItemPageInputs
{
    // Shell-owned, outlives the page.
    DesktopInvoiceItemController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The create, edit, delete and export rights of "base_invoice_item".
    DesktopBaseDataAccess access;
    // Told while a save or delete runs.
    std::function<void(bool busy)> busy;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopInvoiceItemExport()> newExport;
};

// The base-data page "开票项目": the name and status filters, the items with their status and remark
// (sortable by name and status, columns chosen by the user), the detail, form and delete dialogs and
// the export.
class DesktopInvoiceItemPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceItemPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-invoice-item");

    explicit DesktopInvoiceItemPage(DesktopInvoiceItemPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInvoiceItemPage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopInvoiceItemPageInputs &inputs);
};

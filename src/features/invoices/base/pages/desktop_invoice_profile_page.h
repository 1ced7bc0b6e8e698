#pragma once

#include "features/invoices/base/desktop_invoice_profile_export.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopInvoiceProfileController;
class DesktopWorkspaceContextController;

// What the shell hands the customer invoice profile page.
struct DesktopInvoiceProfilePageInputs
{
    // Shell-owned, outlives the page.
    DesktopInvoiceProfileController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The read, create, edit, delete and export rights of "base_invoice_profile".
    DesktopBaseDataAccess access;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopInvoiceProfileExport()> newExport;
};

// The base-data page "客户开票信息": six filters, the profiles with nine sortable columns (the address
// only in the detail and the export), the detail and form dialogs in three sections, deletes of one
// or the ticked profiles and the export. It never marks its tab.
class DesktopInvoiceProfilePage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceProfilePage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-invoice-profile");

    explicit DesktopInvoiceProfilePage(DesktopInvoiceProfilePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInvoiceProfilePage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopInvoiceProfilePageInputs &inputs);
};

/*
 * Ties the invoice application list to the project management adapter: the factory passed to
 * shared builds the list API from the adapter's raw GET and general delete.
 */
#include "features/invoices/av_invoice_apply_list_repository.h"

#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/project_management/av_project_management_repositories.h"

std::shared_ptr<DesktopInvoiceApplyListRepository>
avInvoiceApplyListRepository(AvProjectManagementRepositories &adapter)
{
    return adapter.shared<DesktopInvoiceApplyListRepository>([&adapter] {
        return std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(adapter.rawGetFunction(), adapter.generalDeleteFunction()));
    });
}

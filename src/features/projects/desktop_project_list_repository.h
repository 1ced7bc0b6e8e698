#pragma once

#include "core/dict/desktop_status_labels.h"
#include "core/tenant/api_get_operation.h"
#include "features/projects/desktop_project_list_api.h"

#include <optional>

// The project list's operations over the API of the active domain, and the two status dictionaries
// the list shows as labels.
class DesktopProjectListRepository : public PagedListRepository<DesktopProjectListApi>
{
public:
    // Without an API, the factory routes on the management client; the dictionaries are read
    // through the given GET.
    explicit DesktopProjectListRepository(std::optional<DesktopProjectListApi> api = std::nullopt,
                                          ApiGetOperation dictionaryGet = managementApiGet());
    ~DesktopProjectListRepository() override;

    // "erp_invoice_status" and "erp_receipt_status".
    QCoro::Task<DesktopStatusLabels> loadInvoiceStatusLabels() const;
    QCoro::Task<DesktopStatusLabels> loadReceiptStatusLabels() const;

protected:
    // Trimmed codes and labels; entries with either blank are left out.
    virtual QCoro::Task<DesktopStatusLabels> loadStatusLabels(QString dictType) const;

private:
    ApiGetOperation m_dictionaryGet;
};

extern template class PagedListRepository<DesktopProjectListApi>;

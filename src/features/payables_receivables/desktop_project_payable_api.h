#pragma once

#include "core/list/paged_list.h"
#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The ledger's three reads over one injected raw read (the factory routes, or an av adapter's): a
// page of payables, the totals of the filtered ledger and the payment records of one payable. Every
// failure is thrown with the ledger's texts; a body code other than 0 and 200 fails with the trimmed
// "msg" or the call's own text.
class DesktopProjectPayableApi final : public PagedListApi<DesktopProjectPayableTraits>
{
public:
    // Only the raw read of the operations is used; the management realm's client by default.
    explicit DesktopProjectPayableApi(ApiOperations operations = ApiOperations::management());

    // GET "summary" with the list's parameters, page and sort included: "data" must be an object
    // (ApiException "挂账明细汇总响应格式异常"), each amount a number (its FormatError as an
    // ApiException carrying the body code).
    QCoro::Task<DesktopProjectPayableSummary> summary(DesktopProjectPayableQuery query) const;
    // GET "payment-records" with the trimmed "recordKey" alone; ArgumentError "recordKey" on a blank key
    // before anything is sent. "data" must be a list of objects ("挂账付款记录响应格式异常",
    // "挂账付款记录项格式异常").
    QCoro::Task<QList<DesktopProjectPayablePaymentRecord>> paymentRecords(QString recordKey) const;

private:
    ApiOperations::RawGet m_read;
};

extern template class PagedListApi<DesktopProjectPayableTraits>;

// The ledger's calls over the API of the domain; it only forwards. The list's detail and deletes are
// the template's and stay unused: the ledger has neither.
class DesktopProjectPayableRepository final : public PagedListRepository<DesktopProjectPayableApi>
{
public:
    using PagedListRepository::PagedListRepository;

    QCoro::Task<DesktopProjectPayableSummary> loadSummary(DesktopProjectPayableQuery query) const;
    QCoro::Task<QList<DesktopProjectPayablePaymentRecord>> loadPaymentRecords(QString recordKey) const;
};

extern template class PagedListRepository<DesktopProjectPayableApi>;

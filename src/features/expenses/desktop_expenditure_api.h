#pragma once

#include "core/net/api_operations.h"
#include "features/expenses/desktop_expenditure_models.h"

#include <QCoro/QCoroTask>

// The board's reads over one injected raw GET (the management realm's by default, an av adapter's in
// the av domain): the page and the summary of a query, the cost type options and the payment-method
// labels. A failed code throws ApiException with the service's message or the read's fallback; a body
// or record of the wrong shape throws ApiException with its text and the body's code; the query's
// refusals (ArgumentError) come before anything is sent.
class DesktopExpenditureApi final
{
public:
    explicit DesktopExpenditureApi(ApiOperations::RawGet read = {});

    QCoro::Task<DesktopExpenditureListResult> list(DesktopExpenditureQuery query) const;
    QCoro::Task<DesktopExpenditureSummary> summary(DesktopExpenditureQuery query) const;
    // "/erp/base/cost-entry-type/options": "typeId" to "typeName".
    QCoro::Task<DesktopExpenditureOptions> costTypes() const;
    // The dictionary "erp_payment_method": "dictValue" to "dictLabel".
    QCoro::Task<DesktopExpenditureOptions> methods() const;

private:
    ApiOperations::RawGet m_read;
};

// The board's calls over the API of its domain; it only forwards.
class DesktopExpenditureRepository final
{
public:
    explicit DesktopExpenditureRepository(DesktopExpenditureApi api = DesktopExpenditureApi());

    const DesktopExpenditureApi &api() const { return m_api; }
    QCoro::Task<DesktopExpenditureListResult> loadPage(DesktopExpenditureQuery query) const;
    QCoro::Task<DesktopExpenditureSummary> loadSummary(DesktopExpenditureQuery query) const;
    QCoro::Task<DesktopExpenditureOptions> costTypes() const;
    QCoro::Task<DesktopExpenditureOptions> methods() const;
    // The board has no detail read and deletes nothing; both are refused before anything is sent.
    QCoro::Task<DesktopExpenditureRow> loadDetail(QString rowKey) const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopExpenditureApi m_api;
};

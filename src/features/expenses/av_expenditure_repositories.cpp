/*
 * Builds two expenditure repositories over one finance adapter, alike except for the exporting
 * flag passed along with their reads.
 */
#include "features/expenses/av_expenditure_repositories.h"

#include "features/expenses/desktop_expenditure_api.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"

namespace {

std::shared_ptr<DesktopExpenditureRepository>
expenditureRepositoryOver(std::shared_ptr<AvFinanceDashboardRepositories> adapter, bool exporting)
{
    // The callable holds its own share of the adapter, which therefore lives as long as the read
    // does.
    ApiOperations::RawGet read = [adapter = std::move(adapter), exporting](QString path,
                                                                           QueryParameters query) {
        return adapter->expenditureRead(std::move(path), std::move(query), exporting);
    };
    return std::make_shared<DesktopExpenditureRepository>(DesktopExpenditureApi(std::move(read)));
}

} // namespace

AvExpenditureRepositories
AvExpenditureRepositories::over(std::shared_ptr<AvFinanceDashboardRepositories> adapter)
{
    // The pointer is copied for both; moving it into the first would leave the second null.
    return {expenditureRepositoryOver(adapter, false), expenditureRepositoryOver(adapter, true)};
}

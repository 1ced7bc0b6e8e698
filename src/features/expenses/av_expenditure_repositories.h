#pragma once

#include <memory>

class AvFinanceDashboardRepositories;
class DesktopExpenditureRepository;

// The board's repositories of the av domain over the finance adapter's mapped read (its scope and
// right checks around every request): the board's own, and the export's twin, whose list reads also
// ask the export right.
struct AvExpenditureRepositories
{
    std::shared_ptr<DesktopExpenditureRepository> expenditure;
    std::shared_ptr<DesktopExpenditureRepository> expenditureExport;

    static AvExpenditureRepositories over(std::shared_ptr<AvFinanceDashboardRepositories> adapter);
};

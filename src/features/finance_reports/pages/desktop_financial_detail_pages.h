#pragma once

#include "features/finance_reports/desktop_financial_performance_models.h"
#include "features/finance_reports/desktop_financial_wage_models.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QStringList>

#include <memory>

class DesktopFinancialBatchPaymentRepository;
class DesktopFinancialPerformanceController;
class DesktopFinancialWageController;

// What the shell hands a finance detail page of the reports; it pushes a new set on each of its
// updates.
template <typename Controller, typename Row>
struct DesktopFinancialDetailPageInputs : DesktopListPageInputs<Controller, Row>
{
    // The feature may be entered: without it the page shows only its notice and reads nothing.
    bool mayRead = false;
    // Rows may be ticked and paid.
    bool mayPay = false;
    // The av adapter's of the page's payment type in the av domain; none in the factory domain, where
    // the batch payment builds its factory one.
    std::shared_ptr<const DesktopFinancialBatchPaymentRepository> paymentRepository;
};

using DesktopFinancialWagePageInputs =
    DesktopFinancialDetailPageInputs<DesktopFinancialWageController, DesktopFinancialWageRow>;
using DesktopFinancialWagePageBase =
    DesktopListPageOf<DesktopFinancialWagePageInputs, DesktopFinancialWageController>;

// The wage details (工资明细) on the shared list page: six cards of the filter's figures, three of them
// filtering by payment status, in an upper area that scrolls on a low window; the work-day scope, the
// worker and project names, the employment type, scene and payment filters, with the dictionaries'
// loading and failure lines; fourteen columns with their dictionary tags; the payable rows ticked
// across pages with "发起付款" (the tab busy meanwhile), "一键全选" and "清空"; the export "工资明细"
// ("下载", once every dictionary loaded). A row click opens nothing.
class DesktopFinancialWagePage final : public DesktopFinancialWagePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinancialWagePage)

public:
    explicit DesktopFinancialWagePage(DesktopFinancialWagePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopFinancialWagePage() override;

    static QStringList columnKeys();
};

using DesktopFinancialPerformancePageInputs =
    DesktopFinancialDetailPageInputs<DesktopFinancialPerformanceController, DesktopFinancialPerformanceRow>;
using DesktopFinancialPerformancePageBase =
    DesktopListPageOf<DesktopFinancialPerformancePageInputs, DesktopFinancialPerformanceController>;

// The performance details (绩效明细) on the shared list page: six cards, the settlement-day scope, the
// worker name, the project (picked from the options in "选择项目") and payment filters, nine columns,
// the detail "绩效明细查看", the payable rows ticked across pages with "发起付款", "一键全选" and "清空",
// and the export "绩效明细".
class DesktopFinancialPerformancePage final : public DesktopFinancialPerformancePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinancialPerformancePage)

public:
    explicit DesktopFinancialPerformancePage(DesktopFinancialPerformancePageInputs inputs,
                                             QWidget *parent = nullptr);
    ~DesktopFinancialPerformancePage() override;

    static QStringList columnKeys();
    // The nine cell texts of a row in column order, as the table and the detail show them.
    static QStringList cellsOf(const DesktopFinancialPerformanceRow &row);
};

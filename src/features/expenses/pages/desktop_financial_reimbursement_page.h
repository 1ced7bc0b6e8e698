#pragma once

#include "features/expenses/desktop_financial_reimbursement_models.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QStringList>

#include <memory>

class DesktopFinancialBatchPaymentRepository;
class DesktopFinancialReimbursementController;

// What the shell hands the financial review page; it pushes a new set on each of its updates.
struct DesktopFinancialReimbursementPageInputs
    : DesktopListPageInputs<DesktopFinancialReimbursementController, DesktopFinancialReimbursementRow>
{
    // Rows may be ticked and paid.
    bool mayPay = false;
    // An unpaid general reimbursement may be deleted from its row, one at a time (the page offers no
    // batch delete of ticked rows, so the list's own delete flag stays off).
    bool mayDeleteDetail = false;
    // The av adapters' in the av domain; none in the factory domain, where the batch payment builds
    // its factory one.
    std::shared_ptr<const DesktopFinancialBatchPaymentRepository> paymentRepository;
};

using DesktopFinancialReimbursementPageBase =
    DesktopListPageOf<DesktopFinancialReimbursementPageInputs, DesktopFinancialReimbursementController>;

// The financial review of reimbursements (报销明细) on the shared list page: four cards of the filter's
// totals that filter by payment status ("报销总金额", "报销笔数", "已付报销", "未付报销") in an upper
// area that scrolls on a low window, the date scope and the reimbursee, project, type, invoice and
// payment filters, ten sortable columns with their tags, the payable rows ticked across pages with
// "已选 N 条", "发起付款" through the batch payment dialog, "一键全选" and "清空", "删除" of an unpaid
// general reimbursement with its question, the detail "报销明细查看", the export "报销明细" and the page
// state kept in the destination's context. The page never marks its tab.
class DesktopFinancialReimbursementPage final : public DesktopFinancialReimbursementPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinancialReimbursementPage)

public:
    explicit DesktopFinancialReimbursementPage(DesktopFinancialReimbursementPageInputs inputs,
                                               QWidget *parent = nullptr);
    ~DesktopFinancialReimbursementPage() override;

    // The ten data column keys in table order.
    static QStringList columnKeys();
    // The ten cell texts of a row in column order, as the table and the detail show them.
    static QStringList cellsOf(const DesktopFinancialReimbursementRow &row);
};

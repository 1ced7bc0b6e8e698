#pragma once

#include "core/list/desktop_finance_detail_list_controller.h"
#include "features/expenses/desktop_financial_reimbursement_api.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

extern template class DesktopFinanceDetailListController<DesktopFinancialReimbursementRow,
                                                         DesktopFinancialReimbursementQuery,
                                                         DesktopFinancialReimbursementSummary>;

using DesktopFinancialReimbursementControllerBase =
    DesktopFinanceDetailListController<DesktopFinancialReimbursementRow, DesktopFinancialReimbursementQuery,
                                       DesktopFinancialReimbursementSummary>;

// The financial review's state for the life of the signed-in workspace: the query (this year's
// completed, approved reimbursements, the latest first), the page and the four totals under their own
// stamps, the payable reimbursements selected across the pages, their payment, the delete of one
// unpaid general reimbursement of the page and the export "报销明细".
class DesktopFinancialReimbursementController final : public DesktopFinancialReimbursementControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinancialReimbursementController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client; the export reads through the
    // export repository when there is one. Nothing loads until asked.
    explicit DesktopFinancialReimbursementController(
        std::shared_ptr<const DesktopFinancialReimbursementRepository> exportRepository = nullptr,
        std::shared_ptr<const DesktopFinancialReimbursementRepository> repository = nullptr, Clock now = {},
        QObject *parent = nullptr);
    ~DesktopFinancialReimbursementController() override;

    // The workbook's columns: the ten titles of the table.
    static QStringList exportHeaders();
    // The workbook's cells of a row, every one a text.
    static QStringList exportCells(const DesktopFinancialReimbursementRow &row);

    // StateError "当前无法删除" while the list loads, pays, deletes or selects all;
    // "只能删除未付且未锁定的综合报销" unless the id is one general, unpaid, unbound row of the page.
    QCoro::Task<void> removeDetail(QString id) { return removeRow(std::move(id)); }

protected:
    QCoro::Task<Result> fetchPage(DesktopFinancialReimbursementQuery query) override;
    QCoro::Task<DesktopFinancialReimbursementSummary>
    fetchSummary(DesktopFinancialReimbursementQuery query) override;
    QCoro::Task<Result> fetchExportPage(DesktopFinancialReimbursementQuery query) override;
    QString idOf(const DesktopFinancialReimbursementRow &row) const override { return row.id; }
    DesktopFinancialReimbursementQuery initialQuery() const override;
    bool canPay(const DesktopFinancialReimbursementRow &row) const override { return row.canPay(); }
    bool isRemovable(const DesktopFinancialReimbursementRow &row) const override
    {
        return row.canDeleteDetail();
    }
    QCoro::Task<void> sendRemoval(QString id) override;
    DesktopFinanceDetailSheet<DesktopFinancialReimbursementRow> exportSheet() const override;

private:
    std::shared_ptr<const DesktopFinancialReimbursementRepository> m_repository;
    std::shared_ptr<const DesktopFinancialReimbursementRepository> m_exportRepository;
    Clock m_now;
};

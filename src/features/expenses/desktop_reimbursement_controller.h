#pragma once

#include "core/list/desktop_totalled_list_controller.h"
#include "features/expenses/desktop_reimbursement_repository.h"

// The state behind the reimbursement list page for the life of the signed-in workspace: the payment
// lists' state over the reimbursement reads of the domain (the factory repository unless the av one is
// given): the total under the page's stamp, the detail and then its files, one delete at a time.
class DesktopReimbursementController final
    : public DesktopTotalledListController<DesktopReimbursementRepository>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReimbursementController)

public:
    using DesktopTotalledListController::DesktopTotalledListController;

    // ArgumentError "报销日期筛选必须同时提供开始和结束时间" for one end without the other, before anything
    // is sent; blank ends count as none.
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;

protected:
    QString deleteRefusedText() const override { return QStringLiteral("当前无法删除"); }
    // The personal total stays as last read while the next loads and after it failed.
    bool keepsSummary() const override { return true; }
};

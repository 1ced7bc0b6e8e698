#pragma once

#include "core/list/desktop_list_controller.h"
#include "features/inventory/inventory_ledger_query.h"
#include "features/inventory/inventory_ledger_vo.h"
#include "features/inventory/inventory_repository.h"

#include <memory>

// The stock ledger as a shared list: paged, filtered by material name, operation, approval status and
// a date range, sorted through the sortable columns and back to unsorted. A page beyond the last page
// of a smaller total moves to that last page. Its detail is the ledger row read again, which must be
// the row asked for. Failures keep their message alone.
class DesktopInventoryLedgerListController final
    : public DesktopListController<InventoryLedgerVo, InventoryLedgerQuery, InventoryLedgerVo>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryLedgerListController)

public:
    // A default repository (the factory routes) when none is given. The list starts with no filter,
    // range or sort: nothing is applied until the screen applies its filter.
    explicit DesktopInventoryLedgerListController(std::shared_ptr<InventoryRepository> repository = nullptr,
                                                  QObject *parent = nullptr);

    const std::shared_ptr<InventoryRepository> &repository() const { return m_repository; }

    // The sortable columns; a third click on a column drops the sort.
    static DesktopListSortRule sortRule();
    // What a reset applies: the current year, sorted by "createTime" "descending".
    static InventoryLedgerQuery yearQuery(int pageSize = 10);

protected:
    QCoro::Task<Result> fetchPage(InventoryLedgerQuery query) override;
    // A reply for another row fails with the state error "库存流水详情身份不一致".
    QCoro::Task<InventoryLedgerVo> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString idOf(const InventoryLedgerVo &row) const override { return row.ledgerId; }
    QString detailIdOf(const InventoryLedgerVo &detail) const override { return detail.ledgerId; }
    InventoryLedgerQuery initialQuery() const override;
    bool isRemovable(const InventoryLedgerVo &) const override { return false; }
    QString failureText(const std::exception_ptr &failure) const override;
    bool movesToLastPage() const override { return true; }

private:
    static QCoro::Task<Result> readPage(std::shared_ptr<InventoryRepository> repository,
                                        InventoryLedgerQuery query);
    static QCoro::Task<InventoryLedgerVo> readDetail(std::shared_ptr<InventoryRepository> repository,
                                                     QString id);

    std::shared_ptr<InventoryRepository> m_repository;
};

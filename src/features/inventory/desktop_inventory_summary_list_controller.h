#pragma once

#include "core/list/desktop_list_controller.h"
#include "features/inventory/inventory_repository.h"
#include "features/inventory/inventory_summary_query.h"
#include "features/inventory/inventory_summary_vo.h"

#include <memory>

// The stock of every material as a shared list: paged and filtered by material name, never sorted
// and without a detail of its own. A page beyond the last page of a smaller total moves to that last
// page. Failures keep their message alone.
class DesktopInventorySummaryListController final
    : public DesktopListController<InventorySummaryVo, InventorySummaryQuery, InventorySummaryVo>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventorySummaryListController)

public:
    // A default repository (the factory routes) when none is given.
    explicit DesktopInventorySummaryListController(std::shared_ptr<InventoryRepository> repository = nullptr,
                                                   QObject *parent = nullptr);

    const std::shared_ptr<InventoryRepository> &repository() const { return m_repository; }

protected:
    QCoro::Task<Result> fetchPage(InventorySummaryQuery query) override;
    QCoro::Task<InventorySummaryVo> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString idOf(const InventorySummaryVo &row) const override { return row.materialId; }
    QString detailIdOf(const InventorySummaryVo &detail) const override { return detail.materialId; }
    InventorySummaryQuery initialQuery() const override { return {}; }
    bool isRemovable(const InventorySummaryVo &) const override { return false; }
    QString failureText(const std::exception_ptr &failure) const override;
    bool movesToLastPage() const override { return true; }

private:
    static QCoro::Task<Result> readPage(std::shared_ptr<InventoryRepository> repository,
                                        InventorySummaryQuery query);

    std::shared_ptr<InventoryRepository> m_repository;
};

#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/decimal.h"
#include "core/list/paged_list_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

using DesktopProjectCostEntryListControllerBase = PagedListController<DesktopProjectCostEntryListRepository>;

// The state behind the cost entry list page for the life of the signed-in workspace: the shared list
// state over the cost entry routes of the domain, the amount summary of the applied query (loaded
// beside every page under the page's stamp, so an older summary never lands over a newer one) and
// the cost type options of the filter. Every change ends with `changed`.
class DesktopProjectCostEntryListController final : public DesktopProjectCostEntryListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectCostEntryListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client. The first query is the
    // current year of `now` at construction; nothing loads until asked.
    explicit DesktopProjectCostEntryListController(
        std::shared_ptr<DesktopProjectCostEntryListRepository> repository = nullptr,
        Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopProjectCostEntryListController() override;

    // The total of the last summary that answered; 0 before any.
    Decimal summary() const { return m_summary.value().value_or(Decimal()); }
    // The summary with exactly two decimals ("1234.50").
    QString summaryText() const;
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }

    // Empty until loaded, and after a failed load.
    QList<CostEntryTypeOption> costTypeOptions() const { return m_costTypeOptions; }

    // A failure leaves the options empty and is not reported.
    QCoro::Task<void> loadCostTypeOptions();

protected:
    // The page's row, else the row the detail itself describes.
    std::optional<DesktopProjectCostEntryListRow>
    rowOfShownDetail(const ProjectCostEntryBusinessDetailVo &detail) const override;
    QCoro::Task<void> loadAlongside() override;
    bool isRemovable(const DesktopProjectCostEntryListRow &row) const override;
    bool reloadsAlongsideAfterRemoval() const override { return true; }

private:
    DesktopLatestLoad<Decimal> m_summary;
    QList<CostEntryTypeOption> m_costTypeOptions;
};

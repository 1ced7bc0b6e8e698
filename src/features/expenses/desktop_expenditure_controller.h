#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/list/desktop_repository_list_controller.h"
#include "features/expenses/desktop_expenditure_api.h"
#include "features/expenses/desktop_expenditure_policy.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>

using DesktopExpenditureControllerBase =
    DesktopRepositoryListController<DesktopExpenditureRepository, DesktopExpenditureRow,
                                    DesktopExpenditureQuery, DesktopExpenditureRow>;

// The expenditure board's state for the life of the signed-in workspace: the shared list state (the
// query normalised by the policy, the page, its load and failure), the summary, the payment-method and
// cost-type labels (each under its own stamp), the policy, and the invoice-status save that holds
// every load and query change while it runs. Every change ends with `changed`.
class DesktopExpenditureController final : public DesktopExpenditureControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpenditureController)

public:
    using Check = std::function<bool()>;
    using InvoiceAction = std::function<QCoro::Task<bool>()>;
    using Save = std::function<QCoro::Task<bool>(QByteArray bytes, Check isCancelled)>;
    using Progress = std::function<void(qint64 rowsRead, qint64 total)>;

    // Without a repository, the factory routes on the management client; the export reads through its
    // own repository when given. The first query is the current year's, the policy holds no codes.
    explicit DesktopExpenditureController(
        std::shared_ptr<DesktopExpenditureRepository> exportRepository = nullptr,
        std::shared_ptr<DesktopExpenditureRepository> repository = nullptr, QObject *parent = nullptr);
    ~DesktopExpenditureController() override;

    static DesktopListSortRule sortRule();

    const DesktopExpenditurePolicy &policy() const { return m_policy; }
    // The export's reads: its own repository when given, else the board's.
    const std::shared_ptr<DesktopExpenditureRepository> &exportRepository() const
    {
        return m_exportRepository ? m_exportRepository : repository();
    }
    const std::optional<DesktopExpenditureSummary> &summary() const { return m_summary.value(); }
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }
    DesktopExpenditureOptions methodLabels() const;
    bool isLoadingMethods() const { return m_methods.isLoading(); }
    const std::optional<QString> &methodsError() const { return m_methods.error(); }
    DesktopExpenditureOptions costTypeLabels() const;
    bool isLoadingCostTypes() const { return m_costTypes.isLoading(); }
    const std::optional<QString> &costTypesError() const { return m_costTypes.error(); }
    bool isInvoiceBusy() const { return m_invoiceBusy; }

    QCoro::Task<void> load() override;
    // A query the board refuses ("分页参数无效", "金额区间须为非负数字", "金额下限不能大于上限") throws at
    // once, before anything changes.
    QCoro::Task<void> applyQuery(DesktopExpenditureQuery query);
    QCoro::Task<void> loadPage();
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> loadMethods();
    // Only while the policy holds cost entries.
    QCoro::Task<void> loadCostTypes();
    // Another code set normalises the query, empties the board and reloads it (with the cost types
    // when the policy offers them); the same set does nothing.
    QCoro::Task<void> updatePolicy(DesktopExpenditurePolicy policy);
    // Only for a card the policy shows.
    QCoro::Task<void> toggleCard(QString card);
    // Only the three sortable columns; any other does nothing.
    QCoro::Task<void> toggleSort(QString column);
    // Runs one invoice-status save with the board held; a save that went through reloads the page and
    // the summary. False at once while loading or already busy.
    QCoro::Task<bool> withInvoice(InvoiceAction action);
    // The whole board into a workbook handed to `save`: false when cancelled (the check, dispose or a
    // changed policy) or not saved.
    QCoro::Task<bool> exportBoard(Check isCancelled, Progress onProgress, Save save);

    // The business-date range as the list page sets it: ends of "yyyy-MM-dd HH:mm:ss", an open side
    // the empty text.
    bool hasDateRange() const override { return true; }
    std::optional<QString> rangeBegin() const override;
    std::optional<QString> rangeEnd() const override;
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;
    QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                  std::optional<QString> end) override;
    QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                        std::optional<int> pageSize) override;

    void dispose() override;

protected:
    // The detail is the page's row itself; the board reads no detail.
    QCoro::Task<DesktopExpenditureRow> fetchDetail(QString id) override;
    QString idOf(const DesktopExpenditureRow &row) const override { return row.rowKey; }
    QString detailIdOf(const DesktopExpenditureRow &row) const override { return row.rowKey; }
    DesktopExpenditureQuery initialQuery() const override;
    DesktopExpenditureQuery admitQuery(DesktopExpenditureQuery query) override;
    QCoro::Task<Result> fetchPage(DesktopExpenditureQuery query) override;
    QCoro::Task<void> loadAlongside() override;
    bool holdsLoads() const override { return m_invoiceBusy; }
    bool emptiesPageOnApply() const override { return true; }

private:
    QCoro::Task<void> readOptions(DesktopLatestLoad<DesktopExpenditureOptions> &holder,
                                  std::function<QCoro::Task<DesktopExpenditureOptions>()> fetch);

    std::shared_ptr<DesktopExpenditureRepository> m_exportRepository;
    DesktopExpenditurePolicy m_policy;
    DesktopLatestLoad<DesktopExpenditureSummary> m_summary;
    DesktopLatestLoad<DesktopExpenditureOptions> m_methods;
    DesktopLatestLoad<DesktopExpenditureOptions> m_costTypes;
    bool m_invoiceBusy = false;
};

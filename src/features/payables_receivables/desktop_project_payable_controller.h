#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/list/desktop_repository_list_controller.h"
#include "features/payables_receivables/desktop_project_payable_api.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

#include <memory>
#include <optional>

using DesktopProjectPayableControllerBase =
    DesktopRepositoryListController<DesktopProjectPayableRepository, DesktopProjectPayableRow,
                                    DesktopProjectPayableQuery, Json>;

// The payable ledger's state for the life of the signed-in workspace: the shared list state (query,
// page, total, the page load and its failure), the totals of the applied query read beside every page
// load under its stamp (a failure keeps the last totals, "0" before any), and the payment records of
// the one row they are asked for. A summary reload counts only while no newer page load started; the
// records count only while their row is still the selected one. Every change ends with `changed`.
class DesktopProjectPayableController final : public DesktopProjectPayableControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPayableController)

public:
    // Without a repository, the factory routes on the management client. The first query is the
    // current year's (sorted by "businessDate" descending); nothing loads until asked.
    explicit DesktopProjectPayableController(
        std::shared_ptr<DesktopProjectPayableRepository> repository = nullptr, QObject *parent = nullptr);
    ~DesktopProjectPayableController() override;

    // The totals of the last summary read that counted; "0" in all three before any.
    const DesktopProjectPayableSummary &summary() const;
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }

    // The row whose payment records are wanted; none while no row is selected.
    const std::optional<DesktopProjectPayableRow> &selectedRow() const { return m_selectedRow; }
    QList<DesktopProjectPayablePaymentRecord> paymentRecords() const;
    bool isRecordsLoading() const { return m_records.isLoading(); }
    const std::optional<QString> &recordsError() const { return m_records.error(); }

    // Only the totals of the applied query, read again; a page load started meanwhile wins.
    QCoro::Task<void> reloadSummary();
    // Makes the row the selected one; the same record key changes nothing (its records stay).
    void selectRow(const DesktopProjectPayableRow &row);
    // Drops the selected row and its records; a reply still on its way no longer counts.
    void clearSelectedRow(bool notify = true);
    // The records of the selected row; nothing without one.
    QCoro::Task<void> loadPaymentRecords();

    QCoro::Task<void> setOrderBy(QString column) override;
    void dispose() override;

protected:
    QString idOf(const DesktopProjectPayableRow &row) const override { return row.recordKey; }
    QString detailIdOf(const Json &) const override { return {}; }
    DesktopProjectPayableQuery initialQuery() const override;
    DesktopProjectPayableQuery admitQuery(DesktopProjectPayableQuery query) override;
    QCoro::Task<void> loadAlongside() override;

private:
    QCoro::Task<void> readSummary(quint64 listStamp);

    DesktopLatestLoad<DesktopProjectPayableSummary> m_summary;
    std::optional<DesktopProjectPayableRow> m_selectedRow;
    DesktopLatestLoad<QList<DesktopProjectPayablePaymentRecord>> m_records;
};

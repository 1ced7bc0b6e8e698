#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/shared_result.h"
#include "core/list/desktop_repository_list_controller.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>

using DesktopReceivableControllerBase =
    DesktopRepositoryListController<DesktopReceivableRepository, DesktopReceivableRow, DesktopReceivableQuery,
                                    DesktopReceivableDetail>;

// The receivable board's state for the life of the signed-in workspace: the
// shared list state (query, page, total, the page load and its failure, the
// selected receivable's detail), the totals of the applied query (those the
// list reply carries, else one summary read beside it, under the page's stamp),
// the per-issuer totals reckoned without the issuer and the amount scope, and
// the issuer options. Every change ends with `changed`.
class DesktopReceivableController final : public DesktopReceivableControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReceivableController)

public:
    // Without a repository, the factory routes on the management client; the
    // export reads through its own repository when given (the av adapters' export
    // reads). The first query is the current year's, sorted by "createTime"
    // descending.
    explicit DesktopReceivableController(
        std::shared_ptr<DesktopReceivableRepository> exportRepository = nullptr,
        std::shared_ptr<DesktopReceivableRepository> repository = nullptr, QObject *parent = nullptr);
    ~DesktopReceivableController() override;

    const std::shared_ptr<DesktopReceivableRepository> &exportRepository() const;

    const DesktopReceivableSummary &summary() const;
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }
    const QList<DesktopReceivableIssuerSummary> &issuerSummaries() const { return m_issuerSummaries; }
    const std::optional<QString> &issuerSummaryError() const { return m_issuerSummaryError; }

    QList<invoicelist::DesktopInvoiceIssuer> issuers() const;
    bool isLoadingIssuers() const { return m_issuers.isLoading(); }
    const std::optional<QString> &issuersError() const { return m_issuers.error(); }

    const std::optional<DesktopReceivableRow> &selectedRow() const { return m_selectedRow; }

    QCoro::Task<void> reloadSummary();
    QCoro::Task<void> loadIssuers();
    // Selects the row and loads its detail; a reply counts only while it is still
    // the selected row.
    QCoro::Task<void> selectRow(DesktopReceivableRow row);
    void clearSelectedRow();

    QCoro::Task<void> setOrderBy(QString column) override;
    // The row of `id` on the current page becomes the selected row (none when it
    // is not there) and its detail loads.
    QCoro::Task<void> loadDetail(QString id) override;
    void clearDetail() override;
    void dispose() override;

protected:
    QString idOf(const DesktopReceivableRow &row) const override { return row.invoiceApplyId; }
    QString detailIdOf(const DesktopReceivableDetail &detail) const override { return detail.invoiceApplyId; }
    DesktopReceivableQuery initialQuery() const override;
    DesktopReceivableQuery admitQuery(DesktopReceivableQuery query) override;
    QCoro::Task<Result> fetchPage(DesktopReceivableQuery query) override;
    QCoro::Task<void> loadAlongside() override;

private:
    // The totals of `query` under the page load of `listStamp`, and the
    // per-issuer totals beside.
    QCoro::Task<void> readSummary(quint64 listStamp, DesktopReceivableQuery query,
                                  std::optional<DesktopReceivableSummary> carried);
    QCoro::Task<void> readIssuerTotals(quint64 ticket, DesktopReceivableQuery query);

    std::shared_ptr<DesktopReceivableRepository> m_exportRepository;
    DesktopLatestLoad<DesktopReceivableSummary> m_summary;
    QList<DesktopReceivableIssuerSummary> m_issuerSummaries;
    std::optional<QString> m_issuerSummaryError;
    DesktopLatestLoad<QList<invoicelist::DesktopInvoiceIssuer>> m_issuers;
    std::optional<DesktopReceivableRow> m_selectedRow;
    // The totals the page reply in flight carries, once it came.
    SharedResult<std::optional<DesktopReceivableSummary>> m_carried;
};

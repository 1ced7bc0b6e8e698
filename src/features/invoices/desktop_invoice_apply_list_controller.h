#pragma once

#include "core/json.h"
#include "core/list/desktop_repository_list_controller.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

using DesktopInvoiceApplyListControllerBase =
    DesktopRepositoryListController<DesktopInvoiceApplyListRepository, DesktopInvoiceApplyListRow,
                                    DesktopInvoiceApplyListQuery, Json>;

// The state behind the invoice application list page for the life of the signed-in workspace: the
// shared list state over the invoice routes of the domain (the detail as the service's map, with its
// lines and related projects read from it), the totals of the applied query with the per-issuer
// amounts (their own stamp: only the latest summary counts), the issuer options of the filter and
// whether approvals may be shown. Every change ends with `changed`.
class DesktopInvoiceApplyListController final : public DesktopInvoiceApplyListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyListController)

public:
    // Without a repository, the factory routes on the management client. The first query is page 1
    // of 10 rows, unfiltered and unsorted; nothing loads until asked.
    explicit DesktopInvoiceApplyListController(
        std::shared_ptr<DesktopInvoiceApplyListRepository> repository = nullptr, QObject *parent = nullptr);
    ~DesktopInvoiceApplyListController() override;

    // "applyType", "createTime", "invoiceTitle", "taxNo", "invoiceAmount", "approveStatus".
    static const QStringList &sortableColumns();

    bool showsApproval() const { return m_showsApproval; }
    bool summaryEnabled() const { return m_summaryEnabled; }
    bool isRemoving() const { return isDeleting(); }

    // The totals of the applied query; none while loading, after a failure and before any.
    const std::optional<DesktopInvoiceApplyTotals> &totals() const { return m_totals; }
    // The totals the per-issuer amounts are built from: over every issuer while one is filtered.
    const std::optional<DesktopInvoiceApplyTotals> &issuerTotalsBase() const { return m_issuerTotalsBase; }
    bool isSummaryLoading() const { return m_isSummaryLoading; }
    const std::optional<QString> &summaryError() const { return m_summaryError; }
    const std::optional<QString> &issuerSummaryError() const { return m_issuerSummaryError; }
    // Per issuer option in the options' order ("0" for one without a total), then the issuers of the
    // totals that no option lists, in the totals' order; empty without issuerTotalsBase.
    QList<DesktopInvoiceIssuerTotal> issuerTotals() const;

    // Kept when a later load fails.
    QList<invoicelist::DesktopInvoiceIssuer> issuers() const { return m_issuers; }
    bool isLoadingIssuers() const { return m_isLoadingIssuers; }
    const std::optional<QString> &issuersError() const { return m_issuersError; }

    // The loaded detail's invoice lines and related projects; empty without a detail.
    QList<DesktopInvoiceApplyDetailItem> detailItems() const { return m_detailItems; }
    QList<DesktopInvoiceApplyDetailProject> detailProjects() const { return m_detailProjects; }

    // From now on every load and delete reloads the totals too; nothing is loaded here.
    void enableSummary();
    // Whether the approval status may be shown, filtered and sorted. True when hiding it dropped an
    // approval filter or sort from the query (the load in flight is dropped): the caller reloads.
    bool setApprovalVisibility(bool visible);
    // The totals of the applied query and, while an issuer is filtered, those over every issuer beside
    // them; never throws.
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> setOrderBy(QString column) override;
    // One load at a time; a failure keeps the previous options and its text.
    QCoro::Task<void> loadIssuers();

    QCoro::Task<void> loadDetail(QString id) override;
    void clearDetail() override;
    void dispose() override;

protected:
    QString idOf(const DesktopInvoiceApplyListRow &row) const override;
    QString detailIdOf(const Json &detail) const override;
    // The page's row, else one standing for the detail's id and title (the detail then speaks for
    // itself).
    std::optional<DesktopInvoiceApplyListRow> rowOfShownDetail(const Json &detail) const override;
    DesktopInvoiceApplyListQuery initialQuery() const override;
    QCoro::Task<Json> fetchDetail(QString id) override;
    QCoro::Task<void> loadAlongside() override;
    DesktopInvoiceApplyListQuery admitQuery(DesktopInvoiceApplyListQuery query) override;
    bool reloadsAlongsideAfterRemoval() const override { return true; }
    void detailLoaded() override;

private:
    // One summary read under the ticket: the main read of the applied query, or the issuer-wide one.
    QCoro::Task<void> readTotals(quint64 ticket, DesktopInvoiceApplyListQuery query, bool issuerOnly);
    // The totals are forgotten and no summary in flight counts any more.
    void invalidateSummary();
    void forgetDetailLines();

    bool m_showsApproval = false;
    bool m_summaryEnabled = false;
    DesktopRequestStamp m_summaryStamp;
    std::optional<DesktopInvoiceApplyTotals> m_totals;
    std::optional<DesktopInvoiceApplyTotals> m_issuerTotalsBase;
    bool m_isSummaryLoading = false;
    std::optional<QString> m_summaryError;
    std::optional<QString> m_issuerSummaryError;
    QList<invoicelist::DesktopInvoiceIssuer> m_issuers;
    bool m_isLoadingIssuers = false;
    std::optional<QString> m_issuersError;
    QList<DesktopInvoiceApplyDetailItem> m_detailItems;
    QList<DesktopInvoiceApplyDetailProject> m_detailProjects;
};

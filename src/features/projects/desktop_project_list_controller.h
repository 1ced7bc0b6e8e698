#pragma once

#include "core/async/desktop_shared_load.h"
#include "core/list/paged_list_controller.h"
#include "features/projects/desktop_project_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

using DesktopProjectListControllerBase = PagedListController<DesktopProjectListRepository>;

// The state behind the project list page for the life of the signed-in workspace: the shared list
// state over the project routes of the domain, and the labels of the two status dictionaries, which
// load beside every list load. Every change ends with `changed`.
class DesktopProjectListController final : public DesktopProjectListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectListController(std::shared_ptr<DesktopProjectListRepository> repository = nullptr,
                                          Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopProjectListController() override;

    const DesktopStatusLabels &invoiceStatusLabels() const { return m_invoice.value(); }
    const DesktopStatusLabels &receiptStatusLabels() const { return m_receipt.value(); }
    bool isInvoiceStatusLoaded() const { return m_invoice.isLoaded(); }
    bool isInvoiceStatusLoading() const { return m_invoice.isLoading(); }
    const std::optional<QString> &invoiceStatusError() const { return m_invoice.error(); }
    bool isReceiptStatusLoaded() const { return m_receipt.isLoaded(); }
    bool isReceiptStatusLoading() const { return m_receipt.isLoading(); }
    const std::optional<QString> &receiptStatusError() const { return m_receipt.error(); }

    // One load per dictionary at a time, shared by every caller; a loaded one again only with force.
    QCoro::Task<void> loadInvoiceStatusLabels(bool force = false);
    QCoro::Task<void> loadReceiptStatusLabels(bool force = false);

protected:
    // The detail's own row: an edit from the detail dialog edits what the dialog shows.
    std::optional<DesktopProjectListRow> rowOfShownDetail(const DesktopProjectDetail &detail) const override
    {
        return detail.row;
    }
    QCoro::Task<void> loadAlongside() override;

private:
    DesktopSharedLoad<DesktopStatusLabels> m_invoice;
    DesktopSharedLoad<DesktopStatusLabels> m_receipt;
};

#pragma once

#include "features/invoices/desktop_invoice_apply_export.h"
#include "features/invoices/desktop_invoice_apply_list_record.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopInvoiceApplyIssuerOverview;
class DesktopInvoiceApplyListController;
class DesktopWorkspaceContextController;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the invoice application list page; it pushes a new set on each of its updates.
struct DesktopInvoiceApplyListPageInputs
    : DesktopListPageInputs<DesktopInvoiceApplyListController, DesktopInvoiceApplyListRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // Makes a further approval detail controller (the shell's own builder).
    std::function<DesktopApprovalDetailController *()> buildApprovalDetail;
    // The av shell's export over its repository; without one the page exports the factory routes.
    std::optional<DesktopInvoiceApplyExport> exporter;
    // The domain's policy: its in-approval status code is offered by the status filter.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
    // The user may see a task list: the approval status column, filter, setting and sort exist.
    bool approvalsVisible = false;
};

using DesktopInvoiceApplyListPageBase =
    DesktopListPageOf<DesktopInvoiceApplyListPageInputs, DesktopInvoiceApplyListController>;

// The invoice applications (发票申请) of the workspace's domain on the shared list page: the three
// totals on top, the submit-time scope (applied at once), the type, project, title, issuer, amount
// and approval status filters (applied on search), the per-issuer cards whose click filters by the
// issuer, the ten columns with tags and two-line times, the row actions, the detail dialog
// "发票申请详情" with its approval, single and batch deletes (in ticking order), the export "发票申请"
// and the page state kept in the destination's context.
class DesktopInvoiceApplyListPage final : public DesktopInvoiceApplyListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyListPage)

public:
    // The page context's focused-element keys of the filters.
    static inline const QString typeFocusKey = QStringLiteral("invoice-apply-type");
    static inline const QString projectFocusKey = QStringLiteral("invoice-apply-project");
    static inline const QString titleFocusKey = QStringLiteral("invoice-apply-title");
    static inline const QString issuerFocusKey = QStringLiteral("invoice-apply-issuer");
    static inline const QString minimumFocusKey = QStringLiteral("invoice-apply-minimum");
    static inline const QString maximumFocusKey = QStringLiteral("invoice-apply-maximum");
    static inline const QString statusFocusKey = QStringLiteral("invoice-apply-status");
    static inline const QString dateFocusKey = QStringLiteral("invoice-apply-date");

    explicit DesktopInvoiceApplyListPage(DesktopInvoiceApplyListPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInvoiceApplyListPage() override;

    // The data column keys in table order.
    static const QStringList &columnKeys();
    // The creation time with its first blank turned into a line break.
    static QString timeCell(const QString &createTime);
};

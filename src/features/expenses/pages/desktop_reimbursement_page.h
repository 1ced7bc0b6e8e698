#pragma once

#include "features/expenses/desktop_reimbursement_export.h"
#include "features/expenses/desktop_reimbursement_list_record.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>

#include <optional>

class DesktopApprovalDetailController;
class DesktopReimbursementController;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the reimbursement list page; it pushes a new set on each of its updates.
struct DesktopReimbursementPageInputs
    : DesktopListPageInputs<DesktopReimbursementController, DesktopReimbursementRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // One constant per domain: the approval filter's in-approval code.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
    // The user reaches the approval tasks: the approval filter, column and export column show.
    bool approvalsVisible = false;
    // The av shell's export over its repository; without one the page exports through the controller's.
    std::optional<DesktopReimbursementExport> exporter;
};

using DesktopReimbursementPageBase =
    DesktopListPageOf<DesktopReimbursementPageInputs, DesktopReimbursementController>;

// The project reimbursements (报销申请) of the workspace's domain on the shared list page: the total card
// "报销合计", the reimbursement-date scope, reimbursee, invoice and approval filters, nine columns with
// their tags and row numbers across pages, "新增", "修改" of one ticked row and "删除 N 条", the detail
// dialog "报销申请详情" with its files, the approval under "reimbursement" with approve and reject,
// "编辑报销" and "删除报销", the export "报销申请", Ctrl+F and the page state kept in the context.
class DesktopReimbursementPage final : public DesktopReimbursementPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReimbursementPage)

public:
    // The reimbursee filter's key in the page context's focused element.
    static inline const QString userFocusKey = QStringLiteral("reimbursement-user");

    explicit DesktopReimbursementPage(DesktopReimbursementPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopReimbursementPage() override;

    // The nine data column keys in table order.
    static QStringList columnKeys();
};

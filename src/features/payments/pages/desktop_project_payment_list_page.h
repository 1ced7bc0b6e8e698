#pragma once

#include "features/payments/desktop_payment_list_policy.h"
#include "features/payments/desktop_project_payment_export.h"
#include "features/payments/desktop_project_payment_list_record.h"
#include "features/payments/pages/desktop_payment_list_kind.h"
#include "kit/list_page/desktop_list_detail_content.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class DesktopProjectPaymentListController;

// What the shell hands the project payment list page.
struct DesktopProjectPaymentListPageInputs final
    : DesktopPaymentListPageInputs<DesktopProjectPaymentListController, DesktopProjectPaymentListRow,
                                   DesktopProjectPaymentExport>
{
};

using DesktopProjectPaymentListPageBase =
    DesktopPaymentListPageOf<DesktopProjectPaymentListPageInputs, DesktopProjectPaymentListController>;

extern template class DesktopListPageOf<DesktopProjectPaymentListPageInputs,
                                        DesktopProjectPaymentListController, DesktopPaymentListPageState>;
extern template class DesktopPaymentListPageOf<DesktopProjectPaymentListPageInputs,
                                               DesktopProjectPaymentListController>;

// The project payments (项目付款) of the workspace's domain on the shared list page: the amount total
// card, the submit-time scope, project name, payee and four select filters, the ten payment columns
// with their tags, the detail dialog "项目付款申请详情" with its attachments and the approval under
// "project_payment", single and batch deletes, the export "项目付款", Ctrl+F and the page state kept
// in the destination's context.
class DesktopProjectPaymentListPage final : public DesktopProjectPaymentListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentListPage)

public:
    // The keys of the two text filters in the page context's focused element.
    static inline const QString projectFocusKey = QStringLiteral("project-payment-project");
    static inline const QString payeeFocusKey = QStringLiteral("project-payment-payee");

    explicit DesktopProjectPaymentListPage(DesktopProjectPaymentListPageInputs inputs,
                                           QWidget *parent = nullptr);
    ~DesktopProjectPaymentListPage() override;

    // The data column keys in table order, "approveStatus" last.
    static const QStringList &columnKeys();

private:
    static DesktopListPageDefinition definitionOf(const Bound &binding);
};

// The detail dialog's sections of a loaded detail, the row standing in where the detail has no value.
// "审批状态" only while the policy shows the approval status.
QList<DesktopListDetailSection> desktopProjectPaymentDetailSections(const Json &detail,
                                                                    const DesktopProjectPaymentListRow &row,
                                                                    bool showsApprovalStatus);

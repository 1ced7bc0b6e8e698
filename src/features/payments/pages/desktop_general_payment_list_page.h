#pragma once

#include "features/payments/desktop_general_payment_export.h"
#include "features/payments/desktop_general_payment_list_record.h"
#include "features/payments/desktop_payment_list_policy.h"
#include "features/payments/pages/desktop_payment_list_kind.h"
#include "kit/list_page/desktop_list_detail_content.h"

#include <memory>
#include <optional>

class DesktopGeneralPaymentListController;

// What the shell hands the general payment list page.
struct DesktopGeneralPaymentListPageInputs final
    : DesktopPaymentListPageInputs<DesktopGeneralPaymentListController, DesktopGeneralPaymentListRow,
                                   DesktopGeneralPaymentExport>
{
};

using DesktopGeneralPaymentListPageBase =
    DesktopPaymentListPageOf<DesktopGeneralPaymentListPageInputs, DesktopGeneralPaymentListController>;

extern template class DesktopListPageOf<DesktopGeneralPaymentListPageInputs,
                                        DesktopGeneralPaymentListController, DesktopPaymentListPageState>;
extern template class DesktopPaymentListPageOf<DesktopGeneralPaymentListPageInputs,
                                               DesktopGeneralPaymentListController>;

// The general payments (综合付款) of the workspace's domain on the shared list page: the amount total
// card, the submit-time scope, the fee type (built-in and dictionary labels), method, supplier, payee,
// invoice and approval filters, the eight payment columns with their tags, the detail dialog
// "综合付款详情" with its attachments and the approval under "admin_payment", single and batch
// deletes quoting the payee, the export "综合付款", Ctrl+F and the page state kept in the destination's
// context.
class DesktopGeneralPaymentListPage final : public DesktopGeneralPaymentListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentListPage)

public:
    // The keys of the two text filters in the page context's focused element.
    static inline const QString supplierFocusKey = QStringLiteral("general-payment-supplier");
    static inline const QString payeeFocusKey = QStringLiteral("general-payment-payee");

    explicit DesktopGeneralPaymentListPage(DesktopGeneralPaymentListPageInputs inputs,
                                           QWidget *parent = nullptr);
    ~DesktopGeneralPaymentListPage() override;

    // The data column keys in table order, "approveStatus" last.
    static const QStringList &columnKeys();

private:
    static DesktopListPageDefinition definitionOf(const Bound &binding);
};

// The fee type filter's choices: the built-in labels, the loaded ones over them (new codes after),
// then the draft's code when no list knows it.
QList<QPair<QString, QString>>
desktopGeneralPaymentFeeTypeOptions(const DesktopGeneralPaymentFeeTypeLabels &loaded, const QString &draft);

// The detail dialog's sections of a loaded detail, the row standing in where the detail has no value.
QList<DesktopListDetailSection>
desktopGeneralPaymentDetailSections(const Json &detail, const DesktopGeneralPaymentListRow &row,
                                    const DesktopGeneralPaymentFeeTypeLabels &labels);

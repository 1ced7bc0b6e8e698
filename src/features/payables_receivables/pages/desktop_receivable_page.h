#pragma once

#include "features/payables_receivables/desktop_receivable_controller.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListOneDialog;
class DesktopReceivableExport;

// What the shell hands the receivable board page; it pushes a new set on each
// of its updates.
struct DesktopReceivablePageInputs : DesktopListPageInputs<DesktopReceivableController, DesktopReceivableRow>
{
    // A receivable's detail may be read.
    bool canViewDetail = false;
    // A receipt may be marked from the detail.
    bool canMarkReceipt = false;
};

// What the page keeps beside its list: its one receipt dialog at a time.
struct DesktopReceivablePageState
{
    QPointer<DesktopListOneDialog> dialogs;
};

using DesktopReceivablePageBase =
    DesktopListPageOf<DesktopReceivablePageInputs, DesktopReceivableController, DesktopReceivablePageState>;

// The receivable board (应收看板) on the shared list page: the four totals that
// filter by amount and the totals per issuer, the submission-time scope
// (searched at once with the drafts), the project, issuer, title, amount range
// (checked before any search) and receipt status filters, the eleven columns
// (three hidden at first), the detail "应收明细详情" with its mark-receipt
// button and the receipt dialog, the export "应收看板" and the page state kept
// in the destination's context.
class DesktopReceivablePage final : public DesktopReceivablePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReceivablePage)

public:
    explicit DesktopReceivablePage(DesktopReceivablePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopReceivablePage() override;

    // The data column keys in table order.
    static const QStringList &columnKeys();
    // The amount range's refusal: "请输入非负金额", "最小金额不能大于最大金额";
    // none when it holds.
    static std::optional<QString> amountRefusal(const QString &minimum, const QString &maximum);

    // What a tap on a board total does: toggles the amount scope ("" for the
    // project and invoice totals, which clear the receipt status too) and
    // searches.
    void toggleAmountScope(const QString &scope);
    // What a tap on an issuer's card does.
    void chooseIssuerTotal(const QString &issuerId, const QString &scope);
    // What the detail's mark-receipt button does.
    void markReceipt();
    // Forgets the highlighted row, in the page context too (the row left the
    // board).
    void forgetSelectedRow() { clearCurrentRow(); }
};

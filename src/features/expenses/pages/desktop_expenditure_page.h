#pragma once

#include "core/change_notifier.h"
#include "features/expenses/desktop_expenditure_controller.h"
#include "features/expenses/desktop_expenditure_invoice.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListOneDialog;
class DesktopPayableInvoiceRepository;

// What the shell hands the expenditure board page; it pushes a new set on each of its updates.
struct DesktopExpenditurePageInputs
    : DesktopListPageInputs<DesktopExpenditureController, DesktopExpenditureRow>
{
    // From the tenant's capability codes of the active scope.
    DesktopExpenditurePolicy policy;
    // The feature's enter right; its edit right changes invoice statuses.
    bool mayRead = false;
    bool mayEdit = false;
    // The av adapter's in the av domain; none in the factory domain (its default then).
    std::shared_ptr<const DesktopPayableInvoiceRepository> invoices;
};

// The access an open invoice history follows: renewed after the frame whenever the rights or the
// policy change.
class DesktopExpenditureInvoiceAccessHolder final : public ChangeNotifier
{
public:
    using ChangeNotifier::ChangeNotifier;

    DesktopExpenditureInvoiceAccess value() const { return m_value; }
    void setValue(DesktopExpenditureInvoiceAccess value);

private:
    DesktopExpenditureInvoiceAccess m_value;
};

// What the page keeps beside its list: the row whose invoice save runs, the access of an open history
// and its one dialog at a time.
struct DesktopExpenditurePageState
{
    QString savingRow;
    QPointer<DesktopExpenditureInvoiceAccessHolder> historyAccess;
    QPointer<DesktopListOneDialog> dialogs;
    QSet<QString> codes;
};

using DesktopExpenditurePageBase =
    DesktopListPageOf<DesktopExpenditurePageInputs, DesktopExpenditureController,
                      DesktopExpenditurePageState>;

// The expenditure board (支出看板) on the shared list page: the policy's summary cards that filter
// ("expenditure-card-<key>"), the business-date scope and the filters the policy offers, the policy's
// columns (tags, the invoice status changed in its cell with its history), the detail "支出明细查看" of
// every policy column, the export "支出看板" and the page state kept in the destination's context.
// Without the read right it is only "当前不可读取支出看板"; while an invoice save runs it is held.
class DesktopExpenditurePage final : public DesktopExpenditurePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpenditurePage)

public:
    explicit DesktopExpenditurePage(DesktopExpenditurePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopExpenditurePage() override;

    // While an invoice save runs or the read right is missing.
    bool isBlocked() const;
    // What a tap on a summary card does.
    void toggleCard(const QString &key);
    // What a choice in a row's invoice select does.
    void chooseInvoiceStatus(const QString &rowKey, const QString &status);
    // What a row's "记录" does.
    void openInvoiceHistory(const QString &rowKey);
    // Hands the page's policy to the board before its first load; true when that already loaded the
    // list (the policy changed), so only a restored query still applies.
    static QCoro::Task<bool> adoptPolicy(Bound bound);
    // The refusal of an amount range as the board's query states it; none when it holds.
    static std::optional<QString> amountRefusal(const QString &minimum, const QString &maximum);
};

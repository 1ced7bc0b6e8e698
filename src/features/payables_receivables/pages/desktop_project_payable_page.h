#pragma once

#include "core/change_notifier.h"
#include "features/payables_receivables/desktop_payable_selection.h"
#include "features/payables_receivables/desktop_project_payable_controller.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>

class DesktopListOneDialog;
class DesktopPayableInvoiceRepository;
class DesktopPayablePaymentRepository;
class DesktopProjectPayableExport;

// What the shell hands the payable ledger page; it pushes a new set on each of its updates.
struct DesktopProjectPayablePageInputs
    : DesktopListPageInputs<DesktopProjectPayableController, DesktopProjectPayableRow>
{
    // The invoice status may be changed and its records read.
    bool mayEdit = false;
    // Payables may be ticked and paid.
    bool mayPay = false;
    // The av adapters' in the av domain; none in the factory domain, where each falls back to its
    // factory default.
    std::shared_ptr<const DesktopPayableInvoiceRepository> invoices;
    std::shared_ptr<const DesktopPayablePaymentRepository> payments;
    std::shared_ptr<DesktopProjectPayableExport> exporter;
    std::function<bool(const DesktopProjectPayableRow &row)> paymentEligible;
};

// What an open invoice records dialog follows: told after the frame whenever the edit right changed.
class DesktopPayableEditRightSignal final : public ChangeNotifier
{
public:
    using ChangeNotifier::ChangeNotifier;
    using ChangeNotifier::notifyListeners;
};

// What the page keeps beside its list: the payables ticked for a payment, the invoice statuses saved
// and shown until the rows carry them, the rows whose save runs, its one dialog and the signal an
// open invoice records dialog follows when the edit right changes.
struct DesktopProjectPayablePageState
{
    DesktopPayableSelection selection;
    QHash<QString, QString> pendingInvoices;
    QSet<QString> savingInvoices;
    QPointer<DesktopListOneDialog> dialogs;
    QPointer<DesktopPayableEditRightSignal> editRightChanged;
    bool wasLoading = false;
};

using DesktopProjectPayablePageBase =
    DesktopListPageOf<DesktopProjectPayablePageInputs, DesktopProjectPayableController,
                      DesktopProjectPayablePageState>;

// The payable ledger (挂账明细) on the shared list page: the three totals as cards that filter by
// amount ("总挂账金额", "已付金额", "未付金额", "汇总重试"), the business-date scope (applied at once), the
// payee, project, type, invoice and payment status filters, the ten columns (tags, money, the paid
// amount's "记录", the invoice status changed in its cell with its records), the ticks of one payee
// across pages with "发起付款", "全选本页同收款方" and "清空付款勾选", the payment dialog, the export
// "挂账明细" and the page state kept in the destination's context.
class DesktopProjectPayablePage final : public DesktopProjectPayablePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPayablePage)

public:
    // The page context's focused-element keys of the three filters that keep their focus.
    static inline const QString payeeFocusKey = QStringLiteral("payable-payee");
    static inline const QString projectFocusKey = QStringLiteral("payable-project");
    static inline const QString dateFocusKey = QStringLiteral("payable-date");

    explicit DesktopProjectPayablePage(DesktopProjectPayablePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopProjectPayablePage() override;

    // The data column keys in table order.
    static const QStringList &columnKeys();

    const DesktopPayableSelection &paymentSelection() const { return state().selection; }
    // What the tool bar's "全选本页同收款方" does.
    void selectPagePayee();
    // What "发起付款" does.
    void pay();
    // What a row's "记录" of its paid amount and of its invoice status do.
    void openPaymentRecords(const QString &recordKey);
    void openInvoiceRecords(const QString &recordKey);
    // What a choice in a row's invoice status cell does.
    void chooseInvoiceStatus(const QString &recordKey, const QString &code);
    // The status a row's invoice cell shows: a saved one still pending, else the row's.
    QString shownInvoiceStatus(const DesktopProjectPayableRow &row) const;
    // Where the save dialogs of the payment preview ask for a place.
    void setPaymentSaveLocationChooser(DesktopSaveLocationChooser chooser);

private:
    DesktopSaveLocationChooser m_paymentChooser;
};

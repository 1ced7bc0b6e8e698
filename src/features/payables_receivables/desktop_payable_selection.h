#pragma once

#include "core/json.h"
#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// An amount as whole cents: the trimmed text must be digits with at most two decimals ("12", "12.5",
// "0.05"), else FormatError "金额必须为非负数且最多两位小数"; one whose cents do not fit 64 bits fails
// with FormatError "金额超出可处理范围" rather than wrapping.
qint64 payableCents(const QString &value);
// The value's text form (absent or null: the empty text), as above.
qint64 payableCents(const Json &value);
// The cents as yuan with two decimals ("12.50", "0.05").
QString payableCentsText(qint64 cents);

// The payables ticked for one payment, across the ledger's pages: all of one payee, each as last seen,
// in the order ticked (the first is the reference of the payee rule). A payable may join while it can
// still be paid: an identity, no payment application holding it, a payee, at least one unpaid cent,
// and the outside check (the av domain's) not refusing it. Nothing here notifies; the page shows
// itself again after each call.
class DesktopPayableSelection final
{
public:
    using Eligibility = std::function<bool(const DesktopProjectPayableRow &row)>;

    DesktopPayableSelection() = default;
    explicit DesktopPayableSelection(Eligibility eligible);

    qsizetype length() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    QSet<QString> keys() const;
    // The ticked keys in the order ticked.
    const QStringList &orderedKeys() const { return m_keys; }
    QList<DesktopProjectPayableRow> rows() const;
    bool contains(const QString &key) const { return m_rows.contains(key); }

    // The payable's own rules, whatever is ticked.
    bool isEligible(const DesktopProjectPayableRow &row) const;
    // Eligible, and of the reference row's payee while anything is ticked.
    bool canSelect(const DesktopProjectPayableRow &row) const;
    // Unticks a ticked row (whatever it is now), else ticks it when it may join.
    void toggle(const DesktopProjectPayableRow &row);
    void clear();
    // Ticks the page's eligible rows of the selection's payee; with nothing ticked, all of them when
    // they have one payee, else nothing and "本页存在多个收款方，请先勾选一条记录".
    std::optional<QString> selectCurrentPage(const QList<DesktopProjectPayableRow> &rows);
    // A page freshly loaded without error: its ticked rows take the fresh row, or go when no longer
    // eligible or of another payee. Ticks of other pages stay.
    void reconcile(const QList<DesktopProjectPayableRow> &rows);

private:
    void remove(const QString &key);

    Eligibility m_eligible;
    QStringList m_keys;
    QHash<QString, DesktopProjectPayableRow> m_rows;
};

#pragma once

#include "features/expenses/desktop_expenditure_models.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A summary card: its key, its title and the summary field whose amount it shows.
struct DesktopExpenditureMetric
{
    QString key;
    QString title;
    QString summaryKey;

    friend bool operator==(const DesktopExpenditureMetric &, const DesktopExpenditureMetric &) = default;
};

// What the board may show, from the tenant's capability codes: two policies are the same when their
// code sets are.
class DesktopExpenditurePolicy final
{
public:
    DesktopExpenditurePolicy() = default;
    explicit DesktopExpenditurePolicy(QSet<QString> codes);

    const QSet<QString> &codes() const { return m_codes; }

    bool cost() const;
    bool project() const;
    bool admin() const;
    bool invoice() const;
    bool wage() const;
    bool performance() const;

    QStringList expenseTypes() const;
    QList<DesktopExpenditureMetric> metrics() const;
    bool showsCard(const QString &key) const;
    // The query with the filters the policy does not offer emptied.
    DesktopExpenditureQuery normalize(DesktopExpenditureQuery query) const;

    friend bool operator==(const DesktopExpenditurePolicy &, const DesktopExpenditurePolicy &) = default;

private:
    QSet<QString> m_codes;
};

struct DesktopExpenditureColumn
{
    QString key;
    QString title;
};

// The keys and titles of the board's columns under the policy (its column table's).
QList<DesktopExpenditureColumn> expenditureColumns(const DesktopExpenditurePolicy &policy);

// The texts of one row, one per column of `expenditureColumns` for the policy: the screen form shows
// an amount with two places and an empty cell as "-"; the export form writes the amount as received
// and an empty cell as an empty text. Both write the invoice label, also of a row of no payable.
QStringList expenditureCells(const DesktopExpenditureRow &row, const DesktopExpenditurePolicy &policy,
                             const DesktopExpenditureOptions &methodLabels,
                             const DesktopExpenditureOptions &costTypeLabels, bool exporting = false);
// The cell of one column ("" for a key the board does not know).
QString expenditureCell(const DesktopExpenditureRow &row, const QString &columnKey,
                        const DesktopExpenditureOptions &methodLabels,
                        const DesktopExpenditureOptions &costTypeLabels, bool exporting = false);

QString expenditurePaymentLabel(const QString &status);
QString expenditureMethodLabel(const QString &method, const DesktopExpenditureOptions &methodLabels);
QString expenditureCostLabel(const DesktopExpenditureRow &row,
                             const DesktopExpenditureOptions &costTypeLabels);

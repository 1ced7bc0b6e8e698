/*
 * Finds the feature code for the route a notice carries. The route is trimmed, reduced to its
 * path, turned into a canonical path through the alias table and looked up in the code table. A
 * route that matches no entry gives no feature. Both tables are built on first use and are not
 * changed afterwards.
 */
#include "features/messages/desktop_warning_routes.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

namespace {

// Several aliases may share one target: "invoice-apply" and "/finance-invoice" both lead to
// "/project-management/finance-invoice". Canonical paths are not keys themselves and pass through
// the lookup unchanged.
const QHash<QString, QString> &canonicalPaths()
{
    static const QHash<QString, QString> paths{
        {QStringLiteral("project"), QStringLiteral("/project-management/project")},
        {QStringLiteral("/project"), QStringLiteral("/project-management/project")},
        {QStringLiteral("project-settlement"), QStringLiteral("/project-management/project-settlement")},
        {QStringLiteral("/project-settlement"), QStringLiteral("/project-management/project-settlement")},
        {QStringLiteral("/project-management/settlement"),
         QStringLiteral("/project-management/project-settlement")},
        {QStringLiteral("project-cost-entry"), QStringLiteral("/project-management/project-cost-entry")},
        {QStringLiteral("/project-cost-entry"), QStringLiteral("/project-management/project-cost-entry")},
        {QStringLiteral("finance-invoice"), QStringLiteral("/project-management/finance-invoice")},
        {QStringLiteral("/finance-invoice"), QStringLiteral("/project-management/finance-invoice")},
        {QStringLiteral("invoice-apply"), QStringLiteral("/project-management/finance-invoice")},
        {QStringLiteral("/invoice-apply"), QStringLiteral("/project-management/finance-invoice")},
        {QStringLiteral("/finance-management/invoice-apply"),
         QStringLiteral("/project-management/finance-invoice")},
        {QStringLiteral("reimbursement"), QStringLiteral("/project-management/reimbursement")},
        {QStringLiteral("/reimbursement"), QStringLiteral("/project-management/reimbursement")},
        {QStringLiteral("project-payment"), QStringLiteral("/payment-management/project-payment")},
        {QStringLiteral("/project-payment"), QStringLiteral("/payment-management/project-payment")},
        {QStringLiteral("admin-payment"), QStringLiteral("/payment-management/admin-payment")},
        {QStringLiteral("/admin-payment"), QStringLiteral("/payment-management/admin-payment")},
        {QStringLiteral("material-issue"), QStringLiteral("/production-management/material-issue")},
        {QStringLiteral("/material-issue"), QStringLiteral("/production-management/material-issue")},
        {QStringLiteral("inventory-ledger"), QStringLiteral("/production-management/inventory-ledger")},
        {QStringLiteral("/inventory-ledger"), QStringLiteral("/production-management/inventory-ledger")},
        {QStringLiteral("production-report"), QStringLiteral("/finance-management/production-report")},
        {QStringLiteral("/production-report"), QStringLiteral("/finance-management/production-report")},
    };
    return paths;
}

// The keys must equal the alias targets letter for letter, or an alias resolves to a path without
// a code. A code cannot be derived from its path: ".../production-report" gives
// "labor_accounting".
const QHash<QString, QString> &featureCodes()
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("/project-management/project"), QStringLiteral("project_establish")},
        {QStringLiteral("/project-management/project-settlement"), QStringLiteral("project_settlement")},
        {QStringLiteral("/project-management/project-cost-entry"), QStringLiteral("project_cost_entry")},
        {QStringLiteral("/project-management/finance-invoice"), QStringLiteral("invoice_apply")},
        {QStringLiteral("/project-management/reimbursement"), QStringLiteral("expense_apply")},
        {QStringLiteral("/payment-management/project-payment"), QStringLiteral("payment_project")},
        {QStringLiteral("/payment-management/admin-payment"), QStringLiteral("payment_general")},
        {QStringLiteral("/production-management/material-issue"), QStringLiteral("material_issue")},
        {QStringLiteral("/production-management/inventory-ledger"), QStringLiteral("inventory_ledger_page")},
        {QStringLiteral("/finance-management/production-report"), QStringLiteral("labor_accounting")},
    };
    return codes;
}

// Drops the mark and what follows it; text without the mark comes back whole.
QString cutAt(const QString &text, QChar mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

} // namespace

// For example, " project?id=5 " is trimmed and cut to "project", becomes
// "/project-management/project" and gives "project_establish".
std::optional<QString> desktopWarningFeatureForRoute(const QString &route)
{
    QString text = route.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Only a full address with a host is replaced by its path. A bare route such as
    // "/project?id=5" also parses as a URL but has no authority, so it stays as it is and is cut
    // below.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.authority().isEmpty()) {
        text = url.path();
    }
    // Two cuts handle the marks in either order: "/project#a?b" becomes "/project#a" and then
    // "/project".
    text = cutAt(cutAt(text, QLatin1Char('?')), QLatin1Char('#'));
    const QHash<QString, QString> &aliases = canonicalPaths();
    QString path = text;
    // The text is tried as written, then with a leading slash. The second try finds
    // "project-management/settlement", which the table holds only with the slash.
    if (const auto alias = aliases.constFind(text); alias != aliases.cend()) {
        path = *alias;
    } else if (const auto slashed = aliases.constFind(QLatin1Char('/') + text); slashed != aliases.cend()) {
        path = *slashed;
    }
    const QHash<QString, QString> &codes = featureCodes();
    // The match is exact, including case and a trailing slash, so "/project/" finds nothing.
    if (const auto code = codes.constFind(path); code != codes.cend()) {
        return *code;
    }
    return std::nullopt;
}

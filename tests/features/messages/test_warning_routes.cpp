/*
 * Checks how a warning route is turned into a feature key. One function fills a table of routes
 * and expected keys, and the test slot runs once per row, passing the route to
 * desktopWarningFeatureForRoute. An empty expected key stands for a route that must give no result
 * at all.
 */
#include "features/messages/desktop_warning_routes.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

// The way from a warning's route to the business list it concerns.
class TestWarningRoutes final : public QObject
{
    Q_OBJECT

private slots:
    void featureOfRoute_data();
    void featureOfRoute();
};

void TestWarningRoutes::featureOfRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("feature");

    // Every alias, with and without its slash, and every canonical path.
    const QList<QPair<QStringList, QString>> table{
        {{"project", "/project", "/project-management/project"}, "project_establish"},
        {{"project-settlement", "/project-settlement", "/project-management/settlement",
          "/project-management/project-settlement"},
         "project_settlement"},
        {{"project-cost-entry", "/project-cost-entry", "/project-management/project-cost-entry"},
         "project_cost_entry"},
        {{"finance-invoice", "/finance-invoice", "invoice-apply", "/invoice-apply",
          "/finance-management/invoice-apply", "/project-management/finance-invoice"},
         "invoice_apply"},
        {{"reimbursement", "/reimbursement", "/project-management/reimbursement"}, "expense_apply"},
        {{"project-payment", "/project-payment", "/payment-management/project-payment"}, "payment_project"},
        {{"admin-payment", "/admin-payment", "/payment-management/admin-payment"}, "payment_general"},
        {{"material-issue", "/material-issue", "/production-management/material-issue"}, "material_issue"},
        {{"inventory-ledger", "/inventory-ledger", "/production-management/inventory-ledger"},
         "inventory_ledger_page"},
        {{"production-report", "/production-report", "/finance-management/production-report"},
         "labor_accounting"},
    };
    // Each spelling becomes its own row named after the route, so a failure shows which one broke
    // while the other rows still run.
    for (const auto &[routes, feature] : table) {
        for (const QString &route : routes) {
            QTest::newRow(qPrintable(route)) << route << feature;
        }
    }

    // Scheme, host, port, query and fragment all drop away, leaving /project to look up.
    QTest::newRow("full address") << "https://erp.example.com:8443/project?tab=1#top"
                                  << "project_establish";
    QTest::newRow("address of a canonical path") << "http://erp.example.com/payment-management/admin-payment"
                                                 << "payment_general";
    QTest::newRow("query") << "material-issue?id=17"
                           << "material_issue";
    QTest::newRow("fragment") << "/reimbursement#list"
                              << "expense_apply";
    // The question mark after the hash belongs to the fragment. Cutting only at the question mark
    // would leave /reimbursement#a, which is not a listed route.
    QTest::newRow("fragment before query") << "/reimbursement#a?b"
                                           << "expense_apply";
    QTest::newRow("surrounding blanks") << "  /project  "
                                        << "project_establish";
    // A canonical path needs its leading slash: the same text with the slash gives
    // project_establish.
    QTest::newRow("canonical path without slash") << "project-management/project"
                                                  << "";
    // This longer path counts as an alias, so it is found with or without the slash, unlike the
    // canonical path above.
    QTest::newRow("alias path without slash") << "project-management/settlement"
                                              << "project_settlement";
    // Matching is case-sensitive, so /Project does not find what /project finds.
    QTest::newRow("other case") << "/Project"
                                << "";
    // Outer blanks are trimmed, but a trailing slash is not.
    QTest::newRow("trailing slash") << "/project/"
                                    << "";
    QTest::newRow("unknown") << "/system/user"
                             << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("address without path") << "https://erp.example.com"
                                          << "";
    QTest::newRow("address of an unknown path") << "https://erp.example.com/unknown"
                                                << "";
}

void TestWarningRoutes::featureOfRoute()
{
    QFETCH(QString, route);
    QFETCH(QString, feature);
    const std::optional<QString> found = desktopWarningFeatureForRoute(route);
    QCOMPARE(found.value_or(QString()), feature);
    // The comparison above treats a missing result and an empty key alike. This one makes sure
    // that an unknown route gives no value rather than an empty string.
    QCOMPARE(found.has_value(), !feature.isEmpty());
}

APP_TEST_GUILESS_MAIN(TestWarningRoutes)
#include "test_warning_routes.moc"

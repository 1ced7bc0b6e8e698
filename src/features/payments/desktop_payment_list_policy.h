#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// How a payment list shows the approval status in the business domain: whether the status filter,
// column, column setting, sort and detail row are offered, whether the amount total shows the
// service's text or the number with two decimals, and the status codes the filter offers. An av
// user who may enter neither task list sees no approval status, and every query is cleaned of it.
struct DesktopPaymentListPolicy
{
    using Label = QPair<QString, QString>;

    bool showsApprovalStatus = true;
    bool showsSummaryText = false;
    QList<Label> approvalStatusLabels;

    // Approval status shown, the total as a number, "approving" for the approval under way.
    static const DesktopPaymentListPolicy &factory();
    // The total as the service's text, "pending" for the approval under way.
    static DesktopPaymentListPolicy avReadOnly(bool showsApprovalStatus);

    // The query unchanged while the approval status is shown; otherwise without the status filter,
    // and without the sort when it sorts by "approveStatus".
    template <typename Query>
    Query normalize(Query query) const
    {
        if (showsApprovalStatus) {
            return query;
        }
        query.approveStatus.clear();
        if (query.orderByColumn == QLatin1String("approveStatus")) {
            query.orderByColumn.clear();
            query.isAsc.clear();
        }
        return query;
    }

    friend bool operator==(const DesktopPaymentListPolicy &, const DesktopPaymentListPolicy &) = default;
};

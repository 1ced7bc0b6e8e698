#pragma once

#include "core/net/http_types.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// The status filter of the notice list.
enum class WorkNoticeFilter
{
    all,
    pending,
    unread,
    read
};

// The notice type filter.
enum class WorkNoticeTypeFilter
{
    all,
    approval,
    erpWarning,
    workerManagement
};

// The business type of an approval notice, in the order the service receives a selection in.
enum class WorkNoticeBusinessTypeFilter
{
    project,
    projectSettlement,
    invoiceApply,
    projectPayment,
    projectCostEntry,
    receivableReceiptMark,
    adminPayment,
    reimbursement,
    materialIssue,
    productionReport,
    inventoryLedger,
    workerWagePayment,
    workerPerformancePayment,
    reimbursementPayment,
    supplierPayablePayment
};

inline size_t qHash(WorkNoticeBusinessTypeFilter filter, size_t seed = 0)
{
    return ::qHash(int(filter), seed);
}

const QList<WorkNoticeFilter> &allWorkNoticeFilters();
QString workNoticeFilterLabel(WorkNoticeFilter filter);
QueryParameters workNoticeFilterQueryParameters(WorkNoticeFilter filter);

const QList<WorkNoticeTypeFilter> &allWorkNoticeTypeFilters();
QString workNoticeTypeFilterLabel(WorkNoticeTypeFilter filter);
// The notice type sent for the filter; none for `all`.
std::optional<QString> workNoticeTypeFilterValue(WorkNoticeTypeFilter filter);
// {"noticeType": value} when the filter has a value, else nothing.
QueryParameters workNoticeTypeFilterQueryParameters(WorkNoticeTypeFilter filter);

const QList<WorkNoticeBusinessTypeFilter> &allWorkNoticeBusinessTypeFilters();
QString workNoticeBusinessTypeFilterLabel(WorkNoticeBusinessTypeFilter filter);
QString workNoticeBusinessTypeFilterValue(WorkNoticeBusinessTypeFilter filter);
// Nothing for an empty set; else "businessType" with the selected values in declaration order
// (not the order of selection), joined by ",".
QueryParameters workNoticeBusinessTypeQueryParameters(const QSet<WorkNoticeBusinessTypeFilter> &filters);

// The type filter with the business types chosen under it, as the notice page hands them over.
struct WorkNoticeFilterSelection
{
    WorkNoticeTypeFilter typeFilter = WorkNoticeTypeFilter::all;
    QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters;

    friend bool operator==(const WorkNoticeFilterSelection &, const WorkNoticeFilterSelection &) = default;
};

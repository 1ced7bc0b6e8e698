#pragma once

#include "core/base_data/desktop_base_data_query.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>

// One supplier ("供应商") of the factory domain's base data: every field a text, never absent. The
// status is its only switch.
struct DesktopSupplier
{
    // Trimmed when read; a number from the service as its digits; empty for a supplier not yet created.
    QString partnerId;
    // Trimmed when read.
    QString partnerName;
    QString principalName;
    QString contactPhone;
    QString bankName;
    QString bankAccount;
    QString taxNo;
    // "enabled" or "disabled"; empty when not set; another code is kept as it came.
    QString status;
    QString remark;

    // Throws FormatError "供应商缺少 partnerId" or "供应商缺少名称".
    static DesktopSupplier fromJson(const Json &json);
    // "partnerId" (only when not empty, as it is), then the six texts trimmed (sent even when empty),
    // the trimmed status ("enabled" when blank) and the trimmed remark.
    Json toJson() const;
};

// The supplier list's paging, filters and sort. There is no filter on the contact phone.
struct DesktopSupplierQuery : DesktopBaseDataQuery<DesktopSupplierQuery>
{
    QString partnerName;
    QString principalName;
    // Empty (all), "enabled" or "disabled".
    QString status;

    // "partnerName", "principalName", "status".
    static const DesktopListFilterFields<DesktopSupplierQuery> &filterFields();
    // "pageNum", "pageSize", the three filters trimmed unless blank, then "orderByColumn" and "isAsc"
    // as "asc"/"desc" only with a column and a direction.
    QueryParameters toQueryParameters() const;
};

using DesktopSupplierListResult = DesktopListPaging::Page<DesktopSupplier>;

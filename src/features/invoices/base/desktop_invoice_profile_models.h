#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The customer invoice profiles of the base data ("客户开票信息"): the customers and peer companies
// invoices are issued to. Not the profile option of the invoice application form.
namespace invoicebase {

// Every field is text without a format rule; missing values read as empty.
struct DesktopInvoiceProfile
{
    // "customer" or "peer"; other texts are kept and shown as they came.
    QString companyType;
    // Trimmed when read; empty for a profile not yet saved.
    QString profileId;
    // The company name on the invoice (开票抬头); trimmed when read.
    QString invoiceTitle;
    QString customerShortName;
    QString phone;
    QString address;
    QString bankName;
    QString bankAccount;
    QString taxNo;
    // "enabled" or "disabled"; other texts are kept and shown as they came.
    QString status;
    // May hold several lines.
    QString remark;

    // Throws FormatError "客户开票信息缺少 profileId", then "客户开票信息缺少名称" (no invoice title).
    static DesktopInvoiceProfile fromJson(const Json &json);
    // "profileId" (only when not empty, as it is), then the other ten fields as trimmed texts, the
    // status "enabled" when blank; empty fields are sent as empty texts.
    Json toJson() const;
};

// The customer invoice profile list's paging, filters and sort.
struct DesktopInvoiceProfileQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString companyType;
    QString taxNo;
    QString invoiceTitle;
    QString customerShortName;
    QString phone;
    QString status;
    // Empty (unsorted) or a sortable column key.
    QString orderByColumn;
    // "ascending", "descending" or empty.
    QString isAsc;

    // The page number and, where given, the page size, sort column and direction; the filters are
    // copied.
    DesktopInvoiceProfileQuery copyWith(int page, std::optional<int> size = std::nullopt,
                                        std::optional<QString> column = std::nullopt,
                                        std::optional<QString> direction = std::nullopt) const;
    DesktopInvoiceProfileQuery withPage(int page) const;
    DesktopInvoiceProfileQuery withOrderBy(const QString &column, const QString &direction) const;

    // "companyType", "taxNo", "invoiceTitle", "customerShortName", "phone", "status".
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // The trimmed "companyType" and "taxNo" unless blank, "pageNum", "pageSize", the trimmed
    // "invoiceTitle", "customerShortName", "phone" and "status" unless blank, then "orderByColumn" and
    // "isAsc" only with a column and the direction "ascending" or "descending".
    QueryParameters toQueryParameters() const;
};

using DesktopInvoiceProfileListResult = DesktopListPaging::Page<DesktopInvoiceProfile>;

} // namespace invoicebase

#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The invoice items of the base data ("开票项目"): the named items an invoice line refers to. Not the
// item option of the invoice application form.
namespace invoicebase {

struct DesktopInvoiceItem
{
    // Trimmed when read; a number from the service as its digits; empty for an item not yet created.
    QString itemId;
    // Trimmed when read.
    QString itemName;
    // "enabled" or "disabled"; another code is kept and shown as it came.
    QString status;
    QString remark;

    // Throws FormatError "开票项目缺少 itemId" or "开票项目缺少名称".
    static DesktopInvoiceItem fromJson(const Json &json);
    // "itemId" (only when not empty, as it is), then the trimmed name, status ("enabled" when blank)
    // and remark (sent even when empty).
    Json toJson() const;
};

// The invoice item list's paging, filters and sort.
struct DesktopInvoiceItemQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString itemName;
    // Empty (all), "enabled" or "disabled".
    QString status;
    // Empty (no sort), "itemName" or "status".
    QString orderByColumn;
    // Empty, "ascending" or "descending".
    QString isAsc;

    // The page number and, where given, the page size, sort column and direction; the filters are
    // copied.
    DesktopInvoiceItemQuery copyWith(int page, std::optional<int> size = std::nullopt,
                                     std::optional<QString> column = std::nullopt,
                                     std::optional<QString> direction = std::nullopt) const;
    DesktopInvoiceItemQuery withPage(int page) const;
    DesktopInvoiceItemQuery withOrderBy(const QString &column, const QString &direction) const;

    // "itemName", "status".
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", the trimmed "itemName" and "status" unless blank, then "orderByColumn"
    // and "isAsc" only with a column and the direction "ascending" or "descending".
    QueryParameters toQueryParameters() const;
};

using DesktopInvoiceItemListResult = DesktopListPaging::Page<DesktopInvoiceItem>;

} // namespace invoicebase

#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The invoice issuers the base-data page shows and edits: the companies of our own side that issue
// invoices ("开票主体"). Not the issuer option of the invoice application list.
namespace invoicebase {

struct DesktopInvoiceIssuer
{
    // The service's id, trimmed; empty for an issuer not yet created.
    QString issuerId;
    // Trimmed when read; at most 200 characters when saved.
    QString issuerName;
    // "enabled" or "disabled"; another code from the service is kept as it came.
    QString status;
    QString remark;
    // Whether only one issuer is the default is the service's matter.
    bool defaultFlag = false;
    // 0 or more.
    qint64 orderNum = 0;

    // Throws FormatError "开票主体缺少 issuerId", "开票主体缺少名称", "开票主体排序格式异常" (an order
    // that is no whole number of at least 0 within 64 bits) or "默认主体格式异常" (a flag that is no
    // boolean), in that order.
    static DesktopInvoiceIssuer fromJson(const Json &json);
    // "issuerId" (only when not empty), then the trimmed name, status ("enabled" when blank) and
    // remark, the flag as a boolean and the order as an integer.
    Json toJson() const;
};

// The issuer list's paging and filters. The sort fields only satisfy the shared list controller: the
// issuer list has no sort and never sends them.
struct DesktopInvoiceIssuerQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString issuerName;
    QString status;
    QString orderByColumn;
    QString isAsc;

    // The page number and, when given, the page size; the filters are copied.
    DesktopInvoiceIssuerQuery copyWith(int page, std::optional<int> size = std::nullopt) const;
    DesktopInvoiceIssuerQuery withPage(int page) const;
    DesktopInvoiceIssuerQuery withOrderBy(const QString &column, const QString &direction) const;

    // "issuerName", "status".
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", then the trimmed "issuerName" and "status" unless blank.
    QueryParameters toQueryParameters() const;
};

using DesktopInvoiceIssuerListResult = DesktopListPaging::Page<DesktopInvoiceIssuer>;

} // namespace invoicebase

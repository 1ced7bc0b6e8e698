/*
 * Converts invoice issuers between JSON and the form's values, and turns the list query into
 * request parameters. Reading is strict about the id, name, order and default flag, and lenient
 * about status and remark. The query's changing calls return copies, except setFilterValue, which
 * alters the query in place through the same field table that serves the filter keys and reads.
 */
#include "features/invoices/base/desktop_invoice_issuer_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/list/desktop_list_query_fields.h"

namespace invoicebase {

namespace {

// One table backs filterKeys, filterValue and setFilterValue, so a new filter is added here;
// toQueryParameters names its fields separately and needs the addition too.
const DesktopListFilterFields<DesktopInvoiceIssuerQuery> &filterFields()
{
    using Query = DesktopInvoiceIssuerQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("issuerName"), &Query::issuerName},
        {QStringLiteral("status"), &Query::status},
    };
    return fields;
}

qint64 orderOf(const Json &value)
{
    if (value.is_null()) {
        return 0;
    }
    // Read from the text, so 7.0 fails and an order beyond 64 bits never wraps.
    bool ok = false;
    // The whole trimmed text must be a decimal integer: 12 and " 12 " both give 12, while "12a"
    // and -1 raise the FormatError below.
    const qint64 order = JsonText::textOf(value).trimmed().toLongLong(&ok, 10);
    if (!ok || order < 0) {
        throw FormatError(QStringLiteral("开票主体排序格式异常"));
    }
    return order;
}

bool flagOf(const Json &value)
{
    if (value.is_null()) {
        return false;
    }
    // Only a real JSON boolean is taken; 1 or "true" is refused rather than converted.
    if (!value.is_boolean()) {
        throw FormatError(QStringLiteral("默认主体格式异常"));
    }
    return value.get<bool>();
}

} // namespace

DesktopInvoiceIssuer DesktopInvoiceIssuer::fromJson(const Json &json)
{
    DesktopInvoiceIssuer issuer;
    issuer.issuerId =
        DesktopBaseDataApi::requiredText(json, "issuerId", QStringLiteral("开票主体缺少 issuerId"));
    issuer.issuerName =
        DesktopBaseDataApi::requiredText(json, "issuerName", QStringLiteral("开票主体缺少名称"));
    issuer.orderNum = orderOf(Envelope::member(json, "orderNum"));
    issuer.defaultFlag = flagOf(Envelope::member(json, "defaultFlag"));
    issuer.status = JsonText::textOrEmpty(Envelope::member(json, "status"));
    issuer.remark = JsonText::textOrEmpty(Envelope::member(json, "remark"));
    return issuer;
}

Json DesktopInvoiceIssuer::toJson() const
{
    Json json = Json::object();
    // A new issuer has no id yet, so the key is left out altogether.
    if (!issuerId.isEmpty()) {
        json["issuerId"] = JsonText::toStd(issuerId);
    }
    // Blanks around the name and remark are dropped only here, after the form check has measured
    // them as entered.
    json["issuerName"] = JsonText::toStd(issuerName.trimmed());
    json["status"] = JsonText::toStd(DesktopBaseDataApi::writtenStatus(status));
    json["remark"] = JsonText::toStd(remark.trimmed());
    json["defaultFlag"] = defaultFlag;
    json["orderNum"] = orderNum;
    return json;
}

DesktopInvoiceIssuerQuery DesktopInvoiceIssuerQuery::copyWith(int page, std::optional<int> size) const
{
    DesktopInvoiceIssuerQuery query = *this;
    query.pageNum = page;
    // Without a size the current one stays: from page 3 of 10 rows, copyWith(1) keeps 10 and
    // copyWith(1, 50) changes it to 50.
    query.pageSize = size.value_or(pageSize);
    return query;
}

DesktopInvoiceIssuerQuery DesktopInvoiceIssuerQuery::withPage(int page) const
{
    return copyWith(page);
}

DesktopInvoiceIssuerQuery DesktopInvoiceIssuerQuery::withOrderBy(const QString &column,
                                                                 const QString &direction) const
{
    // The order is kept in the copy only; toQueryParameters does not send it.
    DesktopInvoiceIssuerQuery query = *this;
    query.orderByColumn = column;
    query.isAsc = direction;
    return query;
}

QStringList DesktopInvoiceIssuerQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopInvoiceIssuerQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopInvoiceIssuerQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

QueryParameters DesktopInvoiceIssuerQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "issuerName", issuerName);
    appendTrimmedListParameter(parameters, "status", status);
    return parameters;
}

} // namespace invoicebase

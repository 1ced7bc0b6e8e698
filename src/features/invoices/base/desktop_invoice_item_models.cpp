/*
 * Converts invoice items from and to the service's JSON and turns the list query into request
 * parameters. Queries are changed by copying: withPage and withOrderBy both go through copyWith
 * and leave the original alone. Filters are reached by key through one static table of member
 * pointers.
 */
#include "features/invoices/base/desktop_invoice_item_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/list/desktop_list_query_fields.h"

namespace invoicebase {

namespace {

// The table serves only access by key. toQueryParameters() names its filters itself, so a new
// filter needs an entry in both places.
const DesktopListFilterFields<DesktopInvoiceItemQuery> &itemFilterFields()
{
    using Query = DesktopInvoiceItemQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("itemName"), &Query::itemName},
        {QStringLiteral("status"), &Query::status},
    };
    return fields;
}

} // namespace

// The id is checked before the name, so a record lacking both reports the missing id. Status and
// remark may be absent and then stay empty.
DesktopInvoiceItem DesktopInvoiceItem::fromJson(const Json &json)
{
    DesktopInvoiceItem item;
    item.itemId = DesktopBaseDataApi::requiredText(json, "itemId", QStringLiteral("开票项目缺少 itemId"));
    item.itemName = DesktopBaseDataApi::requiredText(json, "itemName", QStringLiteral("开票项目缺少名称"));
    item.status = JsonText::textOrEmpty(Envelope::member(json, "status"));
    item.remark = JsonText::textOrEmpty(Envelope::member(json, "remark"));
    return item;
}

Json DesktopInvoiceItem::toJson() const
{
    Json json = Json::object();
    // A new item has no id yet, so the key is left out instead of being sent empty.
    if (!itemId.isEmpty()) {
        json["itemId"] = JsonText::toStd(itemId);
    }
    json["itemName"] = JsonText::toStd(itemName.trimmed());
    json["status"] = JsonText::toStd(DesktopBaseDataApi::writtenStatus(status));
    json["remark"] = JsonText::toStd(remark.trimmed());
    return json;
}

// An absent optional keeps the present value, while an empty string is a value and replaces it.
// From page 3 with size 20, copyWith(1) gives page 1, size 20 and the same sort; withOrderBy with
// two empty strings clears the sort.
DesktopInvoiceItemQuery DesktopInvoiceItemQuery::copyWith(int page, std::optional<int> size,
                                                          std::optional<QString> column,
                                                          std::optional<QString> direction) const
{
    DesktopInvoiceItemQuery query = *this;
    query.pageNum = page;
    query.pageSize = size.value_or(pageSize);
    query.orderByColumn = column.value_or(orderByColumn);
    query.isAsc = direction.value_or(isAsc);
    return query;
}

DesktopInvoiceItemQuery DesktopInvoiceItemQuery::withPage(int page) const
{
    return copyWith(page);
}

DesktopInvoiceItemQuery DesktopInvoiceItemQuery::withOrderBy(const QString &column,
                                                             const QString &direction) const
{
    // Keeps the current page number: sorting on page 3 stays on page 3 unless the caller also uses
    // withPage(1).
    return copyWith(pageNum, std::nullopt, column, direction);
}

QStringList DesktopInvoiceItemQuery::filterKeys()
{
    return itemFilterFields().keys();
}

QString DesktopInvoiceItemQuery::filterValue(const QString &key) const
{
    return itemFilterFields().value(*this, key);
}

void DesktopInvoiceItemQuery::setFilterValue(const QString &key, const QString &value)
{
    itemFilterFields().set(*this, key, value);
}

QueryParameters DesktopInvoiceItemQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "itemName", itemName);
    appendTrimmedListParameter(parameters, "status", status);
    DesktopBaseDataApi::appendSort(parameters, orderByColumn, isAsc);
    return parameters;
}

} // namespace invoicebase

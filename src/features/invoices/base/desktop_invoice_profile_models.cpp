/*
 * Maps customer invoice profiles between the service's JSON and the struct, and carries the list's
 * paging, filters and sort into request parameters. Reading insists on the id and the invoice
 * title and lets the other fields be empty; writing trims what the user typed. Query changes
 * return a new query made by copyWith, so one already in use is never altered.
 */
#include "features/invoices/base/desktop_invoice_profile_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/list/desktop_list_query_fields.h"

namespace invoicebase {

namespace {

// Six of the query's fields can be reached by key; paging and sort are not among them and change
// only through the copying methods. The order here is the order filterKeys() returns.
const DesktopListFilterFields<DesktopInvoiceProfileQuery> &profileFilterFields()
{
    using Query = DesktopInvoiceProfileQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("companyType"), &Query::companyType},
        {QStringLiteral("taxNo"), &Query::taxNo},
        {QStringLiteral("invoiceTitle"), &Query::invoiceTitle},
        {QStringLiteral("customerShortName"), &Query::customerShortName},
        {QStringLiteral("phone"), &Query::phone},
        {QStringLiteral("status"), &Query::status},
    };
    return fields;
}

// Reads an optional field: a missing one becomes empty text and raises no error.
QString textAt(const Json &json, const char *key)
{
    return JsonText::textOrEmpty(Envelope::member(json, key));
}

} // namespace

// Stops at the first missing mandatory field, the id before the title, so no half-filled profile
// is returned.
DesktopInvoiceProfile DesktopInvoiceProfile::fromJson(const Json &json)
{
    DesktopInvoiceProfile profile;
    profile.profileId =
        DesktopBaseDataApi::requiredText(json, "profileId", QStringLiteral("客户开票信息缺少 profileId"));
    profile.invoiceTitle =
        DesktopBaseDataApi::requiredText(json, "invoiceTitle", QStringLiteral("客户开票信息缺少名称"));
    profile.companyType = textAt(json, "companyType");
    profile.customerShortName = textAt(json, "customerShortName");
    profile.phone = textAt(json, "phone");
    profile.address = textAt(json, "address");
    profile.bankName = textAt(json, "bankName");
    profile.bankAccount = textAt(json, "bankAccount");
    profile.taxNo = textAt(json, "taxNo");
    profile.status = textAt(json, "status");
    profile.remark = textAt(json, "remark");
    return profile;
}

// Every field but the id is written even when empty, so clearing a phone number in the form sends
// an empty text and not a missing key. Tax and account numbers go out as text, so "0012" keeps its
// zeros.
Json DesktopInvoiceProfile::toJson() const
{
    Json json = Json::object();
    // Left out for a new profile, which has no id until the service creates one.
    if (!profileId.isEmpty()) {
        json["profileId"] = JsonText::toStd(profileId);
    }
    json["companyType"] = JsonText::toStd(companyType.trimmed());
    json["invoiceTitle"] = JsonText::toStd(invoiceTitle.trimmed());
    json["customerShortName"] = JsonText::toStd(customerShortName.trimmed());
    json["phone"] = JsonText::toStd(phone.trimmed());
    json["address"] = JsonText::toStd(address.trimmed());
    json["bankName"] = JsonText::toStd(bankName.trimmed());
    json["bankAccount"] = JsonText::toStd(bankAccount.trimmed());
    json["taxNo"] = JsonText::toStd(taxNo.trimmed());
    // The one field not simply trimmed: a blank status is written as "enabled".
    json["status"] = JsonText::toStd(DesktopBaseDataApi::writtenStatus(status));
    json["remark"] = JsonText::toStd(remark.trimmed());
    return json;
}

// Starts from a full copy, so filters carry over without being named and a newly added filter
// needs no change here. Size, column and direction fall back to this query's own values when not
// given: with size 50, copyWith(2) asks for page 2 of 50 rows.
DesktopInvoiceProfileQuery DesktopInvoiceProfileQuery::copyWith(int page, std::optional<int> size,
                                                                std::optional<QString> column,
                                                                std::optional<QString> direction) const
{
    DesktopInvoiceProfileQuery query = *this;
    query.pageNum = page;
    query.pageSize = size.value_or(pageSize);
    query.orderByColumn = column.value_or(orderByColumn);
    query.isAsc = direction.value_or(isAsc);
    return query;
}

DesktopInvoiceProfileQuery DesktopInvoiceProfileQuery::withPage(int page) const
{
    return copyWith(page);
}

// Passes both values even when empty, which removes an earlier sort. The page number stays the
// same.
DesktopInvoiceProfileQuery DesktopInvoiceProfileQuery::withOrderBy(const QString &column,
                                                                   const QString &direction) const
{
    return copyWith(pageNum, std::nullopt, column, direction);
}

QStringList DesktopInvoiceProfileQuery::filterKeys()
{
    return profileFilterFields().keys();
}

QString DesktopInvoiceProfileQuery::filterValue(const QString &key) const
{
    return profileFilterFields().value(*this, key);
}

void DesktopInvoiceProfileQuery::setFilterValue(const QString &key, const QString &value)
{
    profileFilterFields().set(*this, key, value);
}

// Each filter is appended by name and not taken from profileFilterFields(), so a filter added only
// to that table could be set but would not be sent. A filter of only spaces is dropped.
QueryParameters DesktopInvoiceProfileQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendTrimmedListParameter(parameters, "companyType", companyType);
    appendTrimmedListParameter(parameters, "taxNo", taxNo);
    // Paging comes after the company type and tax number here, unlike in the item query, where it
    // comes first.
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "invoiceTitle", invoiceTitle);
    appendTrimmedListParameter(parameters, "customerShortName", customerShortName);
    appendTrimmedListParameter(parameters, "phone", phone);
    appendTrimmedListParameter(parameters, "status", status);
    DesktopBaseDataApi::appendSort(parameters, orderByColumn, isAsc);
    return parameters;
}

} // namespace invoicebase

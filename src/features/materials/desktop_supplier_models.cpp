/*
 * Converts suppliers between JSON and text fields and maps the list query to request parameters.
 * Reading insists on the id and the name and takes the other fields as they come; writing trims
 * the texts, so spaces typed around a value are not sent. The filter table is built once and
 * serves every query object.
 */
#include "features/materials/desktop_supplier_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"

DesktopSupplier DesktopSupplier::fromJson(const Json &json)
{
    // Captures the JSON by reference, which is fine because the lambda does not outlive this call.
    const auto text = [&json](const char *key) { return JsonText::textOrEmpty(Envelope::member(json, key)); };
    DesktopSupplier supplier;
    supplier.partnerId =
        DesktopBaseDataApi::requiredText(json, "partnerId", QStringLiteral("供应商缺少 partnerId"));
    supplier.partnerName =
        DesktopBaseDataApi::requiredText(json, "partnerName", QStringLiteral("供应商缺少名称"));
    supplier.principalName = text("principalName");
    supplier.contactPhone = text("contactPhone");
    supplier.bankName = text("bankName");
    supplier.bankAccount = text("bankAccount");
    supplier.taxNo = text("taxNo");
    supplier.status = text("status");
    supplier.remark = text("remark");
    return supplier;
}

Json DesktopSupplier::toJson() const
{
    Json json = Json::object();
    // The id is absent for a new supplier and present for an existing one; create and update use
    // the same path.
    if (!partnerId.isEmpty()) {
        json["partnerId"] = JsonText::toStd(partnerId);
    }
    json["partnerName"] = JsonText::toStd(partnerName.trimmed());
    // The optional texts are written even when empty, so a field cleared in the form is sent as
    // cleared and not left out.
    json["principalName"] = JsonText::toStd(principalName.trimmed());
    json["contactPhone"] = JsonText::toStd(contactPhone.trimmed());
    json["bankName"] = JsonText::toStd(bankName.trimmed());
    json["bankAccount"] = JsonText::toStd(bankAccount.trimmed());
    json["taxNo"] = JsonText::toStd(taxNo.trimmed());
    // Unlike a material's status, which is written as it is, this one goes through writtenStatus.
    json["status"] = JsonText::toStd(DesktopBaseDataApi::writtenStatus(status));
    json["remark"] = JsonText::toStd(remark.trimmed());
    return json;
}

const DesktopListFilterFields<DesktopSupplierQuery> &DesktopSupplierQuery::filterFields()
{
    using Query = DesktopSupplierQuery;
    // Asks for the shortened sort words, so the direction is written differently from the material
    // standard query.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>({{QStringLiteral("partnerName"), &Query::partnerName},
                                        {QStringLiteral("principalName"), &Query::principalName},
                                        {QStringLiteral("status"), &Query::status}})
            .sortedBy(DesktopBaseDataApi::sortIn(DesktopBaseDataApi::SortWords::shortened));
    return fields;
}

QueryParameters DesktopSupplierQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}

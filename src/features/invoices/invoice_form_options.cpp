/*
 * Builds the option records of the invoice form, which are dictionary entries, profiles, issuers,
 * items and projects, from JSON objects. Each fromJson is independent of the others: it wraps the
 * map in a JsonFields reader, fills a fresh record and returns it by value. Ids go through
 * readStringId, while other texts are read either as plain text or as an optional.
 */
#include "features/invoices/invoice_form_options.h"

#include "core/api_response.h"
#include "core/json_fields.h"

namespace invoiceform {

namespace {

// The first of the two keys that holds a value.
QString textOfEither(const JsonFields &fields, const char *key, const char *fallbackKey)
{
    // The fallback text is read in any case, as an argument of value_or, but is used only when the
    // first key yields no value. With "dictValue" as "a" and "value" as "b" the result is "a".
    return fields.optionalText(key).value_or(fields.text(fallbackKey));
}

} // namespace

DictOption DictOption::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DictOption option;
    option.value = textOfEither(fields, "dictValue", "value");
    option.label = textOfEither(fields, "dictLabel", "label");
    return option;
}

InvoiceProfileVo InvoiceProfileVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceProfileVo profile;
    profile.profileId = readStringId(fields.value("profileId"));
    profile.invoiceTitle = fields.text("invoiceTitle");
    // These stay optional rather than becoming empty text, and the defaulted operator== tells the
    // two apart: a profile without a tax number differs from one whose tax number is "".
    profile.customerShortName = fields.optionalText("customerShortName");
    profile.taxNo = fields.optionalText("taxNo");
    profile.bankName = fields.optionalText("bankName");
    profile.bankAccount = fields.optionalText("bankAccount");
    profile.phone = fields.optionalText("phone");
    return profile;
}

InvoiceIssuerVo InvoiceIssuerVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceIssuerVo issuer;
    issuer.issuerId = readStringId(fields.value("issuerId"));
    issuer.issuerName = fields.text("issuerName");
    return issuer;
}

InvoiceItemVo InvoiceItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceItemVo item;
    item.itemId = readStringId(fields.value("itemId"));
    item.itemName = fields.text("itemName");
    return item;
}

InvoiceProjectVo InvoiceProjectVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceProjectVo project;
    project.projectId = readStringId(fields.value("projectId"));
    project.projectNo = fields.text("projectNo");
    project.projectName = fields.text("projectName");
    project.clientName = fields.optionalText("clientName");
    project.clientPrincipal = fields.optionalText("clientPrincipal");
    project.projectManagerName = fields.optionalText("projectManagerName");
    project.finalReceivableAmount = fields.optionalText("finalReceivableAmount");
    return project;
}

} // namespace invoiceform

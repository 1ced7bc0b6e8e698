/*
 * Turns one supplier selector row into a SupplierVo: the row's "partner" keys fill the supplier
 * fields, and missing bank details stay absent.
 */
#include "features/payments/supplier_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

SupplierVo SupplierVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    SupplierVo supplier;
    supplier.supplierId = readStringId(fields.value("partnerId"));
    supplier.supplierName = fields.text("partnerName");
    supplier.bankName = fields.optionalText("bankName");
    supplier.bankAccount = fields.optionalText("bankAccount");
    return supplier;
}

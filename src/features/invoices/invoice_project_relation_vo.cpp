/*
 * Reads one related project of an invoice application from JSON; the id alone is optional, so a
 * relation without one is still returned with its name texts and callers must check the id before
 * using it.
 */
#include "features/invoices/invoice_project_relation_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

InvoiceProjectRelationVo InvoiceProjectRelationVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceProjectRelationVo relation;
    relation.projectId = readOptionalStringId(fields.value("projectId"));
    relation.projectNameSnapshot = fields.text("projectNameSnapshot");
    relation.clientNameSnapshot = fields.text("clientNameSnapshot");
    relation.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    relation.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    return relation;
}

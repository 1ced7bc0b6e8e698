/*
 * Turns the JSON of a project into the list's row, the detail and the av edit record. The list row
 * comes from one template that runs over three sources: a JSON tree, the texts of a streamed row,
 * and a recorder that only notes which keys are asked for. The av record is read apart from it and
 * strictly, key by key, since an edit form must not start from values of the wrong type. Both
 * readings throw a FormatError when the project has no projectId.
 */
#include "features/projects/desktop_project_record.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/json_row_stream.h"

namespace {

// Identities may be texts or integers; a blank one counts as absent.
std::optional<QString> strictIdentity(const JsonFields &fields, const char *key)
{
    const Json &value = fields.value(key);
    if (value.is_null()) {
        return std::nullopt;
    }
    // Integer 12 goes on and is read as text, while 12.5, a boolean, an array or an object is
    // refused under its key.
    if (!value.is_string() && !value.is_number_integer() && !value.is_number_unsigned()) {
        fields.fail(key);
    }
    QString text = JsonText::textOf(value).trimmed();
    // Blank becomes absent here because companyReferenceState() tests only whether an id is there:
    // a "  " kept as text would count as a named company.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// One reading for both sources (a tree's JsonFields, a streamed row's JsonRowTexts), so that the
// two cannot differ.
template <typename Fields>
DesktopProjectListRow projectListRowOf(const Fields &fields)
{
    DesktopProjectListRow row;
    // The id is read first and is the one field this function trims, so a row without an id fails
    // before its other fields are read.
    row.projectId = fields.text("projectId").trimmed();
    if (row.projectId.isEmpty()) {
        throw FormatError(QStringLiteral("项目列表行缺少 projectId"));
    }
    row.projectName = fields.text("projectName");
    row.clientName = fields.text("clientName");
    row.clientProfileId = fields.text("clientProfileId");
    row.peerProfileId = fields.text("peerProfileId");
    row.peerName = fields.text("peerName");
    row.clientPrincipal = fields.text("clientPrincipal");
    row.projectManagerName = fields.text("projectManagerName");
    row.laborCost = fields.text("laborCost");
    row.materialCost = fields.text("materialCost");
    row.paymentAmount = fields.text("paymentAmount");
    row.reimbursementAmount = fields.text("reimbursementAmount");
    row.establishDate = fields.text("establishDate");
    row.initialProjectAmount = fields.text("initialProjectAmount");
    row.entryDate = fields.text("entryDate");
    row.exitDate = fields.nonEmptyText("exitDate");
    row.contractFinalPaymentTime = fields.nonEmptyText("contractFinalPaymentTime");
    row.projectStatus = fields.text("projectStatus");
    row.approveStatus = fields.text("approveStatus");
    row.attachmentUrl = fields.text("attachmentUrl");
    row.finalReceivableAmount = fields.text("finalReceivableAmount");
    row.totalCostAmount = fields.text("totalCostAmount");
    row.profitAmount = fields.text("profitAmount");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.receiptStatus = fields.text("receiptStatus");
    row.remark = fields.nonEmptyText("remark");
    return row;
}

// The keys a reading asks for, in its order: the keys a streamed row is read under, taken from the
// reading itself so that no list of them can drift from it.
struct ProjectRowKeys
{
    // Mutable because projectListRowOf takes its source by const reference, yet asking for a key
    // has to append it.
    mutable std::vector<std::string_view> keys;

    QString text(const char *key) const
    {
        // The views point into the string literals of projectListRowOf, which live as long as the
        // program, so they outlast this recorder.
        keys.emplace_back(key);
        // Never blank, so a reading that refuses a blank identity asks for every key.
        return QStringLiteral("-");
    }
    std::optional<QString> nonEmptyText(const char *key) const { return text(key); }
};

} // namespace

DesktopProjectListRow DesktopProjectListRow::fromJson(const Json &map)
{
    return projectListRowOf(JsonFields(map));
}

DesktopProjectListRow DesktopProjectListRow::fromTexts(const JsonRowTexts &texts)
{
    return projectListRowOf(texts);
}

std::vector<std::string_view> DesktopProjectListRow::textKeys()
{
    // Worked out on the first call and kept; each caller gets its own copy of the list.
    static const std::vector<std::string_view> keys = [] {
        ProjectRowKeys asked;
        // The row of "-" texts is thrown away; only the order of the calls matters, projectId
        // first and remark last.
        projectListRowOf(asked);
        return asked.keys;
    }();
    return keys;
}

DesktopProjectDetail DesktopProjectDetail::fromJson(const Json &map)
{
    return DesktopProjectDetail{DesktopProjectListRow::fromJson(map)};
}

AvProjectRecord AvProjectRecord::fromJson(const Json &map)
{
    // Keys are read in a fixed order so that the first failing key decides the message.
    const JsonFields fields(map, QStringLiteral("AV 项目 %1 格式异常"));
    AvProjectRecord record;
    std::optional<QString> projectId = strictIdentity(fields, "projectId");
    if (!projectId) {
        throw FormatError(QStringLiteral("AV 项目缺少 projectId"));
    }
    record.projectId = *projectId;
    record.clientProfileId = strictIdentity(fields, "clientProfileId");
    record.peerProfileId = strictIdentity(fields, "peerProfileId");
    record.projectManagerId = strictIdentity(fields, "projectManagerId");
    // Read for its type alone: a flowInstanceId of the wrong type refuses the project although the
    // record does not keep it. The same goes for projectNo, the loop below and createTime.
    strictIdentity(fields, "flowInstanceId");
    fields.strictText("projectNo", true);
    record.projectName = fields.strictText("projectName", true);
    record.clientName = fields.strictText("clientName", true);
    record.clientPrincipal = fields.strictText("clientPrincipal", true);
    record.peerName = fields.strictText("peerName", true);
    record.projectManagerName = fields.strictText("projectManagerName", true);
    record.establishDate = fields.strictText("establishDate", true);
    record.entryDate = fields.strictText("entryDate", true);
    record.exitDate = fields.strictText("exitDate", true);
    record.contractFinalPaymentTime = fields.strictText("contractFinalPaymentTime", true);
    record.initialProjectAmount = fields.strictText("initialProjectAmount", true);
    for (const char *checked : {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount",
                                "costEntryAmount", "finalReceivableAmount", "totalCostAmount", "profitAmount",
                                "projectStatus", "approveStatus", "invoiceStatus", "receiptStatus"}) {
        fields.strictText(checked, true);
    }
    record.attachmentUrl = fields.strictText("attachmentUrl", true);
    record.remark = fields.strictText("remark", true);
    fields.strictText("createTime", true);
    return record;
}

// The test for both ids has to come first, otherwise a project naming a customer and a peer would
// pass as a customer.
AvProjectCompanyReferenceState AvProjectRecord::companyReferenceState() const
{
    if (clientProfileId && peerProfileId) {
        return AvProjectCompanyReferenceState::conflicting;
    }
    if (clientProfileId) {
        return AvProjectCompanyReferenceState::customer;
    }
    if (peerProfileId) {
        return AvProjectCompanyReferenceState::peer;
    }
    return AvProjectCompanyReferenceState::missing;
}

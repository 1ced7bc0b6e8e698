#include "features/projects/desktop_project_record.h"

#include "core/errors.h"

namespace {

const Json &valueAt(const Json &map, const char *key)
{
    static const Json absent;
    if (!map.is_object()) {
        return absent;
    }
    const auto it = map.find(key);
    return it == map.end() ? absent : *it;
}

QString lenientText(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    return value.is_null() ? QString() : JsonText::textOf(value);
}

std::optional<QString> lenientOptionalText(const Json &map, const char *key)
{
    QString text = lenientText(map, key);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

FormatError avFormatError(const char *key)
{
    return FormatError(QStringLiteral("AV 项目 %1 格式异常").arg(QLatin1String(key)));
}

// Identities may be texts or integers; a blank one counts as absent.
std::optional<QString> strictIdentity(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number_integer() && !value.is_number_unsigned()) {
        throw avFormatError(key);
    }
    QString text = JsonText::textOf(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> strictText(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number()) {
        throw avFormatError(key);
    }
    return JsonText::textOf(value);
}

} // namespace

DesktopProjectListRow DesktopProjectListRow::fromJson(const Json &map)
{
    DesktopProjectListRow row;
    row.projectId = lenientText(map, "projectId").trimmed();
    if (row.projectId.isEmpty()) {
        throw FormatError(QStringLiteral("项目列表行缺少 projectId"));
    }
    row.projectName = lenientText(map, "projectName");
    row.clientName = lenientText(map, "clientName");
    row.clientProfileId = lenientText(map, "clientProfileId");
    row.peerProfileId = lenientText(map, "peerProfileId");
    row.peerName = lenientText(map, "peerName");
    row.clientPrincipal = lenientText(map, "clientPrincipal");
    row.projectManagerName = lenientText(map, "projectManagerName");
    row.laborCost = lenientText(map, "laborCost");
    row.materialCost = lenientText(map, "materialCost");
    row.paymentAmount = lenientText(map, "paymentAmount");
    row.reimbursementAmount = lenientText(map, "reimbursementAmount");
    row.establishDate = lenientText(map, "establishDate");
    row.initialProjectAmount = lenientText(map, "initialProjectAmount");
    row.entryDate = lenientText(map, "entryDate");
    row.exitDate = lenientOptionalText(map, "exitDate");
    row.contractFinalPaymentTime = lenientOptionalText(map, "contractFinalPaymentTime");
    row.projectStatus = lenientText(map, "projectStatus");
    row.approveStatus = lenientText(map, "approveStatus");
    row.attachmentUrl = lenientText(map, "attachmentUrl");
    row.finalReceivableAmount = lenientText(map, "finalReceivableAmount");
    row.totalCostAmount = lenientText(map, "totalCostAmount");
    row.profitAmount = lenientText(map, "profitAmount");
    row.invoiceStatus = lenientText(map, "invoiceStatus");
    row.receiptStatus = lenientText(map, "receiptStatus");
    row.remark = lenientOptionalText(map, "remark");
    return row;
}

DesktopProjectDetail DesktopProjectDetail::fromJson(const Json &map)
{
    return DesktopProjectDetail{DesktopProjectListRow::fromJson(map)};
}

AvProjectRecord AvProjectRecord::fromJson(const Json &map)
{
    // Keys are read in a fixed order so that the first failing key decides the message.
    AvProjectRecord record;
    std::optional<QString> projectId = strictIdentity(map, "projectId");
    if (!projectId) {
        throw FormatError(QStringLiteral("AV 项目缺少 projectId"));
    }
    record.projectId = *projectId;
    record.clientProfileId = strictIdentity(map, "clientProfileId");
    record.peerProfileId = strictIdentity(map, "peerProfileId");
    record.projectManagerId = strictIdentity(map, "projectManagerId");
    strictIdentity(map, "flowInstanceId");
    strictText(map, "projectNo");
    record.projectName = strictText(map, "projectName");
    record.clientName = strictText(map, "clientName");
    record.clientPrincipal = strictText(map, "clientPrincipal");
    record.peerName = strictText(map, "peerName");
    record.projectManagerName = strictText(map, "projectManagerName");
    record.establishDate = strictText(map, "establishDate");
    record.entryDate = strictText(map, "entryDate");
    record.exitDate = strictText(map, "exitDate");
    record.contractFinalPaymentTime = strictText(map, "contractFinalPaymentTime");
    record.initialProjectAmount = strictText(map, "initialProjectAmount");
    for (const char *checked : {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount",
                                "costEntryAmount", "finalReceivableAmount", "totalCostAmount", "profitAmount",
                                "projectStatus", "approveStatus", "invoiceStatus", "receiptStatus"}) {
        strictText(map, checked);
    }
    record.attachmentUrl = strictText(map, "attachmentUrl");
    record.remark = strictText(map, "remark");
    strictText(map, "createTime");
    return record;
}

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

/*
 * Turns a warehouse-out or warehouse-in application into the detail shown within the approvals.
 * `fetch` awaits the stored application, then its three dictionaries, and packs both into one data
 * object. `present` builds titles, sections and the line table from that object alone, without
 * further reads. The operation type steers both the label shown and whether the table gets its
 * returnable column. A static registration at the end ties the pair to the material issue business
 * type.
 */
#include "features/material_issues/material_issue_business_detail_provider.h"

#include "core/money_amount.h"
#include "core/number_rule.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace Rules = BusinessDetailRules;

namespace {

// Only a warehouse-in line tells how much may still go back.
BusinessDetailTablePresentation lineTable(const QList<MaterialIssueItem> &lines, bool inbound)
{
    // Columns and row cells are matched by position, so both must grow in the same order: seven
    // for warehouse-out, eight for warehouse-in with the returnable quantity fifth.
    BusinessDetailTablePresentation table;
    table.title = QStringLiteral("物料明细");
    table.columns = {{QStringLiteral("物料名称"), 100},
                     {QStringLiteral("物料类型"), 75},
                     {QStringLiteral("单位"), 50},
                     {QStringLiteral("数量"), 60}};
    if (inbound) {
        table.columns.append({QStringLiteral("可回库数量"), 85});
    }
    table.columns.append(
        {{QStringLiteral("单价"), 70}, {QStringLiteral("金额"), 70}, {QStringLiteral("备注"), 100}});
    for (const MaterialIssueItem &line : lines) {
        // The type label may be empty text and so goes through `orDash`; the unit is absent rather
        // than empty when the service sends none, so a plain fallback is enough.
        QStringList row = {line.materialName, Rules::orDash(line.materialTypeLabel()),
                           line.unitName.value_or(QStringLiteral("-")),
                           NumberRule::displayQuantity(line.quantity)};
        // The cell is added even when the line carries no such quantity; without it the price
        // would slide under the returnable heading.
        if (inbound) {
            row.append(
                Rules::orDash(NumberRule::displayQuantity(line.availableReturnQuantity.value_or(QString()))));
        }
        row.append({MoneyAmount::displayText(line.unitPrice), MoneyAmount::displayText(line.totalAmount),
                    Rules::orDash(line.remark.value_or(QString()))});
        table.rows.append(row);
    }
    return table;
}

} // namespace

QCoro::Task<MaterialIssueBusinessDetailData>
MaterialIssueBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId)
{
    // Awaited before the dictionaries are asked for, so a failed application read ends the fetch
    // here.
    const Json map = co_await api.getMaterialApplicationDetail(std::move(businessId));
    MaterialIssueBusinessDetailData data;
    data.application = MaterialIssueDetailVo::fromJson(map);

    Rules::DictionaryReads dictionaries(
        readDictionary, {"erp_bill_status", "erp_approve_status", "erp_material_operation_type"});
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    // The indexes follow the order of the codes listed above; a code inserted there shifts them.
    data.billStatusItems = items[0];
    data.approveStatusItems = items[1];
    data.operationTypeItems = items[2];
    co_return data;
}

BusinessDetailPresentation MaterialIssueBusinessDetail::present(const Data &data)
{
    const MaterialIssueDetailVo &application = data.application;

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("出入库申请详情");
    presentation.subtitle = application.projectNameSnapshot;
    presentation.operationType = application.operationType;

    // Fields appear in the order they are appended: the applicant, the project's fields that have
    // a value, then operation type, department, amount and time.
    BusinessDetailSectionPresentation issue{
        QStringLiteral("出入库信息"), {Rules::plain(QStringLiteral("申请人"), application.createByName)}};
    // An application without a project leaves the project's fields out rather than blank.
    const auto addProjectField = [&issue](const char *label, const QString &value) {
        // A value of blanks alone counts as missing, but one that is shown keeps its own spacing.
        if (!value.trimmed().isEmpty()) {
            issue.fields.append(Rules::plain(QString::fromUtf8(label), value));
        }
    };
    addProjectField("项目名称", application.projectNameSnapshot);
    addProjectField("客户名称", application.clientNameSnapshot);
    addProjectField("客户负责人", application.clientPrincipalSnapshot);
    addProjectField("项目经理", application.projectManagerNameSnapshot);
    issue.fields.append({Rules::plain(QStringLiteral("操作类型"),
                                      Rules::label(data.operationTypeItems, application.operationType)),
                         Rules::plain(QStringLiteral("部门"), application.deptName),
                         Rules::amount(QStringLiteral("总金额"), application.totalAmount),
                         Rules::plain(QStringLiteral("申请时间"), Rules::dateTime(application.createTime))});
    presentation.sections.append(issue);
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("单据状态"), Rules::label(data.billStatusItems, application.status)),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(application.approveStatus, data.approveStatusItems))}});
    // Trimmed first, so a remark of blanks alone gives no section.
    const QString remark = application.remark.trimmed();
    if (!remark.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("其他信息"), {Rules::plain(QStringLiteral("备注"), remark)}});
    }
    // Without lines there is no table at all, not even its headings. Any operation type other than
    // "inbound" gets the table without the returnable column.
    if (!application.items.isEmpty()) {
        presentation.tables.append(
            lineTable(application.items, application.operationType == QLatin1String("inbound")));
    }
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto materialIssueDetailRegistration =
    TodoBusinessDetailRegistration::of<MaterialIssueBusinessDetail>({AppBusinessType::materialIssue});

} // namespace

/*
 * Loads a project settlement for the approvals' detail view and lays it out as titled sections and
 * attachments. The work has two stages: fetch does the reading and gathers the record, its files
 * and the dictionary items into one data object, and present builds the view from that object
 * without any further reads. The registration at the end ties the class to its business type when
 * the library loads, so the directory can find it without a direct call. Empty optional parts,
 * such as the bonus allocation and the remark, are left out rather than shown blank.
 */
#include "features/settlements/project_settlement_business_detail_provider.h"

#include "core/decimal.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/settlements/format_ratio_percent_text.h"

#include <QtCore/QStringList>

#include <optional>

namespace Rules = BusinessDetailRules;

namespace {

// A plain decimal text ("0.15", "-0.5", "15"); exponents and other forms are no number here.
std::optional<Decimal> plainNumber(const QString &text)
{
    // Tested before parsing, so a text such as "1e-2" does not reach Decimal::parse and
    // percentText treats it like any other text that is no number.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return Decimal::parse(text);
}

// The bonus rate: a fraction becomes its percentage, anything else is taken as a percentage already.
QString percentText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A blank rate stays blank instead of becoming a lone percent sign, and "15%" is returned as
    // it is rather than as "15%%".
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('%'))) {
        return trimmed;
    }
    const std::optional<Decimal> number = plainNumber(trimmed);
    // The bound is inclusive and ignores the sign: "0.15", "-0.5" and "1" count as fractions, so
    // "1" means the whole, not one percent. "15" is above the bound and falls through to become
    // "15%". A percentage of one or less therefore has to arrive with its sign already on it.
    if (number && number->abs() <= Decimal(1)) {
        return formatRatioPercentText(*number);
    }
    return trimmed + QLatin1Char('%');
}

// Joins the bonus lines into one text. A user "A" in department "B" with amount "100" gives "A / B
// 100", and entries are separated by a full-width semicolon. No usable lines give an empty text,
// which present relies on to drop the section.
QString bonusAllocationText(const QList<ProjectSettlementBonusDetailVo> &lines)
{
    QStringList entries;
    for (const ProjectSettlementBonusDetailVo &line : lines) {
        // A department alone does not make an entry; it takes a user name or an amount.
        if (line.userName.isEmpty() && line.bonusAmount.isEmpty()) {
            continue;
        }
        QStringList names;
        for (const QString &name : {line.userName, line.deptName}) {
            if (!name.isEmpty()) {
                names.append(name);
            }
        }
        QString entry = names.join(QStringLiteral(" / "));
        if (!line.bonusAmount.isEmpty()) {
            entry += QLatin1Char(' ') + line.bonusAmount;
        }
        entries.append(entry);
    }
    return entries.join(QStringLiteral("；"));
}

// Each file named after the kind of cost it evidences.
void appendAttachments(QList<BusinessDetailAttachmentPresentation> &attachments, const QString &prefix,
                       const QList<OssFileVo> &files)
{
    // The loop variable is a copy on purpose: its name is changed and it is then moved into the
    // list, so a file "a.pdf" under "人工成本" is shown as "人工成本 - a.pdf".
    for (BusinessDetailAttachmentPresentation attachment : Rules::attachments(files)) {
        attachment.name = prefix + QStringLiteral(" - ") + attachment.name;
        attachments.append(std::move(attachment));
    }
}

} // namespace

QCoro::Task<ProjectSettlementBusinessDetailData>
ProjectSettlementBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                       QString businessId)
{
    // This read has to finish before the others can start, because the attachment references come
    // out of the record it returns.
    const Json map = co_await api.getProjectSettlementDetail(std::move(businessId));
    ProjectSettlementBusinessDetailData data;
    data.settlement = ProjectSettlementBusinessDetailVo::fromJson(map);

    // Every read starts here; the awaits below only collect them.
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_bill_status", "erp_approve_status"});
    // QCoro tasks begin running when created, so these three loads overlap. Awaiting each one
    // where it is created would make them run one after another.
    QCoro::Task<QList<OssFileVo>> laborFiles =
        Rules::loadAttachments(api, data.settlement.laborAttachmentUrl);
    QCoro::Task<QList<OssFileVo>> materialFiles =
        Rules::loadAttachments(api, data.settlement.materialAttachmentUrl);
    QCoro::Task<QList<OssFileVo>> otherFiles =
        Rules::loadAttachments(api, data.settlement.otherAttachmentUrl);

    // The order of these awaits does not affect when the loads began. An exception from one of
    // them ends fetch, and no partly filled data is returned.
    data.laborAttachments = co_await std::move(laborFiles);
    data.materialAttachments = co_await std::move(materialFiles);
    data.otherAttachments = co_await std::move(otherFiles);
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    // The positions follow the order of the names given to DictionaryReads above: bill status
    // first, approval status second. Changing that list means changing these indexes too.
    data.billStatusItems = items[0];
    data.approveStatusItems = items[1];
    co_return data;
}

// Works from the data alone, so the same data gives the same sections in the same order. Sections
// and attachments appear in the order they are appended here.
BusinessDetailPresentation ProjectSettlementBusinessDetail::present(const Data &data)
{
    const ProjectSettlementBusinessDetailVo &settlement = data.settlement;

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("项目结算详情");
    presentation.subtitle = settlement.projectNameSnapshot;
    presentation.sections.append(
        {QStringLiteral("项目基础信息"),
         {Rules::plain(QStringLiteral("项目名称"), settlement.projectNameSnapshot),
          Rules::plain(QStringLiteral("客户名称"), settlement.clientNameSnapshot),
          Rules::plain(QStringLiteral("客户负责人"), settlement.clientPrincipalSnapshot),
          Rules::plain(QStringLiteral("项目负责人"), settlement.projectManagerNameSnapshot),
          Rules::plain(QStringLiteral("结算日期"), Rules::date(settlement.settlementDate))}});
    // The bonus rate is the one plain field in this section: percentText has already made it a
    // percentage, while the rest are money and go through Rules::amount.
    presentation.sections.append(
        {QStringLiteral("金额信息"),
         {Rules::amount(QStringLiteral("最终应收金额"), settlement.finalReceivableAmount),
          Rules::amount(QStringLiteral("总成本"), settlement.totalCostAmount),
          Rules::amount(QStringLiteral("人工成本"), settlement.laborCost),
          Rules::amount(QStringLiteral("材料成本"), settlement.materialCost),
          Rules::amount(QStringLiteral("项目付款金额"), settlement.paymentAmount),
          Rules::amount(QStringLiteral("报销金额"), settlement.reimbursementAmount),
          Rules::amount(QStringLiteral("其他费用"), settlement.otherCost),
          Rules::amount(QStringLiteral("成本录入汇总金额"), settlement.costEntryAmount),
          Rules::amount(QStringLiteral("待摊费用"), settlement.allocatedCost),
          Rules::amount(QStringLiteral("利润"), settlement.profitAmount),
          Rules::plain(QStringLiteral("奖金比例"), percentText(settlement.bonusRate)),
          Rules::amount(QStringLiteral("奖金总金额"), settlement.bonusAmount)}});
    const QString allocation = bonusAllocationText(settlement.bonusItems);
    if (!allocation.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("奖金分配"), {Rules::plain(QStringLiteral("分配明细"), allocation)}});
    }
    // Both statuses arrive as codes and are turned into labels with the items fetch collected,
    // each from its own dictionary; swapping the two lists would look the codes up in the wrong
    // one.
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("单据状态"), Rules::label(data.billStatusItems, settlement.status)),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(settlement.approveStatus, data.approveStatusItems))}});

    // The creation time is added whether or not there is a remark, so this section has at least
    // one field.
    BusinessDetailSectionPresentation other{QStringLiteral("其他信息"), {}};
    if (!settlement.remark.isEmpty()) {
        other.fields.append(Rules::plain(QStringLiteral("备注"), settlement.remark));
    }
    other.fields.append(Rules::plain(QStringLiteral("创建时间"), Rules::dateTime(settlement.createTime)));
    presentation.sections.append(other);

    // The three groups end up in one flat list, where the prefix is what still tells the reader
    // which cost a file belongs to.
    appendAttachments(presentation.attachments, QStringLiteral("人工成本"), data.laborAttachments);
    appendAttachments(presentation.attachments, QStringLiteral("材料成本"), data.materialAttachments);
    appendAttachments(presentation.attachments, QStringLiteral("其他成本"), data.otherAttachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto projectSettlementDetailRegistration =
    TodoBusinessDetailRegistration::of<ProjectSettlementBusinessDetail>({AppBusinessType::projectSettlement});

} // namespace

/*
 * Condenses an approval into the few label and value pairs a task row shows, and names its
 * business type and stock direction. adapt merges the card fields and the JSON variables into one
 * list under common display labels, card fields first. resolveStrategy then picks a strategy by
 * business type, next by flow code, next by that code's keywords, and last takes the first usable
 * fields. The strategy selects by display label, and shownValue formats the selected values at the
 * very end. The label table, the noise words and the strategies' candidates must therefore agree
 * on wording: a label changed in one of them silently stops matching in the others.
 */
#include "features/approvals/todo/apis/approval_card_summary.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/money_amount.h"
#include "features/approvals/business/app_business_directory.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// One trace per task row is too much by default; enable "approvals.cardSummary.debug" to see it.
Q_LOGGING_CATEGORY(cardSummaryLog, "approvals.cardSummary", QtInfoMsg)

QString lowerTrimmed(const QString &text)
{
    // The lookup tables hold lower-case keys, so whatever is compared with them goes through here
    // first: " ProjectName " becomes "projectname".
    return text.trimmed().toLower();
}

// Lets a table be written in its natural camel case and still match keys that lowerTrimmed has
// normalized. Entries are not trimmed here.
QSet<QString> lowerCased(const QStringList &texts)
{
    QSet<QString> result;
    for (const QString &text : texts) {
        result.insert(text.toLower());
    }
    return result;
}

// A case-sensitive substring test; callers that need to ignore case lower the text first. An empty
// part would match any text, so the lists must not hold one.
bool summaryContainsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part)) {
            return true;
        }
    }
    return false;
}

// Maps raw keys and a few long labels to the label the strategies look for. Keys must be lower
// case, because displayLabel lowers its input before the lookup; a key with a capital would never
// be found. Several keys share a label (payee, payeeName and payeeAccountName all give 收款人), so
// one record can yield the same label more than once, and valueByLabels then takes the first one
// with a value.
const QHash<QString, QString> &displayLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("项目名称"), QStringLiteral("项目")},
        {QStringLiteral("客户名称"), QStringLiteral("客户")},
        {QStringLiteral("收款人名称"), QStringLiteral("收款人")},
        {QStringLiteral("报销人名称"), QStringLiteral("报销人")},
        {QStringLiteral("合计金额"), QStringLiteral("总金额")},
        {QStringLiteral("createbyname"), QStringLiteral("申请人")},
        {QStringLiteral("deptname"), QStringLiteral("部门")},
        {QStringLiteral("materialname"), QStringLiteral("物料名称")},
        {QStringLiteral("unitname"), QStringLiteral("单位")},
        {QStringLiteral("quantity"), QStringLiteral("数量")},
        {QStringLiteral("currentstock"), QStringLiteral("当前库存")},
        {QStringLiteral("unitprice"), QStringLiteral("库存单价")},
        {QStringLiteral("totalamount"), QStringLiteral("总金额")},
        {QStringLiteral("operationtype"), QStringLiteral("操作类型")},
        {QStringLiteral("materialsummary"), QStringLiteral("物料")},
        {QStringLiteral("itemcount"), QStringLiteral("明细数量")},
        {QStringLiteral("items"), QStringLiteral("明细")},
        {QStringLiteral("detaillist"), QStringLiteral("明细")},
        {QStringLiteral("materialitems"), QStringLiteral("物料明细")},
        {QStringLiteral("invoiceitems"), QStringLiteral("开票明细")},
        {QStringLiteral("projectname"), QStringLiteral("项目")},
        {QStringLiteral("projectnamesnapshot"), QStringLiteral("项目")},
        {QStringLiteral("projectno"), QStringLiteral("项目编号")},
        {QStringLiteral("projectmanagername"), QStringLiteral("项目负责人")},
        {QStringLiteral("projectmanagernamesnapshot"), QStringLiteral("项目负责人")},
        {QStringLiteral("clientname"), QStringLiteral("客户")},
        {QStringLiteral("clientnamesnapshot"), QStringLiteral("客户")},
        {QStringLiteral("clientprincipal"), QStringLiteral("客户负责人")},
        {QStringLiteral("clientprincipalsnapshot"), QStringLiteral("客户负责人")},
        {QStringLiteral("suppliername"), QStringLiteral("供应商")},
        {QStringLiteral("payee"), QStringLiteral("收款人")},
        {QStringLiteral("payeename"), QStringLiteral("收款人")},
        {QStringLiteral("payeeaccountname"), QStringLiteral("收款人")},
        {QStringLiteral("feetype"), QStringLiteral("费用类型")},
        {QStringLiteral("paymentamount"), QStringLiteral("付款金额")},
        {QStringLiteral("payeenames"), QStringLiteral("人员摘要")},
        {QStringLiteral("projectnames"), QStringLiteral("项目")},
        {QStringLiteral("businessname"), QStringLiteral("业务名称")},
        {QStringLiteral("paymentmethod"), QStringLiteral("付款方式")},
        {QStringLiteral("paymentstage"), QStringLiteral("付款类型")},
        {QStringLiteral("paymentstatus"), QStringLiteral("付款状态")},
        {QStringLiteral("amount"), QStringLiteral("金额")},
        {QStringLiteral("finalreceivableamount"), QStringLiteral("结算金额")},
        {QStringLiteral("receivableamount"), QStringLiteral("应收金额")},
        {QStringLiteral("settlementdate"), QStringLiteral("结算日期")},
        {QStringLiteral("laborcost"), QStringLiteral("人工成本")},
        {QStringLiteral("materialcost"), QStringLiteral("材料成本")},
        {QStringLiteral("othercost"), QStringLiteral("其他成本")},
        {QStringLiteral("totalcostamount"), QStringLiteral("总成本")},
        {QStringLiteral("profitamount"), QStringLiteral("项目利润")},
        {QStringLiteral("initialprojectamount"), QStringLiteral("立项金额")},
        {QStringLiteral("establishdate"), QStringLiteral("立项日期")},
        {QStringLiteral("entrydate"), QStringLiteral("进场时间")},
        {QStringLiteral("exitdate"), QStringLiteral("撤场时间")},
        {QStringLiteral("contractfinalpaymenttime"), QStringLiteral("合同尾款时间")},
        {QStringLiteral("totalworkhours"), QStringLiteral("工时")},
        {QStringLiteral("workhours"), QStringLiteral("工时")},
        {QStringLiteral("workdays"), QStringLiteral("工日")},
        {QStringLiteral("normalshiftcount"), QStringLiteral("工日")},
        {QStringLiteral("overtimehours"), QStringLiteral("加班时长")},
        {QStringLiteral("normalunitprice"), QStringLiteral("单价")},
        {QStringLiteral("overtimeshiftcount"), QStringLiteral("加班班数")},
        {QStringLiteral("overtimeunitprice"), QStringLiteral("加班单价")},
        {QStringLiteral("teamname"), QStringLiteral("班组")},
        {QStringLiteral("username"), QStringLiteral("人员")},
        {QStringLiteral("worktype"), QStringLiteral("工种")},
        {QStringLiteral("employmenttype"), QStringLiteral("用工类型")},
        {QStringLiteral("skilllevel"), QStringLiteral("技能等级")},
        {QStringLiteral("reportdate"), QStringLiteral("用工日期")},
        {QStringLiteral("scenetype"), QStringLiteral("用工场景")},
        {QStringLiteral("totalsalaryamount"), QStringLiteral("合计金额")},
        {QStringLiteral("salaryamount"), QStringLiteral("合计金额")},
        {QStringLiteral("reimbursementamount"), QStringLiteral("报销金额")},
        {QStringLiteral("reimbursementusername"), QStringLiteral("报销人")},
        {QStringLiteral("reimbursementpersonname"), QStringLiteral("报销人")},
        {QStringLiteral("reimbursementtype"), QStringLiteral("报销类型")},
        {QStringLiteral("reimbursementdate"), QStringLiteral("报销日期")},
        {QStringLiteral("actualexpense"), QStringLiteral("实际支出")},
        {QStringLiteral("loanamount"), QStringLiteral("借款金额")},
        {QStringLiteral("invoiceamount"), QStringLiteral("开票金额")},
        {QStringLiteral("invoicebillno"), QStringLiteral("发票申请单号")},
        {QStringLiteral("receivedamount"), QStringLiteral("当前累计已回款金额")},
        {QStringLiteral("unreceivedamount"), QStringLiteral("当前未回款金额")},
        {QStringLiteral("invoiceitem"), QStringLiteral("开票项目")},
        {QStringLiteral("invoicetitle"), QStringLiteral("开票抬头")},
        {QStringLiteral("invoiceheader"), QStringLiteral("开票抬头")},
        {QStringLiteral("invoiceitemsummary"), QStringLiteral("开票项目")},
        {QStringLiteral("applytype"), QStringLiteral("类型")},
        {QStringLiteral("invoicetype"), QStringLiteral("发票类型")},
        {QStringLiteral("invoicestatus"), QStringLiteral("发票情况")},
        {QStringLiteral("invoicestage"), QStringLiteral("开票阶段")},
        {QStringLiteral("taxrate"), QStringLiteral("税点")},
        {QStringLiteral("bankname"), QStringLiteral("开户行")},
        {QStringLiteral("bankaccount"), QStringLiteral("银行账号")},
        {QStringLiteral("taxno"), QStringLiteral("税号")},
        {QStringLiteral("phone"), QStringLiteral("联系电话")},
        {QStringLiteral("submitdate"), QStringLiteral("申请时间")},
        {QStringLiteral("createtime"), QStringLiteral("创建时间")},
        {QStringLiteral("updatetime"), QStringLiteral("更新时间")},
        {QStringLiteral("billcreateby"), QStringLiteral("创建人")},
        {QStringLiteral("businesstitle"), QStringLiteral("业务标题")},
        {QStringLiteral("billno"), QStringLiteral("单据号")},
        {QStringLiteral("refbillno"), QStringLiteral("单据号")},
        {QStringLiteral("reportbillno"), QStringLiteral("单据号")},
        {QStringLiteral("documentno"), QStringLiteral("单据号")},
        {QStringLiteral("businessno"), QStringLiteral("业务编号")},
        {QStringLiteral("serialno"), QStringLiteral("流水号")},
    };
    return labels;
}

// Tells technical keys, which are dropped before any label is looked up, from business ones. The
// listed names must match whole, but the endings match any key that finishes with them:
// "projectId" becomes "projectid" and counts through "id" without being listed.
bool isSystemKey(const QString &key)
{
    static const QSet<QString> systemKeys = lowerCased({
        QStringLiteral("formPath"),       QStringLiteral("actionType"),     QStringLiteral("permissionKey"),
        QStringLiteral("businessKey"),    QStringLiteral("businessCode"),   QStringLiteral("businessTitle"),
        QStringLiteral("billCreateBy"),   QStringLiteral("businessId"),     QStringLiteral("menuId"),
        QStringLiteral("autoPass"),       QStringLiteral("initiator"),      QStringLiteral("initiatorDeptId"),
        QStringLiteral("nodeCode"),       QStringLiteral("nodeName"),       QStringLiteral("targetNodeCode"),
        QStringLiteral("targetNodeName"), QStringLiteral("definitionId"),   QStringLiteral("tenantId"),
        QStringLiteral("delFlag"),        QStringLiteral("params"),         QStringLiteral("searchValue"),
        QStringLiteral("flowStatus"),     QStringLiteral("flowTaskStatus"), QStringLiteral("formCustom"),
        QStringLiteral("fileUrl"),        QStringLiteral("fileId"),         QStringLiteral("fileIds"),
        QStringLiteral("fileList"),       QStringLiteral("ossIdList"),      QStringLiteral("ossIds"),
        QStringLiteral("ossFileList"),    QStringLiteral("attachment"),     QStringLiteral("attachmentUrl"),
        QStringLiteral("attachmentUrls"), QStringLiteral("attachmentList"),
    });
    // These endings are compared with the normalized key, so they have to stay in lower case.
    static const QStringList systemSuffixes{QStringLiteral("id"), QStringLiteral("ids"),
                                            QStringLiteral("url"), QStringLiteral("urls")};
    const QString normalized = lowerTrimmed(key);
    for (const QString &suffix : systemSuffixes) {
        if (normalized.endsWith(suffix)) {
            return true;
        }
    }
    return systemKeys.contains(normalized);
}

// Decides which labels are too administrative for a summary. The words match as substrings, so 状态
// also covers 付款状态 and 单号 covers 发票申请单号. 项目编号 and 合同编号 contain none of them and pass; a broader
// word such as 编号 would remove both, and the contract keywords ask for 合同编号.
bool isNoise(const QString &label)
{
    static const QStringList technicalMarkers{QStringLiteral("businessid"), QStringLiteral("businesscode"),
                                              QStringLiteral("businesskey")};
    static const QStringList noiseWords{
        QStringLiteral("单号"),     QStringLiteral("单据号"),   QStringLiteral("单据编号"),
        QStringLiteral("申请编号"), QStringLiteral("业务编号"), QStringLiteral("流水号"),
        QStringLiteral("业务标题"), QStringLiteral("申请人"),   QStringLiteral("创建人"),
        QStringLiteral("创建时间"), QStringLiteral("更新时间"), QStringLiteral("申请时间"),
        QStringLiteral("提交时间"), QStringLiteral("部门"),     QStringLiteral("项目负责人"),
        QStringLiteral("备注"),     QStringLiteral("附件"),     QStringLiteral("税号"),
        QStringLiteral("联系电话"), QStringLiteral("开户行"),   QStringLiteral("银行账号"),
        QStringLiteral("状态"),     QStringLiteral("流程"),     QStringLiteral("节点"),
    };
    return isSystemKey(label) || summaryContainsAny(lowerTrimmed(label), technicalMarkers) ||
           summaryContainsAny(label, noiseWords);
}

// Looks the label up once and returns an unknown one trimmed but in its own case. It must not be
// applied to its own result: totalSalaryAmount gives 合计金额, and a second pass would turn that into
// 总金额.
QString displayLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    return displayLabels().value(trimmed.toLower(), trimmed);
}

// Gives the one-line text of a JSON value. An empty result means there is nothing to show, and
// callers rely on that to skip the field or to try the next key. A false boolean is still a value
// and reads 否.
QString valueToDisplay(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        // A whole number reads as one ("12", never "12.0"), whatever its magnitude.
        if (std::isfinite(number) && std::trunc(number) == number) {
            // When no decimal can be made of the number, control falls through to the plain double
            // formatting below.
            if (const auto decimal = Decimal::fromJson(value)) {
                return decimal->stripTrailingZeros().toString();
            }
        }
        return JsonText::formatDouble(number);
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
    case Json::value_t::string: {
        const QString text = JsonText::toQString(value.get_ref<const std::string &>()).trimmed();
        // A string that spells out null counts as absent, so it does not reach the card as a word.
        return text == QLatin1String("null") ? QString() : text;
    }
    default:
        // Containers have no one-line form; null has none at all.
        return {};
    }
}

// Integral sums as integers, the rest at most two decimals without trailing zeros.
QString formatNumber(const Decimal &value)
{
    // Whether the number is integral is judged on the exact value, before any rounding.
    const Decimal exact = value.stripTrailingZeros();
    if (exact.scale() == 0) {
        return exact.toString();
    }
    // Zeros are stripped again because rounding can create new ones: 1.999 rounds to 2.00 and
    // reads "2", while 12.50 reads "12.5".
    return value.round(2).stripTrailingZeros().toString();
}

// Blank parts are left out before joining, so a quantity without a unit reads "120" with no
// trailing space, and two blanks give an empty string.
QString joinQuantity(const QString &quantity, const QString &unit)
{
    QStringList parts;
    for (const QString &part : {quantity, unit}) {
        if (!part.trimmed().isEmpty()) {
            parts.append(part.trimmed());
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Reduces the accepted spellings to "inbound" or "outbound". Missing or unrecognized text gives
// none, which lets resolveApprovalOperationType go on to its next source and shownValue keep the
// original text.
std::optional<QString> normalizeOperationType(const std::optional<QString> &value)
{
    const QString normalized = lowerTrimmed(value.value_or(QString()));
    if (normalized == QLatin1String("inbound") || normalized == QLatin1String("in") ||
        normalized == QStringLiteral("入库")) {
        return QStringLiteral("inbound");
    }
    if (normalized == QLatin1String("outbound") || normalized == QLatin1String("out") ||
        normalized == QStringLiteral("出库")) {
        return QStringLiteral("outbound");
    }
    return std::nullopt;
}

// List fields

using JsonRows = QList<const Json *>;

// These arrays count as the record's own line items, so adaptListField also reports how many rows
// they have. Other arrays contribute just the values and sums found in their rows.
bool isBusinessDetailList(const QString &key)
{
    static const QSet<QString> detailLists{QStringLiteral("items"), QStringLiteral("detaillist"),
                                           QStringLiteral("materialitems"), QStringLiteral("invoiceitems"),
                                           QStringLiteral("bonusitems")};
    return detailLists.contains(lowerTrimmed(key));
}

// Rows are the outer loop, so an earlier row's less preferred key wins over a later row's
// preferred one. Nulls, blanks and nested containers have no display text and are passed over.
// Empty means that no row had any of the keys with a value.
QString firstRowValue(const JsonRows &rows, const QStringList &keys)
{
    for (const Json *row : rows) {
        for (const QString &key : keys) {
            // The lookup is by exact spelling, unlike the key tests above, which ignore case. That
            // is why callers list the camel-case and the Chinese form side by side.
            const auto found = row->find(JsonText::toStd(key));
            if (found == row->end()) {
                continue;
            }
            const QString shown = valueToDisplay(*found);
            if (!shown.isEmpty()) {
                return shown;
            }
        }
    }
    return {};
}

// Per row the first key holding a number counts; none in any row gives no sum.
std::optional<Decimal> sumRowNumbers(const JsonRows &rows, const QStringList &keys)
{
    std::optional<Decimal> sum;
    for (const Json *row : rows) {
        for (const QString &key : keys) {
            const auto found = row->find(JsonText::toStd(key));
            // Booleans, nulls and containers are ruled out before the conversion. A string that
            // does not convert leaves the row open for its next key.
            if (found == row->end() || !(found->is_number() || found->is_string())) {
                continue;
            }
            if (const auto number = Decimal::fromJson(*found)) {
                sum = sum ? *sum + *number : *number;
                // Stops after one number per row, since the keys are alternative names for the
                // same figure; going on would add a row's total and its partial amount together.
                break;
            }
        }
    }
    return sum;
}

// Quantities add up per unit only: 120 米 and 300 套 read "120 米、300 套", never "420 米". A row
// without a unit counts with the first unit shown; units keep the order they first appear in.
QString sumQuantities(const JsonRows &rows)
{
    const QStringList quantityKeys{QStringLiteral("quantity"), QStringLiteral("数量")};
    const QStringList unitKeys{QStringLiteral("unitName"), QStringLiteral("单位")};
    // The unit lent to rows without one. Rows of 120 米, 30 with no unit and 300 套 give "150 米、300
    // 套". If no row names a unit this stays empty, all rows fall into one group and the sum stands
    // alone.
    const QString firstUnit = firstRowValue(rows, unitKeys);
    QStringList units;
    QHash<QString, JsonRows> rowsOfUnit;
    for (const Json *row : rows) {
        QString unit = firstRowValue({row}, unitKeys);
        if (unit.isEmpty()) {
            unit = firstUnit;
        }
        // Must come before the indexing below, because operator[] creates the missing entry and
        // the unit would then never be recorded in the order list.
        if (!rowsOfUnit.contains(unit)) {
            units.append(unit);
        }
        rowsOfUnit[unit].append(row);
    }
    QStringList parts;
    for (const QString &unit : units) {
        // A unit whose rows hold no usable number is left out instead of being shown as zero.
        if (const auto sum = sumRowNumbers(rowsOfUnit.value(unit), quantityKeys)) {
            parts.append(joinQuantity(formatNumber(*sum), unit));
        }
    }
    return parts.join(QStringLiteral("、"));
}

// Turns one array into several summary fields under fixed labels. The order of the blocks below
// matters: strategies without a matching label, and the fallback fill, take fields in the order
// they were added.
QList<ApprovalCardField> adaptListField(const Json &list, const QString &key)
{
    // Holds pointers into the list, not copies, so the parsed document has to outlive this call.
    // Elements that are not objects are ignored and do not count as rows.
    JsonRows rows;
    for (const Json &element : list) {
        if (element.is_object()) {
            rows.append(&element);
        }
    }
    if (rows.isEmpty()) {
        return {};
    }
    const QString count = QString::number(rows.size());
    const bool severalRows = rows.size() != 1;
    const bool detailList = isBusinessDetailList(key);
    QList<ApprovalCardField> fields;

    // Shows the first value found and, for several rows, how many rows there are: three rows
    // starting with 水泥 give "水泥等 3 项". The count is of all rows, not of distinct values or of rows
    // that had one. The unit text brings its own leading space.
    const auto addFirstValue = [&](const QStringList &keys, const QString &label, const QString &unit) {
        const QString value = firstRowValue(rows, keys);
        if (!value.isEmpty()) {
            fields.append({label, severalRows ? value + QStringLiteral("等 ") + count + unit : value});
        }
    };
    // A sum is added just when at least one row held a number, so a list without amounts does not
    // claim a total of 0.
    const auto addSum = [&](const QStringList &keys, const QString &label) {
        if (const auto sum = sumRowNumbers(rows, keys)) {
            fields.append({label, formatNumber(*sum)});
        }
    };
    const QString items = QStringLiteral(" 项");

    // The bare row count goes in first. MaterialIssueBusinessApprovalStrategy falls back to this
    // label when there is no 数量.
    if (detailList) {
        fields.append({QStringLiteral("明细数量"), count});
    }
    // Within a row the snapshot name is tried before the current project name.
    addFirstValue({QStringLiteral("projectNameSnapshot"), QStringLiteral("projectName"),
                   QStringLiteral("项目名称"), QStringLiteral("项目")},
                  QStringLiteral("项目"), items);
    addFirstValue({QStringLiteral("materialName"), QStringLiteral("material"), QStringLiteral("物料名称"),
                   QStringLiteral("物料")},
                  QStringLiteral("物料"), items);
    // Rows about teams or workers are counted in people: "甲等 4 人" for four rows.
    addFirstValue({QStringLiteral("teamName"), QStringLiteral("userName"), QStringLiteral("workerName"),
                   QStringLiteral("班组"), QStringLiteral("人员")},
                  QStringLiteral("人员"), QStringLiteral(" 人"));
    const QString quantity = sumQuantities(rows);
    if (!quantity.isEmpty()) {
        fields.append({QStringLiteral("数量"), quantity});
    }
    addSum({QStringLiteral("workDays"), QStringLiteral("normalShiftCount"), QStringLiteral("工日")},
           QStringLiteral("工日"));
    // Since one key counts per row, a row's overtime hours enter the sum just when it gives
    // neither total nor work hours.
    addSum({QStringLiteral("totalWorkHours"), QStringLiteral("workHours"), QStringLiteral("overtimeHours"),
            QStringLiteral("工时")},
           QStringLiteral("工时"));
    // The order runs from the row's overall figure to its plainer ones: a row with totalAmount 100
    // and amount 90 adds 100, not 190 and not 90.
    addSum({QStringLiteral("totalAmount"), QStringLiteral("invoiceAmount"), QStringLiteral("paymentAmount"),
            QStringLiteral("salaryAmount"), QStringLiteral("subtotal"), QStringLiteral("amount"),
            QStringLiteral("金额")},
           QStringLiteral("总金额"));
    addFirstValue({QStringLiteral("invoiceItem"), QStringLiteral("itemName"), QStringLiteral("开票项目")},
                  QStringLiteral("开票项目"), items);
    if (detailList) {
        const QString label = displayLabel(key);
        // An unchanged label means the key has no display name. "materialItems" becomes 物料明细 and
        // gets a field such as "3 项", whereas "bonusItems" has no entry in the label table and
        // gets none.
        if (label != key.trimmed() && !isNoise(label)) {
            fields.append({label, count + items});
        }
    }
    return fields;
}

// Adaptation

QList<ApprovalCardField> normalizeFields(const QList<ApprovalCardField> &fields, bool includeDocumentFields)
{
    // Normalizes the card fields that came ready made. Entries blank in label or value are dropped
    // here, so later steps can count on both being filled.
    QList<ApprovalCardField> result;
    for (const ApprovalCardField &field : fields) {
        const QString label = field.label.trimmed();
        const QString value = field.value.trimmed();
        // The raw label is tested before it is translated, as translation hides technical keys:
        // billCreateBy is a system key, but its label 创建人 is not. This test applies whatever
        // includeDocumentFields says.
        if (label.isEmpty() || value.isEmpty() || isSystemKey(label)) {
            continue;
        }
        const QString shownLabel = displayLabel(label);
        // includeDocumentFields lifts just this noise test, so document numbers, applicants and
        // the like come through under their display labels.
        if (!includeDocumentFields && isNoise(shownLabel)) {
            continue;
        }
        result.append({shownLabel, value});
    }
    return result;
}

// Reads the variables, a JSON object in a string, into fields. Missing, malformed or non-object
// text gives an empty list and a debug line, so the card still gets a summary from its own fields.
QList<ApprovalCardField> parseVariable(const std::optional<QString> &variables, bool includeDocumentFields)
{
    if (!variables || variables->trimmed().isEmpty()) {
        return {};
    }
    Json root;
    try {
        root = JsonText::parse(JsonText::toStd(*variables));
    } catch (const FormatError &error) {
        qDebug().noquote() << QStringLiteral("variable json parse failed: ") + error.message();
        return {};
    }
    if (!root.is_object()) {
        qDebug().noquote() << QStringLiteral("variable json parse failed: not an object but ") +
                                  JsonText::typeName(root);
        return {};
    }
    QList<ApprovalCardField> result;
    for (auto entry = root.begin(); entry != root.end(); ++entry) {
        const Json &value = entry.value();
        if (value.is_null()) {
            continue;
        }
        const QString key = JsonText::toQString(entry.key());
        // Tested on the raw key for the same reason as in normalizeFields, and before looking at
        // the value, so a technical array is skipped as a whole.
        if (isSystemKey(key)) {
            continue;
        }
        const QString label = displayLabel(key);
        // For an array this judges the name of the array alone; the fields drawn from its rows are
        // not tested again here.
        if (!includeDocumentFields && isNoise(label)) {
            continue;
        }
        if (value.is_array()) {
            // The raw key is passed, not the label, because the detail list check and the
            // row-count label both work on the key. One array may add several fields or none.
            result.append(adaptListField(value, key));
            continue;
        }
        // Nested objects have no display text and drop out here, together with blank strings.
        const QString shown = valueToDisplay(value);
        if (!shown.isEmpty()) {
            result.append({label, shown});
        }
    }
    return result;
}

// Matching

bool canUseContainsMatch(const QString &fieldLabel, const QString &wanted)
{
    // The field's label must contain the wanted word, not the other way round: 报销金额 answers 金额,
    // but 金额 does not answer 报销金额.
    if (!fieldLabel.contains(wanted)) {
        return false;
    }
    // "项目负责人", "项目编号" or "借款金额" name something else than the project or the amount.
    if (wanted == QStringLiteral("项目")) {
        return !summaryContainsAny(
            fieldLabel, {QStringLiteral("负责人"), QStringLiteral("经理"), QStringLiteral("编号")});
    }
    // 客户负责人 names a person at the client, so it must not be shown as the client.
    if (wanted == QStringLiteral("客户")) {
        return !fieldLabel.contains(QStringLiteral("负责人"));
    }
    if (wanted == QStringLiteral("金额")) {
        return !fieldLabel.contains(QStringLiteral("借款"));
    }
    return true;
}

// Finds the best value for a list of accepted labels, in two passes. Exact matches for all
// candidates come first, so a later candidate that matches exactly beats an earlier one that
// matches in part. Wanting 付款金额 or 金额 from 报销金额=5 and 金额=7 gives 7; without the second field the
// contains pass gives 5.
std::optional<QString> valueByLabels(const QList<ApprovalCardField> &fields, const QStringList &wanted)
{
    for (const QString &label : wanted) {
        for (const ApprovalCardField &field : fields) {
            if (field.label == label && !field.value.trimmed().isEmpty()) {
                return field.value.trimmed();
            }
        }
    }
    // Reached when no candidate matched exactly. Candidate order still outranks field order here,
    // so specific labels belong before general ones such as 金额.
    for (const QString &label : wanted) {
        for (const ApprovalCardField &field : fields) {
            if (canUseContainsMatch(field.label, label) && !field.value.trimmed().isEmpty()) {
                return field.value.trimmed();
            }
        }
    }
    return std::nullopt;
}

// Works like valueByLabels for a single word but returns the whole field, so the card shows the
// field's own label and not the keyword. Values are not checked for blanks, as adapt has already
// removed those.
std::optional<ApprovalCardField> firstMatch(const QList<ApprovalCardField> &fields, const QString &wanted)
{
    for (const ApprovalCardField &field : fields) {
        if (field.label == wanted) {
            return field;
        }
    }
    for (const ApprovalCardField &field : fields) {
        if (canUseContainsMatch(field.label, wanted)) {
            return field;
        }
    }
    return std::nullopt;
}

// The adapted fields of one approval, as the strategies read them. It owns its list and offers no
// way to change it, so a strategy cannot influence what is looked up next.
class ApprovalSummaryContext final
{
public:
    explicit ApprovalSummaryContext(QList<ApprovalCardField> fields)
        : m_fields(std::move(fields))
    {}

    const QList<ApprovalCardField> &fields() const { return m_fields; }
    std::optional<QString> valueByLabels(const QStringList &labels) const
    {
        // The leading colons reach the free function; without them the name would resolve to this
        // member, which takes a single argument.
        return ::valueByLabels(m_fields, labels);
    }

private:
    QList<ApprovalCardField> m_fields;
};

// Strategies

class BusinessApprovalStrategy
{
public:
    virtual ~BusinessApprovalStrategy() = default;
    // Returns the chosen fields with unformatted values. The labels returned here decide the later
    // formatting, since shownValue looks for 金额 or 类型 in them. Instances are shared between calls,
    // so implementations must keep no state per approval.
    virtual QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const = 0;
};

// One slot of a summary: the label to show, and the field labels that may fill it, most specific
// first. The shown label can differ from the one that matched.
struct SummaryFieldSpec
{
    QString label;
    QStringList candidates;
};

// Fills the slots in table order. A slot without a match is left out and nothing takes its place,
// so the summary may be shorter than the table or even empty.
QList<ApprovalCardField> fixedFields(const ApprovalSummaryContext &context,
                                     const QList<SummaryFieldSpec> &specs)
{
    QList<ApprovalCardField> result;
    for (const SummaryFieldSpec &spec : specs) {
        // Caps the summary at three fields, also for a table that is given more slots.
        if (result.size() >= 3) {
            break;
        }
        if (const auto value = context.valueByLabels(spec.candidates)) {
            result.append({spec.label, *value});
        }
    }
    return result;
}

// Drops pairs with a blank label or value and keeps the order of the rest.
QList<ApprovalCardField> nonEmptyFields(const QList<ApprovalCardField> &fields)
{
    QList<ApprovalCardField> result;
    for (const ApprovalCardField &field : fields) {
        if (!field.label.trimmed().isEmpty() && !field.value.trimmed().isEmpty()) {
            result.append(field);
        }
    }
    return result;
}

// Identifies a pair for duplicate checks. The null character keeps the two parts apart; without it
// "ab" with "c" and "a" with "bc" would give the same key.
QString fieldKey(const ApprovalCardField &field)
{
    return field.label + QChar(u'\0') + field.value;
}

// The picked fields first, then any other shown field, two distinct pairs at most.
QList<ApprovalCardField> fillFromFallback(const QList<ApprovalCardField> &picked,
                                          const QList<ApprovalCardField> &fields)
{
    QList<ApprovalCardField> result;
    QSet<QString> held;
    // Picked fields are not tested for noise, because the keywords asked for them. Equal pairs are
    // kept once, which frees the second place for the fill below.
    for (const ApprovalCardField &field : picked) {
        if (result.size() >= 2) {
            return result;
        }
        if (!held.contains(fieldKey(field))) {
            held.insert(fieldKey(field));
            result.append(field);
        }
    }
    for (const ApprovalCardField &field : fields) {
        if (result.size() >= 2) {
            break;
        }
        // The noise test is repeated here because adapt can be asked to keep document fields.
        if (isNoise(field.label) || held.contains(fieldKey(field))) {
            continue;
        }
        held.insert(fieldKey(field));
        result.append(field);
    }
    return result;
}

// Carries the selection for the types whose summary is a plain table; subclasses supply the table
// alone. specs returns a reference that is read during the call, so it must refer to something
// lasting, as the static tables below do.
class FixedFieldBusinessApprovalStrategy : public BusinessApprovalStrategy
{
public:
    QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const final
    {
        return fixedFields(context, specs());
    }

protected:
    virtual const QList<SummaryFieldSpec> &specs() const = 0;
};

// 金额 is the last resort for the amount. With 总金额=500 as the sole amount neither candidate matches
// exactly, the contains pass finds 金额 inside 总金额, and the card reads 付款金额 500.
class ProjectPaymentBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("收款人"), {QStringLiteral("收款人")}},
            {QStringLiteral("付款金额"), {QStringLiteral("付款金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// Has the fee type where project payments show the project, so a project present in the data is
// not shown.
class GeneralPaymentBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("费用类型"), {QStringLiteral("费用类型")}},
            {QStringLiteral("收款人"), {QStringLiteral("收款人")}},
            {QStringLiteral("付款金额"), {QStringLiteral("付款金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// The claimed amount is preferred, then the actual expense, and then a field labelled 金额. If none
// of these matches exactly, the contains pass accepts other amounts apart from 借款金额.
class ReimbursementBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("报销人"), {QStringLiteral("报销人")}},
            {QStringLiteral("报销金额"),
             {QStringLiteral("报销金额"), QStringLiteral("实际支出"), QStringLiteral("金额")}},
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
        };
        return specs;
    }
};

// Without an invoice item, the project fills the third slot and appears under the label 开票项目.
class InvoiceBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("开票抬头"), {QStringLiteral("开票抬头")}},
            {QStringLiteral("开票金额"), {QStringLiteral("开票金额"), QStringLiteral("金额")}},
            {QStringLiteral("开票项目"), {QStringLiteral("开票项目"), QStringLiteral("项目")}},
        };
        return specs;
    }
};

// The amount comes from initialProjectAmount through its label 立项金额 and falls back to a general
// amount.
class ProjectInitBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("客户"), {QStringLiteral("客户"), QStringLiteral("客户名称")}},
            {QStringLiteral("立项金额"),
             {QStringLiteral("立项金额"), QStringLiteral("初始立项金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// The settled amount is preferred over the receivable one; finalReceivableAmount and
// receivableAmount reach these candidates through the label table.
class ProjectSettlementBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("客户"), {QStringLiteral("客户"), QStringLiteral("客户名称")}},
            {QStringLiteral("结算金额"),
             {QStringLiteral("结算金额"), QStringLiteral("应收金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// The middle slot shows one cost part under the general label 成本. With 人工成本=300 and 材料成本=200 it
// shows 300, because the candidates are tried in order and not added up.
class ProjectCostEntryBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("成本"),
             {QStringLiteral("成本"), QStringLiteral("成本类型"), QStringLiteral("人工成本"),
              QStringLiteral("材料成本"), QStringLiteral("其他成本")}},
            {QStringLiteral("总成本"),
             {QStringLiteral("总成本"), QStringLiteral("总金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// Work days take precedence over hours when a record has both, since 工日 stands first. A card field
// labelled 合计金额 has become 总金额 in displayLabel, so it reaches the last slot through the contains
// match on 金额.
class LaborBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("工时"), {QStringLiteral("工日"), QStringLiteral("工时")}},
            {QStringLiteral("合计金额"), {QStringLiteral("合计金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// One instance serves all the batch payment types. A ready-made summary of names is preferred, and
// a single payee stands in for it.
class BatchPaymentBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("人员摘要"),
             {QStringLiteral("人员摘要"), QStringLiteral("收款人"), QStringLiteral("姓名")}},
            {QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}},
            {QStringLiteral("合计金额"),
             {QStringLiteral("合计金额"), QStringLiteral("付款金额"), QStringLiteral("金额")}},
        };
        return specs;
    }
};

// All three shown labels contain 金额, so shownValue formats each of them as money; a relabelled
// slot would lose that.
class ReceivableReceiptMarkBusinessApprovalStrategy final : public FixedFieldBusinessApprovalStrategy
{
protected:
    const QList<SummaryFieldSpec> &specs() const override
    {
        static const QList<SummaryFieldSpec> specs{
            {QStringLiteral("开票金额"), {QStringLiteral("开票金额"), QStringLiteral("金额")}},
            {QStringLiteral("当前累计已回款金额"), {QStringLiteral("当前累计已回款金额")}},
            {QStringLiteral("当前未回款金额"),
             {QStringLiteral("当前未回款金额"), QStringLiteral("未回款金额")}},
        };
        return specs;
    }
};

// Shows at most two fields by priority: material, quantity with unit, project, operation, total.
// With a material and a quantity present the others do not appear; without a quantity the project
// moves up.
class InventoryBusinessApprovalStrategy final : public BusinessApprovalStrategy
{
public:
    QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const override
    {
        const auto material = context.valueByLabels({QStringLiteral("物料名称"), QStringLiteral("物料")});
        const auto quantity = context.valueByLabels({QStringLiteral("数量")});
        const auto unit = context.valueByLabels({QStringLiteral("单位")});
        const auto project = context.valueByLabels({QStringLiteral("项目"), QStringLiteral("项目名称")});
        const auto operationType = context.valueByLabels({QStringLiteral("操作类型")});
        const auto amount = context.valueByLabels({QStringLiteral("总金额"), QStringLiteral("金额")});

        QList<ApprovalCardField> result;
        // Absent values and anything beyond the second field are ignored here, so the calls below
        // can simply be listed in order of priority.
        const auto add = [&result](const QString &label, const std::optional<QString> &value) {
            if (value && result.size() < 2) {
                result.append({label, *value});
            }
        };
        add(QStringLiteral("物料"), material);
        // A quantity summed from a list already carries its units, and adaptListField adds no 单位
        // field. The unit joined here therefore comes from a separate field of the record.
        if (quantity) {
            add(QStringLiteral("数量"), joinQuantity(*quantity, unit.value_or(QString())));
        }
        add(QStringLiteral("项目"), project);
        // The label is 类型 and not 操作类型 because shownValue translates "inbound" and "outbound"
        // under exactly this label.
        add(QStringLiteral("类型"), operationType);
        add(QStringLiteral("总金额"), amount);
        return result;
    }
};

// Like the fixed tables it shows up to three fields, but it has four to choose from, so a missing
// one can be made up for.
class MaterialIssueBusinessApprovalStrategy final : public BusinessApprovalStrategy
{
public:
    QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const override
    {
        QList<ApprovalCardField> fields;
        const auto add = [&](const QString &label, const QStringList &candidates) {
            if (const auto value = context.valueByLabels(candidates)) {
                fields.append({label, *value});
            }
        };
        add(QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")});
        add(QStringLiteral("物料"), {QStringLiteral("物料"), QStringLiteral("物料名称")});
        // Without quantities the number of detail rows is shown instead, under the same label.
        add(QStringLiteral("数量"), {QStringLiteral("数量"), QStringLiteral("明细数量")});
        add(QStringLiteral("总金额"), {QStringLiteral("总金额"), QStringLiteral("金额")});
        // The total takes a place just when the project, the material or the quantity is missing.
        return nonEmptyFields(fields).mid(0, 3);
    }
};

// For flow codes that have keywords instead of a table. Fields that match the keywords lead, and
// other usable fields fill up to two, so the summary is not left short while the record has
// something to show.
class KeywordBusinessApprovalStrategy final : public BusinessApprovalStrategy
{
public:
    explicit KeywordBusinessApprovalStrategy(QStringList keywords)
        : m_keywords(std::move(keywords))
    {}

    QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const override
    {
        return fillFromFallback(pickByWhitelist(context.fields()), context.fields());
    }

private:
    // One field may answer two keywords; the fallback fill drops the repeat.
    QList<ApprovalCardField> pickByWhitelist(const QList<ApprovalCardField> &fields) const
    {
        QList<ApprovalCardField> picked;
        for (const QString &keyword : m_keywords) {
            // A keyword without a match uses up no place, so the third keyword is a reserve: a
            // contract without 合同编号 shows the fields for 客户 and 金额.
            if (picked.size() >= 2) {
                break;
            }
            if (const auto field = firstMatch(fields, keyword)) {
                picked.append(*field);
            }
        }
        return picked;
    }

    QStringList m_keywords;
};

// The last resort: with nothing picked, the fill takes the first two distinct fields that are not
// noise, in the order adapt produced them.
class FallbackBusinessApprovalStrategy final : public BusinessApprovalStrategy
{
public:
    QList<ApprovalCardField> buildListSummary(const ApprovalSummaryContext &context) const override
    {
        return fillFromFallback({}, context.fields());
    }
};

using StrategyPointer = std::shared_ptr<const BusinessApprovalStrategy>;

struct BusinessApprovalStrategyRegistration
{
    AppBusinessType type = AppBusinessType::unknown;
    StrategyPointer strategy;
    QString description;
};

// Connects business types and flow codes with strategies. The tables are built on first use and
// are not changed afterwards, and the strategies are handed out as shared pointers to const.
class BusinessApprovalStrategyRegistry final
{
public:
    // The strategy registered for the type; none for unknown and for types without a summary.
    static StrategyPointer strategyFor(AppBusinessType type)
    {
        const auto &byType = registrationsByType();
        const auto found = byType.constFind(type);
        return found == byType.constEnd() ? nullptr : found->strategy;
    }

    // Never none: the type behind the flow code, else the code's keywords, else the first fields shown.
    static StrategyPointer resolve(const std::optional<QString> &flowCode)
    {
        // Lower case is needed for the keyword lookup below, whose keys are written that way. A
        // missing code becomes an empty string and matches no keyword entry.
        const QString code = lowerTrimmed(flowCode.value_or(QString()));
        const AppBusinessType type =
            AppBusinessTypeResolver::resolveKey(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        if (type != AppBusinessType::unknown) {
            // A type may be known and still have no registration, as with avOffsetRecord; the
            // search then goes on with the keywords instead of returning none.
            if (StrategyPointer strategy = strategyFor(type)) {
                return strategy;
            }
        }
        const auto &keywords = keywordsByFlowCode();
        const auto found = keywords.constFind(code);
        if (found != keywords.constEnd()) {
            // Built anew for each call with its own copy of the keywords, unlike the registered
            // strategies and the fallback, which are shared.
            return std::make_shared<const KeywordBusinessApprovalStrategy>(*found);
        }
        static const StrategyPointer fallback = std::make_shared<const FallbackBusinessApprovalStrategy>();
        return fallback;
    }

private:
    static const QList<BusinessApprovalStrategyRegistration> &registrations()
    {
        static const QList<BusinessApprovalStrategyRegistration> registrations = [] {
            // One object for the five batch payment entries below, which select the same fields.
            const StrategyPointer batchPayment =
                std::make_shared<const BatchPaymentBusinessApprovalStrategy>();
            return QList<BusinessApprovalStrategyRegistration>{
                {AppBusinessType::inventoryLedger,
                 std::make_shared<const InventoryBusinessApprovalStrategy>(),
                 QStringLiteral("库存流水：优先展示物料、数量单位、项目，辅助展示操作类型或金额。")},
                {AppBusinessType::materialIssue,
                 std::make_shared<const MaterialIssueBusinessApprovalStrategy>(),
                 QStringLiteral("出入库申请：优先展示项目、物料摘要、总金额。")},
                {AppBusinessType::projectPayment,
                 std::make_shared<const ProjectPaymentBusinessApprovalStrategy>(),
                 QStringLiteral("项目付款：优先展示项目、收款人、付款金额。")},
                {AppBusinessType::generalPayment,
                 std::make_shared<const GeneralPaymentBusinessApprovalStrategy>(),
                 QStringLiteral("综合付款：优先展示费用类型、收款人、付款金额。")},
                {AppBusinessType::reimbursement,
                 std::make_shared<const ReimbursementBusinessApprovalStrategy>(),
                 QStringLiteral("报销申请：优先展示报销人、报销金额、项目。")},
                {AppBusinessType::invoiceApply, std::make_shared<const InvoiceBusinessApprovalStrategy>(),
                 QStringLiteral("发票申请：优先展示开票抬头、开票金额、开票项目。")},
                {AppBusinessType::project, std::make_shared<const ProjectInitBusinessApprovalStrategy>(),
                 QStringLiteral("项目立项：优先展示项目、客户、立项金额。")},
                {AppBusinessType::projectSettlement,
                 std::make_shared<const ProjectSettlementBusinessApprovalStrategy>(),
                 QStringLiteral("项目结算：优先展示项目、客户、结算金额。")},
                {AppBusinessType::projectCostEntry,
                 std::make_shared<const ProjectCostEntryBusinessApprovalStrategy>(),
                 QStringLiteral("项目成本录入：优先展示项目、成本构成、总成本。")},
                {AppBusinessType::productionReport, std::make_shared<const LaborBusinessApprovalStrategy>(),
                 QStringLiteral("用工核算：优先展示项目、工时、合计金额。")},
                {AppBusinessType::wagePayment, batchPayment,
                 QStringLiteral("工资批量付款：优先展示人员摘要、项目和合计金额。")},
                {AppBusinessType::performancePayment, batchPayment,
                 QStringLiteral("绩效批量付款：优先展示人员摘要、项目和合计金额。")},
                {AppBusinessType::batchReimbursementPayment, batchPayment,
                 QStringLiteral("报销批量付款：优先展示人员摘要、项目和合计金额。")},
                {AppBusinessType::supplierPayablePayment, batchPayment,
                 QStringLiteral("挂账批量付款：优先展示人员摘要、项目和合计金额。")},
                {AppBusinessType::batchPayment, batchPayment,
                 QStringLiteral("历史批量付款：优先展示人员摘要、项目和合计金额。")},
                {AppBusinessType::receivableReceiptMark,
                 std::make_shared<const ReceivableReceiptMarkBusinessApprovalStrategy>(),
                 QStringLiteral("标记回款：优先展示开票金额、当前累计已回款金额和当前未回款金额。")},
            };
        }();
        return registrations;
    }

    static const QHash<AppBusinessType, BusinessApprovalStrategyRegistration> &registrationsByType()
    {
        // Indexes the list by type for direct lookup. If a type were listed twice, the later entry
        // would replace the earlier one, as insert overwrites.
        static const QHash<AppBusinessType, BusinessApprovalStrategyRegistration> byType = [] {
            QHash<AppBusinessType, BusinessApprovalStrategyRegistration> index;
            for (const BusinessApprovalStrategyRegistration &registration : registrations()) {
                index.insert(registration.type, registration);
            }
            return index;
        }();
        return byType;
    }

    static const QHash<QString, QStringList> &keywordsByFlowCode()
    {
        // Keys must be in lower case to be found by resolve. Each list is in order of preference;
        // two matches are enough, so the third word counts when an earlier one finds nothing.
        static const QHash<QString, QStringList> keywords{
            {QStringLiteral("erp_project_change"),
             {QStringLiteral("项目名称"), QStringLiteral("变更事项"), QStringLiteral("金额")}},
            {QStringLiteral("erp_contract"),
             {QStringLiteral("合同编号"), QStringLiteral("客户"), QStringLiteral("金额")}},
            {QStringLiteral("erp_purchase"),
             {QStringLiteral("物料"), QStringLiteral("金额"), QStringLiteral("供应商")}},
        };
        return keywords;
    }
};

// The type the caller states has priority over the one derived from the flow code. The code is
// consulted when the type is unknown or has no strategy, and resolve always returns one, so
// callers can use the result without a null check.
StrategyPointer resolveStrategy(AppBusinessType type, const std::optional<QString> &flowCode)
{
    if (type != AppBusinessType::unknown) {
        if (StrategyPointer strategy = BusinessApprovalStrategyRegistry::strategyFor(type)) {
            return strategy;
        }
    }
    return BusinessApprovalStrategyRegistry::resolve(flowCode);
}

// Builds the text for the trace in buildSummaryFields.
QString describeFields(const QList<ApprovalCardField> &fields)
{
    QStringList parts;
    for (const ApprovalCardField &field : fields) {
        parts.append(field.label + QLatin1Char('=') + field.value);
    }
    return parts.join(QStringLiteral(", "));
}

// Decides whether a name supplied from outside the type table can be shown as the type. Names that
// look like codes are refused through their digits, hyphens, underscores or slashes:
// "erp_contract" fails and 合同审批 passes. 采购流程 fails too, because 流程 is a noise word. The limit is
// 24 UTF-16 units.
bool isSafeFallbackTypeName(const QString &name)
{
    if (name.isEmpty() || name.size() > 24) {
        return false;
    }
    for (const QChar character : name) {
        if (character == u'-' || character == u'_' || character == u'/' ||
            (character >= u'0' && character <= u'9')) {
            return false;
        }
    }
    return !isNoise(name);
}

} // namespace

namespace ApprovalCardSummary {

QList<ApprovalCardField> buildSummaryFields(AppBusinessType type, const QList<ApprovalCardField> &cardFields,
                                            const std::optional<QString> &flowCode,
                                            const std::optional<QString> &variables)
{
    const QList<ApprovalCardField> adapted = adapt(cardFields, variables);
    QList<ApprovalCardField> result;
    // Without any usable field no strategy is looked up and the summary stays empty.
    if (!adapted.isEmpty()) {
        result = resolveStrategy(type, flowCode)->buildListSummary(ApprovalSummaryContext(adapted));
    }
    // Formatting comes after the selection, so matching and duplicate checks work on the
    // unformatted values. It goes by the label the strategy gave the field, which may differ from
    // the label in the record.
    for (ApprovalCardField &field : result) {
        field.value = shownValue(field.label, field.value);
    }
    // With the category switched off qCDebug does not evaluate its arguments, so the descriptions
    // are not built for ordinary rows.
    qCDebug(cardSummaryLog).noquote()
        << "card summary type:" << appBusinessTypeName(type) << "flowCode:" << flowCode.value_or(QString())
        << "cardFields:" << cardFields.size() << "adapted:" << adapted.size()
        << "first:" << describeFields(adapted.mid(0, 6)) << "result:" << describeFields(result);
    return result;
}

// Formats a value by its label. Any label containing 金额 is treated as money, so 总金额 is formatted
// and 总成本 is left as it is.
QString shownValue(const QString &label, const QString &value)
{
    if (label.contains(QStringLiteral("金额"))) {
        return MoneyAmount::displayText(value);
    }
    // An exact comparison, so 费用类型 and 发票类型 are not touched. A value under 类型 that is no stock
    // direction is returned unchanged.
    if (label == QStringLiteral("类型")) {
        const std::optional<QString> operation = normalizeOperationType(value);
        if (operation) {
            return *operation == QLatin1String("inbound") ? QStringLiteral("入库") : QStringLiteral("出库");
        }
    }
    return value;
}

std::optional<QString> resolveApprovalOperationType(AppBusinessType type,
                                                    const QList<ApprovalCardField> &cardFields,
                                                    const std::optional<QString> &flowCode,
                                                    const std::optional<QString> &formPath,
                                                    const std::optional<QString> &variables)
{
    // Just these two types have a direction; for the others none is returned without reading the
    // fields.
    if (type != AppBusinessType::materialIssue && type != AppBusinessType::inventoryLedger) {
        return std::nullopt;
    }
    const ApprovalSummaryContext context(adapt(cardFields, variables));
    // What the record itself states comes first. If it is absent or not recognized, the flow code
    // is tried and after it the form path.
    if (const auto stated = normalizeOperationType(context.valueByLabels({QStringLiteral("操作类型")}))) {
        return stated;
    }
    const QString code = lowerTrimmed(flowCode.value_or(QString()));
    if (code == QLatin1String("erp_inventory_record") || code == QLatin1String("erp_other_inbound")) {
        return QStringLiteral("inbound");
    }
    if (code == QLatin1String("erp_inventory_consume") || code == QLatin1String("erp_other_outbound")) {
        return QStringLiteral("outbound");
    }
    QString path = lowerTrimmed(formPath.value_or(QString()));
    // The query part is cut off because the paths are compared whole: "/warehouse-in/form?id=5"
    // has to become "/warehouse-in/form" to match.
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        path.truncate(query);
    }
    if (path == QLatin1String("/warehouse-in/form")) {
        return QStringLiteral("inbound");
    }
    if (path == QLatin1String("/warehouse-out/form")) {
        return QStringLiteral("outbound");
    }
    // No source gave a direction; resolveApprovalBusinessTypeName then uses a name that fits both.
    return std::nullopt;
}

QString resolveApprovalBusinessTypeName(AppBusinessType type, const std::optional<QString> &fallbackName,
                                        const std::optional<QString> &operationType)
{
    // Normalized here as well, so a caller may pass "in" or 入库 as well as the result of
    // resolveApprovalOperationType.
    const std::optional<QString> operation = normalizeOperationType(operationType);
    // An empty optional compares unequal to any text, so an unknown direction leaves both flags
    // false and the neutral third name is chosen below.
    const bool inbound = operation == QStringLiteral("inbound");
    const bool outbound = operation == QStringLiteral("outbound");
    // There is no default branch, so compilers that check switches over enums can report a type
    // added without a name. The return after the switch covers values outside the listed ones.
    switch (type) {
    case AppBusinessType::unknown: {
        const QString name = fallbackName.value_or(QString()).trimmed();
        // A type that is not known shows the supplied name if it reads like one, and otherwise a
        // general term, so a raw flow code does not appear as the title.
        return isSafeFallbackTypeName(name) ? name : QStringLiteral("业务申请");
    }
    case AppBusinessType::inventoryLedger:
        return inbound    ? QStringLiteral("库存录入")
               : outbound ? QStringLiteral("库存消耗")
                          : QStringLiteral("库存流水");
    case AppBusinessType::materialIssue:
        return inbound    ? QStringLiteral("入库申请")
               : outbound ? QStringLiteral("出库申请")
                          : QStringLiteral("出入库申请");
    case AppBusinessType::projectPayment:
        return QStringLiteral("项目付款");
    case AppBusinessType::generalPayment:
        return QStringLiteral("综合付款");
    case AppBusinessType::reimbursement:
        return QStringLiteral("报销申请");
    case AppBusinessType::invoiceApply:
        return QStringLiteral("发票申请");
    case AppBusinessType::project:
        return QStringLiteral("项目立项");
    case AppBusinessType::projectSettlement:
        return QStringLiteral("项目结算");
    case AppBusinessType::projectCostEntry:
        return QStringLiteral("项目成本录入");
    case AppBusinessType::productionReport:
        return QStringLiteral("用工核算");
    case AppBusinessType::wagePayment:
        return QStringLiteral("工资付款");
    case AppBusinessType::performancePayment:
        return QStringLiteral("绩效付款");
    case AppBusinessType::batchReimbursementPayment:
        return QStringLiteral("报销批量付款");
    case AppBusinessType::supplierPayablePayment:
        return QStringLiteral("挂账批量付款");
    case AppBusinessType::batchPayment:
        return QStringLiteral("批量付款");
    case AppBusinessType::receivableReceiptMark:
        return QStringLiteral("标记回款");
    case AppBusinessType::avOffsetRecord:
        return QStringLiteral("同行冲账");
    }
    return QStringLiteral("业务申请");
}

QList<ApprovalCardField> adapt(const QList<ApprovalCardField> &fields,
                               const std::optional<QString> &variables, bool includeDocumentFields)
{
    // The order gives the card fields precedence: where both sources have the same label,
    // valueByLabels meets the card's value first, and the fallback fill starts with the card's
    // fields. Repeated pairs are not removed here.
    return normalizeFields(fields, includeDocumentFields) + parseVariable(variables, includeDocumentFields);
}

} // namespace ApprovalCardSummary

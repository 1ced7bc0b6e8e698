/*
 * Turns one work notice into the texts, rows and stamp flag of its card. Data runs one way through
 * fromItem: the fields are trimmed and de-duplicated, hidden and context fields are dropped, the
 * strategy of the notice's business type orders and caps the rest, and only then are the values
 * formatted. The status label and the stamp come from the notice's status text, scene and
 * permitted actions, apart from the fields. The label lists and the regular expression are built
 * on first use and stay unchanged, so results depend on the notice passed in and not on earlier
 * calls.
 */
#include "features/messages/work_notice_card_presentation.h"

#include "core/time/app_time_formatter.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/labor/labor_scene_vocabulary.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <utility>

namespace {

// Labels that tell who started or handles a notice and when. fromItem keeps them out of the
// business rows, while detailFields lets them through.
const QStringList &contextLabels()
{
    static const QStringList labels = {
        QStringLiteral("发起人"),     QStringLiteral("发起时间"), QStringLiteral("当前节点"),
        QStringLiteral("当前处理人"), QStringLiteral("待处理人"), QStringLiteral("处理节点"),
        QStringLiteral("抄送节点"),   QStringLiteral("申请人"),   QStringLiteral("申请时间"),
        QStringLiteral("提交时间"),
    };
    return labels;
}

// These labels end in "时间" like a point in time but count as plain days, so isBusinessDateLabel
// has to list them by name.
const QStringList &milestoneDateLabels()
{
    static const QStringList labels = {QStringLiteral("立项时间"), QStringLiteral("进场时间"),
                                       QStringLiteral("撤场时间"), QStringLiteral("合同尾款时间")};
    return labels;
}

// Also true for the milestone labels, so the answer is meaningful only once isBusinessDateLabel
// has said no.
bool isTimeLabel(const QString &label)
{
    return label.trimmed().endsWith(QStringLiteral("时间"));
}

bool isBusinessDateLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    return trimmed.endsWith(QStringLiteral("日期")) || milestoneDateLabels().contains(trimmed);
}

// Compares the normalized label, so "sceneType", "scene_type" and "Scene Type" all match as
// "scenetype". An empty result sends formatValue on to its date and time tests.
std::optional<QString> sceneLabel(const QString &label, const QString &value)
{
    const QString normalized = WorkNoticeCardPresentation::normalizedLabel(label);
    if (normalized == QStringLiteral("用工场景") || normalized == QLatin1String("scenetype")) {
        return LaborSceneVocabulary::knownLabel(value);
    }
    return std::nullopt;
}

// The order of the list is the order of preference. The fixed last resort means a card title is
// never empty, even when each text is blank.
QString firstText(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QStringLiteral("工作通知");
}

// A case-sensitive substring test: "workflow_copy" contains "copy", but "Copy" does not match it.
// An empty list of parts gives false.
bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part)) {
            return true;
        }
    }
    return false;
}

WorkNoticeFieldSpec spec(const QString &label, QStringList labels)
{
    return WorkNoticeFieldSpec{label, std::move(labels)};
}

// A copy, a comment, an urge, an announcement or a warning informs; it asks for no review.
bool isInformational(const WorkNoticeItem &item, const QString &text)
{
    // The notice type must match exactly, while scene and status text match on a part, so the
    // scene "workflow_urge" counts through "urge".
    return item.isAnnouncement() || item.noticeType == QLatin1String("erp_warning") ||
           containsAny(item.scene,
                       {QStringLiteral("copy"), QStringLiteral("comment"), QStringLiteral("urge")}) ||
           containsAny(text, {QStringLiteral("抄送"), QStringLiteral("评论"), QStringLiteral("催办")});
}

// Replaces the notice's own status text with "待审核" only if the notice is pending, the user can
// approve or reject it, the text names no final state and the notice is not merely informational.
// If one of these fails, the trimmed text is shown as it came, possibly empty.
QString statusLabelOf(const WorkNoticeItem &item)
{
    const QString text = item.statusText.trimmed();
    if (!item.isVisibleInPendingFilter() || !(item.canApprove() || item.canReject())) {
        return text;
    }
    const std::optional<ApprovalStatusDescriptor> status =
        ApprovalStatusVocabulary::maybeFlowStatus(QString(), text);
    // A final state wins over the permitted actions. A text the vocabulary does not know gives no
    // status and goes on to the informational test.
    if (status && status->isFinal) {
        return text;
    }
    return isInformational(item, text) ? text : QStringLiteral("待审核");
}

} // namespace

// With the invoiceApply specs, the fields 金额=5, 项目=A, 备注=x become 开票金额=5, 开票项目=A, 备注=x: two specs
// match through their second label, two find nothing and take no row, and the leftover field
// follows.
QList<WorkNoticeField> WorkNoticeBusinessFieldStrategy::pick(const QList<WorkNoticeField> &fields) const
{
    const int limit = WorkNoticeCardPresentation::maxBusinessRows;
    QList<WorkNoticeField> rows;
    QSet<QString> used;
    for (const WorkNoticeFieldSpec &spec : specs) {
        if (rows.size() >= limit) {
            break;
        }
        // Points into the caller's list, which is not modified here, so it stays valid until the
        // row is copied.
        const WorkNoticeField *found = nullptr;
        // The sought labels form the outer loop, so their preference beats the notice's order: for
        // "总价", a "总金额" field wins even if "金额" stands before it.
        for (const QString &sought : spec.labels) {
            for (const WorkNoticeField &field : fields) {
                if (!used.contains(field.label) && field.label == sought &&
                    !field.value.trimmed().isEmpty()) {
                    found = &field;
                    break;
                }
            }
            if (found) {
                break;
            }
        }
        // The row shows the spec's label, but the label marked as used is the one found in the
        // notice. Marking the spec's label instead would let the same field come back in the loop
        // below.
        if (found) {
            rows.append(WorkNoticeField{spec.label, found->value});
            used.insert(found->label);
        }
    }
    // Blank values are not tested here; fromItem passes only fields that normalizedFields has
    // already cleared of them.
    for (const WorkNoticeField &field : fields) {
        if (rows.size() >= limit) {
            break;
        }
        if (!used.contains(field.label)) {
            rows.append(field);
        }
    }
    return rows;
}

// The order of specs is the order of rows, and within a spec the specific label stands before
// general ones such as "金额". Each listed type has four specs, as many as maxBusinessRows, so
// leftover fields appear only when a spec finds nothing.
WorkNoticeBusinessFieldStrategy WorkNoticeBusinessFieldStrategyRegistry::strategyFor(AppBusinessType type)
{
    switch (type) {
    case AppBusinessType::invoiceApply:
        return {{spec(QStringLiteral("开票抬头"), {QStringLiteral("开票抬头"), QStringLiteral("抬头公司")}),
                 spec(QStringLiteral("开票金额"), {QStringLiteral("开票金额"), QStringLiteral("金额")}),
                 spec(QStringLiteral("开票项目"), {QStringLiteral("开票项目"), QStringLiteral("项目")}),
                 spec(QStringLiteral("发票类型"), {QStringLiteral("发票类型"), QStringLiteral("类型")})}};
    case AppBusinessType::inventoryLedger:
        return {{spec(QStringLiteral("物料名称"), {QStringLiteral("物料名称"), QStringLiteral("物料")}),
                 spec(QStringLiteral("数量"), {QStringLiteral("数量")}),
                 spec(QStringLiteral("总价"),
                      {QStringLiteral("总价"), QStringLiteral("总金额"), QStringLiteral("金额")}),
                 spec(QStringLiteral("操作类型"), {QStringLiteral("操作类型"), QStringLiteral("类型")})}};
    case AppBusinessType::materialIssue:
        return {{spec(QStringLiteral("物料名称"), {QStringLiteral("物料名称"), QStringLiteral("物料")}),
                 spec(QStringLiteral("数量"), {QStringLiteral("数量"), QStringLiteral("明细数量")}),
                 spec(QStringLiteral("总金额"),
                      {QStringLiteral("总金额"), QStringLiteral("总价"), QStringLiteral("金额")}),
                 spec(QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")})}};
    case AppBusinessType::projectPayment:
        return {{spec(QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}),
                 spec(QStringLiteral("收款人"), {QStringLiteral("收款人")}),
                 spec(QStringLiteral("付款金额"), {QStringLiteral("付款金额"), QStringLiteral("金额")}),
                 spec(QStringLiteral("付款方式"), {QStringLiteral("付款方式")})}};
    case AppBusinessType::generalPayment:
        return {{spec(QStringLiteral("费用类型"), {QStringLiteral("费用类型")}),
                 spec(QStringLiteral("收款人"), {QStringLiteral("收款人")}),
                 spec(QStringLiteral("付款金额"), {QStringLiteral("付款金额"), QStringLiteral("金额")}),
                 spec(QStringLiteral("付款方式"), {QStringLiteral("付款方式")})}};
    case AppBusinessType::reimbursement:
        return {{spec(QStringLiteral("报销人"), {QStringLiteral("报销人")}),
                 spec(QStringLiteral("报销金额"),
                      {QStringLiteral("报销金额"), QStringLiteral("实际支出"), QStringLiteral("金额")}),
                 spec(QStringLiteral("项目"), {QStringLiteral("项目"), QStringLiteral("项目名称")}),
                 spec(QStringLiteral("报销类型"), {QStringLiteral("报销类型"), QStringLiteral("费用类型")})}};
    // Without specs, pick simply returns the first four fields in notice order.
    default:
        return {};
    }
}

// Passes on all four identity values of the notice, so the type can be found even if the business
// type itself is absent but another value names it.
WorkNoticeBusinessFieldStrategy WorkNoticeBusinessFieldStrategyRegistry::resolve(const WorkNoticeItem &item)
{
    return strategyFor(
        AppBusinessTypeResolver::resolve({item.effectiveBusinessType(), item.effectiveBusinessKey(),
                                          item.effectiveFlowCode(), item.effectiveFormPath()}));
}

// " Scene_Type " becomes "scenetype" and "project-ID" becomes "projectid". Separators inside the
// label go too, which plain trimming would leave.
QString WorkNoticeCardPresentation::normalizedLabel(const QString &label)
{
    static const QRegularExpression separators(QStringLiteral("[\\s_\\-]+"));
    QString normalized = label.trimmed();
    normalized.remove(separators);
    return normalized.toLower();
}

// "projectId" is hidden by its ending, "合同编号" by containing "编号". "单据号" needs its own test because
// it does not end in "单号".
bool WorkNoticeCardPresentation::isHiddenBusinessField(const QString &label)
{
    const QString normalized = normalizedLabel(label);
    // A label made only of separators, such as "--", normalizes to nothing and stays visible.
    if (normalized.isEmpty()) {
        return false;
    }
    return normalized == QStringLiteral("业务标题") || normalized.endsWith(QLatin1String("id")) ||
           normalized.endsWith(QLatin1String("code")) || normalized.contains(QStringLiteral("编号")) ||
           normalized.contains(QStringLiteral("编码")) || normalized.contains(QStringLiteral("单据号")) ||
           normalized.endsWith(QStringLiteral("单号"));
}

// Stricter than the hidden test: apart from outer white space the label must equal a listed one
// exactly.
bool WorkNoticeCardPresentation::isContextField(const QString &label)
{
    return contextLabels().contains(label.trimmed());
}

QString WorkNoticeCardPresentation::formatValue(const QString &label, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return trimmed;
    }
    if (const std::optional<QString> scene = sceneLabel(label, trimmed)) {
        return *scene;
    }
    // The date test comes first: a milestone "…时间" shows its day only.
    if (isBusinessDateLabel(label)) {
        return AppTimeFormatter::businessDate(trimmed);
    }
    // Reached only by "时间" labels outside the milestone list, such as "提交时间".
    if (isTimeLabel(label)) {
        return AppTimeFormatter::businessDateTime(trimmed);
    }
    return trimmed;
}

// Keeps the first occurrence and the notice's order. 金额=5 and "金额 "=5 merge into one field, while
// 金额=5 and 金额=6 both stay because the values differ.
QList<WorkNoticeField> WorkNoticeCardPresentation::normalizedFields(const QList<WorkNoticeField> &fields)
{
    QList<WorkNoticeField> normalized;
    for (const WorkNoticeField &field : fields) {
        const WorkNoticeField trimmed{field.label.trimmed(), field.value.trimmed()};
        if (trimmed.label.isEmpty() || trimmed.value.isEmpty() || normalized.contains(trimmed)) {
            continue;
        }
        normalized.append(trimmed);
    }
    return normalized;
}

// Unlike the card rows, the result has no upper limit and its values are only trimmed, not run
// through formatValue.
QList<WorkNoticeField> WorkNoticeCardPresentation::detailFields(const WorkNoticeItem &item)
{
    QList<WorkNoticeField> shown;
    for (const WorkNoticeField &field : normalizedFields(item.fields)) {
        if (!isHiddenBusinessField(field.label)) {
            shown.append(field);
        }
    }
    return shown;
}

WorkNoticeCardPresentation WorkNoticeCardPresentation::fromItem(const WorkNoticeItem &item)
{
    WorkNoticeCardPresentation presentation;
    presentation.variant = item.scene == QLatin1String("workflow_urge") ? WorkNoticeCardVariant::workflowUrge
                                                                        : WorkNoticeCardVariant::standard;
    // Has to be set before the fallback text, which is compared with it to avoid saying the same
    // thing twice.
    presentation.title = firstText({item.title, item.businessTitle, item.typeLabel()});

    const QList<WorkNoticeField> fields = normalizedFields(item.fields);
    QList<WorkNoticeField> candidates;
    // Remembers that a field was dropped as hidden, since candidates no longer shows it. Dropped
    // context fields do not count.
    bool hasHiddenField = false;
    for (const WorkNoticeField &field : fields) {
        const bool hidden = isHiddenBusinessField(field.label);
        hasHiddenField = hasHiddenField || hidden;
        if (!hidden && !isContextField(field.label)) {
            candidates.append(field);
        }
    }
    // Formatting follows the row's displayed label, not the label the notice used. It comes after
    // picking so that the strategy sees the original values.
    for (const WorkNoticeField &row :
         WorkNoticeBusinessFieldStrategyRegistry::resolve(item).pick(candidates)) {
        presentation.businessRows.append({row.label, formatValue(row.label, row.value)});
    }

    // A notice that carries business numbers is no plain message: its content is not repeated.
    if (!presentation.hasBusinessRows() && !hasHiddenField) {
        // Content is preferred, and the summary steps in when the content is blank or equals the
        // title. With title and content both "停工通知" and the summary "明日停工", the summary is shown.
        const QString content = item.content.trimmed();
        const QString summary = item.summaryText().trimmed();
        if (!content.isEmpty() && content != presentation.title) {
            presentation.fallbackText = content;
        } else if (!summary.isEmpty() && summary != presentation.title && summary != content) {
            presentation.fallbackText = summary;
        }
    }

    presentation.statusLabel = statusLabelOf(item);
    presentation.typeLabel = presentation.variant == WorkNoticeCardVariant::workflowUrge
                                 ? QStringLiteral("审批催办")
                                 : item.typeLabel();
    // The scene and the notice's own status text decide here, not the label alone: copies and
    // comments get no stamp, whereas an urge with a status label does.
    presentation.showStamp = !presentation.statusLabel.isEmpty() &&
                             !containsAny(item.scene, {QStringLiteral("copy"), QStringLiteral("comment")}) &&
                             !containsAny(item.statusText, {QStringLiteral("抄送"), QStringLiteral("评论")});
    return presentation;
}

/*
 * Turns the status codes and labels of flows, tasks and business records into one descriptor with
 * a code, a label, a tone and two flags. The public functions differ in their code table and their
 * default, and share describe, which tries the code first, then the words of the label, then the
 * default. Codes are matched whole after normalizing, labels by the words they contain, so the
 * order of the label rows matters. primaryStatus chooses between the task's and the flow's status
 * for a list. The tables are constant and built on first use, and nothing else is kept between
 * calls.
 */
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "core/text_values.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace {

using Tone = ApprovalStatusTone;

// Several spellings of a status and the one descriptor they share. The codes must be written in
// lowercase without outer spaces, as normalizeCode leaves them, or no lookup finds them.
struct CodeRow
{
    QStringList codes;
    ApprovalStatusDescriptor descriptor;
};

// A label row; a row without a descriptor stops the search as a miss.
struct LabelRow
{
    QStringList words;
    std::optional<ApprovalStatusDescriptor> descriptor;
};

// Words and the tone of a label that contains one of them.
struct ToneRow
{
    QStringList words;
    Tone tone;
};

// Brings a code to the form used in the tables: " Approved " becomes "approved".
QString normalizeCode(const std::optional<QString> &code)
{
    return trimmedText(code).toLower();
}

// Matches parts of a text, not whole words: "审批已通过" contains "通过", but so does "未通过", which is why
// the tables put negations first.
bool containsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.contains(word)) {
            return true;
        }
    }
    return false;
}

// Finds the row that lists exactly this code; if two rows listed it, the first would win. An empty
// code is a miss, which lets the caller go on to the label.
std::optional<ApprovalStatusDescriptor> lookUp(const QList<CodeRow> &table, const QString &code)
{
    if (code.isEmpty()) {
        return std::nullopt;
    }
    for (const CodeRow &row : table) {
        if (row.codes.contains(code)) {
            return row.descriptor;
        }
    }
    return std::nullopt;
}

// Reads a code in the sense of a whole flow. The descriptor carries the row's own code and not the
// one given: "approved" and "agree" both come out as "pass". Here "reject" means sent back
// ("已退回"), while "rejected" means refused ("已驳回").
std::optional<ApprovalStatusDescriptor> flowStatusFromCode(const QString &code)
{
    static const QList<CodeRow> table = {
        {{QStringLiteral("waiting"), QStringLiteral("running"), QStringLiteral("pending"),
          QStringLiteral("approve_pending"), QStringLiteral("approve_wait"), QStringLiteral("process"),
          QStringLiteral("processing")},
         {QStringLiteral("waiting"), QStringLiteral("审批中"), Tone::active, false, false}},
        {{QStringLiteral("pass"), QStringLiteral("approved"), QStringLiteral("approve_pass"),
          QStringLiteral("agree"), QStringLiteral("agreed")},
         {QStringLiteral("pass"), QStringLiteral("已通过"), Tone::success, true, false}},
        {{QStringLiteral("reject"), QStringLiteral("back"), QStringLiteral("returned"),
          QStringLiteral("return")},
         {QStringLiteral("back"), QStringLiteral("已退回"), Tone::danger, true, true}},
        {{QStringLiteral("refuse"), QStringLiteral("refused"), QStringLiteral("denied"),
          QStringLiteral("rejected"), QStringLiteral("approve_reject")},
         {QStringLiteral("refused"), QStringLiteral("已驳回"), Tone::danger, true, false}},
        {{QStringLiteral("cancel"), QStringLiteral("canceled"), QStringLiteral("cancelled"),
          QStringLiteral("withdraw"), QStringLiteral("withdrawn"), QStringLiteral("revoked")},
         {QStringLiteral("withdrawn"), QStringLiteral("已撤回"), Tone::muted, true, false}},
        {{QStringLiteral("invalid"), QStringLiteral("void"), QStringLiteral("voided")},
         {QStringLiteral("invalid"), QStringLiteral("已作废"), Tone::muted, true, false}},
        {{QStringLiteral("termination"), QStringLiteral("terminated")},
         {QStringLiteral("termination"), QStringLiteral("已终止"), Tone::danger, true, false}},
        {{QStringLiteral("finished"), QStringLiteral("finish"), QStringLiteral("completed"),
          QStringLiteral("done")},
         {QStringLiteral("finish"), QStringLiteral("已完成"), Tone::success, true, false}},
        {{QStringLiteral("copy"), QStringLiteral("copied")},
         {QStringLiteral("copy"), QStringLiteral("已抄送"), Tone::neutral, false, false}},
        {{QStringLiteral("timeout")},
         {QStringLiteral("timeout"), QStringLiteral("超时"), Tone::danger, false, false}},
        {{QStringLiteral("draft")},
         {QStringLiteral("draft"), QStringLiteral("草稿"), Tone::muted, false, false}},
        {{QStringLiteral("not_submitted"), QStringLiteral("not-submitted"), QStringLiteral("notsubmitted"),
          QStringLiteral("unsubmitted")},
         {QStringLiteral("not_submitted"), QStringLiteral("未提交"), Tone::muted, false, false}},
    };
    return lookUp(table, code);
}

// Reads a code in the sense of one task: its own table first, then the flow's for codes it does
// not list. "running" is not a task row, so it becomes "审批中" from the flow table.
std::optional<ApprovalStatusDescriptor> taskStatusFromCode(const QString &code)
{
    static const QList<CodeRow> table = {
        {{QStringLiteral("pass"), QStringLiteral("approved"), QStringLiteral("agree"),
          QStringLiteral("agreed")},
         {QStringLiteral("pass"), QStringLiteral("已通过"), Tone::success, true, false}},
        {{QStringLiteral("reject"), QStringLiteral("back"), QStringLiteral("returned"),
          QStringLiteral("return")},
         {QStringLiteral("back"), QStringLiteral("已退回"), Tone::danger, true, true}},
        {{QStringLiteral("refuse"), QStringLiteral("refused"), QStringLiteral("denied"),
          QStringLiteral("rejected")},
         {QStringLiteral("refused"), QStringLiteral("已驳回"), Tone::danger, true, false}},
        {{QStringLiteral("copy"), QStringLiteral("copied")},
         {QStringLiteral("copy"), QStringLiteral("已抄送"), Tone::neutral, false, false}},
        {{QStringLiteral("timeout")},
         {QStringLiteral("timeout"), QStringLiteral("超时"), Tone::danger, false, false}},
    };
    if (auto descriptor = lookUp(table, code)) {
        return descriptor;
    }
    return flowStatusFromCode(code);
}

// Reads a code in the sense of a business record, then falls back to the flow's. "approve" is
// known only here, while "withdrawn" comes from the flow table.
std::optional<ApprovalStatusDescriptor> approvalResultFromCode(const QString &code)
{
    // On a business record "reject" means refused, not sent back as in a flow.
    static const QList<CodeRow> table = {
        {{QStringLiteral("not_submitted"), QStringLiteral("not-submitted"), QStringLiteral("notsubmitted"),
          QStringLiteral("unsubmitted")},
         {QStringLiteral("not_submitted"), QStringLiteral("未提交"), Tone::muted, false, false}},
        {{QStringLiteral("pending"), QStringLiteral("waiting"), QStringLiteral("process"),
          QStringLiteral("processing")},
         {QStringLiteral("pending"), QStringLiteral("审批中"), Tone::active, false, false}},
        {{QStringLiteral("pass"), QStringLiteral("approved"), QStringLiteral("approve"),
          QStringLiteral("agree"), QStringLiteral("agreed")},
         {QStringLiteral("approved"), QStringLiteral("已通过"), Tone::success, true, false}},
        {{QStringLiteral("reject"), QStringLiteral("rejected"), QStringLiteral("refuse"),
          QStringLiteral("refused"), QStringLiteral("denied")},
         {QStringLiteral("rejected"), QStringLiteral("已驳回"), Tone::danger, true, false}},
    };
    // The own table has to be asked first, since the flow table knows some of the same codes with
    // another result: "pass" gives the code "approved" here but "pass" there, and "waiting" gives
    // "pending" here but "waiting" there.
    if (auto descriptor = lookUp(table, code)) {
        return descriptor;
    }
    return flowStatusFromCode(code);
}

// Reads a status from its text in three steps: as a code, by the words it contains, and at last as
// a text shown unchanged with a guessed tone. Only a blank label gives no result, so any other
// text yields a descriptor.
std::optional<ApprovalStatusDescriptor> descriptorFromLabel(const QString &label,
                                                            const QString &normalizedCode)
{
    // Negations come first so that "未通过" never reads as "通过"; "未完成" stops before "完成" as a miss.
    static const QList<LabelRow> table = {
        {{QStringLiteral("未通过"), QStringLiteral("不通过"), QStringLiteral("不同意")},
         ApprovalStatusDescriptor{QStringLiteral("rejected"), QStringLiteral("已驳回"), Tone::danger, true,
                                  false}},
        {{QStringLiteral("超时")},
         ApprovalStatusDescriptor{QStringLiteral("timeout"), QStringLiteral("超时"), Tone::danger, false,
                                  false}},
        {{QStringLiteral("待审"), QStringLiteral("审批中"), QStringLiteral("处理中")},
         ApprovalStatusDescriptor{QStringLiteral("pending"), QStringLiteral("审批中"), Tone::active, false,
                                  false}},
        {{QStringLiteral("待处理")},
         ApprovalStatusDescriptor{QStringLiteral("waiting"), QStringLiteral("待审批"), Tone::active, false,
                                  false}},
        {{QStringLiteral("未提交")},
         ApprovalStatusDescriptor{QStringLiteral("not_submitted"), QStringLiteral("未提交"), Tone::muted,
                                  false, false}},
        {{QStringLiteral("通过"), QStringLiteral("同意")},
         ApprovalStatusDescriptor{QStringLiteral("approved"), QStringLiteral("已通过"), Tone::success, true,
                                  false}},
        {{QStringLiteral("未完成")}, std::nullopt},
        {{QStringLiteral("完成"), QStringLiteral("已处理")},
         ApprovalStatusDescriptor{QStringLiteral("finish"), QStringLiteral("已完成"), Tone::success, true,
                                  false}},
        {{QStringLiteral("退回")},
         ApprovalStatusDescriptor{QStringLiteral("back"), QStringLiteral("已退回"), Tone::danger, true,
                                  true}},
        {{QStringLiteral("驳回"), QStringLiteral("拒绝")},
         ApprovalStatusDescriptor{QStringLiteral("rejected"), QStringLiteral("已驳回"), Tone::danger, true,
                                  false}},
        {{QStringLiteral("抄送")},
         ApprovalStatusDescriptor{QStringLiteral("copy"), QStringLiteral("已抄送"), Tone::neutral, false,
                                  false}},
        {{QStringLiteral("撤回"), QStringLiteral("撤销"), QStringLiteral("取消")},
         ApprovalStatusDescriptor{QStringLiteral("withdrawn"), QStringLiteral("已撤回"), Tone::muted, true,
                                  false}},
        {{QStringLiteral("作废")},
         ApprovalStatusDescriptor{QStringLiteral("invalid"), QStringLiteral("已作废"), Tone::muted, true,
                                  false}},
        {{QStringLiteral("终止")},
         ApprovalStatusDescriptor{QStringLiteral("termination"), QStringLiteral("已终止"), Tone::danger, true,
                                  false}},
        {{QStringLiteral("草稿")},
         ApprovalStatusDescriptor{QStringLiteral("draft"), QStringLiteral("草稿"), Tone::muted, false,
                                  false}},
    };

    const QString text = label.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A label that is itself a code reads in the approval-result sense.
    if (auto descriptor = approvalResultFromCode(normalizeCode(text))) {
        return descriptor;
    }
    // The first row with a matching word decides. "审批未通过" meets the "未通过" row at the top and
    // becomes "已驳回", before the "通过" row could make it a success.
    for (const LabelRow &row : table) {
        if (!containsAny(text, row.words)) {
            continue;
        }
        // Leaving the loop leads to the plain descriptor below: "未完成" keeps its own text with a
        // neutral tone and is never compared with "完成".
        if (!row.descriptor) {
            break;
        }
        ApprovalStatusDescriptor descriptor = *row.descriptor;
        // A code the tables do not know is still kept for the caller: "x9" with the label "已通过"
        // gives the code "x9" with the approved label and tone. Without a code the row's own
        // stays.
        if (!normalizedCode.isEmpty()) {
            descriptor.code = normalizedCode;
        }
        return descriptor;
    }
    // "已支付" matches no row above, so it is shown as it is; toneOfLabel finds "支付" in it and makes
    // it a success, while both flags stay false.
    return ApprovalStatusDescriptor{normalizedCode, text, ApprovalStatusVocabulary::toneOfLabel(text), false,
                                    false};
}

using CodeLookup = std::optional<ApprovalStatusDescriptor> (*)(const QString &);

// The path shared by the three kinds of status; `lookup` is the sense in which the code is read. A
// known code beats the label: "pass" labelled "已驳回" still gives "已通过".
ApprovalStatusDescriptor describe(const std::optional<QString> &code, const std::optional<QString> &label,
                                  CodeLookup lookup, const ApprovalStatusDescriptor &fallback)
{
    const QString normalized = normalizeCode(code);
    if (auto descriptor = lookup(normalized)) {
        return *descriptor;
    }
    // Without a label the code stands in as the text, so an unknown code "X9" is shown as "X9"
    // with the code "x9" and a neutral tone.
    const QString text = isBlankText(label) ? trimmedText(code) : trimmedText(label);
    if (auto descriptor = descriptorFromLabel(text, normalized)) {
        return *descriptor;
    }
    // Reached only when code and label are both blank, since any other text has given a descriptor
    // above.
    return fallback;
}

// The default for flows and business records. Its empty code tells it apart from a status that was
// really read as pending.
ApprovalStatusDescriptor pendingDefault()
{
    return {QString(), QStringLiteral("审批中"), Tone::active, false, false};
}

// The default for a single task, neutral because nothing says how the task was handled.
ApprovalStatusDescriptor handledDefault()
{
    return {QString(), QStringLiteral("已处理"), Tone::neutral, false, false};
}

} // namespace

namespace ApprovalStatusVocabulary {

// With code and label both blank this answers "审批中"; maybeFlowStatus is for callers that must tell
// such a case from a running flow.
ApprovalStatusDescriptor flowStatus(const std::optional<QString> &code, const std::optional<QString> &label)
{
    return describe(code, label, &flowStatusFromCode, pendingDefault());
}

// The blank test comes first because flowStatus would fill in its default and hide that nothing
// was given.
std::optional<ApprovalStatusDescriptor> maybeFlowStatus(const std::optional<QString> &code,
                                                        const std::optional<QString> &fallbackLabel)
{
    if (isBlankText(code) && isBlankText(fallbackLabel)) {
        return std::nullopt;
    }
    return flowStatus(code, fallbackLabel);
}

// With both values blank the answer is "已处理", not "审批中" as for a flow.
ApprovalStatusDescriptor taskStatus(const std::optional<QString> &code, const std::optional<QString> &label)
{
    return describe(code, label, &taskStatusFromCode, handledDefault());
}

// As for the flow, blank input gives no value in place of the default, which lets primaryStatus
// turn to the other status.
std::optional<ApprovalStatusDescriptor> maybeTaskStatus(const std::optional<QString> &code,
                                                        const std::optional<QString> &label)
{
    if (isBlankText(code) && isBlankText(label)) {
        return std::nullopt;
    }
    return taskStatus(code, label);
}

// Differs from flowStatus only in the code table: the code "reject" gives "已驳回" here and "已退回"
// there.
ApprovalStatusDescriptor approvalResult(const std::optional<QString> &code,
                                        const std::optional<QString> &label)
{
    return describe(code, label, &approvalResultFromCode, pendingDefault());
}

// Picks the one status a row shows, depending on the list it is in. "wait" shows only waiting or
// overdue, "done" prefers the user's own task, and for other keys the flow's status comes first.
ApprovalStatusDescriptor primaryStatus(const std::optional<QString> &flowCode,
                                       const std::optional<QString> &flowLabel,
                                       const std::optional<QString> &taskCode,
                                       const std::optional<QString> &taskLabel, const QString &listKey)
{
    const QString key = normalizeCode(listKey);
    // Both are read in the form that may be empty; the defaults of taskStatus and flowStatus would
    // otherwise always win and the second choice would never be used.
    const std::optional<ApprovalStatusDescriptor> task = maybeTaskStatus(taskCode, taskLabel);
    const std::optional<ApprovalStatusDescriptor> flow = maybeFlowStatus(flowCode, flowLabel);

    if (key == QLatin1String("wait")) {
        // A waiting row shows only whether it is overdue; the flow's state is not the user's to act on.
        const QString timeout = QStringLiteral("超时");
        // Three signs of an overdue task: its code, the word in its label, or the status read from
        // both. The last one catches a label that is itself the code, such as "timeout" without a
        // task code, which reads as "超时".
        const bool overdue = normalizeCode(taskCode) == QLatin1String("timeout") ||
                             trimmedText(taskLabel).contains(timeout) || (task && task->label == timeout);
        if (overdue) {
            return {QStringLiteral("timeout"), QStringLiteral("超时待办"), Tone::danger, false, false};
        }
        return {QStringLiteral("waiting_task"), QStringLiteral("待审批"), Tone::active, false, false};
    }
    if (key == QLatin1String("done")) {
        // Task, then flow, then "已处理": with a task "pass" in a flow still "running" the row shows
        // "已通过".
        return task ? *task : flow ? *flow : handledDefault();
    }
    // The reverse order: the same pair of task and flow shows "审批中" here, and with neither given
    // the default does so too.
    return flow ? *flow : task ? *task : pendingDefault();
}

// Chooses a tone from the words in a label, with the first matching row deciding. "支付失败" becomes
// danger by "失败" before the row with "支付" is reached. Codes are not understood here: "approved"
// contains none of the words and is neutral.
ApprovalStatusTone toneOfLabel(const std::optional<QString> &label)
{
    // Order matters where words overlap: negations before "通过", "失败" before "支付", "未提交" before
    // "提交".
    static const QList<ToneRow> table = {
        {{QStringLiteral("未通过"), QStringLiteral("不通过"), QStringLiteral("不同意")}, Tone::danger},
        {{QStringLiteral("超时"), QStringLiteral("异常"), QStringLiteral("驳回"), QStringLiteral("拒绝"),
          QStringLiteral("退回"), QStringLiteral("失败"), QStringLiteral("终止")},
         Tone::danger},
        // Not finished or not paid is no success.
        {{QStringLiteral("未完成"), QStringLiteral("未支付")}, Tone::neutral},
        {{QStringLiteral("通过"), QStringLiteral("完成"), QStringLiteral("同意"), QStringLiteral("支付"),
          QStringLiteral("已处理")},
         Tone::success},
        {{QStringLiteral("撤回"), QStringLiteral("撤销"), QStringLiteral("取消"), QStringLiteral("作废"),
          QStringLiteral("草稿"), QStringLiteral("未提交")},
         Tone::muted},
        {{QStringLiteral("待审"), QStringLiteral("审批中"), QStringLiteral("流程中"),
          QStringLiteral("进行中"), QStringLiteral("流转中"), QStringLiteral("处理中"),
          QStringLiteral("提交"), QStringLiteral("待处理")},
         Tone::active},
        {{QStringLiteral("催办")}, Tone::warning},
    };
    const QString text = trimmedText(label);
    for (const ToneRow &row : table) {
        if (containsAny(text, row.words)) {
            return row.tone;
        }
    }
    // A blank label also ends here, since no word is found in it.
    return Tone::neutral;
}

// Builds the value and label pairs of a status select, in the order of the codes below. The labels
// come from approvalResult, so the select uses the same words as the status itself.
QList<QPair<QString, QString>> filterOptions(const QString &inApprovalCode)
{
    QList<QPair<QString, QString>> options;
    for (const QString &code : {QStringLiteral("not_submitted"), QStringLiteral("pending"),
                                QStringLiteral("approved"), QStringLiteral("rejected")}) {
        const ApprovalStatusDescriptor status = approvalResult(code);
        // Only the pending value is replaced by the caller's: with "waiting" as inApprovalCode the
        // second option is "waiting" and "审批中", while the others keep "not_submitted", "approved"
        // and "rejected".
        options.append(
            {status.code == QLatin1String("pending") ? inApprovalCode : status.code, status.label});
    }
    return options;
}

} // namespace ApprovalStatusVocabulary

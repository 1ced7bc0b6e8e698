/*
 * Converts a flow's history nodes into the opinions shown in a detail. The nodes are put in order
 * first; then each one's status is derived, and that status steers which person and which comment
 * are picked. Sorting and display use different time rules, so a node can show a time that had no
 * part in its position.
 */
#include "features/approvals/todo/models/approval_opinion.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

std::optional<QString> nonBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// An absent text and a blank one are treated alike.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    return text ? nonBlank(*text) : std::nullopt;
}

bool beginsWithDate(const QString &text)
{
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    return date.match(text).hasMatch();
}

// The update time counts whenever it isn't blank. The creation time counts only if it starts like
// "2024-05-01", because other wording could not be compared as text with such dates.
std::optional<QString> sortTime(const FlowHistoryVo &node)
{
    if (std::optional<QString> updated = nonBlank(node.updateTime)) {
        return updated;
    }
    std::optional<QString> created = nonBlank(node.createTime);
    if (created && beginsWithDate(*created)) {
        return created;
    }
    return std::nullopt;
}

// Timed nodes are sorted by time into the positions timed nodes hold; the others keep theirs, so
// the mixed comparison never has to order a timed node against an untimed one.
QList<FlowHistoryVo> sortHistoryNodes(const QList<FlowHistoryVo> &nodes)
{
    QList<qsizetype> timedPositions;
    QList<std::pair<QString, qsizetype>> timed;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (std::optional<QString> time = sortTime(nodes.at(i))) {
            timedPositions.append(i);
            timed.append({*time, i});
        }
    }
    // Times are compared as text, which is chronological for zero-padded, year-first values of one
    // format. The stable sort keeps nodes with equal times in the order received.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<FlowHistoryVo> sorted = nodes;
    // For nodes A at 10:00, B without time and C at 09:00 on one day, the timed positions are 0
    // and 2, so the result is C, B, A. Reading from `nodes` rather than `sorted` matters, as
    // positions in `sorted` may already be overwritten.
    for (qsizetype k = 0; k < timed.size(); ++k) {
        sorted[timedPositions.at(k)] = nodes.at(timed.at(k).second);
    }
    return sorted;
}

ApprovalStatus parseStatus(const FlowHistoryVo &node)
{
    const QString &status = node.flowStatus;
    if (status == QLatin1String("copy")) {
        return ApprovalStatus::copy;
    }
    if (status == QLatin1String("waiting")) {
        return ApprovalStatus::waiting;
    }
    // Both a return and a rejection are shown as rejected.
    if (status == QLatin1String("back") || status == QLatin1String("reject")) {
        return ApprovalStatus::rejected;
    }
    if (status == QLatin1String("skip")) {
        return ApprovalStatus::skipped;
    }
    if (status == QLatin1String("delegate")) {
        return ApprovalStatus::delegate;
    }
    if (status == QLatin1String("pass")) {
        // Passing the "apply" node is the submission itself, so it counts as starting the flow and
        // not as an approval.
        return node.nodeCode == QLatin1String("apply") ? ApprovalStatus::initiated : ApprovalStatus::approved;
    }
    return ApprovalStatus::unknown;
}

// The starter of a flow is its creator, so that name comes first for an initiated node; elsewhere
// the approver does. Each falls back to the other, then to an empty name.
QString pickPersonName(const FlowHistoryVo &node, ApprovalStatus status)
{
    const std::optional<QString> approver = nonBlank(node.approveName);
    const std::optional<QString> creator = nonBlank(node.createByName);
    if (status == ApprovalStatus::initiated) {
        return creator.value_or(approver.value_or(QString()));
    }
    return approver.value_or(creator.value_or(QString()));
}

// A copy notice wraps names in 【】; shown as plain single-spaced text.
QString stripBrackets(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString cleaned = text;
    cleaned.remove(QChar(0x3010));
    // The closing bracket becomes a space so that adjacent names stay apart: "【A】【B】" ends as "A
    // B" once the spaces are collapsed and trimmed.
    cleaned.replace(QChar(0x3011), QLatin1Char(' '));
    cleaned.replace(spaces, QStringLiteral(" "));
    return cleaned.trimmed();
}

std::optional<QString> pickComment(const FlowHistoryVo &node, ApprovalStatus status)
{
    // An open task shows no comment, even if the node carries a message.
    if (status == ApprovalStatus::waiting) {
        return std::nullopt;
    }
    std::optional<QString> message = nonBlank(node.message);
    if (message && status == ApprovalStatus::copy) {
        return stripBrackets(*message);
    }
    return message;
}

// Unlike sortTime, this accepts a creation time in any wording and returns it untrimmed, since it
// is only displayed.
std::optional<QString> pickTime(const FlowHistoryVo &node)
{
    if (std::optional<QString> updated = nonBlank(node.updateTime)) {
        return updated;
    }
    if (node.createTime.isEmpty()) {
        return std::nullopt;
    }
    return node.createTime;
}

} // namespace

QList<ApprovalOpinion> buildApprovalOpinions(const FlowHistoryListVo &history)
{
    QList<ApprovalOpinion> opinions;
    for (const FlowHistoryVo &node : sortHistoryNodes(history.list)) {
        ApprovalOpinion opinion;
        // Must be set before the person and the comment, which both depend on it.
        opinion.status = parseStatus(node);
        opinion.nodeName = node.nodeName;
        opinion.personName = pickPersonName(node, opinion.status);
        opinion.comment = pickComment(node, opinion.status);
        opinion.time = pickTime(node);
        opinion.runDuration = nonBlank(node.runDuration);
        opinions.append(std::move(opinion));
    }
    return opinions;
}

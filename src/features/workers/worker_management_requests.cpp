/*
 * Turns the texts of a dialog into checked request bodies. Constructors trim what they are given,
 * validate() walks its rules in a fixed order and returns the first message broken, and toJson()
 * writes the body. toJson() does not call validate(), so a caller has to do that first. Prices and
 * hours stay texts throughout: they are parsed only for checking, and the body carries the digits
 * as typed. Fields held as optionals are left out of the body when blank, while plain string
 * fields are written even when empty.
 */
#include "features/workers/worker_management_requests.h"

#include "core/decimal.h"
#include "core/number_rule.h"
#include "features/workers/worker_management_value_reader.h"

#include <QtCore/QSet>

namespace {

// Statuses are compared exactly after trimming, so "Approved" with a capital matches neither.
const QString approved = QStringLiteral("approved");
const QString rejected = QStringLiteral("rejected");

// Whitespace alone counts as nothing entered: "  " gives none, " 12 " gives "12".
std::optional<QString> blankToNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Blank entries are dropped, while order and repeats are kept: {" 7 ", "", "7"} gives {"7", "7"}.
QStringList trimmedIds(const QStringList &ids)
{
    QStringList kept;
    for (const QString &id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept;
}

Json idArray(const QStringList &ids)
{
    // Started as an explicit array so that an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const QString &id : ids) {
        array.push_back(JsonText::toStd(id));
    }
    return array;
}

void putWhenPresent(Json &body, const char *key, const std::optional<QString> &value)
{
    // An absent value leaves its key out altogether instead of sending null.
    if (value) {
        body[key] = JsonText::toStd(*value);
    }
}

// What the figure breaks under the number rule, with the request's own text for an absent,
// unreadable or out-of-sign figure; none when it may be sent.
std::optional<QString> figureRefusal(const std::optional<QString> &text, NumberRule::Rule rule,
                                     const QString &ownText)
{
    using NumberRule::Fault;
    // The rule is a by-value copy, so replacing these texts affects this call alone. A fault
    // outside the four keeps the message the rule already carries.
    for (const Fault fault : {Fault::Empty, Fault::Format, Fault::Negative, Fault::Zero}) {
        rule.texts[fault] = ownText;
    }
    // An absent figure is read as an empty text, so both take the same path.
    const NumberRule::Reading reading = NumberRule::read(text.value_or(QString()), rule);
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.message);
}

// A day's hours: two decimals, no more than the day holds.
NumberRule::Rule hoursRule(const QString &subject)
{
    // Zero hours are allowed. The limit here holds for one figure; the sum of normal and overtime
    // hours is checked in the attendance validate().
    NumberRule::Rule rule = NumberRule::quantity(subject, 2, NumberRule::Sign::NonNegative);
    rule.max = Decimal(24);
    return rule;
}

// The project ids are held by reference, so an instance must not outlive the list it was built
// from; both callers pass a temporary that refers to their own member. Callers fill the fields by
// position, and swapping two of the texts would still compile, so the order here must match
// theirs.
struct ProfileTerms
{
    QString workType;
    QString employmentType;
    QString skillLevel;
    std::optional<QString> normalUnitPrice;
    QString projectScopeType;
    const QStringList &projectIds;
};

// Shared by the approval of an application and the profile update, so a changed rule or order
// changes the messages of both.
std::optional<QString> validateProfile(const ProfileTerms &terms)
{
    if (terms.workType.trimmed().isEmpty()) {
        return QStringLiteral("请选择工种");
    }
    if (terms.employmentType.trimmed().isEmpty()) {
        return QStringLiteral("请选择用工类型");
    }
    if (terms.skillLevel.trimmed().isEmpty()) {
        return QStringLiteral("请选择技能等级");
    }
    // A missing, unreadable, negative or zero price gets the same text, since figureRefusal
    // replaces those four messages.
    if (const std::optional<QString> refusal =
            figureRefusal(terms.normalUnitPrice, NumberRule::money(QStringLiteral("班单价")),
                          QStringLiteral("班单价必须大于0"))) {
        return refusal;
    }
    // Compared without trimming, as both callers have already trimmed the scope. An empty scope is
    // refused here too.
    if (terms.projectScopeType != QLatin1String("all") &&
        terms.projectScopeType != QLatin1String("assigned")) {
        return QStringLiteral("请选择有效项目范围");
    }
    // Blank ids were dropped in the constructor, so a list of only blanks counts as empty here.
    // With "all" the ids are not looked at.
    if (terms.projectScopeType == QLatin1String("assigned") && terms.projectIds.isEmpty()) {
        return QStringLiteral("请至少选择一个项目");
    }
    return std::nullopt;
}

const QString memberIdMissing = QStringLiteral("成员ID不能为空");
const QString unsupportedAudit = QStringLiteral("审核结果不支持");

} // namespace

WorkerManagementMemberAuditRequest::WorkerManagementMemberAuditRequest(
    const QString &memberId, const QString &auditStatus, const QString &workType,
    const QString &employmentType, const QString &skillLevel, const QString &normalUnitPrice,
    const QString &projectScopeType, const QStringList &projectIds, const QString &auditRemark)
    : m_memberId(memberId.trimmed())
    , m_auditStatus(auditStatus.trimmed())
    , m_workType(blankToNone(workType))
    , m_employmentType(blankToNone(employmentType))
    , m_skillLevel(blankToNone(skillLevel))
    , m_normalUnitPrice(blankToNone(normalUnitPrice))
    , m_projectScopeType(blankToNone(projectScopeType))
    , m_projectIds(trimmedIds(projectIds))
    , m_auditRemark(blankToNone(auditRemark))
{}

std::optional<QString> WorkerManagementMemberAuditRequest::validate() const
{
    if (m_memberId.isEmpty()) {
        return memberIdMissing;
    }
    // A remark of only spaces became none in the constructor and so counts as missing. The working
    // terms are not checked on a rejection.
    if (m_auditStatus == rejected) {
        return m_auditRemark ? std::nullopt : std::optional<QString>(QStringLiteral("请填写驳回原因"));
    }
    if (m_auditStatus == approved) {
        // Absent terms are passed as empty texts, which validateProfile refuses with the message
        // of that term.
        return validateProfile({m_workType.value_or(QString()), m_employmentType.value_or(QString()),
                                m_skillLevel.value_or(QString()), m_normalUnitPrice,
                                m_projectScopeType.value_or(QString()), m_projectIds});
    }
    return unsupportedAudit;
}

Json WorkerManagementMemberAuditRequest::toJson() const
{
    Json body = Json::object();
    body["memberId"] = JsonText::toStd(m_memberId);
    body["auditStatus"] = JsonText::toStd(m_auditStatus);
    // These keys depend on whether a value is present, not on the decision, so a rejection still
    // carries any terms that were filled in.
    putWhenPresent(body, "workType", m_workType);
    putWhenPresent(body, "employmentType", m_employmentType);
    putWhenPresent(body, "skillLevel", m_skillLevel);
    putWhenPresent(body, "normalUnitPrice", m_normalUnitPrice);
    putWhenPresent(body, "projectScopeType", m_projectScopeType);
    if (m_auditStatus == approved) {
        body["projectIds"] = idArray(m_projectIds);
    }
    putWhenPresent(body, "auditRemark", m_auditRemark);
    return body;
}

WorkerManagementMemberLeaveRequest::WorkerManagementMemberLeaveRequest(const QString &memberId,
                                                                       const QString &leaveReason)
    : m_memberId(memberId.trimmed())
    , m_leaveReason(leaveReason.trimmed())
{}

std::optional<QString> WorkerManagementMemberLeaveRequest::validate() const
{
    if (m_memberId.isEmpty()) {
        return memberIdMissing;
    }
    if (m_leaveReason.isEmpty()) {
        return QStringLiteral("请填写离场原因");
    }
    return std::nullopt;
}

Json WorkerManagementMemberLeaveRequest::toJson() const
{
    Json body = Json::object();
    body["memberId"] = JsonText::toStd(m_memberId);
    body["leaveReason"] = JsonText::toStd(m_leaveReason);
    return body;
}

// The terms stay plain strings rather than optionals, which is what lets toJson() write every key.
WorkerManagementMemberProfileRequest::WorkerManagementMemberProfileRequest(
    const QString &memberId, const QString &workType, const QString &employmentType,
    const QString &skillLevel, const QString &normalUnitPrice, const QString &projectScopeType,
    const QStringList &projectIds)
    : m_memberId(memberId.trimmed())
    , m_workType(workType.trimmed())
    , m_employmentType(employmentType.trimmed())
    , m_skillLevel(skillLevel.trimmed())
    , m_normalUnitPrice(normalUnitPrice.trimmed())
    , m_projectScopeType(projectScopeType.trimmed())
    , m_projectIds(trimmedIds(projectIds))
{}

std::optional<QString> WorkerManagementMemberProfileRequest::validate() const
{
    if (m_memberId.isEmpty()) {
        return memberIdMissing;
    }
    // The price is turned into an optional only to fit the shared check; the stored text is what
    // gets sent.
    return validateProfile({m_workType, m_employmentType, m_skillLevel, blankToNone(m_normalUnitPrice),
                            m_projectScopeType, m_projectIds});
}

Json WorkerManagementMemberProfileRequest::toJson() const
{
    Json body = Json::object();
    body["memberId"] = JsonText::toStd(m_memberId);
    body["workType"] = JsonText::toStd(m_workType);
    body["employmentType"] = JsonText::toStd(m_employmentType);
    body["skillLevel"] = JsonText::toStd(m_skillLevel);
    body["normalUnitPrice"] = JsonText::toStd(m_normalUnitPrice);
    body["projectScopeType"] = JsonText::toStd(m_projectScopeType);
    body["projectIds"] = idArray(m_projectIds);
    return body;
}

WorkerManagementAttendanceAuditRequest::WorkerManagementAttendanceAuditRequest(
    const QString &attendanceId, const QString &auditStatus, const QString &normalWorkHours,
    const QString &overtimeWorkHours, const QString &auditRemark)
    : m_attendanceId(attendanceId.trimmed())
    , m_auditStatus(auditStatus.trimmed())
    , m_normalWorkHours(blankToNone(normalWorkHours))
    , m_overtimeWorkHours(blankToNone(overtimeWorkHours))
    , m_auditRemark(blankToNone(auditRemark))
{}

std::optional<QString> WorkerManagementAttendanceAuditRequest::validate() const
{
    if (m_attendanceId.isEmpty()) {
        return QStringLiteral("打卡记录ID不能为空");
    }
    // Both decisions go on to the hour checks below, so a rejection with invalid hours is refused
    // as well.
    if (m_auditStatus != approved && m_auditStatus != rejected) {
        return unsupportedAudit;
    }
    // Without this guard absent hours would reach figureRefusal as an empty text instead of being
    // skipped.
    if (m_normalWorkHours) {
        if (const std::optional<QString> refusal =
                figureRefusal(m_normalWorkHours, hoursRule(QStringLiteral("正常工时")),
                              QStringLiteral("正常工时不能小于0"))) {
            return refusal;
        }
    }
    if (m_overtimeWorkHours) {
        if (const std::optional<QString> refusal =
                figureRefusal(m_overtimeWorkHours, hoursRule(QStringLiteral("加班工时")),
                              QStringLiteral("加班工时不能小于0"))) {
            return refusal;
        }
    }
    // One record is one day: its normal and overtime hours together fit in it too.
    if (m_normalWorkHours && m_overtimeWorkHours &&
        Decimal::fromText(m_normalWorkHours->trimmed()) + Decimal::fromText(m_overtimeWorkHours->trimmed()) >
            Decimal(24)) {
        // Each figure has passed its own rule by now, so both texts can be parsed. Normal 16 with
        // overtime 8 makes 24 and passes; 16 with 8.5 makes 24.5 and stops here, though each is
        // below 24 alone.
        return QStringLiteral("正常工时与加班工时合计不能大于 24");
    }
    return std::nullopt;
}

Json WorkerManagementAttendanceAuditRequest::toJson() const
{
    Json body = Json::object();
    body["attendanceId"] = JsonText::toStd(m_attendanceId);
    body["auditStatus"] = JsonText::toStd(m_auditStatus);
    putWhenPresent(body, "normalWorkHours", m_normalWorkHours);
    putWhenPresent(body, "overtimeWorkHours", m_overtimeWorkHours);
    putWhenPresent(body, "auditRemark", m_auditRemark);
    return body;
}

// Unlike trimmedIds, blank ids stay in the list as empty entries, so that
// validateWorkerManagementAttendanceIds can report them instead of their vanishing unnoticed.
QStringList workerManagementAttendanceIds(const QStringList &ids)
{
    QStringList trimmed;
    trimmed.reserve(ids.size());
    for (const QString &id : ids) {
        trimmed.append(id.trimmed());
    }
    return trimmed;
}

// Expects ids already trimmed: " 1" and "1" would pass as two different records, and an id of only
// spaces would not be found empty.
std::optional<QString> validateWorkerManagementAttendanceIds(const QStringList &trimmedIds)
{
    if (trimmedIds.isEmpty()) {
        return QStringLiteral("请选择打卡记录");
    }
    for (const QString &id : trimmedIds) {
        if (id.isEmpty()) {
            return QStringLiteral("打卡记录ID不能为空");
        }
    }
    // A set holds equal ids once, so a smaller size means a repeat: {"1", "2", "1"} gives 2
    // against 3.
    if (QSet<QString>(trimmedIds.cbegin(), trimmedIds.cend()).size() != trimmedIds.size()) {
        return QStringLiteral("打卡记录不能重复");
    }
    return std::nullopt;
}

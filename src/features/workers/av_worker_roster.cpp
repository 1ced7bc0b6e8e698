/*
 * Reads roster rows, pages and filters the roster query, and turns the roster form into the body
 * of a write. A command without a roster is a new entry; one with a roster changes that entry,
 * which decides whether a memberId is sent and whether a password is required. toJson runs
 * validate first and throws on any error, so its later steps work on checked fields. Both read the
 * price under the same rule.
 */
#include "features/workers/av_worker_roster.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/number_rule.h"
#include "features/workers/worker_management_value_reader.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace {

// Accepts 0 to 9 only, where QChar::isDigit would also take the digits of other scripts. Empty
// text is refused.
bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Judges length and characters only: 15 digits, or 17 digits followed by a digit or X in either
// case. Spaces count against it, so the caller trims first.
bool isIdCardNumber(const QString &text)
{
    if (text.size() == 15) {
        return isAsciiDigits(text);
    }
    if (text.size() != 18 || !isAsciiDigits(QStringView(text).left(17))) {
        return false;
    }
    const QChar last = text.at(17);
    return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QLatin1Char('X') ||
           last == QLatin1Char('x');
}

const QString priceRefused = QStringLiteral("班单价须大于0，最多两位小数");

// The price's rule: above zero, two decimals, 15 digits (the most the JSON number it is sent as holds
// exactly). Its own text names both rules; only a too long price is told so apart.
NumberRule::Rule rosterPriceRule()
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("班单价"));
    for (const Fault fault : {Fault::Empty, Fault::FullWidth, Fault::Exponent, Fault::Format, Fault::Negative,
                              Fault::Zero, Fault::Scale, Fault::Above}) {
        // A fault missing from this list keeps the text that the money rule gave it.
        rule.texts[fault] = priceRefused;
    }
    return rule;
}

// What is wrong with the price, empty when it may be sent.
QString rosterPriceRefusal(const QString &text)
{
    return NumberRule::read(text, rosterPriceRule()).message;
}

// Keeps the first of each id in the order given: 7, 3, 7 becomes 7, 3.
QStringList distinctRosterIds(const QStringList &ids)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    return distinct;
}

} // namespace

AvWorkerRoster AvWorkerRoster::fromJson(const Json &map)
{
    AvWorkerRoster roster;
    roster.member = WorkerManagementMember::fromJson(map);
    roster.idCardNo =
        readWorkerManagementText(workerManagementField(map, "idCardNo"), QStringLiteral("idCardNo"));
    roster.accountStatus = readWorkerManagementText(workerManagementField(map, "accountStatus"),
                                                    QStringLiteral("accountStatus"));
    return roster;
}

// The filters carry over to the copy, and without a size the page size does too.
AvWorkerRosterQuery AvWorkerRosterQuery::atPage(int page, std::optional<int> size) const
{
    AvWorkerRosterQuery copy = *this;
    copy.pageNum = page;
    if (size) {
        copy.pageSize = *size;
    }
    return copy;
}

const DesktopListFilterFields<AvWorkerRosterQuery> &AvWorkerRosterQuery::filterFields()
{
    using Query = AvWorkerRosterQuery;
    static const DesktopListFilterFields<Query> fields{
        {nameKey, &Query::workerName, {}, DesktopListFilterSent::trimmedAlways},
        {phoneKey, &Query::phone, {}, DesktopListFilterSent::trimmedAlways},
        {statusKey, &Query::auditStatus, {}, DesktopListFilterSent::verbatimAlways},
    };
    return fields;
}

// True while the form still holds the masked number the roster came with. The mask is no valid
// number, so validate lets it by and toJson leaves it out, which keeps asterisks from being sent
// as the number.
bool AvWorkerRosterCommand::unchangedMaskedId() const
{
    return roster && idCardNo == roster->idCardNo && idCardNo.contains(QLatin1Char('*'));
}

// Goes through all fields without stopping at the first fault, so the form can show every error at
// once, at most one for each key.
FieldErrors<QString> AvWorkerRosterCommand::validate() const
{
    QList<FieldErrors<QString>::Entry> errors;
    const auto fail = [&errors](const char *key, const char *message) {
        errors.append({QString::fromLatin1(key), QString::fromUtf8(message)});
    };
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty() || trimmedName.size() > 64) {
        fail("name", "请输入姓名（最多64字）");
    }
    const QString trimmedPhone = phone.trimmed();
    if (trimmedPhone.size() != 11 || !isAsciiDigits(trimmedPhone) ||
        !trimmedPhone.startsWith(QLatin1Char('1'))) {
        fail("phone", "请输入正确的手机号");
    }
    const QString idCard = idCardNo.trimmed();
    if (!idCard.isEmpty() && !unchangedMaskedId() && !isIdCardNumber(idCard)) {
        fail("idCardNo", "请输入正确的身份证号");
    }
    // A new entry needs a password. A change may leave it empty, and toJson then omits both
    // password keys; once typed, it needs six characters in either case.
    if ((!roster && password.isEmpty()) || (!password.isEmpty() && password.size() < 6)) {
        fail("password", "密码至少6个字符");
    }
    if (password != confirmPassword) {
        fail("confirmPassword", "两次输入的密码不一致");
    }
    if (employmentType.isEmpty()) {
        fail("employmentType", "请选择用工类型");
    }
    if (const QString refusal = rosterPriceRefusal(price); !refusal.isEmpty()) {
        errors.append({QStringLiteral("price"), refusal});
    }
    const bool assigned = projectScopeType == QLatin1String("assigned");
    // An unknown scope is reported as such and skips the project test below, which applies to
    // "assigned" only.
    if (!assigned && projectScopeType != QLatin1String("all")) {
        fail("scope", "请选择项目范围");
    }
    // One blank id among valid ones is enough to refuse the list.
    if (assigned &&
        (projectIds.isEmpty() || std::any_of(projectIds.cbegin(), projectIds.cend(),
                                             [](const QString &id) { return id.trimmed().isEmpty(); }))) {
        fail("projectIds", "请至少选择一个项目");
    }
    if (auditRemark.size() > 500) {
        fail("remark", "备注最多500字");
    }
    return FieldErrors<QString>(errors);
}

Json AvWorkerRosterCommand::toJson() const
{
    if (!validate().isValid()) {
        throw ArgumentError(QStringLiteral("command"), QStringLiteral("预录表单校验未通过"));
    }
    Json body = Json::object();
    if (roster) {
        body["memberId"] = JsonText::toStd(roster->memberId());
    }
    body["workerName"] = JsonText::toStd(name.trimmed());
    body["phone"] = JsonText::toStd(phone.trimmed());
    // An emptied number is still sent, as empty text; only the unchanged mask is left out.
    if (!unchangedMaskedId()) {
        body["idCardNo"] = JsonText::toStd(idCardNo.trimmed());
    }
    if (!roster || !password.isEmpty() || !confirmPassword.isEmpty()) {
        body["password"] = JsonText::toStd(password);
        body["confirmPassword"] = JsonText::toStd(confirmPassword);
    }
    body["workType"] = JsonText::toStd(workType);
    body["employmentType"] = JsonText::toStd(employmentType);
    body["skillLevel"] = JsonText::toStd(skillLevel);
    // The price as the service's number: the decimal the form checked, a whole price written without
    // a point as an integer, any other through the decimal's own text.
    const QString trimmedPrice = price.trimmed();
    const Decimal value = NumberRule::read(trimmedPrice, rosterPriceRule()).value.value_or(Decimal());
    // "350.50" has a point and goes out as the double 350.5; "350" has none and goes through
    // decimalJsonNumber.
    body["normalUnitPrice"] =
        trimmedPrice.contains(QLatin1Char('.')) ? Json(value.toDouble()) : decimalJsonNumber(value);
    body["projectScopeType"] = JsonText::toStd(projectScopeType);
    Json ids = Json::array();
    // For the scope "all" the array is sent empty, even if the form still holds projects chosen
    // earlier.
    if (projectScopeType == QLatin1String("assigned")) {
        for (const QString &id : distinctRosterIds(projectIds)) {
            ids.push_back(JsonText::toStd(id));
        }
    }
    body["projectIds"] = std::move(ids);
    body["auditRemark"] = JsonText::toStd(auditRemark);
    return body;
}

/*
 * Holds a copy of a stored payment while it is edited, so that a save can tell whether the record
 * has moved on. A snapshot comes from load, which fetches the record and keeps the raw values of
 * the requested keys. The draft check and the state copying work on those values without a
 * request, while verifyCurrent fetches the same path again and compares key by key. Comparisons
 * use trimmed text, so 12 and "12" count as equal.
 */
#include "features/payments/av_payment_edit_snapshot.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/time/service_date_time.h"
#include "features/project_management/av_project_form_transport.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <array>
#include <utility>

namespace {

struct KeptField
{
    const char *key;
    const char *label;
};

// The stored values an edit may not empty, in the order they are checked.
constexpr std::array<KeptField, 8> keptFields{{
    {"remark", "备注"},
    {"attachmentUrl", "附件"},
    {"deptName", "部门"},
    {"bankName", "开户行"},
    {"bankAccount", "银行账号"},
    {"supplierId", "供应商"},
    {"supplierName", "供应商名称"},
    {"projectManagerId", "项目负责人"},
}};

// Joined to the keys of each snapshot: the draft check needs the id, preserveStates needs both
// states, and a changed state must make verify fail.
const QStringList identityKeys{QStringLiteral("paymentId"), QStringLiteral("status"),
                               QStringLiteral("approveStatus")};

// Digits alone keep separators such as "/" out of the request path; "0", "007" and "-3" are
// refused.
bool isPaymentId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]*$"));
    return pattern.match(id).hasMatch();
}

// A stored date whose day does not exist must not be turned into another day by the edit.
bool isRealSubmitDate(const Json &value)
{
    const QString text = JsonText::textOrEmpty(value);
    QDateTime date = readServiceDateTime(text);
    if (!date.isValid() || text.size() < 10) {
        return false;
    }
    if (date.timeSpec() != Qt::LocalTime) {
        date = date.toUTC();
    }
    // Printing the parsed date back exposes a shifted day: were "2024-02-30" read as 1 March,
    // "2024-03-01" would differ from the stored text.
    return text.left(10) == date.toString(Qt::ISODate).left(10);
}

} // namespace

AvPaymentEditSnapshot::AvPaymentEditSnapshot(QString path, QStringList keys, Json values)
    : m_path(std::move(path))
    , m_keys(std::move(keys))
    , m_values(std::move(values))
{}

QCoro::Task<AvPaymentEditSnapshot>
AvPaymentEditSnapshot::load(std::shared_ptr<AvProjectFormTransport> transport, QString basePath,
                            QString paymentId, QStringList keys)
{
    transport->authorizeEdit();
    if (!isPaymentId(paymentId)) {
        throw StateError(QStringLiteral("付款单标识无效"));
    }
    const QString path = basePath + QLatin1Char('/') + paymentId;
    const Json data = co_await transport->get(path);
    // A reply without an id gives the empty text, which cannot equal the checked id, so it fails
    // here too.
    if (!data.is_object() || comparisonText(JsonFields::member(data, "paymentId")) != paymentId) {
        throw StateError(QStringLiteral("原付款单身份不一致，请重新加载"));
    }
    if (keys.contains(QStringLiteral("submitDate")) &&
        !isRealSubmitDate(JsonFields::member(data, "submitDate"))) {
        throw StateError(QStringLiteral("原付款日期无效，请核实原单"));
    }
    for (const QString &key : identityKeys) {
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    // A key the record lacks gets no value but stays in the key list, so verify notices when a
    // value appears there later.
    Json values = Json::object();
    for (const QString &key : std::as_const(keys)) {
        const auto found = data.find(JsonText::toStd(key));
        if (found != data.end()) {
            values[JsonText::toStd(key)] = *found;
        }
    }
    co_return AvPaymentEditSnapshot(path, std::move(keys), std::move(values));
}

const Json &AvPaymentEditSnapshot::value(const QString &key) const
{
    return JsonFields::member(m_values, JsonText::toStd(key).c_str());
}

QString AvPaymentEditSnapshot::text(const QString &key) const
{
    return comparisonText(value(key));
}

QString AvPaymentEditSnapshot::storedText(const QString &key) const
{
    const Json &stored = value(key);
    return JsonText::textOrEmpty(stored);
}

QString AvPaymentEditSnapshot::comparisonText(const Json &value)
{
    return JsonText::textOrEmpty(value).trimmed();
}

void AvPaymentEditSnapshot::validateDraft(const QString &paymentId, const Json &payload) const
{
    if (text(QStringLiteral("paymentId")) != paymentId.trimmed()) {
        throw StateError(QStringLiteral("请先完整加载原付款单"));
    }
    // Stops at the first emptied field. A stored "A" may become "B" but not " ", while a value
    // already blank, or a key the snapshot was not asked to hold, passes.
    for (const KeptField &field : keptFields) {
        const QString key = QString::fromLatin1(field.key);
        if (!text(key).isEmpty() && comparisonText(JsonFields::member(payload, field.key)).isEmpty()) {
            throw StateError(QStringLiteral("暂不支持清空原单") + QString::fromUtf8(field.label) +
                             QStringLiteral("，请保留原值后保存"));
        }
    }
}

// Overwrites what the draft holds with the raw stored value, so its JSON type survives; a blank
// stored state leaves the draft's own.
void AvPaymentEditSnapshot::preserveStates(Json &payload) const
{
    for (const char *key : {"status", "approveStatus"}) {
        if (!text(QString::fromLatin1(key)).isEmpty()) {
            payload[key] = value(QString::fromLatin1(key));
        }
    }
}

// Hands a copy of the snapshot to a static coroutine, whose frame then owns it; the check can go
// on after this object is gone.
QCoro::Task<void>
AvPaymentEditSnapshot::verifyCurrent(std::shared_ptr<AvProjectFormTransport> transport) const
{
    return verify(*this, std::move(transport));
}

QCoro::Task<void> AvPaymentEditSnapshot::verify(AvPaymentEditSnapshot snapshot,
                                                std::shared_ptr<AvProjectFormTransport> transport)
{
    const Json fresh = co_await transport->get(snapshot.m_path);
    bool unchanged = fresh.is_object();
    for (const QString &key : std::as_const(snapshot.m_keys)) {
        if (!unchanged) {
            break;
        }
        unchanged =
            comparisonText(JsonFields::member(fresh, JsonText::toStd(key).c_str())) == snapshot.text(key);
    }
    if (!unchanged) {
        throw StateError(QStringLiteral("原付款单已变化，请重新加载后修改"));
    }
    // The right may have been withdrawn while the request was running.
    transport->authorizeEdit();
}

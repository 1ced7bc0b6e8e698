/*
 * Turns the warning-rule requests into HTTP operations and their answers into records or
 * exceptions. Both reads pass through one coroutine template that unpacks the response envelope
 * and parses the list element by element, while a save checks the drafts, builds one body and
 * judges the response. The operation to run is moved into a free coroutine, so a running request
 * holds what it needs itself. The repository at the end forwards to its own API object and is the
 * point where a domain can override the behaviour.
 */
#include "features/warning_rules/desktop_warning_rule_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <exception>

namespace {

const QString warningConfigFormatMessage = QStringLiteral("预警配置响应格式异常");

// Takes the operation, path and parser by value, because the coroutine frame must own them across
// the suspension.
template <typename Record>
QCoro::Task<QList<Record>> readWarningList(ApiOperations::RawGet read, QString path,
                                           std::function<Record(const Json &)> parse)
{
    const Json body = co_await read(path, {});
    Envelope::ensureSuccess(body, DesktopWarningRuleApi::readFailedMessage);
    const Json &data = JsonFields::member(body, "data");
    QList<Record> records;
    // Null data counts as an empty list, while other data that is no array is a failure.
    if (data.is_null()) {
        co_return records;
    }
    if (!data.is_array()) {
        throw ApiException(warningConfigFormatMessage);
    }
    records.reserve(qsizetype(data.size()));
    // One bad element fails the whole read, so the caller gets a complete list or an exception.
    try {
        for (const Json &element : data) {
            if (!element.is_object()) {
                throw FormatError(warningConfigFormatMessage);
            }
            records.append(parse(element));
        }
    } catch (const FormatError &failure) {
        throw ApiException(failure.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    co_return records;
}

QCoro::Task<void> putWarningRules(ApiOperations::Write put, QString path, Json body)
{
    const ApiResponse response = co_await put(path, std::move(body));
    if (!response.success) {
        Envelope::fail(response, DesktopWarningRuleApi::saveFailedMessage);
    }
}

} // namespace

DesktopWarningRuleApi::DesktopWarningRuleApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QString DesktopWarningRuleApi::pathOf(const std::optional<QString> &packageId)
{
    // An absent id and the id "0" differ: the first reads the tenant's current rules, the second
    // gives "/erp/warning-rule/template/0".
    if (!packageId) {
        return QStringLiteral("/erp/warning-rule/current");
    }
    return QStringLiteral("/erp/warning-rule/template/") +
           encodePathSegment(*packageId, PathSegmentEncoding::uriComponent);
}

void DesktopWarningRuleApi::refuseInvalid(const QList<DesktopWarningRuleDraft> &drafts)
{
    for (const DesktopWarningRuleDraft &draft : drafts) {
        if (const std::optional<QString> error = draft.validationError()) {
            throw ApiException(*error);
        }
    }
}

Json DesktopWarningRuleApi::saveBody(const QList<DesktopWarningRuleDraft> &drafts)
{
    // Starts as an explicit array, so an empty draft list is sent as {"rules": []} and not as
    // null.
    Json rules = Json::array();
    for (const DesktopWarningRuleDraft &draft : drafts) {
        rules.push_back(draft.toJson());
    }
    Json body = Json::object();
    body["rules"] = std::move(rules);
    return body;
}

QCoro::Task<QList<DesktopWarningRule>> DesktopWarningRuleApi::rules(std::optional<QString> packageId) const
{
    // The operations are copied before the first suspension: the API may go while the read runs.
    ApiOperations::RawGet read = m_operations.rawGet;
    co_return co_await readWarningList<DesktopWarningRule>(std::move(read), pathOf(packageId),
                                                           &DesktopWarningRule::fromJson);
}

QCoro::Task<void> DesktopWarningRuleApi::save(QList<DesktopWarningRuleDraft> drafts,
                                              std::optional<QString> packageId) const
{
    ApiOperations::Write put = m_operations.put;
    // Comes before saveBody(), whose toJson() would answer an invalid threshold with a StateError
    // instead of the ApiException thrown here.
    refuseInvalid(drafts);
    co_await putWarningRules(std::move(put), pathOf(packageId), saveBody(drafts));
}

QCoro::Task<QList<DesktopWarningPackage>> DesktopWarningRuleApi::packages() const
{
    ApiOperations::RawGet read = m_operations.rawGet;
    co_return co_await readWarningList<DesktopWarningPackage>(std::move(read), packagesPath,
                                                              &DesktopWarningPackage::fromJson);
}

DesktopWarningRuleRepository::DesktopWarningRuleRepository(DesktopWarningRuleApi api)
    : m_api(std::move(api))
{}

DesktopWarningRuleRepository::~DesktopWarningRuleRepository() = default;

QCoro::Task<QList<DesktopWarningRule>>
DesktopWarningRuleRepository::rules(std::optional<QString> packageId) const
{
    // Hands on the API's task without awaiting it; the running task has its own copy of the
    // operation and no longer uses this repository.
    return m_api.rules(std::move(packageId));
}

QCoro::Task<void> DesktopWarningRuleRepository::save(QList<DesktopWarningRuleDraft> drafts,
                                                     std::optional<QString> packageId) const
{
    return m_api.save(std::move(drafts), std::move(packageId));
}

QCoro::Task<QList<DesktopWarningPackage>> DesktopWarningRuleRepository::packages() const
{
    return m_api.packages();
}

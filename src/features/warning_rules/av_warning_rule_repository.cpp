/*
 * Reads and saves warning rules, and lists rule packages, through one AvScopedReader built with
 * the read and edit checks. The repository's methods pass shared ownership of that reader to free
 * coroutines, so a running request does not need the repository itself to stay alive. Reads share
 * one list loader that checks envelope and shape, after which each caller refuses duplicates.
 * Saves check the package id and the drafts before anything is sent.
 */
#include "features/warning_rules/av_warning_rule_repository.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/text_values.h"
#include "features/av/av_scoped_reader.h"

#include <QtCore/QSet>

namespace {

const QString avWarningRulePrefix = QStringLiteral("/av/warning-rule/");

// The path of the rules of the package (none: the current ones), after the id's check.
QString avWarningRulePath(const std::optional<QString> &packageId)
{
    if (!packageId) {
        return avWarningRulePrefix + QStringLiteral("current");
    }
    // The id becomes part of the path, so it is checked before use. For example, "12" gives
    // /av/warning-rule/template/12, while "12a" throws before any request is made.
    if (!isAsciiDigits(*packageId)) {
        throw ArgumentError(QStringLiteral("packageId"), QStringLiteral("套餐编号无效"), *packageId);
    }
    return avWarningRulePrefix + QStringLiteral("template/") +
           encodePathSegment(*packageId, PathSegmentEncoding::uriComponent);
}

// Shared loader for both lists. The reader, path and parser are taken by value because the parser
// runs after the suspension, when the caller's arguments may be gone. An exception from the parser
// ends the load, so the list is complete or not returned at all.
template <typename Record>
QCoro::Task<QList<Record>> readAvWarningList(std::shared_ptr<const AvScopedReader> reader, QString path,
                                             std::function<Record(const Json &)> parse)
{
    const Json body = co_await AvScopedReader::get(std::move(reader), path, {});
    // The envelope is checked before the data, so a refusal by the server is reported as such and
    // not as a format error.
    Envelope::ensureSuccess(body, DesktopWarningRuleApi::readFailedMessage);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("AV 预警配置列表格式异常"));
    }
    QList<Record> records;
    records.reserve(qsizetype(data.size()));
    for (const Json &element : data) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("AV 预警配置行格式异常"));
        }
        records.append(parse(element));
    }
    co_return records;
}

// Loads the rules and guarantees that each warning type occurs at most once in the result; a
// second rule of the same type fails the whole load.
QCoro::Task<QList<DesktopWarningRule>> readAvWarningRules(std::shared_ptr<const AvScopedReader> reader,
                                                          QString path)
{
    // Record is named explicitly because it cannot be deduced from a function pointer passed as a
    // std::function.
    QList<DesktopWarningRule> rules =
        co_await readAvWarningList<DesktopWarningRule>(std::move(reader), path, &AvWarningRule::fromJson);
    QSet<QString> types;
    for (const DesktopWarningRule &rule : rules) {
        if (types.contains(rule.warningType)) {
            throw FormatError(QStringLiteral("AV 预警类型重复，请刷新重试"));
        }
        types.insert(rule.warningType);
    }
    co_return rules;
}

// Adds stricter checks to the shared parser. The id must be digits because avWarningRulePath
// accepts nothing else, so a listed package can later be used to read or save its rules.
DesktopWarningPackage avWarningPackageOf(const Json &element)
{
    DesktopWarningPackage package = DesktopWarningPackage::fromJson(element);
    if (!isAsciiDigits(package.packageId) || package.packageName.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("AV 预警套餐选项格式异常"));
    }
    return package;
}

QCoro::Task<QList<DesktopWarningPackage>> readAvWarningPackages(std::shared_ptr<const AvScopedReader> reader)
{
    QList<DesktopWarningPackage> packages = co_await readAvWarningList<DesktopWarningPackage>(
        std::move(reader), DesktopWarningRuleApi::packagesPath, &avWarningPackageOf);
    // Package ids must be unique as well; names may repeat.
    QSet<QString> ids;
    for (const DesktopWarningPackage &package : packages) {
        if (ids.contains(package.packageId)) {
            throw FormatError(QStringLiteral("AV 预警套餐选项重复"));
        }
        ids.insert(package.packageId);
    }
    co_return packages;
}

// The order matters: the package id and then the drafts are checked before the request, so invalid
// input does not reach the server. As this is a coroutine, those errors surface when the task is
// awaited, not at the call.
QCoro::Task<void> saveAvWarningRules(std::shared_ptr<const AvScopedReader> reader,
                                     QList<DesktopWarningRuleDraft> drafts, std::optional<QString> packageId)
{
    const QString path = avWarningRulePath(packageId);
    DesktopWarningRuleApi::refuseInvalid(drafts);
    const ApiResponse response = co_await AvScopedReader::putEnvelopeWriteFirst(
        std::move(reader), path, DesktopWarningRuleApi::saveBody(drafts));
    if (!response.success) {
        Envelope::fail(response, DesktopWarningRuleApi::saveFailedMessage);
    }
}

} // namespace

std::shared_ptr<AvWarningRuleRepository> AvWarningRuleRepository::scoped(Check canEdit, Check canRead,
                                                                         ManagementDomainScope scope,
                                                                         SessionRegistry &registry,
                                                                         ApiClient *client)
{
    AvScopedReadTexts texts{QStringLiteral("预警配置 AV 读写需要 AV 管理会话"),
                            QStringLiteral("预警配置会话或权限已变化，请重新进入"),
                            QStringLiteral("当前没有修改预警配置的权限")};
    // The read check goes first and the edit check last, the reverse of this function's own
    // parameters. Both are of type Check, so the compiler would not notice a swap.
    auto reader = AvScopedReader::create(std::move(canRead), std::move(scope), registry, client,
                                         std::move(texts), std::move(canEdit));
    return std::shared_ptr<AvWarningRuleRepository>(new AvWarningRuleRepository(std::move(reader)));
}

// The base class gets an API over default-constructed operations. Rules, saves and packages go
// through m_reader instead, so a new request added here must use the reader too.
AvWarningRuleRepository::AvWarningRuleRepository(std::shared_ptr<AvScopedReader> reader)
    : DesktopWarningRuleRepository(DesktopWarningRuleApi(ApiOperations{}))
    , m_reader(std::move(reader))
{}

AvWarningRuleRepository::~AvWarningRuleRepository() = default;

QCoro::Task<QList<DesktopWarningRule>> AvWarningRuleRepository::rules(std::optional<QString> packageId) const
{
    // The reader is copied and the path computed before the first suspension, so nothing touches
    // this object after it. An invalid package id therefore throws before the reader is used.
    std::shared_ptr<const AvScopedReader> reader = m_reader;
    const QString path = avWarningRulePath(packageId);
    co_return co_await readAvWarningRules(std::move(reader), path);
}

QCoro::Task<void> AvWarningRuleRepository::save(QList<DesktopWarningRuleDraft> drafts,
                                                std::optional<QString> packageId) const
{
    // Not a coroutine itself: it copies the shared reader into the task it returns, and that copy
    // keeps the reader alive until the save ends.
    return saveAvWarningRules(m_reader, std::move(drafts), std::move(packageId));
}

QCoro::Task<QList<DesktopWarningPackage>> AvWarningRuleRepository::packages() const
{
    return readAvWarningPackages(m_reader);
}

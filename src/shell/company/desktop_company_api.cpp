/*
 * Fetches the tenant list through the injected GET and picks out one company's name. The fetch is
 * asynchronous, while the reading of the envelope is a separate static step that either returns a
 * name, returns none or throws.
 */
#include "shell/company/desktop_company_api.h"

#include "core/errors.h"

namespace {

const QString malformed = QStringLiteral("公司信息格式错误，请重试");

} // namespace

DesktopCompanyApi::DesktopCompanyApi(ApiGetOperation get)
    : m_get(std::move(get))
{}

QCoro::Task<std::optional<QString>> DesktopCompanyApi::getCompanyName(QString tenantId) const
{
    // Copied into the coroutine's frame so that nothing after the wait depends on this object.
    const ApiGetOperation get = m_get;
    const ApiResponse response = co_await get(QStringLiteral("/auth/tenant/list"));
    co_return companyNameIn(response, tenantId);
}

std::optional<QString> DesktopCompanyApi::companyNameIn(const ApiResponse &response, const QString &tenantId)
{
    if (!response.success) {
        const QString message =
            response.message.isEmpty() ? QStringLiteral("获取公司信息失败，请重试") : response.message;
        throw ApiException(message, std::nullopt, response.code);
    }
    const Json &data = response.data;
    if (!data.is_object() || !data.contains("tenantEnabled") || !data["tenantEnabled"].is_boolean()) {
        throw ApiException(malformed);
    }
    // Decided before voList is looked at, so a service without tenants may leave the list out.
    if (!data["tenantEnabled"].get<bool>()) {
        return std::nullopt;
    }
    if (!data.contains("voList") || !data["voList"].is_array()) {
        throw ApiException(malformed);
    }
    // Entries are checked in order up to the first match: a malformed one before it fails the
    // whole read, one after it goes unseen.
    for (const Json &item : data["voList"]) {
        if (!item.is_object() || !item.contains("tenantId")) {
            throw ApiException(malformed);
        }
        const Json &id = item["tenantId"];
        // Text and whole numbers are accepted as ids; null or 1.5 counts as malformed.
        if (!id.is_string() && !id.is_number_integer()) {
            throw ApiException(malformed);
        }
        if (readStringId(id) != tenantId) {
            continue;
        }
        const auto name = item.find("companyName");
        if (name != item.end() && name->is_string()) {
            const QString trimmed = QString::fromStdString(name->get<std::string>()).trimmed();
            if (!trimmed.isEmpty()) {
                return trimmed;
            }
        }
        // The first match is final: a missing, non-text or blank name fails here, and no later
        // entry with the same id is tried.
        throw ApiException(QStringLiteral("当前公司名称为空，请重试"));
    }
    throw ApiException(QStringLiteral("未找到当前公司，请重试"));
}

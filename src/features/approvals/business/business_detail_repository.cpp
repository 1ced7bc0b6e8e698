/*
 * Turns an id and a type into a presentation by handing the id to the provider that the directory
 * holds for the type. The id is checked before the type, so a blank id with an unknown type fails
 * as a blank id.
 */
#include "features/approvals/business/business_detail_repository.h"

#include "core/errors.h"
#include "features/approvals/business/business_detail_provider.h"

#include <memory>

BusinessDetailRepository::BusinessDetailRepository(AppBusinessDirectory directory)
    : m_directory(std::move(directory))
{}

QCoro::Task<BusinessDetailPresentation> BusinessDetailRepository::load(QString businessId,
                                                                       AppBusinessType businessType) const
{
    const QString id = requireBusinessId(businessId);
    if (businessType == AppBusinessType::unknown) {
        throw ApiException(QStringLiteral("无法识别业务类型，无法加载详情"));
    }
    // Taken before the first suspension: the repository is not touched after it.
    const std::shared_ptr<const BusinessDetailProvider> provider =
        m_directory.detailProviderFor(businessType);
    if (!provider) {
        throw ApiException(QStringLiteral("该业务类型暂不支持详情"));
    }
    // The local shared pointer keeps the provider alive until its load ends.
    co_return co_await provider->load(id);
}

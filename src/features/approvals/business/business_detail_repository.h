#pragma once

#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_presentation.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

// Loads the presentation of one business record through the provider its type has in the directory.
class BusinessDetailRepository final
{
public:
    explicit BusinessDetailRepository(AppBusinessDirectory directory);

    const AppBusinessDirectory &directory() const { return m_directory; }

    // Fails through the task: ArgumentError for a blank id, ApiException "无法识别业务类型，无法加载详情"
    // for an unknown type and "该业务类型暂不支持详情" for a type without provider; the provider's own
    // failures pass unchanged.
    QCoro::Task<BusinessDetailPresentation> load(QString businessId, AppBusinessType businessType) const;

private:
    AppBusinessDirectory m_directory;
};

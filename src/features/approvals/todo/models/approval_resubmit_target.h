#pragma once

#include "features/approvals/business/app_business_type.h"

#include <QtCore/QString>

#include <optional>

// Which form edits a returned record of each business type.
class ApprovalResubmitTargetRegistry final
{
public:
    ApprovalResubmitTargetRegistry() = delete;

    // Material issues by their operation type ("inbound"/"outbound", trimmed, any case); none for a
    // type without a resubmission form.
    static std::optional<QString> routeFor(AppBusinessType businessType,
                                           const std::optional<QString> &operationType);
    static bool supports(AppBusinessType businessType, const std::optional<QString> &operationType);
};

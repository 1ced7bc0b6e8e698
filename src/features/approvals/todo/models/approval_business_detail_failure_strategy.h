#pragma once

#include "features/approvals/business/app_business_type.h"

#include <QtCore/QString>

#include <optional>

// What a business record that fails to load does to its approval detail.
enum class ApprovalBusinessDetailFailureMode
{
    // The whole detail fails.
    pageFatal,
    // The detail built from the flow alone stays, the record's section shows the failure.
    sectionRecoverable
};

struct ApprovalBusinessDetailFailureStrategy
{
    ApprovalBusinessDetailFailureMode mode = ApprovalBusinessDetailFailureMode::pageFatal;
    // The page title when the record gives none of its own.
    std::optional<QString> title;

    friend bool operator==(const ApprovalBusinessDetailFailureStrategy &,
                           const ApprovalBusinessDetailFailureStrategy &) = default;
};

// A constant table from business type to strategy; a type not listed is page-fatal without title.
class ApprovalBusinessDetailFailureStrategyRegistry final
{
public:
    ApprovalBusinessDetailFailureStrategyRegistry() = delete;
    static ApprovalBusinessDetailFailureStrategy resolve(AppBusinessType type);
};

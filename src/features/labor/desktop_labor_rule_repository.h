#pragma once

#include "features/labor/desktop_labor_rule_api.h"

// The rule editor's data access: the API's two operations, one to one.
class DesktopLaborRuleRepository
{
public:
    explicit DesktopLaborRuleRepository(DesktopLaborRuleApi api);
    virtual ~DesktopLaborRuleRepository();
    DesktopLaborRuleRepository(const DesktopLaborRuleRepository &) = delete;
    DesktopLaborRuleRepository &operator=(const DesktopLaborRuleRepository &) = delete;

    QCoro::Task<DesktopLaborRule> current() const;
    QCoro::Task<void> publish(DesktopLaborRuleDraft draft) const;

private:
    DesktopLaborRuleApi m_api;
};

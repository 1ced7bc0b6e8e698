/*
 * Hands the rule editor's read and publish calls straight to the API object it owns, so a failure
 * there reaches the caller unchanged.
 */
#include "features/labor/desktop_labor_rule_repository.h"

DesktopLaborRuleRepository::DesktopLaborRuleRepository(DesktopLaborRuleApi api)
    : m_api(std::move(api))
{}

DesktopLaborRuleRepository::~DesktopLaborRuleRepository() = default;

QCoro::Task<DesktopLaborRule> DesktopLaborRuleRepository::current() const
{
    return m_api.current();
}

QCoro::Task<void> DesktopLaborRuleRepository::publish(DesktopLaborRuleDraft draft) const
{
    return m_api.publish(std::move(draft));
}

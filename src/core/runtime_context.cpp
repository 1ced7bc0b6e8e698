/*
 * Keeps the process's one RuntimeContext in a function-local static, built by fromEnv on first use
 * and replaced as a whole by set and reset.
 */
#include "core/runtime_context.h"

#include "core/config/build_environment.h"

namespace {
RuntimeContext &slot()
{
    static RuntimeContext context = RuntimeContext::fromEnv();
    return context;
}
} // namespace

RuntimeContext RuntimeContext::fromEnv()
{
    return RuntimeContext{TenantContext{QString()},
                          DeviceContext{BuildSettings::compiled().managementClientId, QStringLiteral("app")},
                          std::nullopt};
}

RuntimeContext RuntimeContext::copyWith(std::optional<AuthContext> newAuth) const
{
    // Passing none clears the sign-in instead of keeping the old one.
    return RuntimeContext{tenant, device, std::move(newAuth)};
}

const RuntimeContext &RuntimeContextHolder::current()
{
    return slot();
}

void RuntimeContextHolder::set(RuntimeContext context)
{
    slot() = std::move(context);
}

void RuntimeContextHolder::reset()
{
    slot() = RuntimeContext::fromEnv();
}

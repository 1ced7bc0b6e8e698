#pragma once

#include <QtCore/QString>

#include <optional>

struct TenantContext
{
    QString tenantId;
    friend bool operator==(const TenantContext &, const TenantContext &) = default;
};

struct DeviceContext
{
    QString clientId;
    QString deviceType;
    friend bool operator==(const DeviceContext &, const DeviceContext &) = default;
};

struct AuthContext
{
    QString accessToken;
    friend bool operator==(const AuthContext &, const AuthContext &) = default;
};

// The process's runtime identity; the sign-in request reads its device record.
struct RuntimeContext
{
    TenantContext tenant;
    DeviceContext device;
    std::optional<AuthContext> auth;

    // The empty tenant, the management realm's client identifier with device type "app", no auth.
    static RuntimeContext fromEnv();
    RuntimeContext copyWith(std::optional<AuthContext> newAuth) const;

    friend bool operator==(const RuntimeContext &, const RuntimeContext &) = default;
};

// Never empty: fromEnv() until something sets it.
class RuntimeContextHolder final
{
public:
    static const RuntimeContext &current();
    static void set(RuntimeContext context);
    static void reset();
};

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// The build environment. Every value before `prod` selects the test API host; `prod` and after it
// the production host.
enum class AppEnv
{
    dev,
    test,
    prod
};

QString appEnvName(AppEnv env);
// "AppEnv." followed by the name.
QString appEnvText(AppEnv env);
std::optional<AppEnv> appEnvFromName(const QString &name);

// Everything fixed when the application is built. `compiled()` is this build's; tests fill their own.
struct BuildSettings
{
    AppEnv environment = AppEnv::prod;
    QString prodApiHost;
    QString testApiHost;
    QString apmIngestUrl;
    QString releaseId;
    QString managementClientId;
    QString workerClientId;
    QByteArray rsaPublicKeyPem;
    // What the new-user form of the users page pre-fills.
    QString defaultInitialPassword;
    // The largest reply or download body the transport receives.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
    // APP_REQUEST_LOG: whether the build asked for the developer request log.
    bool requestLog = false;

    // A dev or test build: only these write the request log and trust the authorities the
    // SSL_CERT_FILE and SSL_CERT_DIR variables name.
    bool isDevelopmentBuild() const;
    // The request log was asked for and the environment allows it.
    bool writesRequestLog() const;

    static const BuildSettings &compiled();
};

class AppEnvHelper final
{
public:
    // Pins the process to the environment the entry point expects (the build's); fails with a
    // StateError when the process already uses another one.
    static void ensureCurrent(const BuildSettings &settings = BuildSettings::compiled());
    // The process environment; `prod` while nothing has pinned it.
    static AppEnv current();
    // For tests that need a process already pinned elsewhere, or a fresh process.
    static void setProcessEnvironmentForTesting(std::optional<AppEnv> env);
};

class EnvConfig final
{
public:
    // "https://" + the environment's API host + "/prod-api".
    static QString baseUrlFor(AppEnv env, const BuildSettings &settings = BuildSettings::compiled());
    // The base URL of the process environment.
    static QString baseUrl(const BuildSettings &settings = BuildSettings::compiled());
    static QString managementBaseUrl(const BuildSettings &settings = BuildSettings::compiled());
    static QString workerBaseUrl(const BuildSettings &settings = BuildSettings::compiled());
    // The trimmed APM_INGEST_URL when it is an https address with a host; none otherwise.
    static std::optional<QUrl> apmIngestUri(const BuildSettings &settings = BuildSettings::compiled());
    // Fails with a StateError on the first broken rule.
    static void validateFor(const BuildSettings &settings = BuildSettings::compiled());
    static void validateProductionApiConfiguration(bool unused, const QString &managementBaseUrl,
                                                   const QString &workerBaseUrl,
                                                   const BuildSettings &settings = BuildSettings::compiled());
};

// The request tracker the API client calls around every request; in this system it does nothing.
class ApmTracker
{
public:
    virtual ~ApmTracker() = default;
    virtual void onRequest(const QString &method, const QString &uri) {}
    virtual void onResponse(const QString &uri, int status, qint64 elapsedMs) {}
    virtual void onError(const QString &uri, const QString &kind, qint64 elapsedMs) {}

    static ApmTracker &instance();
};

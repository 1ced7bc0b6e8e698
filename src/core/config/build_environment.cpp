/*
 * Holds the compiled build settings and one environment for the whole process, and derives the API
 * addresses from both. ensureCurrent() fills the environment slot; until then current() answers
 * prod, so addresses asked for earlier use the production host. validateFor() checks the resulting
 * configuration and throws StateError at the first rule it breaks.
 */
#include "core/config/build_environment.h"

#include "build_settings_generated.h"
#include "core/errors.h"

namespace {

// A function-local static exists from its first use, whatever the order of static initialisation.
// The reference lets callers both read and replace the slot.
std::optional<AppEnv> &processEnvironment()
{
    static std::optional<AppEnv> slot;
    return slot;
}

bool isHttpsWithHost(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

const QString kSameApiText = QStringLiteral("production Release 的管理端与工人端必须使用同一个 API 地址");

} // namespace

QString appEnvName(AppEnv env)
{
    switch (env) {
    case AppEnv::dev:
        return QStringLiteral("dev");
    case AppEnv::test:
        return QStringLiteral("test");
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case AppEnv::prod:
        break;
    }
    return QStringLiteral("prod");
}

QString appEnvText(AppEnv env)
{
    return QStringLiteral("AppEnv.") + appEnvName(env);
}

std::optional<AppEnv> appEnvFromName(const QString &name)
{
    // Searches through appEnvName, so the names are spelled in one place. The match is exact:
    // "prod" is found, "Prod" gives nullopt.
    for (AppEnv env : {AppEnv::dev, AppEnv::test, AppEnv::prod}) {
        if (appEnvName(env) == name) {
            return env;
        }
    }
    return std::nullopt;
}

const BuildSettings &BuildSettings::compiled()
{
    static const BuildSettings settings = [] {
        namespace g = generated_build_settings;
        BuildSettings s;
        // An unknown name counts as prod, so a misspelt environment gets neither development
        // behaviour nor a request log.
        s.environment = appEnvFromName(QString::fromUtf8(g::environment)).value_or(AppEnv::prod);
        s.prodApiHost = QString::fromUtf8(g::prodApiHost);
        s.testApiHost = QString::fromUtf8(g::testApiHost);
        s.apmIngestUrl = QString::fromUtf8(g::apmIngestUrl);
        s.releaseId = QString::fromUtf8(g::releaseId);
        s.managementClientId = QString::fromUtf8(g::managementClientId);
        s.workerClientId = QString::fromUtf8(g::workerClientId);
        s.rsaPublicKeyPem = QByteArray(g::rsaPublicKeyPem);
        s.defaultInitialPassword = QString::fromUtf8(g::defaultInitialPassword);
        s.maxBodyBytes = qint64(g::maxBodyBytes);
        s.requestLog = g::requestLog;
        return s;
    }();
    return settings;
}

bool BuildSettings::isDevelopmentBuild() const
{
    return environment == AppEnv::dev || environment == AppEnv::test;
}

bool BuildSettings::writesRequestLog() const
{
    return requestLog && isDevelopmentBuild();
}

void AppEnvHelper::ensureCurrent(const BuildSettings &settings)
{
    auto &slot = processEnvironment();
    const AppEnv expected = settings.environment;
    // The first call fills the slot and later calls must agree with it: dev then dev passes, dev
    // then prod throws and leaves dev in place.
    if (!slot || *slot == expected) {
        slot = expected;
        return;
    }
    throw StateError(QStringLiteral("Build environment mismatch: entry expects ") + appEnvName(expected) +
                     QStringLiteral(", but the process is already using ") + appEnvName(*slot) +
                     QStringLiteral("."));
}

AppEnv AppEnvHelper::current()
{
    return processEnvironment().value_or(AppEnv::prod);
}

void AppEnvHelper::setProcessEnvironmentForTesting(std::optional<AppEnv> env)
{
    // With nullopt the slot is empty again, so the next ensureCurrent() accepts whichever
    // environment it is given.
    processEnvironment() = env;
}

QString EnvConfig::baseUrlFor(AppEnv env, const BuildSettings &settings)
{
    // Relies on the order of the enumerators: those below prod share the test host. The path added
    // below is the same for both hosts.
    const QString &host = env < AppEnv::prod ? settings.testApiHost : settings.prodApiHost;
    return QStringLiteral("https://") + host + QStringLiteral("/prod-api");
}

QString EnvConfig::baseUrl(const BuildSettings &settings)
{
    return baseUrlFor(AppEnvHelper::current(), settings);
}

QString EnvConfig::managementBaseUrl(const BuildSettings &settings)
{
    return baseUrlFor(AppEnvHelper::current(), settings);
}

QString EnvConfig::workerBaseUrl(const BuildSettings &settings)
{
    return baseUrl(settings);
}

std::optional<QUrl> EnvConfig::apmIngestUri(const BuildSettings &settings)
{
    const QString text = settings.apmIngestUrl.trimmed();
    // Blank and unusable addresses both give nullopt; validateFor() tells them apart by testing
    // the trimmed text as well.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!isHttpsWithHost(url)) {
        return std::nullopt;
    }
    return url;
}

void EnvConfig::validateFor(const BuildSettings &settings)
{
    const QString envUrl = baseUrl(settings);
    // An empty host setting is caught here, because the address built from it has no host part.
    if (!isHttpsWithHost(QUrl(envUrl, QUrl::StrictMode))) {
        throw StateError(QStringLiteral("正式包必须使用 HTTPS API_BASE_URL"));
    }
    const QString management = managementBaseUrl(settings);
    if (envUrl != management) {
        throw StateError(kSameApiText);
    }
    validateProductionApiConfiguration(true, management, workerBaseUrl(settings), settings);
    // The ingest address is optional: blank passes, while text that yields no HTTPS address with a
    // host is refused.
    if (!settings.apmIngestUrl.trimmed().isEmpty() && !apmIngestUri(settings)) {
        throw StateError(QStringLiteral("APM_INGEST_URL 如果配置，必须是合法 HTTPS 地址"));
    }
    if (settings.releaseId.trimmed().isEmpty()) {
        throw StateError(QStringLiteral("正式包必须配置 APP_RELEASE_ID"));
    }
}

void EnvConfig::validateProductionApiConfiguration(bool, const QString &managementBaseUrl,
                                                   const QString &workerBaseUrl,
                                                   const BuildSettings &settings)
{
    if (managementBaseUrl != workerBaseUrl) {
        throw StateError(kSameApiText);
    }
    // Built for AppEnv::prod rather than the current environment, so a process running as test
    // passes only if its host setting equals the production one character for character.
    const QString production = baseUrlFor(AppEnv::prod, settings);
    if (managementBaseUrl != production) {
        throw StateError(QStringLiteral("生产冒烟包 API 必须精确等于 ") + production);
    }
}

ApmTracker &ApmTracker::instance()
{
    // Created at the first call and shared by all callers, who receive a reference and do not own
    // it.
    static ApmTracker noOp;
    return noOp;
}

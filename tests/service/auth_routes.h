#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// How the local service's sign-in routes behave. Changeable while the service runs, through
// AuthRoutesState::configure.
struct AuthRoutesConfig
{
    std::string username = "admin";
    std::string password = "admin123";
    // The reply's "businessType"; null leaves the key out.
    nlohmann::ordered_json businessType = "factory";
    // The reply's "client_id"; none echoes the "clientId" of the sign-in body.
    std::optional<std::string> clientId;
    std::string openid = "openid-admin";
    long long expireIn = 7200;
    long long refreshExpireIn = 604800;
    // Replies without "access_token" when false (a broken service).
    bool issueAccessToken = true;
    // The private key the sign-in body is decrypted with; the demo key when empty.
    std::string privateKeyPem;

    enum class RefreshMode
    {
        // New tokens for a known refresh token, HTTP 401 for an unknown one.
        Accept,
        // HTTP 401 with {"code":401,"msg":"登录已过期"}.
        RejectHttp401,
        // HTTP 200 with {"code":401,"msg":"登录已过期"}.
        RejectEnvelope401,
        // HTTP 500 with {"code":500,"msg":"刷新失败"}: neither accepted nor rejected.
        Fail,
    };
    RefreshMode refreshMode = RefreshMode::Accept;
    // The captcha switch of the service's parameters: when off, "/auth/code" says so (still handing
    // out an id and an image, which the client asks for before every sign-in) and a sign-in's answer
    // is not checked.
    bool captchaEnabled = true;
};

// What the routes remember: captchas by uuid, issued tokens, the decrypted sign-in bodies.
// Every member locks; handlers run on the service's threads.
class AuthRoutesState final
{
public:
    explicit AuthRoutesState(AuthRoutesConfig config);

    AuthRoutesConfig config() const;
    void configure(const AuthRoutesConfig &config);
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_config);
    }

    // The answer of a captcha handed out and not yet used; none otherwise.
    std::optional<std::string> captchaAnswer(const std::string &uuid) const;
    std::optional<std::string> lastCaptchaUuid() const;
    // The decrypted JSON texts of every sign-in request, in order.
    std::vector<std::string> loginBodies() const;
    // The "encrypt-key" values received, in order.
    std::vector<std::string> encryptKeys() const;
    std::vector<nlohmann::ordered_json> logoutBodies() const;
    std::vector<nlohmann::ordered_json> refreshBodies() const;

    // Whether the request carries "Authorization: Bearer <token>" with a live access token.
    bool isAuthorized(const ServiceRequest &request) const;
    bool isLiveAccessToken(const std::string &token) const;
    bool isLiveRefreshToken(const std::string &token) const;
    // Ends every access token issued so far (refresh tokens stay), so requests meet 401.
    void expireAccessTokens();
    std::string lastAccessToken() const;
    std::string lastRefreshToken() const;

    // The route bodies; public so a test can call them around its own checks.
    ServiceReply captcha(const ServiceRequest &request);
    ServiceReply login(const ServiceRequest &request);
    ServiceReply refresh(const ServiceRequest &request);
    ServiceReply logout(const ServiceRequest &request);

private:
    struct Tokens
    {
        std::string access;
        std::string refresh;
    };
    Tokens issueTokensLocked();

    mutable std::mutex m_mutex;
    AuthRoutesConfig m_config;
    std::vector<std::pair<std::string, std::string>> m_captchas;
    std::optional<std::string> m_lastCaptchaUuid;
    std::vector<std::string> m_loginBodies;
    std::vector<std::string> m_encryptKeys;
    std::vector<nlohmann::ordered_json> m_logoutBodies;
    std::vector<nlohmann::ordered_json> m_refreshBodies;
    std::set<std::string> m_liveAccessTokens;
    std::set<std::string> m_liveRefreshTokens;
    std::string m_lastAccessToken;
    std::string m_lastRefreshToken;
    std::size_t m_issued = 0;
    std::size_t m_captchaCount = 0;
};

// Installs "/auth/code" (GET), "/auth/login", "/auth/refresh" and "/auth/logout" (POST). The
// routes are installed at the given prefix (e.g. "/prod-api"), so they match the client's paths.
std::shared_ptr<AuthRoutesState> installAuthRoutes(LocalService &service, AuthRoutesConfig config = {},
                                                   const std::string &prefix = {});

// A PNG of a captcha's digits, drawn as segments over noise (no fonts needed on server threads).
std::string drawCaptchaPng(const std::string &digits, unsigned seed);

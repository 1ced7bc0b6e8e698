/*
 * Plays the sign-in side of a service: it hands out captchas, checks encrypted sign-ins, issues
 * and renews tokens, and ends them at sign-out. installAuthRoutes binds the handlers to one shared
 * AuthRoutesState, through which a test changes the behaviour and reads what arrived. The usual
 * order is captcha, login, then refresh or logout: captcha stores the answer that login uses up,
 * and login creates the tokens that refresh exchanges and logout removes. One non-recursive mutex
 * guards the state, so code that holds it must not call a member that locks it again.
 */
#include "auth_routes.h"

#include "encrypted_request_decoder.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

// One text for an unknown user and a wrong password, so the reply does not tell which of the two
// failed.
const char *const kWrongCredentials = "用户不存在/密码错误";

// Which of the seven segments (a to g) each digit lights.
constexpr unsigned char kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Strokes the lit segments with the painter's current pen inside a box of the given size. The
// digit indexes the table directly and must be 0 to 9; the caller checks that.
void drawDigit(QPainter &painter, int digit, QPointF origin, qreal width, qreal height)
{
    const qreal half = height / 2;
    // The order must match the bits of kSegments: top, upper right, lower right, bottom, lower
    // left, upper left, middle.
    const QLineF segments[7] = {
        {origin, origin + QPointF(width, 0)},
        {origin + QPointF(width, 0), origin + QPointF(width, half)},
        {origin + QPointF(width, half), origin + QPointF(width, height)},
        {origin + QPointF(0, height), origin + QPointF(width, height)},
        {origin + QPointF(0, half), origin + QPointF(0, height)},
        {origin, origin + QPointF(0, half)},
        {origin + QPointF(0, half), origin + QPointF(width, half)},
    };
    for (int i = 0; i < 7; ++i) {
        if (kSegments[digit] & (1u << i)) {
            painter.drawLine(segments[i]);
        }
    }
}

std::string toBase64(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// A missing key and a value that is not a string both give nothing, so a number sent where text is
// expected never equals the expected text.
std::optional<std::string> textMember(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Puts the error code in the envelope only; no HTTP error status is set, unlike the rejections in
// refresh.
ServiceReply failure(int code, std::string_view message)
{
    return ServiceReply(ServiceBody::envelope(code, message));
}

// The prefix is compared exactly, including case and the single space. A header of just the prefix
// gives an empty token, which matches no issued one.
std::optional<std::string> bearerToken(const ServiceRequest &request)
{
    const auto header = request.header("Authorization");
    const std::string prefix = "Bearer ";
    if (!header || header->compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return header->substr(prefix.size());
}

} // namespace

// The seed drives the noise lines and the height of each digit. The noise is drawn first, so the
// digits lie on top of it.
std::string drawCaptchaPng(const std::string &digits, unsigned seed)
{
    QRandomGenerator random(seed);
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(242, 244, 248));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 6; ++i) {
            painter.setPen(QPen(
                QColor(random.bounded(120, 220), random.bounded(120, 220), random.bounded(120, 220)), 1));
            painter.drawLine(QPointF(random.bounded(120), random.bounded(40)),
                             QPointF(random.bounded(120), random.bounded(40)));
        }
        painter.setPen(QPen(QColor(40, 70, 140), 3, Qt::SolidLine, Qt::RoundCap));
        qreal x = 14;
        for (char c : digits) {
            if (c >= '0' && c <= '9') {
                // Each digit starts 8 to 11 pixels down and is 22 high, so it ends at 33 at the
                // latest in a 40 pixel image.
                drawDigit(painter, c - '0', QPointF(x, 8 + random.bounded(4)), 14, 22);
            }
            // Advances for other characters too, which leaves a gap. Four digits start at 14, 40,
            // 66 and 92, and the last ends at 106 of 120 pixels.
            x += 26;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

AuthRoutesState::AuthRoutesState(AuthRoutesConfig config)
    : m_config(std::move(config))
{}

// Returns a copy, so the caller works on a consistent set of values even if configure runs
// meanwhile.
AuthRoutesConfig AuthRoutesState::config() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

void AuthRoutesState::configure(const AuthRoutesConfig &config)
{
    std::lock_guard lock(m_mutex);
    m_config = config;
}

std::optional<std::string> AuthRoutesState::captchaAnswer(const std::string &uuid) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &[id, answer] : m_captchas) {
        if (id == uuid) {
            return answer;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AuthRoutesState::lastCaptchaUuid() const
{
    std::lock_guard lock(m_mutex);
    return m_lastCaptchaUuid;
}

std::vector<std::string> AuthRoutesState::loginBodies() const
{
    std::lock_guard lock(m_mutex);
    return m_loginBodies;
}

std::vector<std::string> AuthRoutesState::encryptKeys() const
{
    std::lock_guard lock(m_mutex);
    return m_encryptKeys;
}

std::vector<nlohmann::ordered_json> AuthRoutesState::logoutBodies() const
{
    std::lock_guard lock(m_mutex);
    return m_logoutBodies;
}

std::vector<nlohmann::ordered_json> AuthRoutesState::refreshBodies() const
{
    std::lock_guard lock(m_mutex);
    return m_refreshBodies;
}

bool AuthRoutesState::isAuthorized(const ServiceRequest &request) const
{
    const auto token = bearerToken(request);
    // Takes no lock here, because isLiveAccessToken locks for itself.
    return token && isLiveAccessToken(*token);
}

bool AuthRoutesState::isLiveAccessToken(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    return m_liveAccessTokens.count(token) > 0;
}

bool AuthRoutesState::isLiveRefreshToken(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    return m_liveRefreshTokens.count(token) > 0;
}

void AuthRoutesState::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    // m_lastAccessToken is left as it was, so lastAccessToken still returns the token that has
    // just ended.
    m_liveAccessTokens.clear();
}

std::string AuthRoutesState::lastAccessToken() const
{
    std::lock_guard lock(m_mutex);
    return m_lastAccessToken;
}

std::string AuthRoutesState::lastRefreshToken() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRefreshToken;
}

// The caller must hold m_mutex. Both tokens of a pair share one number, the first being access-1
// and refresh-1, and the counter never goes back, so no token text is issued twice. Pairs issued
// earlier stay live.
AuthRoutesState::Tokens AuthRoutesState::issueTokensLocked()
{
    ++m_issued;
    Tokens tokens{"access-" + std::to_string(m_issued), "refresh-" + std::to_string(m_issued)};
    m_liveAccessTokens.insert(tokens.access);
    m_liveRefreshTokens.insert(tokens.refresh);
    m_lastAccessToken = tokens.access;
    m_lastRefreshToken = tokens.refresh;
    return tokens;
}

ServiceReply AuthRoutesState::captcha(const ServiceRequest &)
{
    std::string uuid;
    std::string answer;
    unsigned seed = 0;
    bool enabled = true;
    {
        // Only the bookkeeping is done under the lock; the picture is drawn after it is released,
        // so other requests need not wait for it.
        std::lock_guard lock(m_mutex);
        enabled = m_config.captchaEnabled;
        ++m_captchaCount;
        uuid = "captcha-" + std::to_string(m_captchaCount);
        seed = QRandomGenerator::global()->generate();
        // 1000 plus 0 to 8999 has four digits in every case, which is what the picture has room
        // for.
        answer = std::to_string(1000 + QRandomGenerator::global()->bounded(9000));
        m_captchas.emplace_back(uuid, answer);
        m_lastCaptchaUuid = uuid;
    }
    OrderedJson data = OrderedJson::object();
    data["captchaEnabled"] = enabled;
    data["uuid"] = uuid;
    data["img"] = toBase64(drawCaptchaPng(answer, seed));
    return ServiceReply(ServiceBody::ok(std::move(data)));
}

ServiceReply AuthRoutesState::login(const ServiceRequest &request)
{
    // A snapshot that decides the whole request. It has to be taken before the lock below, since
    // config() locks the same mutex.
    const AuthRoutesConfig config = this->config();
    // A missing header is an empty optional and fails this comparison like a wrong value.
    if (request.header("isEncrypt") != std::optional<std::string>("true")) {
        return failure(500, "请求未加密");
    }
    std::string plain;
    try {
        const auto decrypted = config.privateKeyPem.empty()
                                   ? EncryptedRequestDecoder::demo().decrypt(request)
                                   : EncryptedRequestDecoder(config.privateKeyPem).decrypt(request);
        plain = decrypted.body;
    } catch (const std::exception &) {
        return failure(500, "请求解密失败");
    }
    OrderedJson body;
    try {
        body = OrderedJson::parse(plain);
    } catch (const std::exception &) {
        return failure(500, "请求解密失败");
    }

    // Locked only after decryption and parsing. Requests that fail there are not recorded.
    std::lock_guard lock(m_mutex);
    // Recorded before the checks, so rejected sign-ins appear too. Body and key are added
    // together, so the same index in both lists belongs to one request.
    m_loginBodies.push_back(plain);
    m_encryptKeys.push_back(request.header("encrypt-key").value_or(std::string()));
    if (!body.is_object()) {
        return failure(500, "请求解密失败");
    }
    // A captcha answers one attempt, right or wrong; with the captcha switched off none is checked.
    if (config.captchaEnabled) {
        const auto uuid = textMember(body, "uuid");
        // Without a text uuid nothing matches, and the reply is the same as for a captcha already
        // used.
        const auto captcha = std::find_if(m_captchas.begin(), m_captchas.end(),
                                          [&](const auto &entry) { return uuid && entry.first == *uuid; });
        if (captcha == m_captchas.end()) {
            return failure(500, "验证码已失效");
        }
        // Copied first, because erasing the entry invalidates the iterator. Erasing comes before
        // the comparison, so a wrong answer uses the captcha up as well.
        const std::string answer = captcha->second;
        m_captchas.erase(captcha);
        if (textMember(body, "code") != answer) {
            return failure(500, "验证码错误");
        }
    }
    // An absent name or password is an empty optional, which differs from any configured text,
    // even an empty one.
    if (textMember(body, "username") != config.username || textMember(body, "password") != config.password) {
        return failure(500, kWrongCredentials);
    }
    const Tokens tokens = issueTokensLocked();
    OrderedJson data = OrderedJson::object();
    // The token is live even when it is left out of the reply; a test can still get it from
    // lastAccessToken.
    if (config.issueAccessToken) {
        data["access_token"] = tokens.access;
    }
    data["refresh_token"] = tokens.refresh;
    data["expire_in"] = config.expireIn;
    data["refresh_expire_in"] = config.refreshExpireIn;
    data["client_id"] =
        config.clientId ? *config.clientId : textMember(body, "clientId").value_or(std::string());
    data["openid"] = config.openid;
    if (!config.businessType.is_null()) {
        data["businessType"] = config.businessType;
    }
    return ServiceReply(ServiceBody::ok(std::move(data), "登录成功"));
}

ServiceReply AuthRoutesState::refresh(const ServiceRequest &request)
{
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceReply(ServiceBody::envelope(400, "参数错误"), 400);
    }
    std::lock_guard lock(m_mutex);
    // Recorded before the mode is looked at, so rejected refreshes are counted too.
    m_refreshBodies.push_back(body);
    // The three rejecting modes return before a token is touched, so the client's refresh token
    // still works once the mode is back to Accept.
    switch (m_config.refreshMode) {
    case AuthRoutesConfig::RefreshMode::RejectHttp401:
        return ServiceReply(ServiceBody::envelope(401, "登录已过期"), 401);
    case AuthRoutesConfig::RefreshMode::RejectEnvelope401:
        return ServiceReply(ServiceBody::envelope(401, "登录已过期"));
    case AuthRoutesConfig::RefreshMode::Fail:
        return ServiceReply(ServiceBody::envelope(500, "刷新失败"), 500);
    case AuthRoutesConfig::RefreshMode::Accept:
        break;
    }
    const auto refreshToken = body.is_object() ? textMember(body, "refresh_token") : std::nullopt;
    // The erase is both the check and the use: it returns 0 for an unknown token, and a known one
    // works once. Sending refresh-1 twice gives a new pair, then HTTP 401. The access token issued
    // with it stays live.
    if (!refreshToken || m_liveRefreshTokens.erase(*refreshToken) == 0) {
        return ServiceReply(ServiceBody::envelope(401, "登录已过期"), 401);
    }
    const Tokens tokens = issueTokensLocked();
    OrderedJson data = OrderedJson::object();
    data["access_token"] = tokens.access;
    data["refresh_token"] = tokens.refresh;
    data["expire_in"] = m_config.expireIn;
    data["refresh_expire_in"] = m_config.refreshExpireIn;
    // Echoes "client_id" from this body, whereas login reads "clientId".
    data["client_id"] = textMember(body, "client_id").value_or(std::string());
    return ServiceReply(ServiceBody::ok(std::move(data)));
}

ServiceReply AuthRoutesState::logout(const ServiceRequest &request)
{
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        // Sign-out never fails: an unreadable body is recorded as null, and the bearer token is
        // still ended.
        body = nullptr;
    }
    std::lock_guard lock(m_mutex);
    m_logoutBodies.push_back(body);
    if (const auto token = bearerToken(request)) {
        m_liveAccessTokens.erase(*token);
    }
    if (body.is_object()) {
        // Accepts both spellings of the key and ends the token under each one present.
        for (const char *key : {"refreshToken", "refresh_token"}) {
            if (const auto token = textMember(body, key)) {
                m_liveRefreshTokens.erase(*token);
            }
        }
    }
    return ServiceReply(ServiceBody::envelope(200, "退出成功"));
}

std::shared_ptr<AuthRoutesState> installAuthRoutes(LocalService &service, AuthRoutesConfig config,
                                                   const std::string &prefix)
{
    // The handlers share ownership with the caller, so the state lives on even if the returned
    // pointer is dropped.
    auto state = std::make_shared<AuthRoutesState>(std::move(config));
    service.on("GET", prefix + "/auth/code", [state](const ServiceRequest &r) { return state->captcha(r); });
    service.on("POST", prefix + "/auth/login", [state](const ServiceRequest &r) { return state->login(r); });
    service.on("POST", prefix + "/auth/refresh",
               [state](const ServiceRequest &r) { return state->refresh(r); });
    service.on("POST", prefix + "/auth/logout",
               [state](const ServiceRequest &r) { return state->logout(r); });
    return state;
}

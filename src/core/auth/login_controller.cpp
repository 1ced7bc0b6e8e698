/*
 * Holds the sign-in page's state and runs its two requests, loading a captcha and signing in. A
 * captcha must be loaded before login, because its uuid travels with the credentials. Both
 * coroutines raise their loading flag, clear their last error and notify, then wait for the
 * repository and touch the object again only if it still exists. A failed sign-in is sorted in
 * finishLogin, which may start another captcha load.
 */
#include "core/auth/login_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"

#include <QtCore/QPointer>

#include <cstdio>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define APP_HAS_BACKTRACE 1
#endif

namespace {

QString optionalNumber(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

// Console lines a support engineer can ask for; they are written in release builds too, and carry
// neither passwords nor tokens (messages and error texts only).
void writeDiagnostic(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    // Flushed at once, because a stack trace written next goes directly to the descriptor and
    // could overtake buffered text.
    std::fflush(stderr);
}

// Where the failure was caught; C++ exceptions carry no trace of where they were thrown.
void writeStackTrace()
{
#ifdef APP_HAS_BACKTRACE
    void *frames[16];
    const int count = backtrace(frames, 16);
    backtrace_symbols_fd(frames, count, fileno(stderr));
#else
    writeDiagnostic(QStringLiteral("<no stack trace on this platform>"));
#endif
}

} // namespace

LoginController::LoginController(LoginRepository repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

std::optional<QString> LoginController::sessionRestoreNotice() const
{
    return m_repository.sessionRestoreNotice();
}

QCoro::Task<void> LoginController::loadCaptcha()
{
    QPointer<LoginController> self(this);
    m_captchaLoading = true;
    m_captchaError.reset();
    notifyListeners();

    std::optional<CaptchaModel> captcha;
    std::optional<QString> error;
    try {
        captcha = co_await m_repository.getCaptcha();
    } catch (const ApiException &e) {
        error = e.message();
    } catch (...) {
        error = QStringLiteral("获取验证码失败，请重试");
    }
    if (!self) {
        co_return;
    }
    if (captcha) {
        self->m_captchaUuid = captcha->uuid;
        self->m_captchaImage = captcha->image;
    }
    self->m_captchaError = error;
    self->m_captchaLoading = false;
    self->notifyListeners();
}

QCoro::Task<bool> LoginController::login(QString code, QString password, QString username)
{
    // Without a uuid nothing is sent and the loading flag is never raised.
    if (m_captchaUuid.isEmpty()) {
        m_errorMessage = QStringLiteral("请先获取验证码");
        notifyListeners();
        co_return false;
    }
    QPointer<LoginController> self(this);
    m_loginLoading = true;
    m_errorMessage.reset();
    notifyListeners();

    std::exception_ptr failure;
    try {
        co_await m_repository.login(std::move(code), std::move(password), std::move(username), m_captchaUuid);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->finishLogin(!failure, failure);
    }
    // The caller gets the outcome even when the controller was deleted during the request.
    co_return !failure;
}

void LoginController::finishLogin(bool succeeded, std::exception_ptr failure)
{
    if (succeeded) {
        m_errorMessage.reset();
        m_loginLoading = false;
        notifyListeners();
        return;
    }
    try {
        // Rethrown only to sort it by type: an ApiException shows its own message and renews the
        // captcha, anything else shows a general text and keeps the captcha.
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        // Set before loadCaptcha, which starts running at once and notifies before its first wait;
        // listeners then see this message while m_loginLoading is still true.
        m_errorMessage = e.message();
        // Runs on its own and reports through the captcha state; it never throws.
        ignoringFailure(loadCaptcha());
        writeDiagnostic(QStringLiteral("[LoginController] ApiException: code=%1 statusCode=%2 msg=%3")
                            .arg(optionalNumber(e.bodyCode()), optionalNumber(e.httpStatus()), e.message()));
    } catch (...) {
        m_errorMessage = QStringLiteral("登录失败，请检查账号密码");
        writeDiagnostic(QStringLiteral("[LoginController] login error: ") + failureListText(failure));
        writeStackTrace();
    }
    m_loginLoading = false;
    notifyListeners();
}

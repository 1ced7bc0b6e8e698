#pragma once

#include "core/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <optional>

// Programming, state, format, argument and type errors: technical failures that pages never show
// as they are (AppError turns them into its fixed texts).
class CoreError : public std::exception
{
public:
    explicit CoreError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An operation called in a state that does not allow it.
class StateError final : public CoreError
{
public:
    using CoreError::CoreError;
};

// Text or data that does not have the expected form (JSON, numbers, dates, stored sessions).
class FormatError final : public CoreError
{
public:
    using CoreError::CoreError;
};

// A value of the wrong type met while reading a payload.
class TypeError final : public CoreError
{
public:
    using CoreError::CoreError;
};

// An argument that breaks the operation's rules; names the argument.
class ArgumentError final : public CoreError
{
public:
    ArgumentError(QString name, QString message, QString value = {});
    const QString &name() const { return m_name; }
    const QString &value() const { return m_value; }

private:
    QString m_name;
    QString m_value;
};

enum class TransportErrorKind
{
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    ConnectionError,
    Unknown,
};

QString transportErrorKindName(TransportErrorKind kind);

// A failure of the HTTP transport, or one raised inside the request pipeline.
class TransportError final : public std::exception
{
public:
    TransportErrorKind kind = TransportErrorKind::Unknown;
    QString method;
    QString uri;
    bool hasResponse = false;
    std::optional<int> statusCode;
    // The decoded body: a JSON value when the response was JSON, else its text as a JSON string.
    Json body;
    std::exception_ptr error;
    QString message;
    // A write that went out and got no whole answer (a close or reset after it was sent, the answer's
    // time-out, a cut answer): the service may have done what it asked.
    bool outcomeUnknown = false;

    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The one exception type of API operations.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, std::optional<int> httpStatus = std::nullopt,
                          std::optional<int> bodyCode = std::nullopt, std::exception_ptr cause = nullptr);

    const QString &message() const { return m_message; }
    std::optional<int> httpStatus() const { return m_httpStatus; }
    std::optional<int> bodyCode() const { return m_bodyCode; }
    std::exception_ptr cause() const { return m_cause; }

    // "ApiException: <message> (statusCode: <status|null>, code: <code|null>)"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // The exception for a transport error: an ApiException raised inside the pipeline comes back
    // unchanged (it may be a SessionRecoveryException), so the result is an exception_ptr.
    // Throws TypeError when the error body's "code" or "msg" has the wrong type.
    static std::exception_ptr fromTransportError(const TransportError &error);

private:
    QString m_message;
    std::optional<int> m_httpStatus;
    std::optional<int> m_bodyCode;
    std::exception_ptr m_cause;
    QByteArray m_what;
};

// A refresh that could not be completed; carries only its message.
class SessionRecoveryException final : public ApiException
{
public:
    explicit SessionRecoveryException(QString message);
};

enum class AppErrorType
{
    network,
    business,
    unauthorized,
    forbidden,
    parse,
    unknown
};

// What pages show for any failure: a kind and a Chinese message.
class AppError
{
public:
    AppErrorType type = AppErrorType::unknown;
    QString message;
    std::optional<int> httpStatus;
    std::optional<int> bodyCode;
    std::exception_ptr cause;

    static AppError from(std::exception_ptr failure);
    static AppError fromApiException(const ApiException &exception, std::exception_ptr self = nullptr);
    static QString messageOf(std::exception_ptr failure);
};

// What a form shows for a failure: the message of an ApiException or core error as it is, the text
// of any other exception, else the fixed load text.
QString failureFormMessage(std::exception_ptr failure);

// Whether the failure is a write whose outcome is unknown (TransportError::outcomeUnknown), thrown as
// it is or as the cause of the ApiException made of it.
bool isOutcomeUnknown(const std::exception_ptr &failure);

// Whether the failure is a StateError: an operation that found its session, rights or state changed.
bool isStateFailure(const std::exception_ptr &failure);

// What a form whose gateway refuses with texts that tell the user what to fix (reselect, preview
// again, reopen) shows: a StateError's own text, any other failure AppError's user message.
QString refusalOrUserMessage(std::exception_ptr failure);

// The text form a list keeps and shows: "ApiException: … (statusCode: …, code: …)", "Bad state: …",
// "Invalid argument(s): …", "FormatException: …"; other failures their own text.
QString failureListText(std::exception_ptr failure);

namespace ErrorTexts {
inline const QString timeout = QStringLiteral("网络连接超时，请检查网络后重试");
inline const QString badCertificate = QStringLiteral("证书验证失败");
inline const QString cancelled = QStringLiteral("请求已取消");
inline const QString connection = QStringLiteral("网络连接失败，请检查网络后重试");
inline const QString unknownNetwork = QStringLiteral("网络异常，请稍后重试");
inline const QString unauthorized = QStringLiteral("登录已过期，请重新登录");
inline const QString forbidden = QStringLiteral("没有权限访问此资源");
inline const QString server = QStringLiteral("服务器异常，请稍后重试");
inline const QString requestFailed = QStringLiteral("请求失败");
inline const QString parse = QStringLiteral("数据解析失败，请稍后重试");
inline const QString load = QStringLiteral("加载失败，请稍后重试");
} // namespace ErrorTexts

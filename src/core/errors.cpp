/*
 * Builds the exception types and turns caught failures into a category and a text. A
 * TransportError goes through ApiException::fromTransportError, which picks the message from its
 * kind, status and body; AppError::from then sorts the result into an AppErrorType. The type
 * behind an exception_ptr is found by rethrowing and catching it, so a base class caught too early
 * would hide the classes derived from it. An ApiException made from a TransportError carries a
 * copy of it as its cause, through which isOutcomeUnknown still reaches the transport's flag.
 */
#include "core/errors.h"

#include "core/unsupported_error.h"

namespace {

QString optionalText(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

// The body's "code" as an optional integer; any type but an integer or null is a type error.
std::optional<int> optionalIntegerCode(const Json &body)
{
    if (!body.is_object()) {
        return std::nullopt;
    }
    const auto it = body.find("code");
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    // Signed and unsigned integers pass; 200.0 and "200" do not and throw.
    if (!it->is_number_integer()) {
        throw TypeError(
            QStringLiteral("type '%1' is not a subtype of type 'int?'").arg(JsonText::typeName(*it)));
    }
    return static_cast<int>(it->get<qint64>());
}

// The pointer reaches into `body` and is valid only while that value lives unchanged. It is null
// when the key is absent or `body` is no object, since find then returns end().
const Json *member(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

// "msg", else "message", skipping nulls.
const Json *messageMember(const Json &body)
{
    if (const Json *msg = member(body, "msg"); msg && !msg->is_null()) {
        return msg;
    }
    if (const Json *message = member(body, "message"); message && !message->is_null()) {
        return message;
    }
    return nullptr;
}

// The order of the checks is the precedence: 401 and 403 ignore the body, then a nonzero body code
// beats the status. A 500 with code 1001 and a "msg" gives that "msg"; a 500 with code 0 gives the
// fixed server text.
QString badResponseMessage(const TransportError &error, std::optional<int> bodyCode)
{
    const auto status = error.statusCode;
    if (status == 401) {
        return ErrorTexts::unauthorized;
    }
    if (status == 403) {
        return ErrorTexts::forbidden;
    }
    const bool objectBody = error.body.is_object();
    if (objectBody && bodyCode && *bodyCode != 0) {
        const Json *text = messageMember(error.body);
        return text ? JsonText::textOf(*text) : ErrorTexts::requestFailed;
    }
    if (status && *status >= 500) {
        return ErrorTexts::server;
    }
    // Reached with a body code that is absent or 0 and a status below 500 or none. Here the text
    // must be a string, whereas the branch for a nonzero code takes a value of any type.
    if (objectBody) {
        if (const Json *text = messageMember(error.body)) {
            if (!text->is_string()) {
                throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String'")
                                    .arg(JsonText::typeName(*text)));
            }
            return JsonText::toQString(text->get<std::string>());
        }
    }
    return QStringLiteral("请求失败 (statusCode: %1)").arg(optionalText(status));
}

} // namespace

// m_utf8 is encoded from m_message, not from the parameter, which has been moved from by then.
// This relies on m_message being declared first. Encoding here lets what() hand out a stored
// buffer.
CoreError::CoreError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

ArgumentError::ArgumentError(QString name, QString message, QString value)
    : CoreError(std::move(message))
    , m_name(std::move(name))
    , m_value(std::move(value))
{}

QString transportErrorKindName(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case TransportErrorKind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case TransportErrorKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case TransportErrorKind::BadCertificate:
        return QStringLiteral("badCertificate");
    case TransportErrorKind::BadResponse:
        return QStringLiteral("badResponse");
    case TransportErrorKind::Cancelled:
        return QStringLiteral("cancel");
    case TransportErrorKind::ConnectionError:
        return QStringLiteral("connectionError");
    case TransportErrorKind::Unknown:
        // Unknown leaves the switch for the shared return. With no default case, compilers can
        // warn when a new kind is not handled.
        break;
    }
    return QStringLiteral("unknown");
}

const char *TransportError::what() const noexcept
{
    // Rebuilt on every call because kind and message are public and may have changed. The returned
    // pointer lasts until the next call or the end of this object.
    m_what = QStringLiteral("TransportError [%1]: %2").arg(transportErrorKindName(kind), message).toUtf8();
    return m_what.constData();
}

ApiException::ApiException(QString message, std::optional<int> httpStatus, std::optional<int> bodyCode,
                           std::exception_ptr cause)
    : m_message(std::move(message))
    , m_httpStatus(httpStatus)
    , m_bodyCode(bodyCode)
    , m_cause(std::move(cause))
{
    // Runs in the body because toString() reads the members initialised above; they have no
    // setters, so the stored text stays in step.
    m_what = toString().toUtf8();
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException: %1 (statusCode: %2, code: %3)")
        .arg(m_message, optionalText(m_httpStatus), optionalText(m_bodyCode));
}

std::exception_ptr ApiException::fromTransportError(const TransportError &error)
{
    // An ApiException found inside is returned as the same pointer, which keeps its dynamic type.
    // Any other inner error is dropped only from this check: it stays in the copy of `error`
    // stored as the cause.
    if (error.error) {
        try {
            std::rethrow_exception(error.error);
        } catch (const ApiException &) {
            return error.error;
        } catch (...) {
        }
    }
    // Read before the switch, so a "code" of the wrong type throws for every kind, time-outs
    // included.
    const std::optional<int> bodyCode = optionalIntegerCode(error.body);
    QString message;
    switch (error.kind) {
    case TransportErrorKind::ConnectionTimeout:
    case TransportErrorKind::SendTimeout:
    case TransportErrorKind::ReceiveTimeout:
        message = ErrorTexts::timeout;
        break;
    case TransportErrorKind::BadCertificate:
        message = ErrorTexts::badCertificate;
        break;
    case TransportErrorKind::Cancelled:
        message = ErrorTexts::cancelled;
        break;
    case TransportErrorKind::ConnectionError:
        message = ErrorTexts::connection;
        break;
    case TransportErrorKind::Unknown:
        message = ErrorTexts::unknownNetwork;
        break;
    case TransportErrorKind::BadResponse:
        message = badResponseMessage(error, bodyCode);
        break;
    }
    return std::make_exception_ptr(
        ApiException(message, error.statusCode, bodyCode, std::make_exception_ptr(error)));
}

// With neither status nor code, AppError::fromApiException sorts this as network.
SessionRecoveryException::SessionRecoveryException(QString message)
    : ApiException(std::move(message))
{}

AppError AppError::fromApiException(const ApiException &exception, std::exception_ptr self)
{
    AppError result;
    const auto status = exception.httpStatus();
    const auto code = exception.bodyCode();
    if (status == 401) {
        result.type = AppErrorType::unauthorized;
    } else if (status == 403) {
        result.type = AppErrorType::forbidden;
    } else if ((status && *status > 499) || !code || *code == 0) {
        result.type = AppErrorType::network;
    } else {
        result.type = AppErrorType::business;
    }
    result.message = exception.message();
    result.httpStatus = status;
    result.bodyCode = code;
    // The underlying cause wins, then the pointer the caller caught. The copy is the last resort
    // because it is made as a plain ApiException and loses a derived type.
    result.cause = exception.cause() ? exception.cause() : (self ? self : std::make_exception_ptr(exception));
    return result;
}

AppError AppError::from(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error;
    } catch (const ApiException &exception) {
        return fromApiException(exception, failure);
    } catch (const TransportError &error) {
        // The conversion itself can throw a TypeError over the body; that is then classified in
        // place of the transport failure and ends as parse. The recursion stops after one step, as
        // neither result is a TransportError.
        try {
            return from(ApiException::fromTransportError(error));
        } catch (...) {
            return from(std::current_exception());
        }
    } catch (const FormatError &) {
        return AppError{AppErrorType::parse, ErrorTexts::parse, std::nullopt, std::nullopt, failure};
    } catch (const TypeError &) {
        return AppError{AppErrorType::parse, ErrorTexts::parse, std::nullopt, std::nullopt, failure};
    } catch (const nlohmann::json::exception &) {
        return AppError{AppErrorType::parse, ErrorTexts::parse, std::nullopt, std::nullopt, failure};
    } catch (...) {
        // StateError and ArgumentError have no clause above, so they get the fixed load text here
        // and survive only as the cause.
        return AppError{AppErrorType::unknown, ErrorTexts::load, std::nullopt, std::nullopt, failure};
    }
}

QString AppError::messageOf(std::exception_ptr failure)
{
    return from(std::move(failure)).message;
}

QString failureFormMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (const CoreError &error) {
        // A TransportError is no CoreError, so it falls to the next clause and shows its what()
        // text, such as "TransportError [sendTimeout]: …".
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return ErrorTexts::load;
    }
}

bool isOutcomeUnknown(const std::exception_ptr &failure)
{
    // std::rethrow_exception needs a non-null pointer, so null is answered first. Only
    // TransportError and the causes of ApiException are followed: an AppError answers false
    // whatever its cause, so pass the failure as it was before AppError::from.
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &error) {
        return error.outcomeUnknown;
    } catch (const ApiException &exception) {
        // A cause that is the exception itself would never end.
        return exception.cause() && exception.cause() != failure && isOutcomeUnknown(exception.cause());
    } catch (...) {
        return false;
    }
}

bool isStateFailure(const std::exception_ptr &failure)
{
    if (!failure) {
        return false;
    }
    try {
        // Only the failure itself counts; a StateError held as another exception's cause answers
        // false.
        std::rethrow_exception(failure);
    } catch (const StateError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString refusalOrUserMessage(std::exception_ptr failure)
{
    if (!failure) {
        return AppError::messageOf(failure);
    }
    try {
        std::rethrow_exception(failure);
    } catch (const StateError &error) {
        // Through AppError this text would be replaced by the fixed load text.
        return error.message();
    } catch (...) {
        return AppError::messageOf(std::current_exception());
    }
}

QString failureListText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.toString();
    } catch (const TransportError &error) {
        // A transport failure that reached a page unconverted (a download's) reads as every other
        // request's: the ApiException it stands for, never the transport's own words.
        std::exception_ptr converted;
        // A TypeError thrown by the conversion becomes the failure to show. Either way `converted`
        // is no TransportError, so the call below does not come back to this clause.
        try {
            converted = ApiException::fromTransportError(error);
        } catch (...) {
            converted = std::current_exception();
        }
        return failureListText(converted);
    } catch (const StateError &error) {
        return QStringLiteral("Bad state: ") + error.message();
    } catch (const ArgumentError &error) {
        return QStringLiteral("Invalid argument(s): ") + error.message();
    } catch (const FormatError &error) {
        return QStringLiteral("FormatException: ") + error.message();
    } catch (const UnsupportedError &error) {
        return QStringLiteral("Unsupported operation: ") + error.message();
    } catch (...) {
        // A TypeError arrives here and shows its bare message, without a prefix like those above.
        return failureFormMessage(std::current_exception());
    }
}

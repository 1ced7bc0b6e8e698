/*
 * Pins down how failures turn into the texts and categories the application shows. A
 * TransportError becomes an ApiException, any thrown value becomes an AppError with a type, a
 * message and a cause, and failureFormMessage and failureListText give the wording for forms and
 * lists. Most cases are table rows, with small helpers building the errors. The expected Chinese
 * texts are compared exactly, so a change of wording in the conversions has to be made here too.
 */
#include "core/errors.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <stdexcept>

// Qt Test stores table columns as QVariant, so these types must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(TransportErrorKind)
Q_DECLARE_METATYPE(AppErrorType)
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Builds a transport failure by hand. hasResponse follows the status, so a row without a status is
// also one without a response, and the body defaults to JSON null.
TransportError transport(TransportErrorKind kind, std::optional<int> status = std::nullopt,
                         Json body = nullptr)
{
    TransportError error;
    error.kind = kind;
    error.statusCode = status;
    error.hasResponse = status.has_value();
    error.body = std::move(body);
    return error;
}

// fromTransportError returns an exception_ptr, which can only be looked into by rethrowing it. The
// ApiException is returned as a copy; any other exception type passes through to the caller.
ApiException apiOf(const TransportError &error)
{
    try {
        std::rethrow_exception(ApiException::fromTransportError(error));
    } catch (const ApiException &e) {
        return e;
    }
}

} // namespace

class TestErrors final : public QObject
{
    Q_OBJECT

private slots:
    void fromTransportError_data();
    void fromTransportError();
    void pipelineFailureComesBackUnchanged();
    void wrongTypedBodyIsTypeError();
    void appErrorFrom_data();
    void appErrorFrom();
    void appErrorKeepsCause();
    void textForm();
    void failureTexts_data();
    void failureTexts();
};

// The rows fall into failures without a response, where the kind alone picks the text, and
// BadResponse rows, where status and body decide together. The body column is JSON text, so "null"
// means no content and a quoted string stands for a reply that isn't an object.
void TestErrors::fromTransportError_data()
{
    QTest::addColumn<TransportErrorKind>("kind");
    QTest::addColumn<int>("status"); // 0: no response
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("bodyCode"); // -99: absent
    QTest::addColumn<AppErrorType>("type");

    using K = TransportErrorKind;
    QTest::newRow("connect timeout") << K::ConnectionTimeout << 0 << "null"
                                     << "网络连接超时，请检查网络后重试" << -99 << AppErrorType::network;
    QTest::newRow("send timeout") << K::SendTimeout << 0 << "null"
                                  << "网络连接超时，请检查网络后重试" << -99 << AppErrorType::network;
    QTest::newRow("receive timeout") << K::ReceiveTimeout << 0 << "null"
                                     << "网络连接超时，请检查网络后重试" << -99 << AppErrorType::network;
    QTest::newRow("certificate") << K::BadCertificate << 0 << "null"
                                 << "证书验证失败" << -99 << AppErrorType::network;
    QTest::newRow("cancelled") << K::Cancelled << 0 << "null"
                               << "请求已取消" << -99 << AppErrorType::network;
    QTest::newRow("connection") << K::ConnectionError << 0 << "null"
                                << "网络连接失败，请检查网络后重试" << -99 << AppErrorType::network;
    QTest::newRow("unknown") << K::Unknown << 0 << "null"
                             << "网络异常，请稍后重试" << -99 << AppErrorType::network;
    // Status 401 overrides the text "x" from the body, but the body's code 1001 is still kept on
    // the exception.
    QTest::newRow("401 beats body") << K::BadResponse << 401 << R"({"code": 1001, "msg": "x"})"
                                    << "登录已过期，请重新登录" << 1001 << AppErrorType::unauthorized;
    QTest::newRow("403") << K::BadResponse << 403 << "null"
                         << "没有权限访问此资源" << -99 << AppErrorType::forbidden;
    // A non-zero code lets the service's own msg through, yet with status 500 the type stays
    // network. Compare the code 7 rows with status 400, which are business errors.
    QTest::newRow("500 with code and msg") << K::BadResponse << 500 << R"({"code": 500, "msg": "x"})"
                                           << "x" << 500 << AppErrorType::network;
    // Code 0 is kept as the body code, but the text is the general one for a server failure.
    QTest::newRow("500 with code 0") << K::BadResponse << 500 << R"({"code": 0})"
                                     << "服务器异常，请稍后重试" << 0 << AppErrorType::network;
    // The body is a JSON string, so there is neither a code nor a msg to read and the status alone
    // gives the text.
    QTest::newRow("502 plain") << K::BadResponse << 502 << R"("Bad Gateway")"
                               << "服务器异常，请稍后重试" << -99 << AppErrorType::network;
    QTest::newRow("code without texts") << K::BadResponse << 400 << R"({"code": 7})"
                                        << "请求失败" << 7 << AppErrorType::business;
    QTest::newRow("code with message key") << K::BadResponse << 400 << R"({"code": 7, "message": "m"})"
                                           << "m" << 7 << AppErrorType::business;
    // Next to a code, a numeric msg is turned into text: 12 becomes "12". Without a code the same
    // kind of value is a TypeError, as wrongTypedBodyIsTypeError shows.
    QTest::newRow("numeric msg as text") << K::BadResponse << 400 << R"({"code": 7, "msg": 12})"
                                         << "12" << 7 << AppErrorType::business;
    // A msg without a code still supplies the text, but only a code makes the failure a business
    // error, so the type is network.
    QTest::newRow("no code, msg") << K::BadResponse << 400 << R"({"msg": "参数错误"})"
                                  << "参数错误" << -99 << AppErrorType::network;
    QTest::newRow("404 not json") << K::BadResponse << 404 << R"("<html>")"
                                  << "请求失败 (statusCode: 404)" << -99 << AppErrorType::network;
}

// Runs each row twice: once to ApiException for status, code and cause, and once more through
// AppError, which must keep the same message and add the type.
void TestErrors::fromTransportError()
{
    QFETCH(TransportErrorKind, kind);
    QFETCH(int, status);
    QFETCH(QString, body);
    // The table writes a missing status as 0; here it becomes nullopt, so transport() also leaves
    // hasResponse false.
    const ApiException e = apiOf(
        transport(kind, status ? std::optional(status) : std::nullopt, Json::parse(body.toStdString())));
    QTEST(e.message(), "message");
    QCOMPARE(e.httpStatus(), status ? std::optional(status) : std::nullopt);
    // An absent code is mapped to -99, a number no row uses as a real code, so absent and 0 stay
    // distinct.
    QTEST(e.bodyCode().value_or(-99), "bodyCode");
    QVERIFY(e.cause());
    // The original TransportError must remain reachable as the cause, whatever text was chosen for
    // the user.
    QVERIFY_THROWS_EXCEPTION(TransportError, std::rethrow_exception(e.cause()));

    const AppError app = AppError::from(ApiException::fromTransportError(
        transport(kind, status ? std::optional(status) : std::nullopt, Json::parse(body.toStdString()))));
    QTEST(app.type, "type");
    QTEST(app.message, "message");
}

// A TransportError can carry an earlier failure in its error field. Under the kind Unknown that
// failure is returned as it is; under Cancelled it is hidden behind the cancellation text.
void TestErrors::pipelineFailureComesBackUnchanged()
{
    TransportError error = transport(TransportErrorKind::Unknown);
    error.error =
        std::make_exception_ptr(SessionRecoveryException(QStringLiteral("登录状态暂时无法刷新，请稍后重试")));
    const auto result = ApiException::fromTransportError(error);
    // Equal exception_ptr values refer to the same exception object, so this rules out a copy or a
    // wrapper.
    QVERIFY(result == error.error);
    QVERIFY_THROWS_EXCEPTION(SessionRecoveryException, std::rethrow_exception(result));
    QCOMPARE(AppError::messageOf(result), QStringLiteral("登录状态暂时无法刷新，请稍后重试"));

    // A stale request travels as a cancellation; the caller sees only "请求已取消".
    TransportError stale = transport(TransportErrorKind::Cancelled);
    stale.error =
        std::make_exception_ptr(StateError(QStringLiteral("登录状态已变化或业务领域不匹配，请重新操作")));
    const ApiException cancelled = apiOf(stale);
    QCOMPARE(cancelled.message(), QStringLiteral("请求已取消"));
    // A cancellation has no response behind it, so neither a status nor a code may appear.
    QVERIFY(!cancelled.httpStatus() && !cancelled.bodyCode());
}

// Here the conversion itself throws instead of returning an ApiException, because the body has a
// field of the wrong type.
void TestErrors::wrongTypedBodyIsTypeError()
{
    // The code is the string "7"; it isn't converted to the number.
    QVERIFY_THROWS_EXCEPTION(TypeError,
                             ApiException::fromTransportError(transport(TransportErrorKind::BadResponse, 400,
                                                                        Json::parse(R"({"code": "7"})"))));
    // The msg is a number and no code stands beside it, unlike the row with code 7 and msg 12.
    QVERIFY_THROWS_EXCEPTION(TypeError,
                             ApiException::fromTransportError(transport(TransportErrorKind::BadResponse, 400,
                                                                        Json::parse(R"({"msg": 5})"))));
    // AppError reports what the conversion could not read as a parse failure.
    const AppError app = AppError::from(std::make_exception_ptr(
        transport(TransportErrorKind::BadResponse, 400, Json::parse(R"({"msg": 5})"))));
    QCOMPARE(app.type, AppErrorType::parse);
}

// An exception_ptr is awkward to write in a row, so each row holds a number and appErrorFrom
// builds the failure for it. The numbers here and the case labels there must be kept in step.
void TestErrors::appErrorFrom_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<AppErrorType>("type");
    QTest::addColumn<QString>("message");
    // HTTP status 200 doesn't make it a success: code 1001 in the body decides for business.
    QTest::newRow("business code under 200") << 0 << AppErrorType::business << "名称重复";
    QTest::newRow("own text, no code") << 1 << AppErrorType::network << "项目列表响应格式异常";
    // Status 200 with code 0 isn't a business error, though its own text "x" is still shown.
    QTest::newRow("code zero") << 2 << AppErrorType::network << "x";
    QTest::newRow("format error") << 3 << AppErrorType::parse << "数据解析失败，请稍后重试";
    QTest::newRow("json error") << 4 << AppErrorType::parse << "数据解析失败，请稍后重试";
    // The text of a StateError isn't shown here; AppError replaces it with the general loading
    // text. failureFormMessage, tested further down, does show it.
    QTest::newRow("state error") << 5 << AppErrorType::unknown << "加载失败，请稍后重试";
    QTest::newRow("other") << 6 << AppErrorType::unknown << "加载失败，请稍后重试";
    QTest::newRow("app error itself") << 7 << AppErrorType::forbidden << "禁止";
}

void TestErrors::appErrorFrom()
{
    QFETCH(int, which);
    std::exception_ptr failure;
    switch (which) {
    case 0:
        failure = std::make_exception_ptr(ApiException(QStringLiteral("名称重复"), 200, 1001));
        break;
    case 1:
        failure = std::make_exception_ptr(ApiException(QStringLiteral("项目列表响应格式异常")));
        break;
    case 2:
        failure = std::make_exception_ptr(ApiException(QStringLiteral("x"), 200, 0));
        break;
    case 3:
        failure = std::make_exception_ptr(FormatError(QStringLiteral("bad date")));
        break;
    case 4:
        // Real broken JSON is parsed so that the library's own exception type is tested, not one
        // made up for the test.
        try {
            const Json broken = Json::parse("{oops");
            Q_UNUSED(broken);
        } catch (...) {
            failure = std::current_exception();
        }
        break;
    case 5:
        failure = std::make_exception_ptr(StateError(QStringLiteral("state")));
        break;
    case 6:
        // An int isn't derived from std::exception, so this reaches whatever handles values of
        // unknown type.
        failure = std::make_exception_ptr(42);
        break;
    // Number 7. An AppError passed to AppError::from keeps its type and message. The local
    // variable is allowed without braces because no later label could jump past its
    // initialization.
    default:
        AppError forbidden;
        forbidden.type = AppErrorType::forbidden;
        forbidden.message = QStringLiteral("禁止");
        failure = std::make_exception_ptr(forbidden);
        break;
    }
    const AppError error = AppError::from(failure);
    QTEST(error.type, "type");
    QTEST(error.message, "message");
    // messageOf must give the same text as the full conversion, so callers may use either one.
    QTEST(AppError::messageOf(failure), "message");
}

// The cause is the innermost failure known: the ApiException itself when it wraps nothing,
// otherwise the failure it wraps.
void TestErrors::appErrorKeepsCause()
{
    const auto own = std::make_exception_ptr(ApiException(QStringLiteral("x"), std::nullopt, 5));
    QVERIFY(AppError::from(own).cause == own);
    const auto inner = std::make_exception_ptr(StateError(QStringLiteral("inner")));
    const AppError withCause = AppError::from(
        std::make_exception_ptr(ApiException(QStringLiteral("y"), std::nullopt, std::nullopt, inner)));
    QVERIFY(withCause.cause == inner);
    // Status 401 is looked at before the code: a body code of 401 would otherwise make this a
    // business error.
    QCOMPARE(AppError::from(std::make_exception_ptr(ApiException(QStringLiteral("y"), 401, 401))).type,
             AppErrorType::unauthorized);
}

// The form lists use, with a missing status or code printed as null. what() must return the same
// text encoded as UTF-8.
void TestErrors::textForm()
{
    QCOMPARE(ApiException(QStringLiteral("失败")).toString(),
             QStringLiteral("ApiException: 失败 (statusCode: null, code: null)"));
    QCOMPARE(ApiException(QStringLiteral("x"), 502, 7).toString(),
             QStringLiteral("ApiException: x (statusCode: 502, code: 7)"));
    QCOMPARE(QString::fromUtf8(ApiException(QStringLiteral("x")).what()),
             QStringLiteral("ApiException: x (statusCode: null, code: null)"));
}

// Each row gives one failure and two expected texts. The message column is the bare text for a
// form; listText may add the kind of failure and its details.
void TestErrors::failureTexts_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("listText");

    QTest::newRow("api with status and code")
        << std::make_exception_ptr(ApiException(QStringLiteral("项目已被引用"), 200, 500))
        << QStringLiteral("项目已被引用")
        << QStringLiteral("ApiException: 项目已被引用 (statusCode: 200, code: 500)");
    QTest::newRow("api without status or code")
        << std::make_exception_ptr(ApiException(QStringLiteral("删除项目失败")))
        << QStringLiteral("删除项目失败")
        << QStringLiteral("ApiException: 删除项目失败 (statusCode: null, code: null)");
    // In a list, a session failure is shown under the ApiException name, not its own.
    QTest::newRow("session recovery")
        << std::make_exception_ptr(SessionRecoveryException(QStringLiteral("登录已过期")))
        << QStringLiteral("登录已过期")
        << QStringLiteral("ApiException: 登录已过期 (statusCode: null, code: null)");
    // Only the list text has the "Bad state: " prefix; the form shows the sentence alone.
    QTest::newRow("state") << std::make_exception_ptr(
                                  StateError(QStringLiteral("当前无法删除，请刷新后重试")))
                           << QStringLiteral("当前无法删除，请刷新后重试")
                           << QStringLiteral("Bad state: 当前无法删除，请刷新后重试");
    // ArgumentError also takes the argument's name and value, but neither "projectIds" nor "1,"
    // may show up in either text.
    QTest::newRow("argument") << std::make_exception_ptr(ArgumentError(QStringLiteral("projectIds"),
                                                                       QStringLiteral("项目身份无效"),
                                                                       QStringLiteral("1,")))
                              << QStringLiteral("项目身份无效")
                              << QStringLiteral("Invalid argument(s): 项目身份无效");
    QTest::newRow("format") << std::make_exception_ptr(FormatError(QStringLiteral("项目列表行格式异常")))
                            << QStringLiteral("项目列表行格式异常")
                            << QStringLiteral("FormatException: 项目列表行格式异常");
    QTest::newRow("type") << std::make_exception_ptr(TypeError(QStringLiteral("选项响应元素不是对象")))
                          << QStringLiteral("选项响应元素不是对象") << QStringLiteral("选项响应元素不是对象");
    // The bytes of a plain std::exception are read as UTF-8, and no prefix is added in the list.
    QTest::newRow("other exception") << std::make_exception_ptr(std::runtime_error("未能确认保存结果"))
                                     << QStringLiteral("未能确认保存结果")
                                     << QStringLiteral("未能确认保存结果");
    // A thrown int has no text to offer, so both places fall back to the general loading text.
    QTest::newRow("not an exception") << std::make_exception_ptr(42) << ErrorTexts::load << ErrorTexts::load;
    // A download's transport failure reaches a list as every request's does, never in the transport's words.
    TransportError closed;
    closed.kind = TransportErrorKind::ConnectionError;
    closed.method = QStringLiteral("POST");
    closed.message = QStringLiteral("连接已关闭");
    // The form text is compared with what() itself, so its wording isn't fixed here. The list text
    // must be the one fromTransportError gives for ConnectionError, without the transport's own
    // "连接已关闭".
    QTest::newRow("transport")
        << std::make_exception_ptr(closed) << QString::fromUtf8(closed.what())
        << QStringLiteral("ApiException: 网络连接失败，请检查网络后重试 (statusCode: null, code: null)");
}

// Both helpers get the same exception_ptr one after the other, so reading a failure must not use
// it up.
void TestErrors::failureTexts()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, message);
    QFETCH(QString, listText);
    QCOMPARE(failureFormMessage(failure), message);
    QCOMPARE(failureListText(failure), listText);
}

APP_TEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"

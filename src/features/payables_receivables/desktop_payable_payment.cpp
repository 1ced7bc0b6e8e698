/*
 * Takes ticked payables through a payment: they are priced by a preview request, the typed amounts
 * are checked against those prices, and the resulting body is either submitted or exported as a
 * workbook. Calls pass from the controller through the repository to the API object, which holds
 * the injected post and download. Amounts are whole cents inside and become yuan only in the
 * outgoing body. A preview must have delivered items before a body can be built. The controller's
 * flags keep submit and export from running alongside each other or a loading preview, and a
 * successful submit ends all three actions.
 */
#include "features/payables_receivables/desktop_payable_payment.h"

#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/json_fields.h"
#include "core/money_amount.h"
#include "core/net/api_client.h"
#include "core/state/write_outcome.h"
#include "features/payables_receivables/desktop_payable_selection.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace {

const QString previewPath = QStringLiteral("/erp/finance/batch-payment/preview");
const QString submitPath = QStringLiteral("/erp/finance/batch-payment");
const QString exportPath = QStringLiteral("/erp/finance/batch-payment/preview/export/payable");
const QString payableBusinessType = QStringLiteral("payable");
const QString noPayRight = QStringLiteral("当前无挂账付款权限");
// Shared by amountRefusal and paymentBody, so the check of a single amount and the check of the
// whole body refuse with the same words.
const QString amountOutOfRange = QStringLiteral("付款金额必须大于零且不超过未付金额");

QString paymentTextOf(const JsonFields &fields, const char *key)
{
    return fields.text(key);
}

void ensurePaymentReply(const ApiResponse &response)
{
    if (!response.success) {
        Envelope::fail(response, QStringLiteral("挂账付款失败"));
    }
}

// Accepts the reply only when it matches the requested keys one to one; a single bad element
// throws and no partial list is returned. The post and the keys are taken by value because they
// must live in the coroutine's frame while the request is pending.
QCoro::Task<QList<DesktopPayablePaymentItem>> readPayablePreview(DesktopPayablePaymentApi::Post post,
                                                                 QStringList sourceKeys)
{
    Json keys = Json::array();
    for (const QString &key : sourceKeys) {
        keys.push_back(JsonText::toStd(key));
    }
    Json body = Json::object();
    body["businessType"] = JsonText::toStd(payableBusinessType);
    body["sourceKeys"] = std::move(keys);
    const ApiResponse response = co_await post(previewPath, std::move(body));
    ensurePaymentReply(response);
    const Json &details = JsonFields::member(response.data, "detailList");
    if (!response.data.is_object() || !details.is_array()) {
        throw FormatError(QStringLiteral("付款预览响应格式异常"));
    }
    const QSet<QString> requested(sourceKeys.cbegin(), sourceKeys.cend());
    QSet<QString> seen;
    QList<DesktopPayablePaymentItem> items;
    for (const Json &element : details) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("付款预览明细异常"));
        }
        const DesktopPayablePaymentItem item = DesktopPayablePaymentItem::fromJson(element);
        // Each item must answer a requested key not seen before, and its proposed amount must lie
        // between one cent and the unpaid amount. With 5000 cents unpaid, a proposal of 5000
        // passes and 5001 is refused.
        if (!requested.contains(item.sourceKey) || seen.contains(item.sourceKey) || item.unpaidCents <= 0 ||
            item.proposedCents <= 0 || item.unpaidCents < item.proposedCents) {
            throw FormatError(QStringLiteral("付款预览身份或金额异常，请刷新重试"));
        }
        seen.insert(item.sourceKey);
        items.append(item);
    }
    // Foreign and repeated keys are already refused above, so equal sizes mean that no key is left
    // out. For keys A and B, a reply with only A gives 1 against 2 and throws.
    if (items.isEmpty() || seen.size() != requested.size()) {
        throw FormatError(QStringLiteral("付款预览缺少所选记录"));
    }
    co_return items;
}

QCoro::Task<void> sendPayablePayment(DesktopPayablePaymentApi::Post post, Json body)
{
    const ApiResponse response = co_await post(submitPath, std::move(body));
    ensurePaymentReply(response);
}

} // namespace

// Works on the decimal's text instead of a double, so no cent is lost to rounding: "1234.5"
// becomes "1234.50", then "123450", then 123450.
qint64 typedPaymentCents(const QString &typed)
{
    const std::optional<Decimal> amount = MoneyAmount::parse(typed);
    // Zero passes here; amountRefusal and paymentBody refuse it themselves through their lower
    // limit of one cent.
    if (!amount || amount->isNegative()) {
        throw FormatError(QStringLiteral("金额必须为非负数且最多两位小数"));
    }
    // At most 15 digits with two decimals: the cents fit 64 bits exactly.
    return amount->round(2).toFixed(2).remove(QLatin1Char('.')).toLongLong();
}

DesktopPayablePaymentItem DesktopPayablePaymentItem::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopPayablePaymentItem item;
    item.sourceKey = fields.text("sourceKey").trimmed();
    // Only a null name falls back to "userName"; an empty "payeeName" is kept as it is.
    item.payeeName = fields.value("payeeName").is_null() ? fields.text("userName") : fields.text("payeeName");
    item.projectName = paymentTextOf(fields, "projectNameSnapshot");
    item.bankAccount = paymentTextOf(fields, "bankAccount");
    item.bankName = paymentTextOf(fields, "bankName");
    const Json &unpaid = JsonFields::member(object, "unpaidAmount");
    const Json &proposed = JsonFields::member(object, "paymentAmount");
    item.unpaidCents = payableCents(unpaid);
    // A proposed amount of zero is not replaced by the unpaid one; it stays zero and is refused by
    // readPayablePreview.
    item.proposedCents = payableCents(proposed.is_null() ? unpaid : proposed);
    return item;
}

DesktopPayablePaymentApi::DesktopPayablePaymentApi(Post post, Download download)
    : m_post(post ? std::move(post) : ApiOperations::management().post)
    , m_download(std::move(download))
{}

DesktopPayablePaymentApi::Download
DesktopPayablePaymentApi::downloadOn(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    // The returned function can outlive the client, so it holds a guarded pointer that reads as
    // null after the client is destroyed.
    QPointer<ApiClient> kept(&client);
    return [kept, scope](QString path, Json body) {
        return downloadDesktopExcelOnce(std::move(path), std::move(body), false, scope, {}, kept.data());
    };
}

QCoro::Task<QList<DesktopPayablePaymentItem>> DesktopPayablePaymentApi::preview(QStringList sourceKeys) const
{
    // This is no coroutine itself: the post is copied into the task, which therefore does not need
    // this object to stay alive.
    return readPayablePreview(m_post, std::move(sourceKeys));
}

QCoro::Task<void> DesktopPayablePaymentApi::submit(Json body) const
{
    return sendPayablePayment(m_post, std::move(body));
}

QCoro::Task<QByteArray> DesktopPayablePaymentApi::exportPreview(Json body) const
{
    if (m_download) {
        return m_download(exportPath, std::move(body));
    }
    return downloadDesktopExcelOnce(exportPath, std::move(body));
}

DesktopPayablePaymentRepository::DesktopPayablePaymentRepository(DesktopPayablePaymentApi api)
    : m_api(std::move(api))
{}

QCoro::Task<QList<DesktopPayablePaymentItem>>
DesktopPayablePaymentRepository::preview(QStringList sourceKeys) const
{
    return m_api.preview(std::move(sourceKeys));
}

QCoro::Task<void> DesktopPayablePaymentRepository::submit(Json body) const
{
    return m_api.submit(std::move(body));
}

QCoro::Task<QByteArray> DesktopPayablePaymentRepository::exportPreview(Json body) const
{
    return m_api.exportPreview(std::move(body));
}

namespace {

using PaymentPreview = DesktopPayablePaymentController::Preview;

// The rows checked again in order and priced; the pay right asked before and after the request.
QCoro::Task<PaymentPreview> pricePayables(std::shared_ptr<const DesktopPayablePaymentRepository> repository,
                                          DesktopPayablePaymentController::Check mayPay,
                                          DesktopPayablePaymentController::Eligibility eligible,
                                          QList<DesktopProjectPayableRow> rows)
{
    if (!mayPay()) {
        throw StateError(noPayRight);
    }
    const QString refused = QStringLiteral("所选记录不可付款，请刷新后重试");
    QStringList keys;
    QSet<QString> payees;
    for (const DesktopProjectPayableRow &row : rows) {
        // One unfit row refuses the whole selection before a request is sent. Rows that already
        // carry a payment application, have less than one cent unpaid or repeat an earlier key
        // count as unfit. Without an eligibility function the other conditions still apply.
        if ((eligible && !eligible(row)) || row.payee().isEmpty() || !row.paymentApplyId.isEmpty() ||
            payableCents(row.unpaidAmount) < 1 || row.recordKey.trimmed().isEmpty() ||
            keys.contains(row.recordKey)) {
            throw StateError(refused);
        }
        keys.append(row.recordKey);
        payees.insert(row.payee());
    }
    // The payees are collected in a set, so rows of one payee count once however many there are.
    // An empty selection also ends here, with the same message.
    if (keys.isEmpty() || payees.size() != 1) {
        throw StateError(QStringLiteral("请选择同一收款方的挂账记录"));
    }
    QList<DesktopPayablePaymentItem> items = co_await repository->preview(keys);
    // The right can be lost while the request is pending; the prices just read are then thrown
    // away.
    if (!mayPay()) {
        throw StateError(noPayRight);
    }
    co_return PaymentPreview{keys, std::move(items)};
}

} // namespace

DesktopPayablePaymentController::DesktopPayablePaymentController(
    Check mayPay, Eligibility eligible, std::shared_ptr<const DesktopPayablePaymentRepository> repository,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_mayPay(std::move(mayPay))
    , m_eligible(std::move(eligible))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopPayablePaymentRepository>())
{}

DesktopPayablePaymentController::~DesktopPayablePaymentController() = default;

// Returns a copy, empty while there is no preview value; paymentBody takes an empty list to mean
// that nothing has been loaded.
QList<DesktopPayablePaymentItem> DesktopPayablePaymentController::items() const
{
    return m_preview.value() ? m_preview.value()->items : QList<DesktopPayablePaymentItem>();
}

std::optional<QString> DesktopPayablePaymentController::error() const
{
    // A failed submit or export hides the preview's own error until the next accepted action
    // resets it.
    return m_actionError ? m_actionError : m_preview.error();
}

QCoro::Task<void> DesktopPayablePaymentController::preview(QList<DesktopProjectPayableRow> rows)
{
    if (isDisposed() || m_submitting || m_submitted || m_exporting) {
        co_return;
    }
    QPointer<DesktopPayablePaymentController> self(this);
    const quint64 stamp = m_preview.start();
    // The keys of the earlier selection are dropped at once and filled again only from a finished
    // preview, so they cannot be mistaken for those of the new rows.
    m_sourceKeys.clear();
    m_actionError.reset();
    notifyListeners();
    // The lambda captures copies and not the controller, and pricePayables takes its parameters by
    // value. The request can therefore finish even if the controller is destroyed meanwhile.
    std::function<QCoro::Task<Preview>()> fetch = [repository = m_repository, mayPay = m_mayPay,
                                                   eligible = m_eligible, rows = std::move(rows)] {
        return pricePayables(repository, mayPay, eligible, rows);
    };
    const bool counted = co_await m_preview.await(QPointer<QObject>(this), stamp, std::move(fetch));
    // The controller may be gone after the wait, so self is tested before any member is touched. A
    // load that does not count leaves the keys alone and notifies nobody.
    if (!self || !counted) {
        co_return;
    }
    if (m_preview.value()) {
        m_sourceKeys = m_preview.value()->keys;
    }
    notifyListeners();
}

// Applies the limits of paymentBody to one amount, but returns the reason instead of throwing.
// With 5000 cents unpaid, "50" gives none, while "50.01" and "0" give the range message.
std::optional<QString> DesktopPayablePaymentController::amountRefusal(const DesktopPayablePaymentItem &item,
                                                                      const QString &typed)
{
    qint64 cents = 0;
    try {
        cents = typedPaymentCents(typed);
    } catch (const FormatError &error) {
        return error.message();
    }
    if (cents < 1 || cents > item.unpaidCents) {
        return amountOutOfRange;
    }
    return std::nullopt;
}

// Builds the body for both submit and exportPreview and checks everything anew, since the amounts
// need not have passed amountRefusal. It throws on the first refusal, which both callers turn into
// the action error.
Json DesktopPayablePaymentController::paymentBody(const Amounts &amounts) const
{
    if (!mayPay()) {
        throw StateError(noPayRight);
    }
    const QList<DesktopPayablePaymentItem> shown = items();
    if (shown.isEmpty() || amounts.size() != shown.size()) {
        throw StateError(QStringLiteral("请先加载付款预览"));
    }
    Json keys = Json::array();
    for (const QString &key : m_sourceKeys) {
        keys.push_back(JsonText::toStd(key));
    }
    Json lines = Json::array();
    for (const DesktopPayablePaymentItem &item : shown) {
        // Equal sizes do not prove that the keys match: an item without an entry yields an empty
        // text here, which is parsed like a typed one.
        const qint64 cents = typedPaymentCents(amounts.value(item.sourceKey));
        if (cents < 1 || cents > item.unpaidCents) {
            throw StateError(amountOutOfRange);
        }
        // The service reads yuan as a JSON number: the cents become a double only here.
        lines.push_back(
            {{"sourceKey", JsonText::toStd(item.sourceKey)}, {"paymentAmount", double(cents) / 100.0}});
    }
    // The keys follow the order of the selected rows, the lines that of the preview reply; each
    // line carries its own key, so the two orders may differ.
    return Json{{"businessType", JsonText::toStd(payableBusinessType)},
                {"sourceKeys", keys},
                {"payableItems", lines}};
}

QCoro::Task<bool> DesktopPayablePaymentController::submit(Amounts amounts)
{
    if (isDisposed() || isLoading() || m_submitting || m_submitted || m_exporting) {
        co_return false;
    }
    QPointer<DesktopPayablePaymentController> self(this);
    m_actionError.reset();
    std::exception_ptr failure;
    try {
        // Built inside the try, so a refusal is reported like a failed request, and before the
        // submitting flag is set, so a refused body never shows as being sent.
        const Json body = paymentBody(amounts);
        m_submitting = true;
        notifyListeners();
        QCoro::Task<void> sending = m_repository->submit(body);
        co_await std::move(sending);
    } catch (...) {
        // The exception is only stored here, because the check that the controller still exists
        // must come before its members are used.
        failure = std::current_exception();
    }
    // False here does not mean that the payment failed: the service may have taken it while the
    // controller was being closed.
    if (!self || isDisposed()) {
        co_return false;
    }
    m_submitting = false;
    WriteOutcome::settle(this, failure, !failure, WriteOutcome::Act::pay);
    if (failure) {
        m_actionError = WriteOutcome::failureText(failure, failureListText(failure), WriteOutcome::Act::pay);
        notifyListeners();
        co_return false;
    }
    // Nothing here resets this flag, so another payment needs a new controller. After a failure it
    // stays false and the user may submit again.
    m_submitted = true;
    notifyListeners();
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> DesktopPayablePaymentController::exportPreview(Amounts amounts)
{
    if (isDisposed() || isLoading() || m_submitting || m_submitted || m_exporting) {
        co_return std::nullopt;
    }
    QPointer<DesktopPayablePaymentController> self(this);
    m_actionError.reset();
    // Set before the body is built, unlike in submit; a refused body still reaches the reset
    // below, because its exception is caught.
    m_exporting = true;
    notifyListeners();
    std::optional<QByteArray> bytes;
    std::exception_ptr failure;
    try {
        const Json body = paymentBody(amounts);
        QCoro::Task<QByteArray> loading = m_repository->exportPreview(body);
        bytes = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) {
        co_return std::nullopt;
    }
    m_exporting = false;
    if (failure) {
        m_actionError = failureListText(failure);
        bytes.reset();
    } else if (!mayPay()) {
        // The right was lost during the download: the workbook is withheld without setting an
        // action error, so callers must handle none without a message.
        bytes.reset();
    }
    notifyListeners();
    co_return bytes;
}

// A repeated call does nothing. A submit or export still waiting sees the disposed state when it
// resumes and returns without changing members or notifying listeners.
void DesktopPayablePaymentController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_preview.drop();
    ChangeNotifier::dispose();
}

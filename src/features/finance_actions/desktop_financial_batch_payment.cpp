/*
 * Previews, pays and exports one batch of selected finance details, all of a single business type.
 * A call goes from the controller through the repository to the API, whose coroutines check the
 * ids, build the request and turn a refused or malformed reply into an exception. The controller
 * catches it and keeps it as an error text. It also sets the order of calls: a preview has to be
 * loaded before a payment or an export, one operation runs at a time, and a successful payment
 * closes the batch. The ids are fixed at construction, so the three requests name the same
 * details.
 */
#include "features/finance_actions/desktop_financial_batch_payment.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/state/write_outcome.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace {

using BatchType = DesktopFinancialBatchPaymentType;

const QString batchPreviewPath = QStringLiteral("/erp/finance/batch-payment/preview");
const QString batchSubmitPath = QStringLiteral("/erp/finance/batch-payment");
const QString batchExportPath = QStringLiteral("/erp/finance/batch-payment/preview/export");

// The value's text (absent: "0"), trimmed, which must be a finite number.
QString batchAmountOf(const Json &value)
{
    const QString text = value.is_null() ? QStringLiteral("0") : JsonText::textOf(value).trimmed();
    if (!Decimal::parse(text)) {
        throw FormatError(QStringLiteral("付款预览金额格式异常"));
    }
    // The checked text is returned, not the parsed number, so " 12.50 " gives "12.50" with its
    // last zero kept.
    return text;
}

// An absent count reads as 0. The text has to be a whole number that fits 64 bits: "3" passes,
// while "3.0", an empty text and "-1" are refused.
qint64 batchCountOf(const Json &value)
{
    const QString text = value.is_null() ? QStringLiteral("0") : JsonText::textOf(value).trimmed();
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    if (!ok || count < 0) {
        throw FormatError(QStringLiteral("付款预览笔数格式异常"));
    }
    return count;
}

DesktopFinancialBatchPaymentItem batchItemOf(const Json &object, BatchType type)
{
    const JsonFields fields(object);
    DesktopFinancialBatchPaymentItem item;
    item.userName = fields.text("userName");
    item.projectName = fields.text("projectNameSnapshot");
    item.amount = batchAmountOf(fields.value("amount"));
    // A wage row shows normal and overtime shifts as one number, added as decimals to avoid binary
    // rounding: "1.50" and "1.00" give 2.50, shown as "2.5". For the other types shiftCount keeps
    // its default.
    if (type == BatchType::wage) {
        const Decimal shifts = Decimal::fromText(batchAmountOf(fields.value("normalShiftCount"))) +
                               Decimal::fromText(batchAmountOf(fields.value("overtimeShiftCount")));
        item.shiftCount = shifts.stripTrailingZeros().toString();
    }
    const Json &dateText = fields.value("businessDateText");
    // The fallback depends on null, not on emptiness: an empty businessDateText that was sent is
    // kept and hides businessDate.
    item.businessDate = dateText.is_null() ? fields.text("businessDate") : JsonText::textOf(dateText);
    item.remark = fields.text("remark");
    return item;
}

// Refuses the whole batch for an empty list, a blank id or a repeated one, so "7", "8", "7" fails
// and no detail is named twice in one payment. The ids are tested but not changed.
void checkBatchIds(BatchType type, const QStringList &sourceIds)
{
    QSet<QString> seen;
    bool valid = !sourceIds.isEmpty();
    for (const QString &id : sourceIds) {
        valid = valid && !id.trimmed().isEmpty() && !seen.contains(id);
        seen.insert(id);
    }
    if (!valid) {
        throw ArgumentError(
            QStringLiteral("sourceIds"),
            QStringLiteral("请选择有效的%1明细").arg(DesktopFinancialBatchPaymentTypes::label(type)));
    }
}

// Shared by preview and payment, so both describe the batch in the same form. Ids are sent as JSON
// strings even when they consist of digits, which keeps long ones exact.
Json batchBody(BatchType type, const QStringList &sourceIds)
{
    Json ids = Json::array();
    for (const QString &id : sourceIds) {
        ids.push_back(JsonText::toStd(id));
    }
    Json body = Json::object();
    body["businessType"] = JsonText::toStd(DesktopFinancialBatchPaymentTypes::code(type));
    body["sourceIds"] = std::move(ids);
    return body;
}

// Has to run before the reply's data is read; otherwise a refusal by the service would be reported
// as a malformed preview. The text passed along names the type, for wages 工资付款失败.
void ensureBatchReply(const ApiResponse &response, BatchType type)
{
    if (!response.success) {
        Envelope::fail(response, DesktopFinancialBatchPaymentTypes::label(type) + QStringLiteral("付款失败"));
    }
}

// The parameters are taken by value because a coroutine outlives the call that starts it;
// references could dangle while the request is under way.
QCoro::Task<DesktopFinancialBatchPaymentPreview> readBatchPreview(DesktopFinancialBatchPaymentApi::Post post,
                                                                  BatchType type, Json body)
{
    const ApiResponse response = co_await post(batchPreviewPath, std::move(body));
    ensureBatchReply(response, type);
    co_return DesktopFinancialBatchPaymentPreview::fromJson(response.data, type);
}

QCoro::Task<void> sendBatchPayment(DesktopFinancialBatchPaymentApi::Post post, BatchType type, Json body)
{
    const ApiResponse response = co_await post(batchSubmitPath, std::move(body));
    ensureBatchReply(response, type);
}

} // namespace

namespace DesktopFinancialBatchPaymentTypes {

// The value sent to the service and compared with the reply's businessType. Reimbursement returns
// after the switch, so a new enumerator without a case of its own would also be sent as
// "reimbursement"; label() and dateHeader() are built the same way.
QString code(DesktopFinancialBatchPaymentType type)
{
    switch (type) {
    case BatchType::performance:
        return QStringLiteral("performance");
    case BatchType::wage:
        return QStringLiteral("wage");
    case BatchType::reimbursement:
        break;
    }
    return QStringLiteral("reimbursement");
}

// The word that error texts are built around: for wages, batchRefusedText() gives 当前无法发起工资付款.
QString label(DesktopFinancialBatchPaymentType type)
{
    switch (type) {
    case BatchType::performance:
        return QStringLiteral("绩效");
    case BatchType::wage:
        return QStringLiteral("工资");
    case BatchType::reimbursement:
        break;
    }
    return QStringLiteral("报销");
}

QString dateHeader(DesktopFinancialBatchPaymentType type)
{
    switch (type) {
    case BatchType::performance:
        return QStringLiteral("结算日期");
    case BatchType::wage:
        return QStringLiteral("报工日期");
    case BatchType::reimbursement:
        break;
    }
    return QStringLiteral("报销日期");
}

} // namespace DesktopFinancialBatchPaymentTypes

// Reads into a local and throws at the first fault, so one bad row fails the whole preview. The
// controller then has no preview, and without one canSubmit() allows no payment.
DesktopFinancialBatchPaymentPreview DesktopFinancialBatchPaymentPreview::fromJson(const Json &data,
                                                                                  BatchType type)
{
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("付款预览响应格式异常"));
    }
    const JsonFields fields(data);
    DesktopFinancialBatchPaymentPreview preview;
    const Json &name = fields.value("businessName");
    preview.businessName = name.is_null()
                               ? DesktopFinancialBatchPaymentTypes::label(type) + QStringLiteral("付款")
                               : JsonText::textOf(name);
    // Count and total are the service's own figures; neither is recalculated from the rows.
    preview.itemCount = batchCountOf(fields.value("itemCount"));
    preview.totalAmount = batchAmountOf(fields.value("totalAmount"));
    const Json &businessType = JsonFields::member(data, "businessType");
    // A reply without a business type is accepted, but one that names another type is refused:
    // "wage" in answer to a performance request would show rows of the wrong kind.
    if (!businessType.is_null() &&
        JsonText::textOf(businessType) != DesktopFinancialBatchPaymentTypes::code(type)) {
        throw FormatError(QStringLiteral("付款预览业务类型不匹配"));
    }
    const Json &details = JsonFields::member(data, "detailList");
    // An empty list is an error and not an empty preview, since there would be nothing to pay; the
    // text asks the user to refresh.
    if (!details.is_array() || details.empty()) {
        throw FormatError(QStringLiteral("暂无可付款明细，请刷新后重试"));
    }
    for (const Json &element : details) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("付款预览明细格式异常"));
        }
        preview.items.append(batchItemOf(element, type));
    }
    return preview;
}

// An empty post function is replaced at once by the management one, while an empty download
// function is stored as it is and dealt with in exportChecked().
DesktopFinancialBatchPaymentApi::DesktopFinancialBatchPaymentApi(DesktopFinancialBatchPaymentType type,
                                                                 Post post, Download download)
    : m_type(type)
    , m_post(post ? std::move(post) : ApiOperations::management().post)
    , m_download(std::move(download))
{}

DesktopFinancialBatchPaymentApi::Download
DesktopFinancialBatchPaymentApi::downloadOn(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    // The returned function may be called after the client is gone. The weak pointer then passes
    // null on in place of a dangling address.
    QPointer<ApiClient> kept(&client);
    return [kept, scope](QString path, Json form) {
        return downloadDesktopExcelOnce(std::move(path), std::move(form), true, scope, {}, kept.data());
    };
}

// The export takes flat form fields where the other two requests take an array: ids "7" and "8"
// become sourceIds[0] = 7 and sourceIds[1] = 8. The ids are not checked here; exportChecked() does
// that first.
Json DesktopFinancialBatchPaymentApi::exportForm(DesktopFinancialBatchPaymentType type,
                                                 const QStringList &sourceIds)
{
    Json form = Json::object();
    form["businessType"] = JsonText::toStd(DesktopFinancialBatchPaymentTypes::code(type));
    for (qsizetype index = 0; index < sourceIds.size(); ++index) {
        form[JsonText::toStd(QStringLiteral("sourceIds[%1]").arg(index))] = JsonText::toStd(sourceIds[index]);
    }
    return form;
}

namespace {

// The ids are checked inside each call, so a refusal fails the task like any other failure.
QCoro::Task<DesktopFinancialBatchPaymentPreview> previewChecked(ApiOperations::Write post, BatchType type,
                                                                QStringList sourceIds)
{
    checkBatchIds(type, sourceIds);
    co_return co_await readBatchPreview(std::move(post), type, batchBody(type, sourceIds));
}

// Checks the ids itself, because at this level a payment can be requested without a preview. That
// a preview comes first is the controller's rule.
QCoro::Task<void> submitChecked(ApiOperations::Write post, BatchType type, QStringList sourceIds)
{
    checkBatchIds(type, sourceIds);
    co_await sendBatchPayment(std::move(post), type, batchBody(type, sourceIds));
}

QCoro::Task<QByteArray> exportChecked(DesktopFinancialBatchPaymentApi::Download download, BatchType type,
                                      QStringList sourceIds)
{
    checkBatchIds(type, sourceIds);
    Json form = DesktopFinancialBatchPaymentApi::exportForm(type, sourceIds);
    // Without a download function of its own, the export uses the shared download with neither a
    // scope nor a client given.
    if (download) {
        co_return co_await download(batchExportPath, std::move(form));
    }
    co_return co_await downloadDesktopExcelOnce(batchExportPath, std::move(form), true);
}

} // namespace

// This method and the two after it are plain functions that pass copies to a free coroutine. The
// running task therefore does not refer to this object, which may be destroyed before the reply
// arrives.
QCoro::Task<DesktopFinancialBatchPaymentPreview>
DesktopFinancialBatchPaymentApi::preview(QStringList sourceIds) const
{
    return previewChecked(m_post, m_type, std::move(sourceIds));
}

QCoro::Task<void> DesktopFinancialBatchPaymentApi::submit(QStringList sourceIds) const
{
    return submitChecked(m_post, m_type, std::move(sourceIds));
}

QCoro::Task<QByteArray> DesktopFinancialBatchPaymentApi::exportPreview(QStringList sourceIds) const
{
    return exportChecked(m_download, m_type, std::move(sourceIds));
}

DesktopFinancialBatchPaymentRepository::DesktopFinancialBatchPaymentRepository(
    DesktopFinancialBatchPaymentType type, std::optional<DesktopFinancialBatchPaymentApi> api)
    : m_api(api ? std::move(*api) : DesktopFinancialBatchPaymentApi(type))
{
    // The API writes its own type into each request, so a mismatch would send these ids under
    // another type's code. It is refused at construction, before a request can be made.
    if (m_api.type() != type) {
        throw ArgumentError(QStringLiteral("api"), QStringLiteral("付款 API 业务类型不匹配"));
    }
}

QCoro::Task<DesktopFinancialBatchPaymentPreview>
DesktopFinancialBatchPaymentRepository::preview(QStringList sourceIds) const
{
    return m_api.preview(std::move(sourceIds));
}

QCoro::Task<void> DesktopFinancialBatchPaymentRepository::submit(QStringList sourceIds) const
{
    return m_api.submit(std::move(sourceIds));
}

QCoro::Task<QByteArray> DesktopFinancialBatchPaymentRepository::exportPreview(QStringList sourceIds) const
{
    return m_api.exportPreview(std::move(sourceIds));
}

namespace {

// The preview, the pay check asked before the request and again after it.
QCoro::Task<DesktopFinancialBatchPaymentPreview>
previewBatchChecked(std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
                    DesktopFinancialBatchPaymentController::Check mayPay, QStringList sourceIds,
                    QString refused)
{
    if (!mayPay()) {
        throw StateError(refused);
    }
    DesktopFinancialBatchPaymentPreview preview = co_await repository->preview(std::move(sourceIds));
    // The right can be lost while the request is under way. The preview is then dropped, as it
    // would offer a payment that canSubmit() refuses.
    if (!mayPay()) {
        throw StateError(refused);
    }
    co_return preview;
}

QString batchRefusedText(BatchType type)
{
    return QStringLiteral("当前无法发起%1付款").arg(DesktopFinancialBatchPaymentTypes::label(type));
}

} // namespace

DesktopFinancialBatchPaymentController::DesktopFinancialBatchPaymentController(
    Check mayPay, std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
    QStringList sourceIds, DesktopFinancialBatchPaymentType type, QObject *parent)
    : ChangeNotifier(parent)
    , m_mayPay(std::move(mayPay))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopFinancialBatchPaymentRepository>(type))
    , m_sourceIds(std::move(sourceIds))
    , m_type(type)
{
    if (m_repository->type() != type) {
        throw ArgumentError(QStringLiteral("repository"), QStringLiteral("付款 Repository 业务类型不匹配"));
    }
}

DesktopFinancialBatchPaymentController::~DesktopFinancialBatchPaymentController() = default;

// Guards both payment and export. m_submitted stays set after a successful payment, so this
// controller does not pay the same batch twice. The right is asked last, once the cheaper
// conditions hold.
bool DesktopFinancialBatchPaymentController::canSubmit() const
{
    return !m_loading && !m_submitting && !m_exporting && !m_submitted && m_preview && mayPay();
}

QCoro::Task<void> DesktopFinancialBatchPaymentController::loadPreview()
{
    if (isDisposed() || m_loading || m_submitting || m_exporting || m_submitted) {
        co_return;
    }
    QPointer<DesktopFinancialBatchPaymentController> self(this);
    // The flag is set before listeners run, so a call they make in turn is turned away by the
    // guard above. The old preview is cleared too, and a failed reload therefore leaves nothing
    // that could be paid.
    m_loading = true;
    m_error.reset();
    m_preview.reset();
    notifyListeners();
    const QString refused = batchRefusedText(m_type);
    std::optional<DesktopFinancialBatchPaymentPreview> preview;
    std::exception_ptr failure;
    try {
        QCoro::Task<DesktopFinancialBatchPaymentPreview> loading =
            previewBatchChecked(m_repository, m_mayPay, m_sourceIds, refused);
        preview = co_await std::move(loading);
    } catch (...) {
        // The failure is stored and not handled here, so that the check of self comes first for
        // both outcomes.
        failure = std::current_exception();
    }
    // The controller may have been deleted during the wait, so no member may be touched before
    // this test.
    if (!self) {
        co_return;
    }
    m_loading = false;
    // A disposed controller still has its flag cleared, but takes no result and notifies nobody.
    if (isDisposed()) {
        co_return;
    }
    if (failure) {
        m_error = failureListText(failure);
    } else {
        m_preview = std::move(preview);
    }
    notifyListeners();
}

QCoro::Task<bool> DesktopFinancialBatchPaymentController::submit()
{
    if (isDisposed() || !canSubmit()) {
        co_return false;
    }
    QPointer<DesktopFinancialBatchPaymentController> self(this);
    m_submitting = true;
    m_error.reset();
    notifyListeners();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> sending = m_repository->submit(m_sourceIds);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    m_submitting = false;
    // Settled before the disposed check, so the outcome of a payment is passed on even if its page
    // was closed during the request.
    WriteOutcome::settle(this, failure, !failure, WriteOutcome::Act::pay);
    if (failure) {
        if (!isDisposed()) {
            m_error = WriteOutcome::failureText(failure, failureListText(failure), WriteOutcome::Act::pay);
            notifyListeners();
        }
        co_return false;
    }
    // Recorded before the disposed check as well. The false returned to a disposed caller means
    // that no follow-up is wanted, not that the payment failed.
    m_submitted = true;
    if (isDisposed()) {
        co_return false;
    }
    notifyListeners();
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> DesktopFinancialBatchPaymentController::exportPreview()
{
    // The export shares the payment's conditions: it needs a loaded preview and the pay right, and
    // is no longer offered once the batch is paid.
    if (isDisposed() || !canSubmit()) {
        co_return std::nullopt;
    }
    QPointer<DesktopFinancialBatchPaymentController> self(this);
    m_exporting = true;
    m_error.reset();
    notifyListeners();
    std::optional<QByteArray> bytes;
    std::exception_ptr failure;
    try {
        QCoro::Task<QByteArray> loading = m_repository->exportPreview(m_sourceIds);
        bytes = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return std::nullopt;
    }
    m_exporting = false;
    if (isDisposed()) {
        co_return std::nullopt;
    }
    if (failure) {
        m_error = failureListText(failure);
        bytes.reset();
    } else if (!mayPay()) {
        // The right is asked again because it can be lost during the download. The file is then
        // dropped without an error text: the caller gets nullopt while m_error stays empty.
        bytes.reset();
    }
    notifyListeners();
    co_return bytes;
}

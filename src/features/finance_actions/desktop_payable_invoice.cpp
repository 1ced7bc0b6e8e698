/*
 * Reads the change records of a payable's invoice status and saves a new status, from the HTTP
 * call up to the state a dialog shows. The controller asks its rules, then goes through the
 * repository to the API, which checks the arguments inside a coroutine before handing them to the
 * one that sends and decodes. Refusals and malformed replies travel back along that path as
 * exceptions, and a failed save ends as text in the controller. A load can be repeated, while a
 * successful save closes the controller to further saves.
 */
#include "features/finance_actions/desktop_payable_invoice.h"

#include "core/api_response.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QPointer>

namespace {

const QString recordKeyName = QStringLiteral("recordKey");
const QString invoiceRecordsPath = QStringLiteral("/erp/purchase/payable/invoice-status-records");
const QString invoiceStatusPath = QStringLiteral("/erp/purchase/payable/invoice-status");
const QString noEditRight = QStringLiteral("当前无发票状态编辑权限");
const QString recordsReadFailed = QStringLiteral("读取变更记录失败");
const QString invoiceSaveFailed = QStringLiteral("保存发票状态失败");

// Works on the raw body, so the reply's code, message and data are checked here by hand. The
// parameters are taken by value because the coroutine's frame must hold them across the
// suspension.
QCoro::Task<QList<DesktopPayableInvoiceRecord>> readPayableInvoiceRecords(ApiOperations::RawGet read,
                                                                          QString recordKey)
{
    QueryParameters query{{recordKeyName, recordKey}};
    const Json body = co_await read(invoiceRecordsPath, std::move(query));
    const Json &code = JsonFields::member(body, "code");
    const QString codeText = code.is_null() ? QString() : JsonText::textOf(code);
    // The code is compared as text, so 200 as a number and "200" as a string both pass. A null
    // code became empty text above and is refused.
    if (codeText != QLatin1String("0") && codeText != QLatin1String("200")) {
        const Json &message = JsonFields::member(body, "msg");
        throw StateError(message.is_null() ? recordsReadFailed : JsonText::textOf(message));
    }
    const Json &data = JsonFields::member(body, "data");
    // An empty array is a valid answer and gives an empty list; data that is null or of another
    // kind fails instead of passing for "no records".
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("变更记录响应格式异常"));
    }
    QList<DesktopPayableInvoiceRecord> records;
    for (const Json &element : data) {
        // One element that is no object fails the whole read, so a caller gets the full list or an
        // error, not a shortened history.
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("变更记录格式异常"));
        }
        records.append(DesktopPayableInvoiceRecord::fromJson(element));
    }
    co_return records;
}

QCoro::Task<void> writePayableInvoiceStatus(ApiOperations::Write write, QString recordKey, QString status)
{
    Json body = Json::object();
    body["recordKey"] = JsonText::toStd(recordKey);
    body["invoiceStatus"] = JsonText::toStd(status);
    const ApiResponse response = co_await write(invoiceStatusPath, std::move(body));
    // The write yields a parsed reply, so a refusal arrives as a normal return and has to be
    // turned into an exception here for callers to notice it.
    if (!response.success) {
        throw StateError(response.message.isEmpty() ? invoiceSaveFailed : response.message);
    }
}

// The records, the read rule asked again once they came: a reply that comes after the right went is
// a refusal, not records.
QCoro::Task<QList<DesktopPayableInvoiceRecord>>
readInvoiceRecordsChecked(std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
                          std::function<bool()> mayRead, QString unreadable, QString recordKey)
{
    // Asked before the call so that nothing is sent without the right.
    if (!mayRead()) {
        throw StateError(unreadable);
    }
    QList<DesktopPayableInvoiceRecord> records = co_await repository->records(std::move(recordKey));
    if (!mayRead()) {
        throw StateError(unreadable);
    }
    co_return records;
}

} // namespace

const QStringList &payableInvoiceCodes()
{
    return InvoiceStatusVocabulary::codes();
}

QString payableInvoiceLabel(const QString &code)
{
    // The second argument is the fallback for a code the vocabulary does not know. Blankness is
    // judged on the trimmed code, but the label quotes it untrimmed: "abc" gives "未识别（abc）", two
    // spaces give "未设置".
    return InvoiceStatusVocabulary::labelOr(
        code, code.trimmed().isEmpty() ? QStringLiteral("未设置") : QStringLiteral("未识别（%1）").arg(code));
}

DesktopPayableInvoiceRecord DesktopPayableInvoiceRecord::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopPayableInvoiceRecord record;
    record.oldInvoiceStatus = fields.text("oldInvoiceStatus");
    record.newInvoiceStatus = fields.text("newInvoiceStatus");
    record.createByName = fields.text("createByName");
    record.createTime = fields.text("createTime");
    record.remark = fields.text("remark");
    return record;
}

// Each operation falls back on its own: passing only a read still leaves the write on the
// management realm's put.
DesktopPayableInvoiceApi::DesktopPayableInvoiceApi(ApiOperations::RawGet read, ApiOperations::Write write)
    : m_read(read ? std::move(read) : ApiOperations::management().rawGet)
    , m_write(write ? std::move(write) : ApiOperations::management().put)
{}

namespace {

const QString invoiceRecordKeyName = QStringLiteral("recordKey");
const QString invoiceRecordKeyMissing = QStringLiteral("缺少挂账记录");
const QString invoiceStatusName = QStringLiteral("invoiceStatus");
const QString invoiceChangeRefused = QStringLiteral("挂账记录或发票状态无效");

// Checked inside each call, so a refusal fails the task like any other failure.
QCoro::Task<QList<DesktopPayableInvoiceRecord>> invoiceRecordsChecked(ApiOperations::RawGet read,
                                                                      QString recordKey)
{
    if (recordKey.trimmed().isEmpty()) {
        throw ArgumentError(invoiceRecordKeyName, invoiceRecordKeyMissing);
    }
    co_return co_await readPayableInvoiceRecords(std::move(read), std::move(recordKey));
}

QCoro::Task<void> invoiceSaveChecked(ApiOperations::Write write, QString recordKey, QString invoiceStatus)
{
    // The code has to match a listed one exactly: "issued" passes, " issued" does not. Both
    // refusals share one error under the invoiceStatus name.
    if (recordKey.trimmed().isEmpty() || !payableInvoiceCodes().contains(invoiceStatus)) {
        throw ArgumentError(invoiceStatusName, invoiceChangeRefused);
    }
    co_await writePayableInvoiceStatus(std::move(write), std::move(recordKey), std::move(invoiceStatus));
}

} // namespace

QCoro::Task<QList<DesktopPayableInvoiceRecord>> DesktopPayableInvoiceApi::records(QString recordKey) const
{
    // This is no coroutine itself: it copies the operation into the checked one, so the running
    // task does not depend on this API object staying alive.
    return invoiceRecordsChecked(m_read, std::move(recordKey));
}

QCoro::Task<void> DesktopPayableInvoiceApi::save(QString recordKey, QString invoiceStatus) const
{
    return invoiceSaveChecked(m_write, std::move(recordKey), std::move(invoiceStatus));
}

DesktopPayableInvoiceRepository::DesktopPayableInvoiceRepository(DesktopPayableInvoiceApi api)
    : m_api(std::move(api))
{}

std::shared_ptr<const DesktopPayableInvoiceRepository>
DesktopPayableInvoiceRepository::over(const ApiOperations &operations)
{
    return std::make_shared<const DesktopPayableInvoiceRepository>(
        DesktopPayableInvoiceApi(operations.rawGet, operations.put));
}

QCoro::Task<QList<DesktopPayableInvoiceRecord>>
DesktopPayableInvoiceRepository::records(QString recordKey) const
{
    return m_api.records(std::move(recordKey));
}

QCoro::Task<void> DesktopPayableInvoiceRepository::save(QString recordKey, QString invoiceStatus) const
{
    return m_api.save(std::move(recordKey), std::move(invoiceStatus));
}

DesktopInvoiceStatusController::DesktopInvoiceStatusController(
    DesktopInvoiceStatusRules rules, QString recordKey,
    std::shared_ptr<const DesktopPayableInvoiceRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_rules(std::move(rules))
    , m_recordKey(std::move(recordKey))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopPayableInvoiceRepository>())
{}

DesktopInvoiceStatusController::~DesktopInvoiceStatusController() = default;

// Empty both before a load has succeeded and when there are no records; isLoading and error tell
// the cases apart.
QList<DesktopPayableInvoiceRecord> DesktopInvoiceStatusController::records() const
{
    return m_records.value().value_or(QList<DesktopPayableInvoiceRecord>());
}

QCoro::Task<void> DesktopInvoiceStatusController::load()
{
    if (isDisposed()) {
        co_return;
    }
    // Taken before the first suspension, because the controller may be deleted while the reply is
    // awaited.
    QPointer<DesktopInvoiceStatusController> self(this);
    const quint64 stamp = m_records.start();
    notifyListeners();
    // Everything the fetch needs is copied into it, so the read itself does not reach back into
    // the controller.
    std::function<QCoro::Task<QList<DesktopPayableInvoiceRecord>>()> fetch =
        [repository = m_repository, mayRead = m_rules.mayRead, refusal = m_rules.unreadable,
         key = m_recordKey] { return readInvoiceRecordsChecked(repository, mayRead, refusal, key); };
    const bool counted = co_await m_records.await(QPointer<QObject>(this), stamp, std::move(fetch));
    // A load that no longer counts stays silent; the pointer is tested first because the
    // controller may be gone.
    if (self && counted) {
        notifyListeners();
    }
}

// False covers several outcomes: a save already running or done, an unchanged status, a refusal or
// a failure. Only the last two leave a text in saveError.
QCoro::Task<bool> DesktopInvoiceStatusController::save(QString status)
{
    if (isDisposed() || m_saving || m_saved) {
        co_return false;
    }
    QPointer<DesktopInvoiceStatusController> self(this);
    m_saving = true;
    m_saveError.reset();
    notifyListeners();
    // Kept as a local so that success and failure pass the same liveness check before a member is
    // touched again.
    std::exception_ptr failure;
    bool sent = false;
    try {
        if (!m_rules.maySave(status)) {
            throw StateError(m_rules.unsaveable);
        }
        if (!m_rules.unchanged || !m_rules.unchanged(status)) {
            // Set before the call, so a failed save also counts as sent and the result has to test
            // both. An unchanged status leaves it false: no error, not marked saved, and another
            // save may follow.
            sent = true;
            QCoro::Task<void> saving = m_repository->save(m_recordKey, std::move(status));
            co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer comes first, since isDisposed reads the object itself.
    if (!self || isDisposed()) {
        co_return false;
    }
    m_saving = false;
    if (failure) {
        m_saveError = failureListText(failure);
    } else if (sent) {
        m_saved = true;
    }
    notifyListeners();
    // Reads locals only, so the result still holds if a listener deleted the controller during the
    // notification.
    co_return sent && !failure;
}

void DesktopInvoiceStatusController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Dropped before the base disposes; the early return above keeps a second call from repeating
    // either step.
    m_records.drop();
    ChangeNotifier::dispose();
}

namespace {

// The check is copied into mayRead before it is moved into maySave; the other order would leave
// mayRead with a moved-from function. It must be callable, as it is invoked untested. With
// unchanged left empty, saving the current status again is still sent.
DesktopInvoiceStatusRules payableInvoiceRules(std::function<bool()> mayEdit)
{
    DesktopInvoiceStatusRules rules;
    rules.mayRead = mayEdit;
    rules.unreadable = noEditRight;
    rules.maySave = [mayEdit = std::move(mayEdit)](const QString &) { return mayEdit(); };
    rules.unsaveable = noEditRight;
    return rules;
}

} // namespace

DesktopPayableInvoiceController::DesktopPayableInvoiceController(
    Check mayEdit, QString recordKey, std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
    QObject *parent)
    : DesktopInvoiceStatusController(payableInvoiceRules(std::move(mayEdit)), std::move(recordKey),
                                     std::move(repository), parent)
{}

DesktopPayableInvoiceController::~DesktopPayableInvoiceController() = default;

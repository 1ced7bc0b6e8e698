#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/json.h"
#include "core/net/api_operations.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// The invoice status codes of a payable in the order the choices show them: "unissued", "issued",
// "not_required".
const QStringList &payableInvoiceCodes();
// "未开", "已开", "无需" for the three codes as given; another non-blank code "未识别（<code>）", a blank
// one "未设置".
QString payableInvoiceLabel(const QString &code);

// One change of a payable's invoice status; every field the text form of its key (absent: empty).
struct DesktopPayableInvoiceRecord
{
    QString oldInvoiceStatus;
    QString newInvoiceStatus;
    QString createByName;
    QString createTime;
    QString remark;

    static DesktopPayableInvoiceRecord fromJson(const Json &object);

    friend bool operator==(const DesktopPayableInvoiceRecord &,
                           const DesktopPayableInvoiceRecord &) = default;
};

// The invoice status records and save of a payable over an injected raw read and write (the
// management realm's client by default, an av adapter's in the av domain).
class DesktopPayableInvoiceApi final
{
public:
    explicit DesktopPayableInvoiceApi(ApiOperations::RawGet read = {}, ApiOperations::Write write = {});

    // GET "/erp/purchase/payable/invoice-status-records" with "recordKey" as given: ArgumentError
    // "缺少挂账记录" for a blank key before anything is sent; a code other than "0" or "200" (as text)
    // StateError with "msg" or "读取变更记录失败"; FormatError "变更记录响应格式异常" and "变更记录格式异常".
    QCoro::Task<QList<DesktopPayableInvoiceRecord>> records(QString recordKey) const;
    // PUT "/erp/purchase/payable/invoice-status" {"recordKey", "invoiceStatus"} as given: ArgumentError
    // "挂账记录或发票状态无效" first; a refusal StateError with its message or "保存发票状态失败".
    QCoro::Task<void> save(QString recordKey, QString invoiceStatus) const;

private:
    ApiOperations::RawGet m_read;
    ApiOperations::Write m_write;
};

// The payable invoice status work of every page that changes it (the ledger, the expenditure board);
// it only forwards.
class DesktopPayableInvoiceRepository final
{
public:
    explicit DesktopPayableInvoiceRepository(DesktopPayableInvoiceApi api = DesktopPayableInvoiceApi());
    // The factory routes over the operations' read and put (the shell's client, bound to its scope).
    static std::shared_ptr<const DesktopPayableInvoiceRepository> over(const ApiOperations &operations);

    QCoro::Task<QList<DesktopPayableInvoiceRecord>> records(QString recordKey) const;
    QCoro::Task<void> save(QString recordKey, QString invoiceStatus) const;

private:
    DesktopPayableInvoiceApi m_api;
};

// One records dialog or one save of one invoice status, over the payable invoice repository: the
// records asked for only while `mayRead` holds, before and after the call (else `unreadable`); a save
// sent only while `maySave` holds for the status (else `unsaveable`) and not sent at all where the
// status is `unchanged`; only the latest records load counts, and a controller that saved once saves
// no more. Each page's own rules are only these values.
struct DesktopInvoiceStatusRules
{
    std::function<bool()> mayRead;
    QString unreadable;
    std::function<bool(const QString &status)> maySave;
    QString unsaveable;
    // Absent: every allowed status is sent.
    std::function<bool(const QString &status)> unchanged;
};

class DesktopInvoiceStatusController : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceStatusController)

public:
    DesktopInvoiceStatusController(DesktopInvoiceStatusRules rules, QString recordKey,
                                   std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
                                   QObject *parent = nullptr);
    ~DesktopInvoiceStatusController() override;

    const QString &recordKey() const { return m_recordKey; }
    bool isLoading() const { return m_records.isLoading(); }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    const std::optional<QString> &error() const { return m_records.error(); }
    const std::optional<QString> &saveError() const { return m_saveError; }
    QList<DesktopPayableInvoiceRecord> records() const;

    QCoro::Task<void> load();
    // True when the new status was sent and saved.
    QCoro::Task<bool> save(QString status);
    void dispose() override;

private:
    DesktopInvoiceStatusRules m_rules;
    QString m_recordKey;
    std::shared_ptr<const DesktopPayableInvoiceRepository> m_repository;
    DesktopLatestLoad<QList<DesktopPayableInvoiceRecord>> m_records;
    bool m_saving = false;
    bool m_saved = false;
    std::optional<QString> m_saveError;
};

// One records dialog or one save of one payable's invoice status: the edit right asked before and
// after the records load and before a save ("当前无发票状态编辑权限").
class DesktopPayableInvoiceController final : public DesktopInvoiceStatusController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPayableInvoiceController)

public:
    using Check = std::function<bool()>;

    DesktopPayableInvoiceController(
        Check mayEdit, QString recordKey,
        std::shared_ptr<const DesktopPayableInvoiceRepository> repository = nullptr,
        QObject *parent = nullptr);
    ~DesktopPayableInvoiceController() override;
};

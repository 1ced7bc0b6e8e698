#pragma once

#include "core/api_response.h"
#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// A typed payment amount in whole cents by the money rule (MoneyAmount: digits, optionally grouped,
// at most two decimals and 15 digits); FormatError "金额必须为非负数且最多两位小数" otherwise.
qint64 typedPaymentCents(const QString &typed);

// One priced payable of a payment preview: the payee's bank details and the amounts in whole cents.
struct DesktopPayablePaymentItem
{
    QString sourceKey;
    QString payeeName;
    QString projectName;
    QString bankAccount;
    QString bankName;
    qint64 unpaidCents = 0;
    qint64 proposedCents = 0;

    // "payeeName", else "userName"; "paymentAmount", else "unpaidAmount"; an amount payableCents
    // refuses fails the item with its FormatError.
    static DesktopPayablePaymentItem fromJson(const Json &object);

    friend bool operator==(const DesktopPayablePaymentItem &, const DesktopPayablePaymentItem &) = default;
};

// The payment routes with the business type "payable", over an injected post and, in the av domain, an
// injected download. Without a download the preview workbook is fetched by a new DesktopExcelDownload.
class DesktopPayablePaymentApi final
{
public:
    using Post = ApiOperations::Write;
    using Download = std::function<QCoro::Task<QByteArray>(QString path, Json body)>;

    // The management realm's client's post by default.
    explicit DesktopPayablePaymentApi(Post post = {}, Download download = {});

    // The preview workbook through a new DesktopExcelDownload on the client (the management realm's
    // once it is gone), under the scope when given.
    static Download downloadOn(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);

    // POST "/erp/finance/batch-payment/preview" {"businessType": "payable", "sourceKeys": [...]}: one
    // item per requested key ("付款预览响应格式异常", "付款预览明细异常",
    // "付款预览身份或金额异常，请刷新重试", "付款预览缺少所选记录").
    QCoro::Task<QList<DesktopPayablePaymentItem>> preview(QStringList sourceKeys) const;
    // POST "/erp/finance/batch-payment" with the payment body.
    QCoro::Task<void> submit(Json body) const;
    // The preview workbook of "/erp/finance/batch-payment/preview/export/payable".
    QCoro::Task<QByteArray> exportPreview(Json body) const;

private:
    Post m_post;
    Download m_download;
};

class DesktopPayablePaymentRepository final
{
public:
    explicit DesktopPayablePaymentRepository(DesktopPayablePaymentApi api = DesktopPayablePaymentApi());

    QCoro::Task<QList<DesktopPayablePaymentItem>> preview(QStringList sourceKeys) const;
    QCoro::Task<void> submit(Json body) const;
    QCoro::Task<QByteArray> exportPreview(Json body) const;

private:
    DesktopPayablePaymentApi m_api;
};

// The state of one payment dialog: the ticked payables checked again and priced by the service, the
// typed amounts checked and sent as one payment application. Submitted is final; nothing is resent by
// itself. Failures are kept as their text form; none escapes.
class DesktopPayablePaymentController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPayablePaymentController)

public:
    using Check = std::function<bool()>;
    using Eligibility = std::function<bool(const DesktopProjectPayableRow &row)>;
    // A preview item's source key to the amount text typed for it.
    using Amounts = QHash<QString, QString>;

    // Without a repository, the factory routes.
    DesktopPayablePaymentController(
        Check mayPay, Eligibility eligible = {},
        std::shared_ptr<const DesktopPayablePaymentRepository> repository = nullptr,
        QObject *parent = nullptr);
    ~DesktopPayablePaymentController() override;

    QList<DesktopPayablePaymentItem> items() const;
    const QStringList &sourceKeys() const { return m_sourceKeys; }
    bool isLoading() const { return m_preview.isLoading(); }
    bool isSubmitting() const { return m_submitting; }
    bool isSubmitted() const { return m_submitted; }
    bool isExporting() const { return m_exporting; }
    std::optional<QString> error() const;
    bool mayPay() const { return m_mayPay && m_mayPay(); }

    // Checks the rows again and prices them; a newer preview supersedes one still loading.
    QCoro::Task<void> preview(QList<DesktopProjectPayableRow> rows);
    // True once the service took the payment.
    QCoro::Task<bool> submit(Amounts amounts);
    // The preview workbook of the typed amounts; none when refused or no longer wanted.
    QCoro::Task<std::optional<QByteArray>> exportPreview(Amounts amounts);
    void dispose() override;

    // Why a typed amount cannot be paid for the item: payableCents' refusal, or
    // "付款金额必须大于零且不超过未付金额"; none when it can.
    static std::optional<QString> amountRefusal(const DesktopPayablePaymentItem &item, const QString &typed);
    // The body of the payment: {"businessType": "payable", "sourceKeys", "payableItems": [{"sourceKey",
    // "paymentAmount" in yuan as a JSON number}]}; StateError "当前无挂账付款权限",
    // "请先加载付款预览" or "付款金额必须大于零且不超过未付金额", or payableCents' FormatError.
    Json paymentBody(const Amounts &amounts) const;

    struct Preview
    {
        QStringList keys;
        QList<DesktopPayablePaymentItem> items;
    };

private:
    Check m_mayPay;
    Eligibility m_eligible;
    std::shared_ptr<const DesktopPayablePaymentRepository> m_repository;
    DesktopLatestLoad<Preview> m_preview;
    QStringList m_sourceKeys;
    bool m_submitting = false;
    bool m_submitted = false;
    bool m_exporting = false;
    std::optional<QString> m_actionError;
};

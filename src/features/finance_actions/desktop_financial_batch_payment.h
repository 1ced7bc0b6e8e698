#pragma once

#include "core/api_response.h"
#include "core/change_notifier.h"
#include "core/json.h"
#include "core/net/api_operations.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

// What a batch payment pays: reimbursement details, performance (settlement bonus) details or wage
// details.
enum class DesktopFinancialBatchPaymentType
{
    reimbursement,
    performance,
    wage,
};

namespace DesktopFinancialBatchPaymentTypes {
// "reimbursement", "performance", "wage".
QString code(DesktopFinancialBatchPaymentType type);
// "报销", "绩效", "工资".
QString label(DesktopFinancialBatchPaymentType type);
// "报销日期", "结算日期", "报工日期".
QString dateHeader(DesktopFinancialBatchPaymentType type);
} // namespace DesktopFinancialBatchPaymentTypes

// One detail row of a batch payment preview; the amounts as the service sent them, checked to be numbers.
struct DesktopFinancialBatchPaymentItem
{
    QString userName;
    QString projectName;
    QString amount;
    // Wage only: normal and overtime shifts added exactly; empty for the other types.
    QString shiftCount;
    QString businessDate;
    QString remark;

    friend bool operator==(const DesktopFinancialBatchPaymentItem &,
                           const DesktopFinancialBatchPaymentItem &) = default;
};

// The priced batch: its name, count and total as the service sent them, and its detail rows.
struct DesktopFinancialBatchPaymentPreview
{
    QString businessName;
    qint64 itemCount = 0;
    QString totalAmount = QStringLiteral("0");
    QList<DesktopFinancialBatchPaymentItem> items;

    // FormatError "付款预览响应格式异常", "付款预览金额格式异常", "付款预览笔数格式异常",
    // "付款预览业务类型不匹配", "暂无可付款明细，请刷新后重试" or "付款预览明细格式异常".
    static DesktopFinancialBatchPaymentPreview fromJson(const Json &data,
                                                        DesktopFinancialBatchPaymentType type);

    friend bool operator==(const DesktopFinancialBatchPaymentPreview &,
                           const DesktopFinancialBatchPaymentPreview &) = default;
};

// The batch payment routes of one type over an injected post and, in the av domain, an injected
// download. Every call first checks the ids: none, a blank one or a repeat fails with ArgumentError
// "请选择有效的<label>明细" and nothing is sent; the ids go as given, in their order.
class DesktopFinancialBatchPaymentApi final
{
public:
    using Post = ApiOperations::Write;
    // The path and the form (the keys and values to encode).
    using Download = std::function<QCoro::Task<QByteArray>(QString path, Json form)>;

    // The management realm's post by default; without a download the form goes through a new
    // DesktopExcelDownload, form-encoded.
    explicit DesktopFinancialBatchPaymentApi(DesktopFinancialBatchPaymentType type, Post post = {},
                                             Download download = {});

    // The form-encoded export through a new DesktopExcelDownload on the client (the management realm's
    // once it is gone), under the scope when given.
    static Download downloadOn(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);

    DesktopFinancialBatchPaymentType type() const { return m_type; }
    // POST "/erp/finance/batch-payment/preview" {"businessType", "sourceIds"}.
    QCoro::Task<DesktopFinancialBatchPaymentPreview> preview(QStringList sourceIds) const;
    // POST "/erp/finance/batch-payment" with the same body.
    QCoro::Task<void> submit(QStringList sourceIds) const;
    // "/erp/finance/batch-payment/preview/export" with the form {"businessType", "sourceIds[0]", …}.
    QCoro::Task<QByteArray> exportPreview(QStringList sourceIds) const;

    // The form of the export: "businessType" and "sourceIds[<n>]" for each id.
    static Json exportForm(DesktopFinancialBatchPaymentType type, const QStringList &sourceIds);

private:
    DesktopFinancialBatchPaymentType m_type;
    Post m_post;
    Download m_download;
};

class DesktopFinancialBatchPaymentRepository final
{
public:
    // Without an API, the factory routes of the type; an API of another type fails with ArgumentError
    // "付款 API 业务类型不匹配".
    explicit DesktopFinancialBatchPaymentRepository(
        DesktopFinancialBatchPaymentType type,
        std::optional<DesktopFinancialBatchPaymentApi> api = std::nullopt);

    DesktopFinancialBatchPaymentType type() const { return m_api.type(); }
    QCoro::Task<DesktopFinancialBatchPaymentPreview> preview(QStringList sourceIds) const;
    QCoro::Task<void> submit(QStringList sourceIds) const;
    QCoro::Task<QByteArray> exportPreview(QStringList sourceIds) const;

private:
    DesktopFinancialBatchPaymentApi m_api;
};

// The state of one batch payment dialog: the preview of the selected ids, its export and the payment.
// Submitted is final; nothing is resent by itself. Failures are kept as their text form.
class DesktopFinancialBatchPaymentController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinancialBatchPaymentController)

public:
    using Check = std::function<bool()>;

    // Without a repository, the factory routes of the type; one of another type fails with
    // ArgumentError "付款 Repository 业务类型不匹配".
    DesktopFinancialBatchPaymentController(
        Check mayPay, std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
        QStringList sourceIds,
        DesktopFinancialBatchPaymentType type = DesktopFinancialBatchPaymentType::reimbursement,
        QObject *parent = nullptr);
    ~DesktopFinancialBatchPaymentController() override;

    DesktopFinancialBatchPaymentType type() const { return m_type; }
    const QStringList &sourceIds() const { return m_sourceIds; }
    const std::optional<DesktopFinancialBatchPaymentPreview> &preview() const { return m_preview; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isExporting() const { return m_exporting; }
    bool isSubmitted() const { return m_submitted; }
    const std::optional<QString> &error() const { return m_error; }
    bool mayPay() const { return m_mayPay && m_mayPay(); }
    // Idle, not submitted, a preview loaded and the pay check holding.
    bool canSubmit() const;

    QCoro::Task<void> loadPreview();
    QCoro::Task<bool> submit();
    QCoro::Task<std::optional<QByteArray>> exportPreview();

private:
    Check m_mayPay;
    std::shared_ptr<const DesktopFinancialBatchPaymentRepository> m_repository;
    QStringList m_sourceIds;
    DesktopFinancialBatchPaymentType m_type;
    std::optional<DesktopFinancialBatchPaymentPreview> m_preview;
    bool m_loading = false;
    bool m_submitting = false;
    bool m_exporting = false;
    bool m_submitted = false;
    std::optional<QString> m_error;
};

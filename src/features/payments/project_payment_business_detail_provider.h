#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/payments/project_payment_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// The parts both payment details show alike.
namespace PaymentBusinessDetailRules {

// "供应商" only when the name is not blank, then trimmed.
void appendSupplier(QList<BusinessDetailFieldPresentation> &fields, const QString &supplierName);
// "票据信息": the invoice status and type, and the tax rate ("0%" when none is given).
BusinessDetailSectionPresentation invoiceSection(const QString &invoiceStatus, const QString &invoiceType,
                                                 const QString &taxRate);
// "状态信息": bill, approval and payment status, the payment time and, when there is one, the remark.
BusinessDetailSectionPresentation statusSection(const QList<DictItem> &billStatusItems,
                                                const QList<DictItem> &approveStatusItems,
                                                const QString &status, const QString &approveStatus,
                                                const QString &paymentStatus, const QString &paymentTime,
                                                const QString &remark);

} // namespace PaymentBusinessDetailRules

// What a project payment's detail is presented from.
struct ProjectPaymentBusinessDetailData
{
    ProjectPaymentDetailVo payment;
    QList<DictItem> paymentMethodItems;
    QList<DictItem> paymentStageItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The project payment, then its four dictionaries and its attachment files together.
class ProjectPaymentBusinessDetailDataSource final
    : public BusinessDetailDataSource<ProjectPaymentBusinessDetailData>
{
public:
    ProjectPaymentBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ProjectPaymentBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ProjectPaymentBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ProjectPaymentBusinessDetailPresenter final
    : public BusinessDetailPresenter<ProjectPaymentBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ProjectPaymentBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProjectPaymentBusinessDetailData &data) const override;
};

class ProjectPaymentBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ProjectPaymentBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                   BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ProjectPaymentBusinessDetailData> m_provider;
};

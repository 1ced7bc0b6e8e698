#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/payments/project_payment_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <memory>
#include <utility>

// The parts both payment details show alike.
namespace PaymentBusinessDetailRules {

// After a transfer section's own fields: "供应商" (only when the name is not blank, then trimmed), the
// payee and the bank.
void appendPayee(QList<BusinessDetailFieldPresentation> &fields, const PaymentDetailVo &payment);
// The presentation's last parts: "票据信息" (the invoice status and type, and the tax rate, "0%" when
// none is given), "状态信息" (bill, approval and payment status, the payment time and, when there is
// one, the remark) and the files.
void appendInvoiceAndStatus(BusinessDetailPresentation &presentation, const PaymentDetailVo &payment,
                            const QList<DictItem> &billStatusItems, const QList<DictItem> &approveStatusItems,
                            const QList<OssFileVo> &attachments);

} // namespace PaymentBusinessDetailRules

// The data source of a payment kind's detail (`Data`): the record read by `Data::read`, then the four
// dictionaries of `Data::dictionaries` and its attachment files together.
template <typename Data>
class PaymentBusinessDetailDataSourceOf : public BusinessDetailDataSource<Data>
{
public:
    PaymentBusinessDetailDataSourceOf(TodoApi api, BusinessDetailDictionaryReader readDictionary)
        : m_api(std::move(api))
        , m_readDictionary(std::move(readDictionary))
    {}

    QCoro::Task<Data> fetch(QString businessId) const override
    {
        return run(m_api, m_readDictionary, std::move(businessId));
    }

private:
    static QCoro::Task<Data> run(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                 QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

// A payment kind's provider: its data source and its shared presenter.
template <typename DataSource, typename Presenter>
class PaymentBusinessDetailProviderOf : public BusinessDetailProvider
{
public:
    explicit PaymentBusinessDetailProviderOf(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                              BusinessDetailRules::cachedDictionaries())
        : m_provider(std::make_shared<const DataSource>(std::move(api), std::move(readDictionary)),
                     Presenter::shared())
    {}

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return m_provider.load(std::move(businessId));
    }

private:
    TypedBusinessDetailProvider<typename Presenter::Data> m_provider;
};

// What a project payment's detail is presented from.
struct ProjectPaymentBusinessDetailData
{
    ProjectPaymentDetailVo payment;
    QList<DictItem> paymentMethodItems;
    QList<DictItem> paymentStageItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;

    static constexpr auto read = &TodoApi::getProjectPaymentDetail;
    static constexpr std::array<std::pair<const char *, QList<DictItem> ProjectPaymentBusinessDetailData::*>,
                                4>
        dictionaries{{{"erp_payment_method", &ProjectPaymentBusinessDetailData::paymentMethodItems},
                      {"erp_project_payment_stage", &ProjectPaymentBusinessDetailData::paymentStageItems},
                      {"erp_bill_status", &ProjectPaymentBusinessDetailData::billStatusItems},
                      {"erp_approve_status", &ProjectPaymentBusinessDetailData::approveStatusItems}}};
};

extern template class PaymentBusinessDetailDataSourceOf<ProjectPaymentBusinessDetailData>;

// The project payment, then its four dictionaries and its attachment files together.
class ProjectPaymentBusinessDetailDataSource final
    : public PaymentBusinessDetailDataSourceOf<ProjectPaymentBusinessDetailData>
{
public:
    using PaymentBusinessDetailDataSourceOf::PaymentBusinessDetailDataSourceOf;
};

class ProjectPaymentBusinessDetailPresenter final
    : public BusinessDetailPresenter<ProjectPaymentBusinessDetailData>
{
public:
    using Data = ProjectPaymentBusinessDetailData;

    // The one instance every provider shares.
    static std::shared_ptr<const ProjectPaymentBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProjectPaymentBusinessDetailData &data) const override;
};

class ProjectPaymentBusinessDetailProvider final
    : public PaymentBusinessDetailProviderOf<ProjectPaymentBusinessDetailDataSource,
                                             ProjectPaymentBusinessDetailPresenter>
{
public:
    using PaymentBusinessDetailProviderOf::PaymentBusinessDetailProviderOf;
};

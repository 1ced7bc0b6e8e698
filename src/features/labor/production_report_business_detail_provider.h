#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/labor/production_report_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// The dates and manager of a report's project; empty dates and the report's own manager snapshot
// when the project cannot be read.
struct ProductionReportProjectDates
{
    QString establishDate;
    QString entryDate;
    QString exitDate;
    QString projectManagerName;

    friend bool operator==(const ProductionReportProjectDates &,
                           const ProductionReportProjectDates &) = default;
};

// What a labour report's detail is presented from.
struct ProductionReportBusinessDetailData
{
    ProductionReportVo detail;
    ProductionReportProjectDates projectDates;
    QList<DictItem> sceneTypeItems;
    QList<DictItem> employmentTypeItems;
    QList<DictItem> skillLevelItems;
    QList<DictItem> workTypeItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
};

// The report first, then its project's dates and six dictionaries together.
class ProductionReportBusinessDetailDataSource final
    : public BusinessDetailDataSource<ProductionReportBusinessDetailData>
{
public:
    ProductionReportBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ProductionReportBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ProductionReportBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);
    // Never fails: a project that cannot be read gives the fallback.
    static QCoro::Task<ProductionReportProjectDates> loadProjectDates(TodoApi api, ProductionReportVo report);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ProductionReportBusinessDetailPresenter final
    : public BusinessDetailPresenter<ProductionReportBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ProductionReportBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProductionReportBusinessDetailData &data) const override;
};

class ProductionReportBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ProductionReportBusinessDetailProvider(
        TodoApi api,
        BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ProductionReportBusinessDetailData> m_provider;
};

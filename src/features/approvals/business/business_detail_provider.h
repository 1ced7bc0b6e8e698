#pragma once

#include "features/approvals/business/business_detail_presentation.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>

// Reads one business record of a type and presents it. One provider per business type family is
// attached to the business directory; a type without one opens no business content.
class BusinessDetailProvider
{
public:
    virtual ~BusinessDetailProvider() = default;
    virtual QCoro::Task<BusinessDetailPresentation> load(QString businessId) const = 0;
};

// Reads the loaded data of one record (the record and the dictionary lists its labels need).
template <typename Data>
class BusinessDetailDataSource
{
public:
    virtual ~BusinessDetailDataSource() = default;
    virtual QCoro::Task<Data> fetch(QString businessId) const = 0;
};

// Turns loaded data into the presentation; stateless and without side effects.
template <typename Data>
class BusinessDetailPresenter
{
public:
    virtual ~BusinessDetailPresenter() = default;
    virtual BusinessDetailPresentation present(const Data &data) const = 0;
};

// The id trimmed; throws ArgumentError ("businessId", "must not be empty", the id as given) when
// nothing is left.
QString requireBusinessId(const QString &businessId);

// A provider made of one data source and one presenter of the same loaded data.
template <typename Data>
class TypedBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    TypedBusinessDetailProvider(std::shared_ptr<const BusinessDetailDataSource<Data>> dataSource,
                                std::shared_ptr<const BusinessDetailPresenter<Data>> presenter)
        : m_dataSource(std::move(dataSource))
        , m_presenter(std::move(presenter))
    {}

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return run(m_dataSource, m_presenter, std::move(businessId));
    }

private:
    // Holds its source and presenter, so a load outlives a directory dropped meanwhile.
    static QCoro::Task<BusinessDetailPresentation>
    run(std::shared_ptr<const BusinessDetailDataSource<Data>> dataSource,
        std::shared_ptr<const BusinessDetailPresenter<Data>> presenter, QString businessId)
    {
        const QString id = requireBusinessId(businessId);
        const Data data = co_await dataSource->fetch(id);
        co_return presenter->present(data);
    }

    std::shared_ptr<const BusinessDetailDataSource<Data>> m_dataSource;
    std::shared_ptr<const BusinessDetailPresenter<Data>> m_presenter;
};

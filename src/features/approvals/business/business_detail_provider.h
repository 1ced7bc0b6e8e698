#pragma once

#include "features/approvals/business/business_detail_presentation.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>

// Reads one business record of a type and presents it. One provider per business type family is
// attached to the business directory; a type without one opens no business content.
class BusinessDetailProvider
{
public:
    virtual ~BusinessDetailProvider() = default;
    virtual QCoro::Task<BusinessDetailPresentation> load(QString businessId) const = 0;
};

// The id trimmed; throws ArgumentError ("businessId", "must not be empty", the id as given) when
// nothing is left.
QString requireBusinessId(const QString &businessId);

// A provider made of the read of one record's loaded data (the record and the dictionary lists its
// labels need), given the trimmed id, and the presentation of that data (stateless, without side
// effects).
template <typename Data>
class TypedBusinessDetailProvider : public BusinessDetailProvider
{
public:
    using Fetch = std::function<QCoro::Task<Data>(QString businessId)>;
    using Present = BusinessDetailPresentation (*)(const Data &data);

    TypedBusinessDetailProvider(Fetch fetch, Present present)
        : m_fetch(std::move(fetch))
        , m_present(present)
    {}

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return run(m_fetch, m_present, std::move(businessId));
    }

private:
    // Holds its read, so a load outlives a directory dropped meanwhile.
    static QCoro::Task<BusinessDetailPresentation> run(Fetch fetch, Present present, QString businessId)
    {
        const QString id = requireBusinessId(businessId);
        const Data data = co_await fetch(id);
        co_return present(data);
    }

    Fetch m_fetch;
    Present m_present;
};

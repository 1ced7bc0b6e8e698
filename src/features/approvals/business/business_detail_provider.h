#pragma once

#include "features/approvals/business/business_detail_presentation.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

// Reads one business record of a type and presents it. One provider per
// business type family is attached to the business directory; a type without
// one opens no business content.
class BusinessDetailProvider
{
public:
    virtual ~BusinessDetailProvider() = default;
    virtual QCoro::Task<BusinessDetailPresentation> load(QString businessId) const = 0;
};

// Reads the loaded data of one record (the record and the dictionary lists its
// labels need).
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

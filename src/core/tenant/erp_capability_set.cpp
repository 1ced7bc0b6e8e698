/*
 * Builds capability sets from JSON and answers queries on them. Trimming and the removal of
 * repeats are left to OrderedTextSet, so the parser checks only the types.
 */
#include "core/tenant/erp_capability_set.h"

#include "core/errors.h"

#include <algorithm>

ErpCapabilitySet::ErpCapabilitySet(const QStringList &codes)
    : m_codes(codes)
{}

// One shared instance, created on the first call; C++ makes that initialization thread-safe.
const ErpCapabilitySet &ErpCapabilitySet::empty()
{
    static const ErpCapabilitySet instance;
    return instance;
}

// One entry that is not a string, null included, rejects the whole reply; an empty list is valid
// and gives an empty set.
ErpCapabilitySet ErpCapabilitySet::fromResponseData(const Json &data)
{
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("ERP capability data must be a list."));
    }
    QStringList codes;
    for (const Json &element : data) {
        if (!element.is_string()) {
            throw FormatError(QStringLiteral("ERP capability entries must be strings."));
        }
        codes.append(JsonText::toQString(element.get<std::string>()));
    }
    return ErpCapabilitySet(codes);
}

bool ErpCapabilitySet::has(const QString &code) const
{
    return m_codes.contains(code);
}

bool ErpCapabilitySet::hasAll(const QStringList &codes) const
{
    return std::all_of(codes.begin(), codes.end(), [this](const QString &code) { return has(code); });
}

bool ErpCapabilitySet::hasAny(const QStringList &codes) const
{
    return std::any_of(codes.begin(), codes.end(), [this](const QString &code) { return has(code); });
}

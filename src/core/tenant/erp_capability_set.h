#pragma once

#include "core/json.h"
#include "core/tenant/ordered_text_set.h"

// The tenant's capability codes: the business features its plan includes. Codes are opaque to the
// client; unknown ones are simply carried.
class ErpCapabilitySet final
{
public:
    ErpCapabilitySet() = default;
    // Each code trimmed, blank ones dropped, repeats collapsed, first-occurrence order kept.
    explicit ErpCapabilitySet(const QStringList &codes);

    static const ErpCapabilitySet &empty();
    // A list of texts; FormatError "ERP capability data must be a list." or "ERP capability entries
    // must be strings." otherwise.
    static ErpCapabilitySet fromResponseData(const Json &data);

    const OrderedTextSet &codes() const { return m_codes; }
    // Exact comparison, not trimmed.
    bool has(const QString &code) const;
    // True for an empty list.
    bool hasAll(const QStringList &codes) const;
    // False for an empty list.
    bool hasAny(const QStringList &codes) const;

    friend bool operator==(const ErpCapabilitySet &a, const ErpCapabilitySet &b)
    {
        return a.m_codes == b.m_codes;
    }

private:
    OrderedTextSet m_codes;
};

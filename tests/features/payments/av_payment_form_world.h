#pragma once

#include "support/av_form_world.h"

#include <string>

// The payment parts of the av form world: supplier pages and the record an edit save reads again.

// A supplier selector page of count suppliers numbered from first.
inline Json avSupplierRows(int first, int count)
{
    Json rows = Json::array();
    for (int id = first; id < first + count; ++id) {
        rows.push_back({{"partnerId", id}, {"partnerName", "供应商" + std::to_string(id)}});
    }
    return avRows(rows);
}

// The av form world of the payment forms.
struct AvPaymentFormWorld final : AvFormWorld
{
    // What an edit save reads again: the stored record with the row's fresh changes under the
    // request, and no stored file for attachment 777.
    void scriptCurrentRecord(const QString &request, Json stored, const QString &fresh) const
    {
        AvFieldChanges(fresh).applyTo(stored);
        requester->answerOnly(request, avData(std::move(stored)));
        requester->answer(QStringLiteral("GET /resource/oss/listByIds/777"), avData(Json::array()));
    }
};

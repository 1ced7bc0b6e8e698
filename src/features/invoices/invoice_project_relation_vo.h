#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One project an invoice application is related to, with the project's names as they were when it
// was related. Texts are kept untrimmed.
struct InvoiceProjectRelationVo
{
    std::optional<QString> projectId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;

    static InvoiceProjectRelationVo fromJson(const Json &map);

    friend bool operator==(const InvoiceProjectRelationVo &, const InvoiceProjectRelationVo &) = default;
};

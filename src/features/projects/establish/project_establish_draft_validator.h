#pragma once

#include "core/files/upload_result.h"
#include "core/forms/field_errors.h"
#include "features/projects/establish/erp_project_bo.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

enum class ProjectEstablishField
{
    projectName,
    client,
    clientPrincipal,
    projectManager,
    establishDate,
    entryDate,
    exitDate,
    initialProjectAmount,
    attachment
};

// One message per field, in the order the rules found them; empty means valid.
using ProjectEstablishDraftValidation = FieldErrors<ProjectEstablishField>;

struct ProjectEstablishDraftInput
{
    QList<UploadResult> attachments;
    std::optional<InvoiceProfileVo> client;
    QString clientPrincipal;
    std::optional<ErpDateTime> entryDate;
    std::optional<ErpDateTime> establishDate;
    std::optional<ErpDateTime> exitDate;
    bool hasProjectManager = false;
    QString initialProjectAmount;
    QString projectName;
};

namespace ProjectEstablishDraftValidator {
ProjectEstablishDraftValidation validateNew(const ProjectEstablishDraftInput &input);
// An amount above zero under the money rule every money input follows (MoneyAmount): no sign, no
// exponent, at most two decimals and 15 digits, so the amount saved is the amount typed.
bool isAmountText(const QString &trimmed);
} // namespace ProjectEstablishDraftValidator

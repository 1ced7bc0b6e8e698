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
// A finite decimal floating-point number (signs and exponents allowed; "nan" and "inf" are not).
bool isAmountText(const QString &trimmed);
} // namespace ProjectEstablishDraftValidator

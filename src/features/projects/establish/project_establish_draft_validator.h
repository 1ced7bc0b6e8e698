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
// What is wrong with the typed amount under the number rule every money input follows (above zero,
// two decimals, 15 digits), with the form's own texts for an empty and an unreadable amount; empty
// when it may be saved.
QString amountRefusal(const QString &text);
// The same rule in the av domain, whose own text names both rules it holds (positive, two
// decimals); only a full-width or too long amount is told so in the shared words.
QString avAmountRefusal(const QString &text);
} // namespace ProjectEstablishDraftValidator

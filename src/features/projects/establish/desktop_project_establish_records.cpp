/*
 * Converts between the project form's own value types and the factory-domain records. Client
 * options go both ways, edit data and validation messages only come in, and a draft goes out as a
 * JSON snapshot to be compared. The submit results come from three factories, so that a success
 * carries neither validation nor message and a failure carries just one of them.
 */
#include "features/projects/establish/desktop_project_establish_records.h"

namespace {

// A missing date becomes an explicit null, so its key still stands in the snapshot and a date set
// or cleared shows up as a difference.
Json isoOrNull(const std::optional<ErpDateTime> &value)
{
    return value ? Json(JsonText::toStd(value->toIsoText())) : Json();
}

} // namespace

// An absent short name and one of blanks only both fall back to clientName, which is returned
// untrimmed.
QString DesktopProjectClientOption::displayLabel() const
{
    const QString shortName = customerShortName.value_or(QString()).trimmed();
    return shortName.isEmpty() ? clientName : shortName;
}

DesktopProjectClientOption DesktopProjectClientOption::fromRoot(const InvoiceProfileVo &profile)
{
    return {profile.profileId, profile.invoiceTitle, profile.customerShortName};
}

// Not a full inverse of fromRoot: the option holds no taxNo, so the profile built here leaves it
// unset.
InvoiceProfileVo DesktopProjectClientOption::toRoot() const
{
    InvoiceProfileVo profile;
    profile.profileId = clientProfileId;
    profile.invoiceTitle = clientName;
    profile.customerShortName = customerShortName;
    return profile;
}

Json DesktopProjectEstablishDraft::resubmitSnapshot() const
{
    Json snapshot = Json::object();
    snapshot["projectName"] = JsonText::toStd(projectName);
    snapshot["clientProfileId"] = client ? Json(JsonText::toStd(client->clientProfileId)) : Json();
    snapshot["clientName"] = client ? Json(JsonText::toStd(client->clientName)) : Json();
    snapshot["clientPrincipal"] = JsonText::toStd(clientPrincipal);
    snapshot["establishDate"] = isoOrNull(establishDate);
    snapshot["entryDate"] = isoOrNull(entryDate);
    snapshot["exitDate"] = isoOrNull(exitDate);
    snapshot["contractFinalPaymentTime"] = isoOrNull(contractFinalPaymentTime);
    snapshot["initialProjectAmount"] = JsonText::toStd(initialProjectAmount);
    snapshot["remark"] = JsonText::toStd(remark);
    return snapshot;
}

// The cast goes by position: a field added, removed or moved in one enumeration needs the same
// change in the other, or messages land on the wrong field.
DesktopProjectEstablishValidation
desktopProjectEstablishValidationFromRoot(const ProjectEstablishDraftValidation &validation)
{
    // The two enumerations list the same names in the same order.
    return DesktopProjectEstablishValidation::from(
        validation, [](ProjectEstablishField field) { return DesktopProjectEstablishField(int(field)); });
}

DesktopProjectEstablishSubmitResult DesktopProjectEstablishSubmitResult::succeeded()
{
    return {true, std::nullopt, std::nullopt};
}

DesktopProjectEstablishSubmitResult
DesktopProjectEstablishSubmitResult::invalid(DesktopProjectEstablishValidation validation)
{
    return {false, std::move(validation), std::nullopt};
}

DesktopProjectEstablishSubmitResult DesktopProjectEstablishSubmitResult::failed(QString message)
{
    return {false, std::nullopt, std::move(message)};
}

// Leaves draft unset and loadStamp at 0; a caller that needs either fills it in afterwards.
DesktopProjectEstablishEditData
DesktopProjectEstablishEditData::fromRoot(const ProjectEstablishEditData &data)
{
    DesktopProjectEstablishEditData editData;
    editData.project = data.project;
    editData.attachments = attachmentRowsOf(data.attachments);
    return editData;
}

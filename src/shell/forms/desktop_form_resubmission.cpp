/*
 * Builds the callbacks that hand a resubmission its record of a form. Both overloads assemble the
 * JSON right away from the body and attachment ids passed in, and the returned closure only copies
 * that finished object. A change to the form after the call therefore doesn't show in the
 * snapshot.
 */
#include "shell/forms/desktop_form_resubmission.h"

DesktopFormResubmission::DesktopFormResubmission(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopFormResubmission::~DesktopFormResubmission() = default;

DesktopFormResubmission::Snapshot desktopFormResubmitSnapshot(Json body, const QList<AttachmentRow> &rows,
                                                              DesktopResubmitRowWithoutId withoutId)
{
    Json ids = Json::array();
    for (const AttachmentRow &row : rows) {
        if (withoutId == DesktopResubmitRowWithoutId::null) {
            // Ids "a", none, "b" become ["a", null, "b"], so positions still match the rows.
            ids.push_back(row.ossId ? Json(JsonText::toStd(*row.ossId)) : Json());
        } else if (row.isReady()) {
            // The dereference relies on isReady() holding only for a row whose ossId is set.
            ids.push_back(JsonText::toStd(row.ossId->trimmed()));
        }
    }
    Json snapshot = Json::object();
    snapshot["body"] = std::move(body);
    snapshot["attachments"] = std::move(ids);
    return [snapshot] { return snapshot; };
}

DesktopFormResubmission::Snapshot desktopFormResubmitSnapshot(Json body,
                                                              const QList<DesktopFormAttachmentGroup> &groups)
{
    Json snapshot = Json::object();
    snapshot["body"] = std::move(body);
    for (const DesktopFormAttachmentGroup &group : groups) {
        Json ids = Json::array();
        for (const QString &id : group.ids) {
            ids.push_back(JsonText::toStd(id));
        }
        // Groups are written after the body, so keys must be distinct and differ from "body": a
        // later assignment replaces an earlier one.
        snapshot[JsonText::toStd(group.key)] = std::move(ids);
    }
    return [snapshot] { return snapshot; };
}

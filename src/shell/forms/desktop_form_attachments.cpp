/*
 * Keeps a form page's attachment lists under their names and stands between the page and the list
 * models. Browsing ends in the same adding step as files handed over directly, unless the list
 * runs the pick itself. The rows stay in the models; this part holds only pointers and reads the
 * rows again for each save check and id list.
 */
#include "shell/forms/desktop_form_attachments.h"

#include "core/files/upload_result.h"
#include "core/forms/attachment_list_model.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <utility>

DesktopFormAttachments::DesktopFormAttachments(DesktopFormAttachmentsSpec spec)
    : m_spec(std::move(spec))
    , m_page(m_spec.page)
{}

void DesktopFormAttachments::add(const QString &name, AttachmentListModel *model)
{
    m_lists.append({name, model});
}

// The first match wins if two lists share a name; an unknown name gives null.
AttachmentListModel *DesktopFormAttachments::list(const QString &name) const
{
    for (const Named &named : m_lists) {
        if (named.name == name) {
            return named.model;
        }
    }
    return nullptr;
}

QList<AttachmentListModel *> DesktopFormAttachments::lists() const
{
    QList<AttachmentListModel *> models;
    for (const Named &named : m_lists) {
        models.append(named.model);
    }
    return models;
}

// An unknown name counts as refused, so code that has passed this check uses list(name) without a
// null test. An unset page refusal refuses nothing.
bool DesktopFormAttachments::isRefused(const QString &name) const
{
    const AttachmentListModel *model = list(name);
    return !model || (m_spec.refused && m_spec.refused()) || model->isRefused();
}

QCoro::Task<void> DesktopFormAttachments::browse(QString name)
{
    // The part lives as long as its page: once the page is gone nothing here is touched.
    const QPointer<QWidget> page = m_page;
    if (!page || isRefused(name)) {
        co_return;
    }
    AttachmentListModel *model = list(name);
    if (m_spec.picksThroughList) {
        co_await model->pick(m_spec.picker);
        co_return;
    }
    if (model->isFull()) {
        m_spec.errorNotice(model->fullMessage());
        co_return;
    }
    // A copy held by the coroutine, so the picker does not depend on this object while the file
    // dialog is open.
    const DesktopFilePicker picker = m_spec.picker;
    const DesktopFilePickOutcome picked = co_await picker.pickFilesForForm();
    // Tested before any member is read again, since the page may have closed during the wait.
    if (!page) {
        co_return;
    }
    if (picked.failure) {
        m_spec.errorNotice(*picked.failure);
        co_return;
    }
    addFiles(name, picked.files);
}

std::optional<QString> DesktopFormAttachments::addFiles(const QString &name,
                                                        const QList<DesktopPickedLocalFile> &files)
{
    // Asked again although browse has asked already: a save may have started while the picker was
    // open. An empty pick ends here too, so it does not mark the page changed.
    if (files.isEmpty() || isRefused(name)) {
        return std::nullopt;
    }
    DesktopWorkspaceEditScope::markChanged(m_page);
    AttachmentListModel *model = list(name);
    if (m_spec.picksThroughList && model->isFull()) {
        m_spec.errorNotice(model->fullMessage());
        return model->fullMessage();
    }
    if (m_spec.clearNotices) {
        m_spec.clearNotices();
    }
    return model->add(files);
}

void DesktopFormAttachments::retry(const QString &name, const QString &id)
{
    if (isRefused(name)) {
        return;
    }
    AttachmentListModel *model = list(name);
    m_spec.errorNotice(std::nullopt);
    if (!id.isEmpty()) {
        model->retry(id);
        return;
    }
    // One call retries one row: with rows failed, pending, failed and no id, the first goes up and
    // the other two wait for further calls.
    for (const AttachmentRow &row : model->rows()) {
        if (row.status == UploadStatus::pending || row.status == UploadStatus::failed) {
            model->retry(row.id);
            return;
        }
    }
}

void DesktopFormAttachments::remove(const QString &name, const QString &id)
{
    AttachmentListModel *model = list(name);
    // The list's own refusal is left out here, unlike in adding and retrying, so only the page's
    // refusal stops a removal.
    if (!model || (m_spec.refused && m_spec.refused())) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(m_page);
    model->remove(id);
}

void DesktopFormAttachments::clear()
{
    for (const Named &named : m_lists) {
        named.model->setRows({});
    }
}

std::optional<QString> DesktopFormAttachments::notSavableReason(const QString &overLimitText) const
{
    // Within a list a file over the limit outranks waiting uploads, wherever its row stands.
    // Across lists the order of adding decides: a waiting upload in the first list is reported
    // before an oversized file in the second.
    for (const Named &named : m_lists) {
        const QList<AttachmentRow> &rows = named.model->rows();
        for (const AttachmentRow &row : rows) {
            if (row.status == UploadStatus::overLimit) {
                const QString own = row.errorText.value_or(QString()).trimmed();
                return own.isEmpty() ? overLimitText : own;
            }
        }
        if (std::optional<QString> waiting = attachmentsNotUploadedReason(uploadsOf(rows))) {
            return waiting;
        }
    }
    return std::nullopt;
}

QStringList DesktopFormAttachments::ossIds(const QString &name) const
{
    QStringList ids;
    if (const AttachmentListModel *model = list(name)) {
        for (const AttachmentRow &row : model->rows()) {
            // A blank id counts as none: ids " 17 ", "  " and "18" give "17" and "18".
            if (row.ossId && !row.ossId->trimmed().isEmpty()) {
                ids.append(row.ossId->trimmed());
            }
        }
    }
    return ids;
}

QList<DesktopFormAttachmentGroup> DesktopFormAttachments::groups(const QString &keySuffix) const
{
    QList<DesktopFormAttachmentGroup> made;
    for (const Named &named : m_lists) {
        made.append({named.name + keySuffix, ossIds(named.name)});
    }
    return made;
}

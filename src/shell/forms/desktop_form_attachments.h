#pragma once

#include "core/files/desktop_file_choosers.h"
#include "core/forms/attachment_row.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AttachmentListModel;

// How a form page's attachment lists take files and where their notices go.
struct DesktopFormAttachmentsSpec
{
    // The page the lists belong to: picks, additions and removals mark it changed.
    QWidget *page = nullptr;
    DesktopFilePicker picker;
    // The page's own refusal beside each list's (a save runs): nothing is picked, added, retried or
    // removed while it holds.
    std::function<bool()> refused;
    // Shows the error notice the lists' work asks for; none clears it.
    std::function<void(const std::optional<QString> &error)> errorNotice;
    // Clears the page's notices as picked files are added (the page's own wording of "clear").
    std::function<void()> clearNotices;
    // The list picks as one of its runs (AttachmentListModel::pick): the picker opens first, its
    // picking marks the page busy, and a full list is told after it, as also when files are added.
    bool picksThroughList = false;
};

// The attachment lists of a form page under their names (one list or several evidence kinds): the
// browse that tells a full list before the picker opens, the addition of picked files, retry and
// removal, each refused while the page or the list refuses; and what a save checks and records of them.
// Files may be removed and more picked while a list's upload runs: they queue behind it.
class DesktopFormAttachments final
{
public:
    explicit DesktopFormAttachments(DesktopFormAttachmentsSpec spec);

    // Adds a list under its name, in the order the form checks and records them.
    void add(const QString &name, AttachmentListModel *model);
    AttachmentListModel *list(const QString &name) const;
    QList<AttachmentListModel *> lists() const;
    // Whether the page or the list refuses work now.
    bool isRefused(const QString &name) const;

    // A full list is told before the picker opens, a failed pick says why, and the picked files are
    // added (`addFiles`); or, when the list picks, its own pick.
    QCoro::Task<void> browse(QString name);
    // Marks the page changed, clears its notices and adds the files to the list; the limit text when
    // files were left out (a full list told as the error notice when the list picks).
    std::optional<QString> addFiles(const QString &name, const QList<DesktopPickedLocalFile> &files);
    // Uploads the row again (without an id, the list's first pending or failed row), clearing the error
    // notice.
    void retry(const QString &name, const QString &id = QString());
    // Removes the row, also one that is going up, and marks the page changed.
    void remove(const QString &name, const QString &id);
    // Empties every list (the record they belonged to was replaced).
    void clear();

    // Why the lists may not be saved yet, the first list first: a file over the size limit (its own
    // text, else `overLimitText`), then files still to upload or failed.
    std::optional<QString> notSavableReason(const QString &overLimitText) const;
    // The object-storage ids the list's rows carry, trimmed, in order (a row without one left out).
    QStringList ossIds(const QString &name) const;
    // The lists as resubmission groups, each under its name followed by `keySuffix`
    // ("labor" + "Attachments").
    QList<DesktopFormAttachmentGroup> groups(const QString &keySuffix = QString()) const;

private:
    struct Named
    {
        QString name;
        AttachmentListModel *model = nullptr;
    };

    DesktopFormAttachmentsSpec m_spec;
    QPointer<QWidget> m_page;
    QList<Named> m_lists;
};

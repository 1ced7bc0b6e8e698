/*
 * Runs the modal dialog that collects local files and hands them to the controller for upload.
 * Each opening builds a dialog with one ToolsUploadView parented to it. Picked files go into an
 * attachment model, and changes of that model, of the controller or of the access revision all
 * lead to sync(), which redraws the dialog from the current state. The discard question is a
 * second state of the same dialog, so cancel and confirm act differently while it stands. Both
 * coroutines test their QPointer to the view again after awaiting, since the dialog may be gone by
 * then.
 */
#include "features/system_config/tools/pages/desktop_system_tools_upload_dialog.h"

#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_line.h"
#include "kit/forms/desktop_attachment_queue.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Counts the rows already listed together with the newly picked files, so uploaded rows that are
// still listed use up places too.
constexpr int uploadMost = 5;

// The dialog's state beside its widgets; deleted with the dialog.
class ToolsUploadView final : public QObject
{
public:
    ToolsUploadView(DesktopSystemToolsUploadInputs inputs, DesktopModalRoute *route,
                    DesktopModalDialog *dialog);

    static QCoro::Task<void> browse(QPointer<ToolsUploadView> self);
    static QCoro::Task<void> upload(QPointer<ToolsUploadView> self);
    void cancel();
    void sync();

private:
    // Without a callback nothing is allowed. It is asked anew on every call, because the right can
    // change while the dialog is open.
    bool allowed() const { return m_inputs.canUpload && m_inputs.canUpload(); }
    bool busy() const { return m_inputs.controller && m_inputs.controller->isBusy(); }
    bool anyPending() const;
    void removeEntry(const QString &path);

    DesktopSystemToolsUploadInputs m_inputs;
    SystemToolsUploadMode m_mode;
    QPointer<DesktopModalRoute> m_route;
    DesktopModalDialog *m_dialog;
    AttachmentListModel *m_entries;
    // The files, or the discard question standing in their place (the dialog as high as the shown one).
    QWidget *m_form;
    QLabel *m_discard;
    DesktopAttachmentQueue *m_queue;
    QLabel *m_error;
    // Kept outside the label so that every sync() can write it again; emptied when an upload
    // starts.
    QString m_errorText;
    // True from just before the file chooser opens until its result is handled. Meanwhile removal,
    // cancel and a second pick are refused.
    bool m_picking = false;
    // Switched only by cancel(). It decides which face sync() draws and what the confirm button
    // does.
    bool m_confirmDiscard = false;
};

ToolsUploadView::ToolsUploadView(DesktopSystemToolsUploadInputs inputs, DesktopModalRoute *route,
                                 DesktopModalDialog *dialog)
    : QObject(dialog)
    , m_inputs(std::move(inputs))
    , m_mode{m_inputs.images}
    , m_route(route)
    , m_dialog(dialog)
{
    // The entries are sent by the controller when the user confirms; the list holds them till then.
    AttachmentListOptions options;
    options.limit = uploadMost;
    m_entries = new AttachmentListModel(AttachmentUploader(), options, this);
    m_entries->setUploadPolicy(AttachmentUploadPolicy::atSave);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("system-upload-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(content);
    m_form = form;
    layout->addWidget(form);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *hint = new QLabel(m_mode.hint());
    hint->setObjectName(QStringLiteral("system-upload-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_queue = new DesktopAttachmentQueue(true);
    m_queue->setObjectName(QStringLiteral("system-upload-queue"));
    m_queue->setModel(m_entries);
    // The callbacks below capture this guard instead of the bare pointer, so one that runs after
    // the view is destroyed does nothing.
    QPointer<ToolsUploadView> self(this);
    m_queue->setOnRemove([self](const DesktopAttachmentItem &item) {
        if (self) {
            self->removeEntry(item.id.toString());
        }
    });
    m_queue->setOnPick([self] {
        if (self) {
            browse(self);
        }
    });
    column->addWidget(m_queue);
    m_error = createDesktopErrorLine(QStringLiteral("system-upload-error"), form);
    column->addWidget(m_error);

    m_discard = new QLabel(QStringLiteral("已成功上传的文件会保留在文件列表中。"), content);
    m_discard->setObjectName(QStringLiteral("system-upload-discard"));
    m_discard->setWordWrap(true);
    m_discard->hide();
    layout->addWidget(m_discard);
    m_dialog->setContent(content);

    m_dialog->setOnCancel([self] {
        if (self) {
            self->cancel();
        }
    });
    m_dialog->setOnConfirm([self] {
        if (!self) {
            return;
        }
        // While the question stands, confirming means giving the files up: the route is closed,
        // and the return keeps upload() from starting.
        if (self->m_confirmDiscard) {
            if (self->m_route) {
                self->m_route->close();
            }
            return;
        }
        upload(self);
    });
    connect(m_entries, &ChangeNotifier::changed, this, &ToolsUploadView::sync);
    if (m_inputs.controller) {
        connect(m_inputs.controller, &ChangeNotifier::changed, this, &ToolsUploadView::sync);
    }
    // This connection is what greys out the buttons when the right is withdrawn while the dialog
    // is open.
    if (m_inputs.revision) {
        connect(m_inputs.revision, &ChangeNotifier::changed, this, &ToolsUploadView::sync);
    }
    // The title, the confirm label and the enabled states are set nowhere else, so the first
    // drawing needs this call.
    sync();
}

bool ToolsUploadView::anyPending() const
{
    // An empty list, or one whose rows are all ready, gives false, and cancel() then closes
    // without asking.
    for (const AttachmentRow &row : m_entries->rows()) {
        if (!row.isReady()) {
            return true;
        }
    }
    return false;
}

void ToolsUploadView::removeEntry(const QString &path)
{
    // The same conditions disable the queue in sync(). During an upload the progress callback
    // replaces all rows, so a row removed then could come back.
    if (busy() || m_picking || !allowed()) {
        return;
    }
    QList<AttachmentRow> kept;
    for (const AttachmentRow &row : m_entries->rows()) {
        if (row.id != path) {
            kept.append(row);
        }
    }
    m_entries->setRows(kept);
}

void ToolsUploadView::sync()
{
    // The question needs no busy or right checks: cancel() opens it only when neither an upload
    // nor a pick is running. The early return keeps the form's settings below from overwriting it.
    if (m_confirmDiscard) {
        m_dialog->setTitle(QStringLiteral("放弃待上传文件？"));
        m_dialog->setConfirmLabel(QStringLiteral("放弃"));
        m_dialog->setDialogWidth(480);
        m_dialog->setBusy(false);
        m_dialog->setConfirmEnabled(true);
        m_form->hide();
        m_discard->show();
        return;
    }
    m_dialog->setTitle(m_mode.title());
    m_dialog->setConfirmLabel(QStringLiteral("上传"));
    m_dialog->setDialogWidth(500);
    m_discard->hide();
    m_form->show();
    m_dialog->setBusy(busy());
    // upload() itself tests neither for an empty list nor for a running pick, so this line is what
    // keeps both out.
    m_dialog->setConfirmEnabled(allowed() && !busy() && !m_picking && !m_entries->rows().isEmpty());
    m_queue->setQueueEnabled(allowed() && !busy() && !m_picking);
    setDesktopErrorLine(m_error, m_errorText);
}

void ToolsUploadView::cancel()
{
    if (busy() || m_picking) {
        return;
    }
    // With pending files, cancel never closes the dialog; it toggles between the files and the
    // question, and only confirming the question closes it.
    if (anyPending()) {
        if (m_confirmDiscard) {
            // Cancelling the question goes back to the files.
            m_confirmDiscard = false;
        } else {
            m_confirmDiscard = true;
        }
        sync();
        return;
    }
    if (m_route) {
        m_route->close();
    }
}

QCoro::Task<void> ToolsUploadView::browse(QPointer<ToolsUploadView> self)
{
    if (!self || !self->allowed() || self->busy() || self->m_picking) {
        co_return;
    }
    // Set before the chooser is awaited, so a second click meanwhile stops at the guard above.
    self->m_picking = true;
    self->sync();
    // Compared again once the chooser returns. If the generation has moved on, the picked files
    // are dropped without a message; -1 stands for no controller, in which case they are dropped
    // as well.
    const int generation = self->m_inputs.controller ? self->m_inputs.controller->mutationGeneration() : -1;
    const DesktopFilePicker picker(self->m_inputs.chooser ? self->m_inputs.chooser : systemFileChooser());
    std::exception_ptr failure;
    QList<DesktopPickedLocalFile> files;
    try {
        QCoro::Task<QList<DesktopPickedLocalFile>> picking =
            picker.pickFiles(self ? self->m_mode.pickerExtensions() : QStringList(), std::nullopt);
        files = co_await std::move(picking);
    } catch (...) {
        // Held instead of thrown on, so that the steps below still run and m_picking is reset.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    const bool current = self->m_inputs.controller &&
                         self->m_inputs.controller->mutationGeneration() == generation && self->allowed();
    if (!failure && current && !files.isEmpty()) {
        // A selection that goes over the limit is refused whole: with 4 rows listed and 2 files
        // picked, 6 > 5, so neither is added and the error line says why.
        if (self->m_entries->rows().size() + files.size() > uploadMost) {
            failure = std::make_exception_ptr(
                ArgumentError(QStringLiteral("files"), QStringLiteral("每次最多选择 5 个文件")));
        } else {
            self->m_entries->add(files);
        }
    }
    if (failure) {
        self->m_errorText = failureListText(failure);
    }
    // Reached after a success, a failure and an empty pick alike. If it stayed true, cancel()
    // would refuse to close the dialog.
    self->m_picking = false;
    self->sync();
}

QCoro::Task<void> ToolsUploadView::upload(QPointer<ToolsUploadView> self)
{
    QPointer<DesktopSystemToolsController> controller = self->m_inputs.controller;
    if (!controller || !self->allowed() || controller->isBusy()) {
        co_return;
    }
    self->m_errorText.clear();
    self->sync();
    const int generation = controller->mutationGeneration();
    // Takes over the controller's entries as the new rows while the upload runs, but only as long
    // as the view, the controller, its generation and the right all still hold.
    AttachmentsChanged onChanged = [self, controller, generation](const QList<UploadResult> &entries) {
        if (self && controller && controller->mutationGeneration() == generation && self->allowed()) {
            self->m_entries->setRows(attachmentRowsOf(entries));
        }
    };
    std::exception_ptr failure;
    try {
        QCoro::Task<void> sending =
            controller->upload(uploadsOf(self->m_entries->rows()), self->m_mode.images, std::move(onChanged));
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // The dialog stays open with the rows as last reported, so the user can confirm again from
    // there.
    if (failure) {
        self->m_errorText = failureListText(failure);
        self->sync();
        co_return;
    }
    // If the right was withdrawn during the upload, the dialog stays open even though the upload
    // succeeded.
    if (self->allowed() && self->m_route) {
        self->m_route->close();
    }
}

} // namespace

QCoro::Task<void> showDesktopSystemToolsUploadDialog(QWidget *page, DesktopSystemToolsUploadInputs inputs)
{
    const DesktopModalStack::Builder builder = [inputs = std::move(inputs)](DesktopModalRoute *route) {
        auto *dialog = new DesktopModalDialog(SystemToolsUploadMode{inputs.images}.title(),
                                              DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("system-upload-dialog"));
        dialog->setTone(DesktopModalActionTone::Primary);
        // Not kept in a variable because the dialog is its parent and deletes it.
        new ToolsUploadView(inputs, route, dialog);
        // Told only after the view has installed its callbacks, so the receiver gets the route of
        // a dialog that is already set up.
        if (inputs.opened) {
            inputs.opened(route);
        }
        return dialog;
    };
    co_await showDesktopModalDialog<bool>(page, builder);
}

/*
 * Shows two modal dialogs for approval comments: one writes a comment with attachments, the other
 * asks before a comment is revoked. In the composer, picked files are uploaded at once, and
 * publishing later sends the trimmed text with the storage ids already obtained. Its m_submitting
 * and m_uploading flags gate picking, uploading, removing and publishing, and sync() carries the
 * state to the controls. Both dialogs close their route with true on success and stay open with
 * the message on a refusal. The coroutines hold their widget through a QPointer and check it and
 * the route after waiting, because either can be gone by then.
 */
#include "features/approvals/pages/desktop_approval_comment_composer.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/upload_status_text.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int composerDialogWidth = 480;
// The cap given to CappedScrollArea; it limits the scrolled content, not the whole dialog.
constexpr int contentMaxHeight = 380;
const QString attachmentTip = QStringLiteral("选填；选择后自动上传；单个文件不超过 20MB");
const QString pickerOpenFailed = QStringLiteral("打开系统文件选择器失败，请重试");

// The route is held weakly by its users, so a destroyed route and a closed one both give false
// here.
bool routeOpen(const QPointer<DesktopModalRoute> &route)
{
    return route && route->isOpen();
}

QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Messages arrive at run time; as plain text, any markup characters in them are shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    label->setPalette(palette);
    label->hide();
    return label;
}

// An empty message is treated like none, so the label does not take up room in the layout for a
// blank line.
void showError(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value() && !error->isEmpty());
}

// The dialog's content scrolls once it is taller than the most the dialog gives it.
class CappedScrollArea final : public QScrollArea
{
public:
    explicit CappedScrollArea(int cap, QWidget *parent = nullptr)
        : QScrollArea(parent)
        , m_cap(cap)
    {
        setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, and the horizontal bar is off, so text has to
        // wrap and only the height can overflow.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    bool hasHeightForWidth() const override { return true; }
    // Gives the content its own height up to the cap: content that wants 200 gets 200, and content
    // that wants 520 under a cap of 380 gets 380 and scrolls. Without content the height is 0.
    int heightForWidth(int width) const override
    {
        const QWidget *inner = widget();
        if (!inner) {
            return 0;
        }
        const int wanted =
            inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
        return qMin(wanted, m_cap);
    }
    // The height is worked out for the wider of the content's hint and the viewport. With a hint
    // of 300 and a viewport of 430 it is the height at 430, where wrapped text needs fewer lines
    // than at 300.
    QSize sizeHint() const override
    {
        const int width = widget() ? widget()->sizeHint().width() : 0;
        return {width, heightForWidth(qMax(width, viewport()->width()))};
    }

protected:
    // A layout change inside the area would leave the parent layout with an old height, so
    // updateGeometry() makes it ask for the hints again. The event still goes on to the base
    // class.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::viewportEvent(event);
    }
    // Does the same for a layout request sent to the content itself, for example when attachment
    // rows or an error label change its height.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int m_cap;
};

// The key names the row for as long as it exists, while the upload part is replaced whole with
// each progress report.
struct CommentAttachment
{
    QString key;
    UploadResult upload;
};

// A missing id and a blank one are the same here: both end as an empty string and give false.
bool hasOssId(const UploadResult &upload)
{
    return !upload.ossId.value_or(QString()).trimmed().isEmpty();
}

} // namespace

// The composer's content and state: the text, the attachments with their uploads, and the flags that
// make a second start of the same operation do nothing.
class DesktopCommentComposer final : public QWidget
{
public:
    DesktopCommentComposer(DesktopApprovalCommentSend send, DesktopApprovalCommentComposerServices services,
                           DesktopModalDialog *dialog, DesktopModalRoute *route)
        : m_send(std::move(send))
        , m_services(std::move(services))
        , m_dialog(dialog)
        , m_route(route)
    {
        setObjectName(QStringLiteral("desktop-approval-comment-composer-content"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        m_input = new DesktopTextInput(5, this);
        m_input->setObjectName(QStringLiteral("desktop-approval-comment-input"));
        m_input->setHint(QStringLiteral("请输入评论内容"));
        // Typing only takes the last refusal away and settles whether there is something to send;
        // the attachment rows stay as they are, so no key press waits for them to be rebuilt.
        connect(m_input, &DesktopTextInput::textEdited, this, [this] {
            if (m_submitError) {
                m_submitError.reset();
                showError(m_submitErrorLabel, m_submitError);
            }
            syncConfirm();
        });
        layout->addWidget(m_input);
        m_queue = new DesktopAttachmentQueue(false);
        m_queue->setObjectName(QStringLiteral("desktop-approval-comment-attachments"));
        m_queue->setOnPick([this] { browse(); });
        m_queue->setOnRemove([this](const DesktopAttachmentItem &item) { remove(item.id.toString()); });
        // The row that was pressed does not matter: upload() goes through the whole list, and
        // runUpload() marks again only the entries that still need a storage id.
        m_queue->setOnRetry([this](const DesktopAttachmentItem &) { upload(); });
        DesktopFormField::Options options;
        options.labelPosition = DesktopFormLabelPosition::Top;
        m_field = new DesktopFormField(QStringLiteral("附件"), m_queue, options, this);
        m_field->setObjectName(QStringLiteral("desktop-approval-comment-attachment-field"));
        layout->addWidget(m_field);
        m_submitErrorLabel = errorLabel(QStringLiteral("desktop-approval-comment-submit-error"), this);
        layout->addWidget(m_submitErrorLabel);
        // Comes last because it uses the queue, the field and the error label, which have no value
        // until they are created above.
        sync();
    }

    // Writes the state members to the controls, so callers change those first. The typed text is
    // left alone.
    void sync()
    {
        // An upload locks the input and the queue just as a submit does, but only a submit makes
        // the dialog busy, so the composer can still be cancelled while files upload.
        const bool idle = !m_submitting && !m_uploading;
        m_input->setEnabled(idle);
        QList<DesktopAttachmentItem> items;
        for (const CommentAttachment &item : m_items) {
            items.append(
                {item.key, item.upload.name, uploadStatusText(item.upload, QStringLiteral("无法上传"))});
        }
        m_queue->setItems(items);
        m_queue->setQueueEnabled(idle);
        m_field->setError(m_attachmentError.value_or(QString()));
        m_field->setTip(attachmentTip);
        showError(m_submitErrorLabel, m_submitError);
        if (m_dialog) {
            m_dialog->setBusy(m_submitting);
        }
        syncConfirm();
    }

    // Separate from sync() so that a key press settles the button without rebuilding the rows.
    // Text of blanks trims to nothing and keeps the button off, as does a running upload whatever
    // the text is.
    void syncConfirm()
    {
        if (m_dialog) {
            m_dialog->setConfirmEnabled(!m_input->text().trimmed().isEmpty() && !m_uploading);
        }
    }

    void browse()
    {
        if (m_submitting || m_uploading) {
            return;
        }
        ignoringFailure(pick(QPointer<DesktopCommentComposer>(this)));
    }

    // Reached from a retry and from pick() after new files are added. The flags are tested here
    // because runUpload() itself does not test them.
    void upload()
    {
        if (m_submitting || m_uploading) {
            return;
        }
        ignoringFailure(runUpload(QPointer<DesktopCommentComposer>(this)));
    }

    // Refused during an upload, because progress reports are matched to rows by position and a
    // removed row would shift the ones after it. Removing also clears the attachment error, which
    // may have been about that row.
    void remove(const QString &key)
    {
        if (m_submitting || m_uploading) {
            return;
        }
        m_items.removeIf([&key](const CommentAttachment &item) { return item.key == key; });
        m_attachmentError.reset();
        sync();
    }

    // Tests its conditions itself instead of relying on the button's state, and sets m_submitting
    // before the coroutine starts, so a second call returns at the top.
    void publish()
    {
        const QString content = m_input->text().trimmed();
        if (content.isEmpty() || m_submitting || m_uploading) {
            return;
        }
        m_submitting = true;
        m_submitError.reset();
        sync();
        QStringList ids;
        // Only rows with a non-blank storage id are named to the sender, in row order and trimmed:
        // a row with " 17 " and a row without an id give a list holding just "17".
        for (const CommentAttachment &item : m_items) {
            const QString id = item.upload.ossId.value_or(QString()).trimmed();
            if (!id.isEmpty()) {
                ids.append(id);
            }
        }
        ignoringFailure(send(QPointer<DesktopCommentComposer>(this), content, ids));
    }

private:
    bool isOpen() const { return routeOpen(m_route); }

    // self is valid on entry, as browse() passes this and a QCoro task runs at once until its
    // first wait. After the file dialog returns, both the composer and its route are checked
    // before anything is stored.
    static QCoro::Task<void> pick(QPointer<DesktopCommentComposer> self)
    {
        if (!self->m_picker) {
            // Made on the first pick and kept for later ones; an empty chooser among the services
            // stands for the system's dialog.
            self->m_picker.emplace(self->m_services.chooser ? self->m_services.chooser : systemFileChooser());
        }
        // Copied into the coroutine, so the picker lives on if the composer is destroyed while
        // files are being chosen.
        const DesktopFilePicker picker = *self->m_picker;
        QList<DesktopPickedLocalFile> files;
        std::optional<QString> failure;
        try {
            files = co_await picker.pickFiles();
        } catch (const DesktopFilePickerException &) {
            failure = DesktopFilePickerException::noLocalPathText;
        } catch (...) {
            failure = pickerOpenFailed;
        }
        if (!self || !self->isOpen()) {
            co_return;
        }
        if (failure) {
            self->m_attachmentError = failure;
            self->sync();
            co_return;
        }
        // Choosing nothing returns before the upload, so it does not start a retry of failed rows.
        if (files.isEmpty()) {
            co_return;
        }
        for (const DesktopPickedLocalFile &file : files) {
            // The counter is not lowered by a removal, so a key stays unique: after files 0 and 1,
            // removing 0 leads to 2 for the next one.
            const QString key = QStringLiteral("comment-attachment-%1").arg(self->m_nextKey++);
            self->m_items.append({key, uploadResultFromPickedFile(file)});
        }
        self->m_attachmentError.reset();
        self->sync();
        // Starts the upload without waiting for a confirm. It covers the whole list, so rows that
        // failed earlier get another try together with the new files.
        self->upload();
    }

    static QCoro::Task<void> runUpload(QPointer<DesktopCommentComposer> self)
    {
        // Set before the first wait, so browse(), remove(), publish() and another upload() are
        // turned away from here until the end of the upload.
        self->m_uploading = true;
        self->m_attachmentError.reset();
        QList<UploadResult> entries;
        for (CommentAttachment &item : self->m_items) {
            // Rows that already have a storage id and rows over the size limit keep their status.
            // With one row of each kind and one new one, only the new one turns to uploading.
            if (!hasOssId(item.upload) && item.upload.status != UploadStatus::overLimit) {
                item.upload.status = UploadStatus::uploading;
            }
            // Skipped rows are listed too, so that position n in the entries is row n when
            // progress comes back.
            entries.append(item.upload);
        }
        self->sync();
        if (!self->m_preparer) {
            self->m_preparer.emplace(self->m_services.upload);
        }
        const AttachmentUploader uploader = self->m_preparer->upload();
        const AttachmentsChanged changed = [self](const QList<UploadResult> &reported) {
            if (!self || !self->isOpen()) {
                return;
            }
            // Both sizes bound the loop, so a report longer or shorter than the list updates only
            // the rows that both have.
            for (qsizetype index = 0; index < reported.size() && index < self->m_items.size(); ++index) {
                self->m_items[index].upload = reported.at(index);
            }
            self->sync();
        };
        std::exception_ptr failure;
        try {
            co_await uploadPendingAttachments(entries, uploader, changed);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !self->isOpen()) {
            co_return;
        }
        // A thrown failure ends the whole run, so its message goes under the field and onto the
        // rows left without a storage id. Uploaded rows keep their id, and rows over the limit
        // keep their own status.
        if (failure) {
            const QString message = AppError::messageOf(failure);
            self->m_attachmentError = message;
            for (CommentAttachment &item : self->m_items) {
                if (!hasOssId(item.upload) && item.upload.status != UploadStatus::overLimit) {
                    item.upload.status = UploadStatus::failed;
                    item.upload.errorText = message;
                }
            }
        }
        // Cleared before sync(), which reads it to unlock the input and the queue and to settle
        // the confirm button.
        self->m_uploading = false;
        self->sync();
    }

    // Content and ids are taken by value, because the coroutine keeps using them after publish()
    // has returned.
    static QCoro::Task<void> send(QPointer<DesktopCommentComposer> self, QString content, QStringList ids)
    {
        // The callable is copied so that it stays alive during the wait even if the composer is
        // destroyed.
        const DesktopApprovalCommentSend sendComment = self->m_send;
        // Starts as a failure, so a composer without a send function ends in the refusal path
        // instead of reporting success.
        DesktopApprovalCommentResult result = DesktopApprovalCommentResult::failed();
        if (sendComment) {
            result = co_await sendComment(content, ids);
        }
        if (!self || !self->isOpen()) {
            co_return;
        }
        if (result.succeeded) {
            // m_submitting is left set, so nothing more can be published from the closing dialog.
            self->m_route->closeWith(true);
            co_return;
        }
        self->m_submitting = false;
        // value_or() evaluates its argument even when the result has a message, so failed() must
        // always carry one; value() throws on an empty optional.
        self->m_submitError = result.message.value_or(DesktopApprovalCommentResult::failed().message.value());
        self->sync();
    }

    DesktopApprovalCommentSend m_send;
    DesktopApprovalCommentComposerServices m_services;
    // Weak, since the dialog and the route are not owned here and can be destroyed while a
    // coroutine waits.
    QPointer<DesktopModalDialog> m_dialog;
    QPointer<DesktopModalRoute> m_route;
    DesktopTextInput *m_input;
    DesktopAttachmentQueue *m_queue;
    DesktopFormField *m_field;
    QLabel *m_submitErrorLabel;
    // The order matters: uploads and progress reports are matched to these rows by position.
    QList<CommentAttachment> m_items;
    int m_nextKey = 0;
    bool m_submitting = false;
    bool m_uploading = false;
    std::optional<QString> m_submitError;
    std::optional<QString> m_attachmentError;
    std::optional<DesktopFilePicker> m_picker;
    std::optional<DesktopApprovalCommentAttachmentPreparer> m_preparer;
};

// The question before a revoke, with the refusal shown under it while the dialog stays.
class DesktopCommentRevokeDialog final : public QWidget
{
public:
    DesktopCommentRevokeDialog(QString commentId, DesktopApprovalCommentRevoke revoke,
                               DesktopModalDialog *dialog, DesktopModalRoute *route)
        : m_commentId(std::move(commentId))
        , m_revoke(std::move(revoke))
        , m_dialog(dialog)
        , m_route(route)
    {
        setObjectName(QStringLiteral("desktop-approval-comment-revoke-content"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *message = new QLabel(QStringLiteral("撤回后该评论将不再展示，是否继续？"), this);
        message->setObjectName(QStringLiteral("desktop-approval-comment-revoke-message"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setFont(DesktopThemeFonts::font(14));
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
        message->setPalette(palette);
        layout->addWidget(message);
        m_errorLabel = errorLabel(QStringLiteral("desktop-approval-comment-revoke-error"), this);
        layout->addWidget(m_errorLabel);
    }

    // m_revoking is set before the request starts, so a second confirm does nothing until a
    // refusal clears it. The last refusal is hidden at the same time.
    void confirm()
    {
        if (m_revoking) {
            return;
        }
        m_revoking = true;
        m_error.reset();
        sync();
        ignoringFailure(run(QPointer<DesktopCommentRevokeDialog>(this)));
    }

private:
    void sync()
    {
        showError(m_errorLabel, m_error);
        if (m_dialog) {
            m_dialog->setBusy(m_revoking);
        }
    }

    // Works like the composer's send(): the callable is copied for the wait, a missing one counts
    // as a failure, and the result is dropped when the dialog is gone or its route closed.
    static QCoro::Task<void> run(QPointer<DesktopCommentRevokeDialog> self)
    {
        const DesktopApprovalCommentRevoke revoke = self->m_revoke;
        DesktopApprovalCommentResult result = DesktopApprovalCommentResult::failed();
        if (revoke) {
            result = co_await revoke(self->m_commentId);
        }
        if (!self || !routeOpen(self->m_route)) {
            co_return;
        }
        if (result.succeeded) {
            // m_revoking stays set here, so a further confirm cannot revoke the comment again
            // while the dialog closes.
            self->m_route->closeWith(true);
            co_return;
        }
        // Clearing the flag before sync() takes the dialog out of its busy state, so the user can
        // try again or cancel below the message.
        self->m_revoking = false;
        self->m_error = result.message.value_or(DesktopApprovalCommentResult::failed().message.value());
        self->sync();
    }

    QString m_commentId;
    DesktopApprovalCommentRevoke m_revoke;
    QPointer<DesktopModalDialog> m_dialog;
    QPointer<DesktopModalRoute> m_route;
    QLabel *m_errorLabel;
    bool m_revoking = false;
    std::optional<QString> m_error;
};

namespace {

QWidget *buildComposer(DesktopModalRoute *route, const DesktopApprovalCommentSend &send,
                       const DesktopApprovalCommentComposerServices &services)
{
    auto *dialog = new DesktopModalDialog(QStringLiteral("发表评论"), DesktopModalPresentation::Form);
    dialog->setObjectName(QStringLiteral("desktop-approval-comment-composer"));
    dialog->setDialogWidth(composerDialogWidth);
    dialog->setTone(DesktopModalActionTone::Primary);
    dialog->setConfirmLabel(QStringLiteral("发布"));
    auto *composer = new DesktopCommentComposer(send, services, dialog, route);
    auto *scroll = new CappedScrollArea(contentMaxHeight);
    scroll->setObjectName(QStringLiteral("desktop-approval-comment-scroll"));
    setDesktopScrollContent(scroll, composer);
    // Gives the scroll area's eventFilter() the composer's layout requests, from which it updates
    // the height it asks for.
    composer->installEventFilter(scroll);
    dialog->setContent(scroll);
    QPointer<DesktopModalRoute> guardedRoute(route);
    QPointer<DesktopModalDialog> guardedDialog(dialog);
    dialog->setOnCancel([guardedRoute, guardedDialog] {
        // Busy follows m_submitting alone, so this refuses a cancel while the comment is being
        // sent but allows one during an upload. The route is tested first so that an already
        // closed one is not closed again.
        if (routeOpen(guardedRoute) && guardedDialog && !guardedDialog->isBusy()) {
            guardedRoute->closeWith(false);
        }
    });
    QPointer<DesktopCommentComposer> guardedComposer(composer);
    dialog->setOnConfirm([guardedComposer] {
        if (guardedComposer) {
            guardedComposer->publish();
        }
    });
    // Applies the state to the finished dialog. The text is still empty, so the confirm button
    // starts disabled.
    composer->sync();
    return dialog;
}

QWidget *buildRevokeDialog(DesktopModalRoute *route, const QString &commentId,
                           const DesktopApprovalCommentRevoke &revoke)
{
    auto *dialog = new DesktopModalDialog(QStringLiteral("确认撤回评论"), DesktopModalPresentation::Form);
    dialog->setObjectName(QStringLiteral("desktop-approval-comment-revoke-dialog"));
    dialog->setDialogWidth(composerDialogWidth);
    dialog->setTone(DesktopModalActionTone::Danger);
    dialog->setConfirmLabel(QStringLiteral("确认撤回"));
    auto *content = new DesktopCommentRevokeDialog(commentId, revoke, dialog, route);
    dialog->setContent(content);
    QPointer<DesktopModalRoute> guardedRoute(route);
    QPointer<DesktopModalDialog> guardedDialog(dialog);
    dialog->setOnCancel([guardedRoute, guardedDialog] {
        // A running revoke keeps the dialog open, because closing with false would report a
        // comment as kept that may already be revoked.
        if (routeOpen(guardedRoute) && guardedDialog && !guardedDialog->isBusy()) {
            guardedRoute->closeWith(false);
        }
    });
    QPointer<DesktopCommentRevokeDialog> guardedContent(content);
    dialog->setOnConfirm([guardedContent] {
        if (guardedContent) {
            guardedContent->confirm();
        }
    });
    return dialog;
}

} // namespace

QCoro::Task<bool> DesktopApprovalCommentComposer::show(QWidget *context, DesktopApprovalCommentSend send,
                                                       DesktopApprovalCommentComposerServices services)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [send, services](DesktopModalRoute *route) {
        return buildComposer(route, send, services);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    const std::optional<bool> published = co_await shown;
    // Only a published comment gives true; a cancel and a dialog that ends without a value both
    // give false.
    co_return published.value_or(false);
}

QCoro::Task<bool> DesktopApprovalCommentComposer::confirmRevoke(QWidget *context,
                                                                DesktopApprovalComment comment,
                                                                DesktopApprovalCommentRevoke revoke)
{
    const QString commentId = comment.id;
    // The builder captures copies of the id and the callable, so it does not depend on the
    // coroutine's parameters; nothing but the id of the comment is needed.
    const DesktopModalStack::Builder builder = [commentId, revoke](DesktopModalRoute *route) {
        return buildRevokeDialog(route, commentId, revoke);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    const std::optional<bool> revoked = co_await shown;
    co_return revoked.value_or(false);
}

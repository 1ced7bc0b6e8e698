#include "features/payments/pages/desktop_payment_form_parts.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_status_text.h"
#include "core/money_amount.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_form_workspace.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QWidget *buildChoiceList(const QString &title, const QStringList &labels, const QString &name,
                         DesktopModalRoute *route)
{
    auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Form);
    dialog->setObjectName(name);
    dialog->setDialogWidth(420);
    dialog->confirmButton()->hide();
    QPointer<DesktopModalRoute> guarded(route);
    dialog->setOnCancel([guarded] {
        if (guarded) {
            guarded->close();
        }
    });
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int index = 0; index < labels.size(); ++index) {
        auto *item = new DesktopMenuItemButton(labels.at(index));
        item->setObjectName(name + QStringLiteral("-option-") + QString::number(index));
        item->setOnPressed([guarded, index] {
            if (guarded) {
                guarded->closeWith(index);
            }
        });
        layout->addWidget(item);
    }
    layout->addStretch(1);
    dialog->setContent(list);
    return dialog;
}

} // namespace

DesktopPaymentModeTexts desktopPaymentModeTexts(DesktopPaymentFormMode mode, const QString &subject)
{
    switch (mode) {
    case DesktopPaymentFormMode::create:
        return {subject, QStringLiteral("提交") + subject, subject + QStringLiteral("已提交")};
    case DesktopPaymentFormMode::edit:
        return {QStringLiteral("修改") + subject, QStringLiteral("保存") + subject,
                subject + QStringLiteral("已更新")};
    case DesktopPaymentFormMode::resubmit:
        break;
    }
    return {QStringLiteral("修改") + subject, QStringLiteral("重新提交") + subject,
            subject + QStringLiteral("已重新提交")};
}

std::optional<QString> desktopPaymentSaveRefusal(DesktopPaymentFormMode mode, bool permitted,
                                                 bool draftLoaded,
                                                 const std::function<std::optional<QString>()> &firstFailure)
{
    if (!permitted) {
        return desktopPaymentRefusalText(mode);
    }
    if (mode != DesktopPaymentFormMode::create && !draftLoaded) {
        return DesktopPaymentFormTexts::editLoadRequired;
    }
    return firstFailure();
}

const QList<DesktopPaymentOption> &desktopPaymentInvoiceStatuses()
{
    static const QList<DesktopPaymentOption> statuses = {
        {QStringLiteral("unissued"), QStringLiteral("未开"), std::nullopt},
        {QStringLiteral("issued"), QStringLiteral("已开"), std::nullopt},
        {DesktopPaymentFormTexts::invoiceNotRequired, QStringLiteral("无需"), std::nullopt}};
    return statuses;
}

std::optional<DesktopPaymentOption> desktopPaymentOptionOf(const QList<DesktopPaymentOption> &options,
                                                           const std::optional<QString> &value)
{
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const DesktopPaymentOption &option : options) {
        if (option.value == trimmed) {
            return option;
        }
    }
    return std::nullopt;
}

bool desktopPaymentAmountIsPositive(const QString &text)
{
    return MoneyAmount::parsePositive(text).has_value();
}

QString desktopPaymentRefusalText(DesktopPaymentFormMode mode)
{
    return mode == DesktopPaymentFormMode::create ? DesktopPaymentFormTexts::createRefused
                                                  : DesktopPaymentFormTexts::editRefused;
}

QList<DesktopAttachmentItem> desktopPaymentAttachmentItems(const QList<DesktopPaymentAttachment> &attachments)
{
    QList<DesktopAttachmentItem> items;
    items.reserve(attachments.size());
    for (const UploadResult &attachment : DesktopPaymentForm::rootsOf(attachments)) {
        items.append({attachment.localPath, attachment.name,
                      uploadStatusText(attachment, QStringLiteral("文件超过限制"))});
    }
    return items;
}

QString desktopPaymentAttachmentFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopFilePickerException &) {
        return DesktopFilePickerException::text();
    } catch (...) {
        return AppError::messageOf(std::current_exception());
    }
}

void setDesktopPaymentTexts(const QList<QPair<DesktopTextInput *, QString>> &texts)
{
    for (const auto &[input, text] : texts) {
        input->setText(text);
    }
}

Json desktopPaymentResubmitSnapshot(Json body, const QStringList &ossIds)
{
    Json ids = Json::array();
    for (const QString &id : ossIds) {
        ids.push_back(JsonText::toStd(id));
    }
    Json snapshot = Json::object();
    snapshot["body"] = std::move(body);
    snapshot["attachments"] = std::move(ids);
    return snapshot;
}

DesktopPaymentSelect::DesktopPaymentSelect(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_input(new DesktopSelectInput(QStringLiteral("请选择")))
    , m_menu(new DesktopSelectMenu)
{
    m_input->setObjectName(name + QStringLiteral("-input"));
    m_menu->setObjectName(name + QStringLiteral("-menu"));
    m_menu->setTrigger(m_input);
    m_input->setOnTap([this] {
        if (m_menu->isOpen()) {
            m_menu->close();
            return;
        }
        open();
    });
}

void DesktopPaymentSelect::setOnChosen(std::function<void(const DesktopPaymentOption &)> action)
{
    m_onChosen = std::move(action);
}

void DesktopPaymentSelect::show(const QList<DesktopPaymentOption> &choices,
                                const std::optional<DesktopPaymentOption> &chosen, bool submitting)
{
    m_choices = choices;
    m_chosen = chosen;
    m_enabled = !choices.isEmpty() && !submitting;
    m_input->setValue(chosen ? chosen->label : QString());
    m_input->setPlaceholder(choices.isEmpty() ? QStringLiteral("暂无可选项") : QStringLiteral("请选择"));
    m_input->setChoiceEnabled(m_enabled);
    m_menu->setMenuEnabled(m_enabled);
    if (!m_enabled && m_menu->isOpen()) {
        m_menu->close();
    }
}

void DesktopPaymentSelect::open()
{
    if (!m_enabled) {
        return;
    }
    QList<QWidget *> items;
    for (const DesktopPaymentOption &choice : std::as_const(m_choices)) {
        auto *item = new DesktopMenuItemButton(choice.label, m_chosen && m_chosen->value == choice.value);
        item->setObjectName(m_name + QStringLiteral("-option-") + choice.value);
        QPointer<DesktopPaymentSelect> self(this);
        item->setOnPressed([self, choice] {
            if (!self) {
                return;
            }
            self->m_menu->close();
            if (self->m_onChosen) {
                self->m_onChosen(choice);
            }
        });
        items.append(item);
    }
    m_menu->setItems(items);
    m_menu->open();
}

DesktopPaymentFormLayout::DesktopPaymentFormLayout(bool asDialog)
    : m_asDialog(asDialog)
{}

DesktopFormField *DesktopPaymentFormLayout::field(const QString &label, QWidget *control, bool required,
                                                  bool fullWidth) const
{
    return desktopPresentedFormField(m_asDialog, label, control, required, fullWidth);
}

DesktopFormSection *DesktopPaymentFormLayout::section(const QString &title,
                                                      const QList<QWidget *> &fields) const
{
    return desktopFormSectionOf(title, desktopPresentedSectionOptions(m_asDialog), fields);
}

DesktopPaymentFormLayout::Field<DesktopPaymentSelect>
DesktopPaymentFormLayout::select(QObject *owner, const QString &name, const QString &label, bool required,
                                 std::function<void(const DesktopPaymentOption &)> chosen) const
{
    Field<DesktopPaymentSelect> made;
    made.control = new DesktopPaymentSelect(name, owner);
    made.control->setOnChosen(std::move(chosen));
    made.field = field(label, made.control->menu(), required);
    made.field->setObjectName(name + QStringLiteral("-field"));
    return made;
}

DesktopPaymentFormLayout::Field<DesktopTextInput>
DesktopPaymentFormLayout::text(const QString &name, const QString &label, const QString &hint, bool required,
                               std::function<void(const QString &)> edited, int lines, bool fullWidth) const
{
    Field<DesktopTextInput> made;
    made.control = new DesktopTextInput(lines);
    made.control->setObjectName(name + QStringLiteral("-input"));
    made.control->setHint(hint);
    made.control->setMarksChanged(true);
    QObject::connect(made.control, &DesktopTextInput::textEdited, made.control, std::move(edited));
    made.field = field(label, made.control, required, fullWidth);
    made.field->setObjectName(name + QStringLiteral("-field"));
    return made;
}

DesktopPaymentFormLayout::Field<DesktopReadonlyInput>
DesktopPaymentFormLayout::readonly(const QString &name, const QString &label, bool required,
                                   const QString &value, const QString &placeholder) const
{
    Field<DesktopReadonlyInput> made;
    made.control = new DesktopReadonlyInput(value, placeholder);
    made.control->setObjectName(name);
    made.field = field(label, made.control, required);
    made.field->setObjectName(name + QStringLiteral("-field"));
    return made;
}

DesktopPaymentFormFrame::DesktopPaymentFormFrame(DesktopPaymentFormFrameSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_form(m_spec.form)
{
    const QString &name = m_spec.name;
    m_column = new QWidget;
    m_column->setObjectName(name + QStringLiteral("-editor"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *notices = new QWidget(m_column);
    notices->setObjectName(name + QStringLiteral("-notices"));
    m_notices = new QVBoxLayout(notices);
    m_notices->setContentsMargins(0, 0, 0, 4);
    m_notices->setSpacing(8);
    notices->hide();
    column->addWidget(notices);
    column->addWidget(m_form);
    column->addStretch(1);

    m_state = new DesktopStateView;
    m_state->setObjectName(name + QStringLiteral("-state"));
    m_state->setMinimumHeight(240);
    auto *stacked = new QWidget;
    m_stack = new QStackedLayout(stacked);
    m_stack->addWidget(m_column);
    m_stack->addWidget(m_state);
    m_stack->setCurrentWidget(m_column);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const std::function<void()> submit = m_spec.onSubmit;
    const std::function<void()> cancel = m_spec.onCancel;
    if (m_spec.asDialog) {
        m_dialog = new DesktopModalDialog(m_spec.dialogTitle, DesktopModalPresentation::Form);
        m_dialog->setObjectName(name + QStringLiteral("-dialog"));
        m_dialog->setDialogWidth(m_spec.dialogWidth);
        m_dialog->setTone(DesktopModalActionTone::Primary);
        m_dialog->setConfirmLabel(QStringLiteral("确定"));
        m_dialog->setContent(stacked);
        m_dialog->setOnConfirm([submit] {
            if (submit) {
                submit();
            }
        });
        QPointer<DesktopModalDialog> dialog(m_dialog);
        m_dialog->setOnCancel([dialog, cancel] {
            if (dialog && !dialog->isBusy() && cancel) {
                cancel();
            }
        });
        outer->addWidget(m_dialog);
        return;
    }
    auto *header = new DesktopFormPageHeader(m_spec.headerTitle);
    header->setObjectName(name + QStringLiteral("-header"));
    m_actionBar = new DesktopFormActionBar(m_spec.submitLabel);
    m_actionBar->setObjectName(name + QStringLiteral("-action-bar"));
    m_actionBar->setOnSubmit([submit] {
        if (submit) {
            submit();
        }
    });
    m_actionBar->setOnCancel([cancel] {
        if (cancel) {
            cancel();
        }
    });
    outer->addWidget(new DesktopFormWorkspace(header, stacked, nullptr, m_actionBar));
}

void DesktopPaymentFormFrame::setNotices(const std::optional<QString> &error,
                                         const std::optional<QString> &success)
{
    if (m_noticesShown && m_shownError == error && m_shownSuccess == success) {
        return;
    }
    m_noticesShown = true;
    m_shownError = error;
    m_shownSuccess = success;
    while (QLayoutItem *item = m_notices->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto add = [this](const QString &text, bool isError, const QString &suffix) {
        auto *notice = new DesktopFormNotice(text, isError);
        notice->setObjectName(m_spec.name + suffix);
        notice->setAccessibleName(text);
        m_notices->addWidget(notice);
    };
    if (error) {
        add(*error, true, QStringLiteral("-error-notice"));
    }
    if (success) {
        add(*success, false, QStringLiteral("-success-notice"));
    }
    m_notices->parentWidget()->setVisible(error || success);
}

void DesktopPaymentFormFrame::setBusy(bool busy, bool confirmEnabled, bool lockForm)
{
    if (m_dialog) {
        m_dialog->setBusy(busy);
        m_dialog->setConfirmEnabled(confirmEnabled);
    }
    if (m_actionBar) {
        m_actionBar->setBusy(busy);
        m_actionBar->setCanSubmit(confirmEnabled && !busy);
    }
    m_form->setEnabled(!lockForm);
}

void DesktopPaymentFormFrame::showForm()
{
    if (m_stateKey.isEmpty()) {
        return;
    }
    m_stateKey.clear();
    m_stack->setCurrentWidget(m_column);
}

void DesktopPaymentFormFrame::showLoading()
{
    if (m_stateKey == QStringLiteral("loading")) {
        return;
    }
    m_stateKey = QStringLiteral("loading");
    m_state->setTone(DesktopStateTone::Neutral);
    m_state->setOnRetry({});
    m_state->setMessage(QStringLiteral("加载中"));
    m_state->setLoading(true);
    m_stack->setCurrentWidget(m_state);
}

void DesktopPaymentFormFrame::showFailure(const QString &message, std::function<void()> retry)
{
    const QString key = QStringLiteral("error:") + message;
    if (m_stateKey == key) {
        return;
    }
    m_stateKey = key;
    // The state view rebuilds on every setter, its retry button included: only a new state reaches it.
    m_state->setLoading(false);
    m_state->setTone(DesktopStateTone::Error);
    m_state->setMessage(message);
    m_state->setOnRetry(std::move(retry));
    m_stack->setCurrentWidget(m_state);
}

QCoro::Task<std::optional<int>> showDesktopPaymentChoiceDialog(QWidget *context, QString title,
                                                               QStringList labels, QString name)
{
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [title, labels, name](DesktopModalRoute *route) {
        return buildChoiceList(title, labels, name, route);
    };
    QCoro::Task<std::optional<int>> dialog = showDesktopModalDialog<int>(context, builder);
    co_return co_await dialog;
}

DesktopPaymentAttachmentList::DesktopPaymentAttachmentList(QWidget *place, DesktopFilePicker picker,
                                                           std::optional<int> limit, Hooks hooks,
                                                           QObject *parent)
    : ChangeNotifier(parent)
    , m_place(place)
    , m_picker(std::move(picker))
    , m_limit(limit)
    , m_hooks(std::move(hooks))
{}

void DesktopPaymentAttachmentList::replace(QList<DesktopPaymentAttachment> attachments)
{
    m_attachments = std::move(attachments);
    notifyListeners();
}

bool DesktopPaymentAttachmentList::isRefused() const
{
    return m_running || (m_hooks.refused && m_hooks.refused());
}

void DesktopPaymentAttachmentList::setRunning(bool running)
{
    m_running = running;
    if (m_place) {
        DesktopWorkspaceEditScope::markBusy(m_place, running);
    }
    notifyListeners();
}

void DesktopPaymentAttachmentList::browse()
{
    ignoringFailure(runBrowse());
}

QCoro::Task<void> DesktopPaymentAttachmentList::runBrowse()
{
    QPointer<DesktopPaymentAttachmentList> self(this);
    if (isRefused()) {
        co_return;
    }
    setRunning(true);
    std::exception_ptr failure;
    QList<DesktopPickedLocalFile> files;
    try {
        files = co_await m_picker.pickFiles();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure || files.isEmpty() || !m_place) {
        setRunning(false);
        if (failure && m_hooks.onFailed) {
            m_hooks.onFailed(desktopPaymentAttachmentFailureText(failure));
        }
        co_return;
    }
    DesktopWorkspaceEditScope::markChanged(m_place);
    const qsizetype room = m_limit ? std::max<qsizetype>(0, *m_limit - m_attachments.size()) : files.size();
    if (room == 0) {
        setRunning(false);
        if (m_hooks.onFailed) {
            m_hooks.onFailed(limitText);
        }
        co_return;
    }
    for (const DesktopPickedLocalFile &file : files.mid(0, room)) {
        m_attachments.append(DesktopPaymentAttachment::fromRoot(uploadResultFromPickedFile(file)));
    }
    if (m_hooks.onPicked) {
        m_hooks.onPicked(room < files.size() ? std::optional<QString>(limitText) : std::nullopt);
    }
    notifyListeners();
    co_await upload();
}

void DesktopPaymentAttachmentList::retry(const QString &localPath)
{
    if (isRefused()) {
        return;
    }
    for (DesktopPaymentAttachment &attachment : m_attachments) {
        if (attachment.localPath == localPath) {
            attachment.status = DesktopPaymentAttachmentStatus::pending;
            attachment.ossId.reset();
            attachment.url.reset();
            attachment.errorText.reset();
        }
    }
    if (m_hooks.onPicked) {
        m_hooks.onPicked(std::nullopt);
    }
    setRunning(true);
    ignoringFailure(upload());
}

QCoro::Task<void> DesktopPaymentAttachmentList::upload()
{
    QPointer<DesktopPaymentAttachmentList> self(this);
    const DesktopPaymentAttachmentsChanged progress =
        [self](const QList<DesktopPaymentAttachment> &attachments) {
            if (self) {
                self->m_attachments = attachments;
                self->notifyListeners();
            }
        };
    const Upload run = m_hooks.upload;
    std::exception_ptr failure;
    try {
        QList<DesktopPaymentAttachment> uploaded = co_await run(m_attachments, progress);
        if (self) {
            m_attachments = std::move(uploaded);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setRunning(false);
    if (failure && m_hooks.onFailed) {
        m_hooks.onFailed(desktopPaymentAttachmentFailureText(failure));
    }
}

void DesktopPaymentAttachmentList::remove(const QString &localPath)
{
    if (m_running) {
        return;
    }
    m_attachments.removeIf([&localPath](const DesktopPaymentAttachment &attachment) {
        return attachment.localPath == localPath;
    });
    notifyListeners();
}

bool DesktopPaymentAttachmentList::allUploaded() const
{
    return std::all_of(m_attachments.cbegin(), m_attachments.cend(),
                       [](const DesktopPaymentAttachment &attachment) { return attachment.isUploaded(); });
}

QStringList DesktopPaymentAttachmentList::ossIds() const
{
    QStringList ids;
    for (const DesktopPaymentAttachment &attachment : m_attachments) {
        ids.append(attachment.ossId.value_or(QString()).trimmed());
    }
    return ids;
}

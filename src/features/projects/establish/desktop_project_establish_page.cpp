#include "features/projects/establish/desktop_project_establish_page.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "features/access_control/user_picker/desktop_user_selection_controller.h"
#include "features/access_control/user_picker/desktop_user_selection_dialog.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// A section of the form: a grey title over a grid of two columns from 600 pixels up.
QWidget *formSection(const QString &title, const QList<QWidget *> &fields)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: #6b7280;"));
    layout->addWidget(heading);
    auto *grid = new DesktopFormGrid(DesktopFormGridOptions{600, 2, 16, 18});
    grid->setChildren(fields);
    layout->addWidget(grid);
    return section;
}

DesktopFormField *field(const QString &label, QWidget *control, bool required, bool fullWidth = false,
                        bool alignTop = false)
{
    DesktopFormFieldOptions options;
    options.required = required;
    options.fullWidth = fullWidth;
    options.alignLabelTop = alignTop;
    return new DesktopFormField(label, control, options);
}

} // namespace

DesktopProjectEstablishPage::DesktopProjectEstablishPage(DesktopProjectEstablishPageOptions options,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_filePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser())
{
    setObjectName(QStringLiteral("desktop-project-establish-page"));
    m_controller = m_options.controller;
    if (!m_controller) {
        m_controller = new DesktopProjectEstablishController();
        m_ownsController = true;
    }
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this,
                &DesktopProjectEstablishPage::refresh);
    }
    m_attachments =
        new AttachmentListModel(m_controller->attachmentUploader(), AttachmentListModel::defaultLimit, this);
    m_establishDate = ErpDateTime::localMidnight(QDate::currentDate());
    buildEditor();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectEstablishPage::onControllerChanged);
    QCoro::Task<void> options_ = m_controller->loadClientOptions();
    Q_UNUSED(options_);
    if (isCreateMode()) {
        QCoro::Task<void> user = m_controller->loadCurrentUser();
        Q_UNUSED(user);
    } else {
        QCoro::Task<void> load = loadEditData();
        Q_UNUSED(load);
    }
    onControllerChanged();
}

DesktopProjectEstablishPage::~DesktopProjectEstablishPage()
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_ownsController) {
            m_controller->dispose();
            m_controller->deleteLater();
        }
    }
    if (m_options.resubmit) {
        disconnect(m_options.resubmit.get(), nullptr, this, nullptr);
    }
}

const QList<DesktopProjectAttachment> &DesktopProjectEstablishPage::attachments() const
{
    return m_attachments->rows();
}

bool DesktopProjectEstablishPage::isCreateMode() const
{
    return !m_options.projectId && !m_options.resubmit;
}

bool DesktopProjectEstablishPage::isResubmitMode() const
{
    return m_options.resubmit != nullptr;
}

bool DesktopProjectEstablishPage::allowed() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

std::optional<QString> DesktopProjectEstablishPage::fieldError(DesktopProjectEstablishField which) const
{
    return m_fieldErrors.messageOf(which);
}

std::optional<ErpDateTime> &DesktopProjectEstablishPage::dateRef(DateField which)
{
    switch (which) {
    case DateField::establish:
        return m_establishDate;
    case DateField::entry:
        return m_entryDate;
    case DateField::exit:
        return m_exitDate;
    case DateField::contractFinalPayment:
        break;
    }
    return m_contractFinalPaymentDate;
}

const std::optional<ErpDateTime> &DesktopProjectEstablishPage::dateOf(DateField which) const
{
    return const_cast<DesktopProjectEstablishPage *>(this)->dateRef(which);
}

QString DesktopProjectEstablishPage::dateText(const std::optional<ErpDateTime> &value)
{
    return value ? value->value.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void DesktopProjectEstablishPage::buildEditor()
{
    const bool av = m_controller->offersCompanyKind();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("desktop-project-establish-form"));
    auto *editorLayout = new QVBoxLayout(form);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(16);

    auto textInput = [this](const QString &name, const QString &hint, DesktopProjectEstablishField clears,
                            int lines) {
        auto *input = new DesktopTextInput(lines);
        input->setObjectName(name);
        input->setHint(hint);
        input->setMarksChanged(true);
        // Typing takes the field's own error away and touches no other control: rebuilding the
        // form between two key presses lost the characters typed meanwhile.
        connect(input, &DesktopTextInput::textEdited, this, [this, clears] {
            if (m_fieldErrors.messageOf(clears)) {
                m_fieldErrors = m_fieldErrors.without(clears);
                for (const auto &entry : std::as_const(m_errorFields)) {
                    if (entry.first == clears) {
                        entry.second->setError(QString());
                    }
                }
            }
        });
        return input;
    };
    m_projectName = textInput(QStringLiteral("desktop-project-name-input"), QStringLiteral("请输入项目名称"),
                              DesktopProjectEstablishField::projectName, 1);
    m_clientPrincipal =
        textInput(QStringLiteral("desktop-project-client-principal-input"),
                  QStringLiteral("请输入客户负责人"), DesktopProjectEstablishField::clientPrincipal, 1);
    m_amount = textInput(QStringLiteral("desktop-project-amount-input"), QStringLiteral("请输入金额"),
                         DesktopProjectEstablishField::initialProjectAmount, 1);
    m_remark = new DesktopTextInput(2);
    m_remark->setObjectName(QStringLiteral("desktop-project-remark-input"));
    m_remark->setHint(QStringLiteral("请输入备注（选填）"));
    m_remark->setMarksChanged(true);
    m_projectManager = new DesktopTextInput(1);
    m_projectManager->setObjectName(QStringLiteral("desktop-project-manager-input"));
    m_projectManager->setHint(QStringLiteral("请选择项目负责人"));
    m_projectManager->setReadOnly(true);
    m_projectManager->setEnabled(false);

    QList<QWidget *> basics;
    auto *nameField = field(QStringLiteral("项目名称"), m_projectName, true);
    basics.append(nameField);
    m_errorFields.append({DesktopProjectEstablishField::projectName, nameField});
    if (av) {
        auto *kinds = new QWidget;
        auto *kindLayout = new QHBoxLayout(kinds);
        kindLayout->setContentsMargins(0, 0, 0, 0);
        m_customerKind = new DesktopButton(QString(), DesktopButton::Variant::Text);
        m_customerKind->setObjectName(QStringLiteral("desktop-project-kind-customer"));
        m_peerKind = new DesktopButton(QString(), DesktopButton::Variant::Text);
        m_peerKind->setObjectName(QStringLiteral("desktop-project-kind-peer"));
        auto choose = [this](bool peer) {
            if (!m_controller || m_controller->isSubmitting() || m_controller->isPeerCompany() == peer) {
                return;
            }
            m_client.reset();
            DesktopWorkspaceEditScope::markChanged(this);
            m_controller->changeCompanyKind(peer);
            refresh();
        };
        m_customerKind->setOnPressed([choose] { choose(false); });
        m_peerKind->setOnPressed([choose] { choose(true); });
        kindLayout->addWidget(m_customerKind);
        kindLayout->addWidget(m_peerKind);
        kindLayout->addStretch(1);
        m_kindField = field(QStringLiteral("立项类型"), kinds, false);
        basics.append(m_kindField);
    }
    m_clientInput = new DesktopSelectInput(QStringLiteral("请选择客户"));
    m_clientInput->setObjectName(QStringLiteral("desktop-project-client-input"));
    m_clientMenu = new DesktopSelectMenu;
    m_clientMenu->setObjectName(QStringLiteral("desktop-project-client-menu"));
    m_clientMenu->setTrigger(m_clientInput);
    m_clientMenu->setOnOpen([this] { rebuildClientMenu(); });
    m_clientInput->setOnTap([this] {
        rebuildClientMenu();
        m_clientMenu->toggle();
    });
    m_clientField = field(QStringLiteral("客户名称"), m_clientMenu, true);
    basics.append(m_clientField);
    m_errorFields.append({DesktopProjectEstablishField::client, m_clientField});
    auto *principalField = field(QStringLiteral("客户负责人"), m_clientPrincipal, true);
    basics.append(principalField);
    m_errorFields.append({DesktopProjectEstablishField::clientPrincipal, principalField});
    auto *managerBox = new QWidget;
    auto *managerLayout = new QHBoxLayout(managerBox);
    managerLayout->setContentsMargins(0, 0, 0, 0);
    managerLayout->addWidget(m_projectManager, 1);
    if (isCreateMode()) {
        m_pickManager = new DesktopButton(QStringLiteral("选择"), DesktopButton::Variant::Outlined);
        m_pickManager->setObjectName(QStringLiteral("desktop-project-manager-pick"));
        m_pickManager->setOnPressed([this] {
            QCoro::Task<void> pick = pickProjectManager();
            Q_UNUSED(pick);
        });
        managerLayout->addWidget(m_pickManager);
    }
    auto *managerField = field(QStringLiteral("项目负责人"), managerBox, true);
    basics.append(managerField);
    m_errorFields.append({DesktopProjectEstablishField::projectManager, managerField});

    QList<QWidget *> times;
    const QStringList dateLabels = {QStringLiteral("立项日期"), QStringLiteral("进场时间"),
                                    QStringLiteral("撤场时间"), QStringLiteral("合同尾款时间")};
    const QStringList dateNames = {
        QStringLiteral("desktop-project-establish-date"), QStringLiteral("desktop-project-entry-date"),
        QStringLiteral("desktop-project-exit-date"), QStringLiteral("desktop-project-final-payment-date")};
    const DesktopProjectEstablishField dateErrors[3] = {DesktopProjectEstablishField::establishDate,
                                                        DesktopProjectEstablishField::entryDate,
                                                        DesktopProjectEstablishField::exitDate};
    for (int i = 0; i < 4; ++i) {
        auto *input = new DesktopDateInput(QStringLiteral("请选择日期"));
        input->setObjectName(dateNames.at(i));
        m_dateInputs[i] = input;
        const DateField which = DateField(i);
        QPointer<QWidget> anchor(input);
        input->setOnTap([this, which, anchor] {
            QCoro::Task<void> pick = pickDate(which, anchor);
            Q_UNUSED(pick);
        });
        QWidget *control = input;
        if (i == 3) {
            auto *box = new QWidget;
            auto *boxLayout = new QHBoxLayout(box);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            boxLayout->addWidget(input, 1);
            m_clearContractDate =
                new DesktopIconButton(QStringLiteral("close"), QStringLiteral("清除") + dateLabels.at(i));
            m_clearContractDate->setObjectName(QStringLiteral("desktop-project-final-payment-clear"));
            m_clearContractDate->setOnPressed([this] { clearContractFinalPaymentDate(); });
            boxLayout->addWidget(m_clearContractDate);
            control = box;
        }
        auto *dateField = field(dateLabels.at(i), control, i < 3);
        times.append(dateField);
        if (i < 3) {
            m_errorFields.append({dateErrors[i], dateField});
        }
    }
    auto *amountField = field(QStringLiteral("初始立项金额"), m_amount, true);
    times.append(amountField);
    m_errorFields.append({DesktopProjectEstablishField::initialProjectAmount, amountField});
    m_queue = new DesktopAttachmentQueue;
    m_queue->setObjectName(QStringLiteral("desktop-project-attachments"));
    m_queue->setOnPick([this] {
        QCoro::Task<void> browse = browseAttachments();
        Q_UNUSED(browse);
    });
    m_queue->setModel(m_attachments);
    m_attachmentField = field(QStringLiteral("附件"), m_queue, true, true);
    times.append(m_attachmentField);
    m_errorFields.append({DesktopProjectEstablishField::attachment, m_attachmentField});
    times.append(field(QStringLiteral("备注"), m_remark, false, true, true));

    editorLayout->addWidget(formSection(QStringLiteral("项目基础信息"), basics));
    editorLayout->addWidget(formSection(QStringLiteral("时间、附件与备注"), times));

    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-project-establish"));
    // The names the shell and the tests have always found the parts by.
    spec.names.actionBar = QStringLiteral("desktop-project-action-bar");
    spec.names.errorNotice = QStringLiteral("desktop-project-form-error");
    spec.names.successNotice = QStringLiteral("desktop-project-form-success");
    spec.form = form;
    spec.noticeGap = 16;
    spec.columnSpacing = 0;
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    if (m_options.asDialog) {
        spec.dialogTitle = m_options.projectId ? QStringLiteral("修改项目") : QStringLiteral("新增项目");
        spec.dialogWidth = 720;
    } else {
        m_refreshButton = new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("刷新基础数据"));
        m_refreshButton->setObjectName(QStringLiteral("desktop-project-refresh"));
        m_refreshButton->setOnPressed([this] {
            QCoro::Task<void> reload = refreshBaseData();
            Q_UNUSED(reload);
        });
        m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭项目立项"));
        m_closeButton->setObjectName(QStringLiteral("desktop-project-close"));
        m_closeButton->setOnPressed(spec.onCancel);
        spec.headerTitle = isCreateMode() ? QStringLiteral("新增项目") : QStringLiteral("修改项目");
        spec.headerActions = {m_refreshButton, m_closeButton};
        spec.submitLabel = isResubmitMode() ? QStringLiteral("重新提交项目立项")
                           : isCreateMode() ? QStringLiteral("提交项目立项")
                                            : QStringLiteral("保存项目立项");
        spec.tabPanelPadding = QMargins(16, 16, 16, 16);
    }
    m_frame = new DesktopFormFrame(std::move(spec), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

DesktopModalDialog *DesktopProjectEstablishPage::dialogFrame() const
{
    return m_frame->dialog();
}

void DesktopProjectEstablishPage::onControllerChanged()
{
    if (m_controller && isCreateMode()) {
        const QString name = m_controller->projectManagerName();
        if (m_projectManager->text() != name) {
            m_projectManager->setText(name);
        }
    }
    refresh();
}

void DesktopProjectEstablishPage::refresh()
{
    if (!m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    const DesktopProjectEstablishController &controller = *m_controller;
    const bool submitting = controller.isSubmitting();
    const bool busy = submitting || (m_options.resubmit && m_options.resubmit->isBusy());

    // The frame keeps the notices it shows already: a refresh rebuilds none of them.
    m_frame->setNotices(m_formError, m_formSuccess);

    for (const auto &entry : m_errorFields) {
        QString error = m_fieldErrors.messageOf(entry.first).value_or(QString());
        if (error.isEmpty() && entry.first == DesktopProjectEstablishField::client) {
            error = controller.clientOptionsError().value_or(QString());
        }
        if (error.isEmpty() && entry.first == DesktopProjectEstablishField::projectManager) {
            error = controller.currentUserError().value_or(QString());
        }
        entry.second->setError(error);
    }
    m_attachmentField->setTip(m_fieldErrors.messageOf(DesktopProjectEstablishField::attachment)
                                  ? QString()
                                  : QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB"));

    const bool peer = controller.isPeerCompany();
    if (m_kindField) {
        m_customerKind->setText(peer ? QStringLiteral("○ 客户") : QStringLiteral("● 客户"));
        m_peerKind->setText(peer ? QStringLiteral("● 同行") : QStringLiteral("○ 同行"));
        m_customerKind->setActive(!submitting);
        m_peerKind->setActive(!submitting);
    }
    m_clientField->setLabel(peer ? QStringLiteral("同行名称") : QStringLiteral("客户名称"));
    m_clientInput->setPlaceholder(controller.isLoadingClientOptions() ? QStringLiteral("正在加载客户")
                                                                      : QStringLiteral("请选择客户"));
    m_clientInput->setValue(m_client ? m_client->displayLabel() : QString());
    m_clientInput->setChoiceEnabled(!submitting);
    m_clientMenu->setMenuEnabled(!submitting);

    for (DesktopTextInput *input : {m_projectName, m_clientPrincipal, m_amount, m_remark}) {
        input->setEnabled(!submitting);
    }
    if (m_pickManager) {
        m_pickManager->setActive(!submitting && allowed());
    }
    for (int i = 0; i < 4; ++i) {
        m_dateInputs[i]->setValue(dateText(dateOf(DateField(i))));
        m_dateInputs[i]->setChoiceEnabled(!submitting);
    }
    m_clearContractDate->setVisible(m_contractFinalPaymentDate.has_value());
    m_clearContractDate->setActive(!submitting);

    m_queue->setQueueEnabled(!submitting);

    m_frame->setBusy(m_options.asDialog ? submitting : busy, true, false);
    if (m_refreshButton) {
        m_refreshButton->setActive(!submitting);
        m_closeButton->setActive(!submitting);
    }
    m_refreshing = false;
}

void DesktopProjectEstablishPage::rebuildClientMenu()
{
    if (!m_controller) {
        return;
    }
    QList<QWidget *> entries;
    const DesktopProjectEstablishController &controller = *m_controller;
    if (controller.isLoadingClientOptions()) {
        entries.append(new DesktopMenuItemButton(QStringLiteral("正在加载客户")));
    } else if (controller.clientOptionsError()) {
        auto *retry = new DesktopMenuItemButton(QStringLiteral("加载失败，点击重试"));
        QPointer<DesktopProjectEstablishController> guarded = m_controller;
        retry->setOnPressed([guarded] {
            if (guarded) {
                QCoro::Task<void> load = guarded->loadClientOptions(true);
                Q_UNUSED(load);
            }
        });
        entries.append(retry);
    } else if (controller.clientOptions().isEmpty()) {
        entries.append(new DesktopMenuItemButton(QStringLiteral("暂无可选客户")));
    } else {
        for (const DesktopProjectClientOption &option : controller.clientOptions()) {
            const QString shortName = option.customerShortName.value_or(QString()).trimmed();
            QString label = option.clientName;
            if (!shortName.isEmpty()) {
                label += QLatin1Char('\n') + shortName;
            }
            auto *entry = new DesktopMenuItemButton(label, m_client && m_client->clientProfileId ==
                                                                           option.clientProfileId);
            entry->setObjectName(QStringLiteral("desktop-project-client-option-") + option.clientProfileId);
            entry->setMinimumWidth(280);
            entry->setOnPressed([this, option] { chooseClient(option); });
            entries.append(entry);
        }
    }
    m_clientMenu->setItems(entries);
}

void DesktopProjectEstablishPage::chooseClient(const DesktopProjectClientOption &option)
{
    if (!m_controller || m_controller->isSubmitting()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, m_client ? m_client->clientProfileId : QString(),
                                                option.clientProfileId);
    m_client = option;
    m_fieldErrors = m_fieldErrors.without(DesktopProjectEstablishField::client);
    refresh();
}

void DesktopProjectEstablishPage::setDate(DateField which, QDate day)
{
    if (!m_controller || m_controller->isSubmitting()) {
        return;
    }
    std::optional<ErpDateTime> &target = dateRef(which);
    const ErpDateTime picked = ErpDateTime::localMidnight(day);
    DesktopWorkspaceEditScope::markValueChanged(
        this, target ? std::optional<QDateTime>(target->value) : std::nullopt,
        std::optional<QDateTime>(picked.value));
    target = picked;
    const DesktopProjectEstablishField errors[3] = {DesktopProjectEstablishField::establishDate,
                                                    DesktopProjectEstablishField::entryDate,
                                                    DesktopProjectEstablishField::exitDate};
    if (which != DateField::contractFinalPayment) {
        m_fieldErrors = m_fieldErrors.without(errors[int(which)]);
    }
    refresh();
}

void DesktopProjectEstablishPage::clearContractFinalPaymentDate()
{
    m_contractFinalPaymentDate.reset();
    refresh();
}

QCoro::Task<void> DesktopProjectEstablishPage::pickDate(DateField which, QPointer<QWidget> anchor)
{
    QPointer<DesktopProjectEstablishPage> self(this);
    const QDate floor(2000, 1, 1);
    auto day = [](const std::optional<ErpDateTime> &value) {
        return value ? std::optional<QDate>(value->value.toLocalTime().date()) : std::nullopt;
    };
    QDate first = floor;
    QString help = QStringLiteral("选择立项日期");
    switch (which) {
    case DateField::establish:
        break;
    case DateField::entry:
        help = QStringLiteral("选择进场时间");
        first = day(m_establishDate).value_or(floor);
        break;
    case DateField::exit:
        help = QStringLiteral("选择撤场时间");
        first = day(m_entryDate).value_or(day(m_establishDate).value_or(floor));
        break;
    case DateField::contractFinalPayment:
        help = QStringLiteral("选择合同尾款时间");
        break;
    }
    DesktopDatePickerOptions options;
    options.firstDate = first;
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = day(dateOf(which)).value_or(first);
    options.anchor = anchor;
    options.helpText = help;
    try {
        const std::optional<QDate> picked = co_await showDesktopDatePicker(this, options);
        if (!self || !picked) {
            co_return;
        }
        setDate(which, *picked);
    } catch (...) {
    }
}

QCoro::Task<void> DesktopProjectEstablishPage::pickProjectManager()
{
    if (!m_controller || m_controller->isSubmitting() || !allowed()) {
        co_return;
    }
    QPointer<DesktopProjectEstablishPage> self(this);
    QPointer<DesktopProjectEstablishController> controller = m_controller;
    const std::optional<SelectableUser> previous = controller->projectManager();
    try {
        // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
        const DesktopUserSelectionControllerFactory factory =
            [controller](std::optional<SelectableUser> initial) -> DesktopUserSelectionController * {
            return controller ? controller->createUserSelectionController(std::move(initial))
                              : new DesktopUserSelectionController(nullptr, std::move(initial));
        };
        QCoro::Task<std::optional<SelectableUser>> selection =
            showDesktopUserSelectionDialog(this, factory, previous);
        const std::optional<SelectableUser> chosen = co_await selection;
        if (!self || !controller || !chosen || controller->isSubmitting() || !allowed()) {
            co_return;
        }
        DesktopWorkspaceEditScope::markValueChanged(this, previous ? previous->userId : QString(),
                                                    chosen->userId);
        controller->selectProjectManager(*chosen);
        m_fieldErrors = m_fieldErrors.without(DesktopProjectEstablishField::projectManager);
        refresh();
    } catch (...) {
    }
}

QCoro::Task<void> DesktopProjectEstablishPage::refreshBaseData()
{
    QPointer<DesktopProjectEstablishController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    try {
        QCoro::Task<void> user = controller->loadCurrentUser();
        QCoro::Task<void> options = controller->loadClientOptions(true);
        co_await std::move(user);
        co_await std::move(options);
    } catch (...) {
    }
}

QCoro::Task<void> DesktopProjectEstablishPage::loadEditData()
{
    QPointer<DesktopProjectEstablishPage> self(this);
    QPointer<DesktopProjectEstablishController> controller = m_controller;
    m_isLoadingEditData = true;
    refresh();
    const QString id =
        m_options.resubmit ? m_options.resubmit->businessId() : m_options.projectId.value_or(QString());
    try {
        DesktopProjectEstablishEditData data = co_await controller->loadForEdit(id);
        if (!self || !controller) {
            co_return;
        }
        const ErpProjectBo &project = data.project;
        if (data.draft) {
            const DesktopProjectEstablishDraft &draft = *data.draft;
            m_client = draft.client;
            m_projectName->setText(draft.projectName);
            m_clientPrincipal->setText(draft.clientPrincipal);
            m_amount->setText(draft.initialProjectAmount);
            m_remark->setText(draft.remark);
            m_establishDate = draft.establishDate ? std::optional<ErpDateTime>(ErpDateTime::localMidnight(
                                                        draft.establishDate->value.toLocalTime().date()))
                                                  : std::nullopt;
            m_entryDate = draft.entryDate;
            m_exitDate = draft.exitDate;
            m_contractFinalPaymentDate = draft.contractFinalPaymentTime;
        } else {
            m_client.reset();
            for (const DesktopProjectClientOption &option : controller->clientOptions()) {
                if (option.clientProfileId == project.clientProfileId) {
                    m_client = option;
                    break;
                }
            }
            if (!m_client) {
                m_client =
                    DesktopProjectClientOption{project.clientProfileId, project.clientName, std::nullopt};
            }
            m_projectName->setText(project.projectName);
            m_clientPrincipal->setText(project.clientPrincipal);
            // An amount or a date the service sent unreadable starts empty, so the form asks for it.
            m_amount->setText(project.amountInputText());
            m_remark->setText(project.remark.value_or(QString()));
            m_establishDate = project.establishDateReadable
                                  ? std::optional<ErpDateTime>(ErpDateTime::localMidnight(
                                        project.establishDate.value.toLocalTime().date()))
                                  : std::nullopt;
            m_entryDate =
                project.entryDateReadable ? std::optional<ErpDateTime>(project.entryDate) : std::nullopt;
            m_exitDate = project.exitDate;
            m_contractFinalPaymentDate = project.contractFinalPaymentTime;
        }
        m_projectManager->setText(project.projectManagerName);
        m_attachments->setRows(data.attachments);
        m_editData = std::move(data);
        m_isLoadingEditData = false;
        refresh();
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_isLoadingEditData = false;
        m_formError = failureListText(std::current_exception());
        refresh();
    }
}

void DesktopProjectEstablishPage::addPickedFiles(const QList<DesktopPickedLocalFile> &files)
{
    if (files.isEmpty()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    m_formError = m_attachments->add(files);
    m_formSuccess.reset();
    m_fieldErrors = m_fieldErrors.without(DesktopProjectEstablishField::attachment);
    refresh();
}

QCoro::Task<void> DesktopProjectEstablishPage::browseAttachments()
{
    if (m_attachments->isFull()) {
        m_formError = m_attachments->fullMessage();
        refresh();
        co_return;
    }
    QPointer<DesktopProjectEstablishPage> self(this);
    try {
        const QList<DesktopPickedLocalFile> files = co_await m_filePicker.pickFiles();
        if (!self) {
            co_return;
        }
        addPickedFiles(files);
    } catch (const DesktopFilePickerException &) {
        if (self) {
            m_formError = DesktopFilePickerException::noLocalPathText;
            refresh();
        }
    } catch (...) {
        if (self) {
            m_formError = QStringLiteral("打开系统文件选择器失败，请重试");
            refresh();
        }
    }
}

void DesktopProjectEstablishPage::retryAttachment(const QString &id)
{
    m_attachments->retry(id);
}

void DesktopProjectEstablishPage::removeAttachment(const QString &id)
{
    m_attachments->remove(id);
}

DesktopProjectEstablishDraft DesktopProjectEstablishPage::draft() const
{
    DesktopProjectEstablishDraft draft;
    draft.projectName = m_projectName->text();
    draft.client = m_client;
    draft.clientPrincipal = m_clientPrincipal->text();
    draft.establishDate = m_establishDate;
    draft.entryDate = m_entryDate;
    draft.exitDate = m_exitDate;
    draft.contractFinalPaymentTime = m_contractFinalPaymentDate;
    draft.initialProjectAmount = m_amount->text();
    draft.remark = m_remark->text();
    return draft;
}

void DesktopProjectEstablishPage::requestSubmit()
{
    QCoro::Task<void> submit = submitForm();
    Q_UNUSED(submit);
}

namespace {

QCoro::Task<void> saveForResubmission(QPointer<DesktopProjectEstablishController> controller,
                                      DesktopProjectEstablishDraft draft,
                                      QList<DesktopProjectAttachment> rows,
                                      DesktopProjectEstablishController::AttachmentRowsChanged prepared,
                                      DesktopProjectEstablishEditData editData)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const DesktopProjectEstablishSubmitResult result = co_await controller->update(
        std::move(draft), std::move(rows), std::move(prepared), std::move(editData));
    if (!result.success) {
        // The save's own refusal reaches the user with its text, as a service's refusal does.
        AppError refusal;
        refusal.type = AppErrorType::business;
        refusal.message = result.message.value_or(QStringLiteral("保存项目立项失败"));
        throw refusal;
    }
}

} // namespace

QCoro::Task<void> DesktopProjectEstablishPage::submitForm()
{
    if (!m_controller) {
        co_return;
    }
    if (!allowed()) {
        m_formError = isCreateMode() && !m_options.projectId ? QStringLiteral("当前无新增项目权限")
                                                             : QStringLiteral("当前无修改项目权限");
        refresh();
        co_return;
    }
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    if (!isCreateMode()) {
        if (m_isLoadingEditData) {
            m_formError = QStringLiteral("正在加载原项目数据，请稍候");
            refresh();
            co_return;
        }
        if (!m_editData) {
            m_formError = QStringLiteral("原项目数据加载失败，请刷新后重试");
            refresh();
            co_return;
        }
    }
    QPointer<DesktopProjectEstablishPage> self(this);
    QPointer<DesktopProjectEstablishController> controller = m_controller;
    const DesktopProjectEstablishDraft values = draft();
    const QList<DesktopProjectAttachment> rows = m_attachments->rows();
    QPointer<AttachmentListModel> attachments = m_attachments;
    auto prepared = [self, attachments](const QList<DesktopProjectAttachment> &reported) {
        if (self && attachments) {
            attachments->setRows(reported);
            self->refresh();
        }
    };
    DesktopProjectEstablishSubmitResult result;
    bool resubmitted = false;
    try {
        if (isCreateMode()) {
            result = co_await controller->submit(values, rows, prepared);
        } else if (!isResubmitMode()) {
            result = co_await controller->update(values, rows, prepared, *m_editData);
        } else if (const DesktopProjectEstablishValidation checked = controller->validate(values, rows, true);
                   !checked.isValid()) {
            // Refused by the form's own checks: the fields say why and the task is left as it is.
            result = DesktopProjectEstablishSubmitResult::invalid(checked);
        } else {
            const std::shared_ptr<DesktopFormResubmission> resubmit = m_options.resubmit;
            const DesktopProjectEstablishEditData editData = *m_editData;
            auto snapshot = [values, rows] {
                Json snapshotJson = Json::object();
                snapshotJson["body"] = values.resubmitSnapshot();
                Json ids = Json::array();
                for (const DesktopProjectAttachment &row : rows) {
                    ids.push_back(row.ossId ? Json(JsonText::toStd(*row.ossId)) : Json());
                }
                snapshotJson["attachments"] = ids;
                return snapshotJson;
            };
            auto save = [controller, values, rows, prepared, editData] {
                return saveForResubmission(controller, values, rows, prepared, editData);
            };
            resubmitted = co_await resubmit->submit(snapshot, m_options.canSubmit, save);
        }
    } catch (...) {
        result = DesktopProjectEstablishSubmitResult::failed(failureListText(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    if (isResubmitMode() && !result.validation) {
        m_fieldErrors = DesktopProjectEstablishValidation();
        m_formError = resubmitted ? std::nullopt : m_options.resubmit->failureMessage();
        m_formSuccess =
            resubmitted ? std::optional<QString>(QStringLiteral("项目立项已重新提交")) : std::nullopt;
    } else {
        m_fieldErrors = result.validation.value_or(DesktopProjectEstablishValidation());
        m_formError = result.message;
        m_formSuccess = result.success
                            ? std::optional<QString>(isCreateMode() ? QStringLiteral("项目立项已提交")
                                                                    : QStringLiteral("项目立项已更新"))
                            : std::nullopt;
    }
    refresh();
    if (result.success || resubmitted) {
        DesktopWorkspaceEditScope::markSaved(this);
        if (m_options.onSubmitted) {
            m_options.onSubmitted();
        }
    }
}

QCoro::Task<bool> showDesktopProjectEstablishDialog(QWidget *context, std::function<bool()> canSubmit,
                                                    DesktopProjectEstablishController *controller,
                                                    std::optional<QString> projectId)
{
    QPointer<DesktopProjectEstablishController> used = controller;
    const bool owned = !controller;
    if (owned) {
        used = new DesktopProjectEstablishController();
    }
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = projectId ? QStringLiteral("放弃修改项目？") : QStringLiteral("放弃新增项目？");
    spec.isSubmitting = [used] { return used && used->isSubmitting(); };
    spec.buildPage = [used, canSubmit, projectId](QWidget *, std::function<void()> onCancel,
                                                  std::function<void()> onSubmitted) -> QWidget * {
        DesktopProjectEstablishPageOptions options;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        options.projectId = projectId;
        options.asDialog = true;
        options.canSubmit = canSubmit;
        options.controller = used;
        return new DesktopProjectEstablishPage(std::move(options));
    };
    bool saved = false;
    std::exception_ptr failure;
    try {
        saved = co_await showDesktopBusinessFormDialog(context, std::move(spec));
    } catch (...) {
        failure = std::current_exception();
    }
    if (owned && used) {
        used->dispose();
        used->deleteLater();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return saved;
}

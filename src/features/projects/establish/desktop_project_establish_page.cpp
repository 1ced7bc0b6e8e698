/*
 * Builds the project form, as a dialog or a tab, and runs its loading and saving. The draft in
 * m_values is the one source for the inputs: handlers write it through change(), and the bindings
 * set up in bind() read it back, with the controller's state and the notices, at each
 * m_binding.update(). A change of the controller triggers such an update. Submitting goes from
 * requestSubmit through submitDesktopFormPage to save(), which calls the controller. Coroutines
 * hold the page and controller by QPointer and test them after an await, since the form can close
 * meanwhile.
 */
#include "features/projects/establish/desktop_project_establish_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "features/user_picker/desktop_user_selection_controller.h"
#include "features/user_picker/desktop_user_selection_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_chooser.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

namespace {

// These two values identify the kind radios. buildForm compares a choice with them and bind() sets
// them, so both sides have to use the same constants.
const QString customerKind = QStringLiteral("customer");
const QString peerKind = QStringLiteral("peer");
// The key under which the attachment list is registered with m_files. Adding, browsing and
// removing find the list by it.
const QString attachmentsName = QStringLiteral("attachments");

// The form's own look in the dialog and on the tab: labels beside their controls where there is room,
// grey section titles over two columns from 600 pixels up.
DesktopFormLook projectFormLook()
{
    DesktopFormLook look;
    look.section.quietTitle = true;
    look.section.insets = QMargins();
    look.section.headerGap = 12;
    look.section.grid = DesktopFormGridOptions{600, 2, 16, 18};
    return look;
}

// A control with a button at its end, as one control of a field.
QWidget *withButton(QWidget *control, QWidget *button)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 1);
    // A stored project has no pick button; the box then holds the control alone.
    if (button) {
        layout->addWidget(button);
    }
    return box;
}

QString clientLabel(const DesktopProjectClientOption &option)
{
    // An option with a short name shows it on a second line. A blank short name is trimmed away,
    // so it leaves no empty line below the client's name.
    const QString shortName = option.customerShortName.value_or(QString()).trimmed();
    return shortName.isEmpty() ? option.clientName : option.clientName + QLatin1Char('\n') + shortName;
}

} // namespace

// filesSpec() reads m_options, so the options have to be initialised before m_files. It also runs
// before the controller and the attachment list exist, which is why it only stores functions that
// use the page later. The condition given to m_binding ties the bindings to an existing
// controller.
DesktopProjectEstablishPage::DesktopProjectEstablishPage(DesktopProjectEstablishPageOptions options,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_files(filesSpec())
    , m_binding(this, [this] { return m_controller != nullptr; })
    , m_values(m_binding)
    , m_layout(m_options.asDialog, projectFormLook())
{
    setObjectName(QStringLiteral("desktop-project-establish-page"));
    m_controller = m_options.controller;
    // Without a controller in the options the page makes its own and has to dispose of it. One
    // that is passed in stays with the caller.
    if (!m_controller) {
        m_controller = new DesktopProjectEstablishController();
        m_ownsController = true;
    }
    if (m_options.resubmit) {
        // The busy state of a tab also reads the resubmission, so its changes have to refresh the
        // page too.
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    }
    // The list takes its uploader from the controller, so it can only be made once the controller
    // is settled.
    m_attachments =
        new AttachmentListModel(m_controller->attachmentUploader(), AttachmentListModel::defaultLimit, this);
    m_files.add(attachmentsName, m_attachments);
    DesktopProjectEstablishDraft values;
    // A new project starts with today as its establishment. For a stored one this is only a first
    // value, which loadEditData replaces.
    values.establishDate = ErpDateTime::localMidnight(QDate::currentDate());
    m_values.load(std::move(values));
    // The order counts: bind() refers to the controls that build() creates, and the signal is
    // connected before the loads start, so that none of their changes is missed.
    build();
    bind();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectEstablishPage::onControllerChanged);
    // The loads run on without being awaited. The controller offers the error texts of the client
    // list and the current user, and showFieldErrors puts them under their fields; loadEditData
    // turns its failure into a notice itself.
    ignoringFailure(m_controller->loadClientOptions());
    // The signed-in user is only the default manager of a new project. A stored project shows the
    // manager of its record, so the user is not read for it.
    if (isCreateMode()) {
        ignoringFailure(m_controller->loadCurrentUser());
    } else {
        ignoringFailure(loadEditData());
    }
    // Shows the first state now, without waiting for a load to report a change.
    onControllerChanged();
}

DesktopProjectEstablishPage::~DesktopProjectEstablishPage()
{
    if (m_controller) {
        // The signal is cut before the controller is disposed of, so that a change raised by that
        // does not call into a page being destroyed. deleteLater leaves the deletion to the event
        // loop, and a controller call still on the stack can return first.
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

DesktopFormMode DesktopProjectEstablishPage::mode() const
{
    return desktopFormMode(m_options.resubmit, m_options.projectId);
}

const QList<DesktopProjectAttachment> &DesktopProjectEstablishPage::attachments() const
{
    return m_attachments->rows();
}

bool DesktopProjectEstablishPage::allowed() const
{
    // A page without a canSubmit function is allowed. The function is asked again at every call,
    // so a right that changes while the form is open takes effect.
    return !m_options.canSubmit || m_options.canSubmit();
}

std::optional<QString> DesktopProjectEstablishPage::fieldError(DesktopProjectEstablishField which) const
{
    return m_fieldErrors.messageOf(which);
}

// Names the draft member behind a date field, so that dateOf and setDate share one mapping. The
// contract's final payment leaves the switch and is answered by the last return.
std::optional<ErpDateTime> DesktopProjectEstablishDraft::*
DesktopProjectEstablishPage::dateMember(DateField which)
{
    switch (which) {
    case DateField::establish:
        return &DesktopProjectEstablishDraft::establishDate;
    case DateField::entry:
        return &DesktopProjectEstablishDraft::entryDate;
    case DateField::exit:
        return &DesktopProjectEstablishDraft::exitDate;
    case DateField::contractFinalPayment:
        break;
    }
    return &DesktopProjectEstablishDraft::contractFinalPaymentTime;
}

const std::optional<ErpDateTime> &DesktopProjectEstablishPage::dateOf(DateField which) const
{
    return (*m_values).*dateMember(which);
}

// Applies a step to a copy of the draft and loads the copy back. It does not refresh the controls:
// callers whose change shows elsewhere call m_binding.update() afterwards, and typing leaves it
// out on purpose.
void DesktopProjectEstablishPage::change(const std::function<void(DesktopProjectEstablishDraft &)> &step)
{
    DesktopProjectEstablishDraft values = *m_values;
    step(values);
    m_values.load(std::move(values));
}

// The local day is shown, in line with the local midnights that setDate stores. No date gives an
// empty text.
QString DesktopProjectEstablishPage::dateText(const std::optional<ErpDateTime> &value)
{
    return value ? value->value.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QWidget *DesktopProjectEstablishPage::buildForm()
{
    using Key = DesktopProjectEstablishField;
    const QString prefix = QStringLiteral("desktop-project-");
    // Typing takes the field's own error away and touches no other control: rebuilding the form
    // between two key presses lost the characters typed meanwhile.
    const auto text = [this, &prefix](const QString &name, const QString &label, const QString &hint,
                                      bool required, std::optional<Key> key,
                                      QString DesktopProjectEstablishDraft::*member, int lines = 1) {
        // This handler outlives buildForm, so the key and the member are captured by value. The
        // reference to prefix belongs to the outer lambda, which is called only while buildForm
        // runs.
        std::function<void(const QString &)> edited = [this, key, member](const QString &typed) {
            // Kept without an update: typing touches no other control, and the frame keeps a notice
            // of its own.
            change([member, &typed](DesktopProjectEstablishDraft &values) { values.*member = typed; });
            if (key) {
                clearFieldError(*key);
            }
        };
        Field<DesktopTextInput> made =
            m_layout.text(prefix + name, label, hint, required, std::move(edited), lines, lines > 1);
        // A field without a key, such as the remark, has no error of its own to show or clear.
        if (key) {
            m_errorFields.bind(*key, made.field, made.control);
        }
        return made;
    };
    m_projectName = text(QStringLiteral("name"), QStringLiteral("项目名称"), QStringLiteral("请输入项目名称"),
                         true, Key::projectName, &DesktopProjectEstablishDraft::projectName);
    QList<QWidget *> basics{m_projectName.field};
    // Without this choice m_companyKind stays empty, which bind() tests before it uses the radios.
    // They start as customer, and the binding then follows the controller's kind.
    if (m_controller->offersCompanyKind()) {
        auto *kinds = new DesktopOptionRadios(
            {{customerKind, QStringLiteral("客户")}, {peerKind, QStringLiteral("同行")}}, customerKind);
        kinds->setObjectName(prefix + QStringLiteral("kind"));
        kinds->setOnChanged([this](const QString &value) { chooseCompanyKind(value == peerKind); });
        m_companyKind = {kinds, m_layout.field(QStringLiteral("立项类型"), kinds, false)};
        basics.append(m_companyKind.field);
    }

    DesktopOptionSelectTexts clientTexts;
    clientTexts.placeholder = QStringLiteral("请选择客户");
    clientTexts.loading = QStringLiteral("正在加载客户");
    // An empty list stays tappable: a tap reads a failed list again.
    clientTexts.empty.reset();
    // Options are identified by their clientProfileId, so a stored client is recognised even if
    // its name in the list differs from the record's.
    m_clientSelect = m_layout.select<DesktopProjectClientOption>(
        this, prefix + QStringLiteral("client"), QStringLiteral("客户名称"), true, &clientLabel,
        [](const DesktopProjectClientOption &option) { return option.clientProfileId; },
        [this](const DesktopProjectClientOption &option) { chooseClient(option); }, std::move(clientTexts));
    // The closed control uses displayLabel, while the entries of the open list use clientLabel
    // with its possible second line.
    m_clientSelect.control->setChosenLabel(
        [](const DesktopProjectClientOption &option) { return option.displayLabel(); });
    m_clientSelect.control->setEntryMinimumWidth(280);
    m_clientSelect.control->setOnEmpty([this] { answerEmptyClients(); });
    m_errorFields.bind(Key::client, m_clientSelect.field, m_clientSelect.control->input());
    basics.append(m_clientSelect.field);

    m_clientPrincipal = text(QStringLiteral("client-principal"), QStringLiteral("客户负责人"),
                             QStringLiteral("请输入客户负责人"), true, Key::clientPrincipal,
                             &DesktopProjectEstablishDraft::clientPrincipal);
    basics.append(m_clientPrincipal.field);

    // The manager is picked, never typed; a stored project keeps its own.
    m_projectManager.control = desktopFormTextInput(prefix + QStringLiteral("manager-input"),
                                                    QStringLiteral("请选择项目负责人"), {});
    m_projectManager.control->setReadOnly(true);
    m_projectManager.control->setEnabled(false);
    // The button exists only for a new project. In the other modes m_pickManager is null, which
    // withButton accepts and bind() tests.
    if (isCreateMode()) {
        m_pickManager = new DesktopButton(QStringLiteral("选择"), DesktopButton::Variant::Outlined);
        m_pickManager->setObjectName(prefix + QStringLiteral("manager-pick"));
        m_pickManager->setOnPressed([this] { ignoringFailure(pickProjectManager()); });
    }
    m_projectManager.field = m_layout.field(QStringLiteral("项目负责人"),
                                            withButton(m_projectManager.control, m_pickManager), true);
    // The error is tied to the pick button because the input itself is disabled.
    m_errorFields.bind(Key::projectManager, m_projectManager.field, m_pickManager);
    basics.append(m_projectManager.field);

    QList<QWidget *> times;
    // The labels, the names and the keys follow the order of DateField, as i is cast to it. For i
    // = 2 that gives 撤场时间, exit-date and Key::exitDate. A new date has to be put at the same place
    // in each list.
    const QStringList dateLabels = {QStringLiteral("立项日期"), QStringLiteral("进场时间"),
                                    QStringLiteral("撤场时间"), QStringLiteral("合同尾款时间")};
    const QStringList dateNames = {QStringLiteral("establish-date"), QStringLiteral("entry-date"),
                                   QStringLiteral("exit-date"), QStringLiteral("final-payment-date")};
    const Key dateKeys[3] = {Key::establishDate, Key::entryDate, Key::exitDate};
    for (int i = 0; i < 4; ++i) {
        const DateField which = DateField(i);
        // The picker options are passed as a function, so their range comes from the draft as it
        // stands when the picker asks and not from the values at build time.
        m_dates[i] = m_layout.datePicker(
            prefix + dateNames.at(i), dateLabels.at(i), i < 3,
            [this, which]() -> std::optional<DesktopDatePickerOptions> { return datePickerOptions(which); },
            [this, which](const QDate &day) { setDate(which, day); });
        // Only the first three dates have an error key. dateKeys has three entries, so i = 3 must
        // not index it.
        if (i < 3) {
            m_errorFields.bind(dateKeys[i], m_dates[i].field, m_dates[i].control);
        }
        times.append(m_dates[i].field);
    }
    // The contract's final payment may stay open.
    m_dates[3].control->setOnClear([this] { clearContractFinalPaymentDate(); });

    m_amount = text(QStringLiteral("amount"), QStringLiteral("初始立项金额"), QStringLiteral("请输入金额"),
                    true, Key::initialProjectAmount, &DesktopProjectEstablishDraft::initialProjectAmount);
    times.append(m_amount.field);
    m_queue = m_layout.attachments(
        prefix + QStringLiteral("attachments"), QStringLiteral("附件"), true, m_attachments,
        [this] { browseAttachments(); },
        QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB"));
    m_errorFields.bind(Key::attachment, m_queue.field);
    times.append(m_queue.field);
    m_remark = text(QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注（选填）"),
                    false, std::nullopt, &DesktopProjectEstablishDraft::remark, 2);
    times.append(m_remark.field);

    return DesktopFormLayout::column(QStringLiteral("desktop-project-establish-form"),
                                     {m_layout.section(QStringLiteral("项目基础信息"), basics),
                                      m_layout.section(QStringLiteral("时间、附件与备注"), times)},
                                     16);
}

void DesktopProjectEstablishPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-project-establish"));
    // The names the shell and the tests have always found the parts by.
    spec.names.actionBar = QStringLiteral("desktop-project-action-bar");
    spec.names.errorNotice = QStringLiteral("desktop-project-form-error");
    spec.names.successNotice = QStringLiteral("desktop-project-form-success");
    spec.form = buildForm();
    spec.noticeGap = 16;
    spec.columnSpacing = 0;
    spec.onSubmit = [this] { requestSubmit(); };
    // The close button of the tab uses this same function, so it is set before the header buttons
    // are made and before the spec is moved into the frame.
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    const QString title = isCreateMode() ? QStringLiteral("新增项目") : QStringLiteral("修改项目");
    if (m_options.asDialog) {
        spec.dialogTitle = m_options.projectId ? QStringLiteral("修改项目") : QStringLiteral("新增项目");
        spec.dialogWidth = 720;
    } else {
        // Only a tab has these buttons. In a dialog m_headerButtons stays empty, and bind() tests
        // for that before it switches them.
        m_headerButtons = DesktopFormHeaderButtons::make(
            QStringLiteral("desktop-project"), QStringLiteral("关闭项目立项"),
            [this] { ignoringFailure(refreshBaseData()); }, spec.onCancel);
        spec.headerTitle = title;
        spec.headerActions = {m_headerButtons.refresh, m_headerButtons.close};
        spec.submitLabel = desktopFormModeTexts(mode(), QStringLiteral("项目立项")).submitLabel;
        spec.tabPanelPadding = QMargins(16, 16, 16, 16);
    }
    // The form, handlers and header must all be in the spec by now, because it is moved away here.
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

DesktopModalDialog *DesktopProjectEstablishPage::dialogFrame() const
{
    return m_frame->dialog();
}

void DesktopProjectEstablishPage::onControllerChanged()
{
    m_binding.update();
}

void DesktopProjectEstablishPage::showFieldErrors()
{
    const QPointer<DesktopProjectEstablishController> controller = m_controller;
    m_errorFields.show(m_fieldErrors,
                       [controller](DesktopProjectEstablishField key) -> std::optional<QString> {
                           // A list or a user that could not be read says so under its field until the user
                           // picks.
                           if (controller && key == DesktopProjectEstablishField::client) {
                               return controller->clientOptionsError();
                           }
                           if (controller && key == DesktopProjectEstablishField::projectManager) {
                               return controller->currentUserError();
                           }
                           return std::nullopt;
                       });
}

void DesktopProjectEstablishPage::clearFieldError(DesktopProjectEstablishField key)
{
    // Nothing is redrawn unless the field had an error, so ordinary typing leaves the form alone.
    if (m_fieldErrors.messageOf(key)) {
        m_fieldErrors = m_fieldErrors.without(key);
        showFieldErrors();
    }
}

void DesktopProjectEstablishPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    // The readers below use the controller without a test of their own. They rely on the condition
    // given to m_binding in the constructor.
    const auto controller = [this]() -> const DesktopProjectEstablishController & { return *m_controller; };
    const auto submitting = [controller] { return controller().isSubmitting(); };

    // The notices are the page's own and are told again at every update: a notice the frame showed
    // meanwhile of its own (no clients to offer) gives way to them. The frame keeps a notice it shows
    // already.
    binding.beforeEachUpdate([this] { m_frame->setNotices(m_formError, m_formSuccess); });
    // The tuple holds each source that showFieldErrors draws on: the refused fields and the two
    // load errors of the controller.
    binding.show(
        [this, controller] {
            return std::tuple(m_fieldErrors, controller().clientOptionsError(),
                              controller().currentUserError());
        },
        [this](const auto &) { showFieldErrors(); });

    const auto peer = [controller] { return controller().isPeerCompany(); };
    if (m_companyKind.control) {
        DesktopOptionRadios *kinds = m_companyKind.control;
        binding.show(peer, [kinds](bool shown) { kinds->setValue(shown ? peerKind : customerKind); });
        binding.show(submitting, [kinds](bool busy) { kinds->setEnabled(!busy); });
    }
    // The same select serves both kinds, so only its label changes; the options come from the
    // controller for the kind in force.
    binding.show(peer, [this](bool shown) {
        m_clientSelect.field->setLabel(shown ? QStringLiteral("同行名称") : QStringLiteral("客户名称"));
    });
    // The select depends on four things at once: the options, the chosen client, a running save
    // and a running load. They are read together so that it never shows a mixture of old and new
    // state.
    binding.value(m_clientSelect.control, [this, controller, submitting] {
        return std::tuple(controller().clientOptions(), m_values->client, submitting(),
                          controller().isLoadingClientOptions());
    });
    // A new project's manager is the controller's; a stored one keeps its own.
    binding.value(m_projectManager.control, [this, controller] {
        if (isCreateMode()) {
            return controller().projectManagerName();
        }
        // Empty until loadEditData has stored the record.
        return m_editData ? m_editData->project.projectManagerName : QString();
    });

    binding.show(submitting, [this](bool busy) {
        // The manager's input is missing from this list because it is disabled for good. The
        // client select learns of the save through its own binding above.
        for (DesktopTextInput *input :
             {m_projectName.control, m_clientPrincipal.control, m_amount.control, m_remark.control}) {
            input->setEnabled(!busy);
        }
        for (const Field<DesktopDateInput> &date : m_dates) {
            date.control->setChoiceEnabled(!busy);
        }
        m_queue.control->setQueueEnabled(!busy);
        if (m_headerButtons.refresh) {
            m_headerButtons.setActive(!busy);
        }
    });
    if (m_pickManager) {
        // Picking needs both: no save under way and the right to submit. pickProjectManager tests
        // the same again when it starts.
        binding.show([this, submitting] { return !submitting() && allowed(); },
                     [this](bool active) { m_pickManager->setActive(active); });
    }
    for (int i = 0; i < 4; ++i) {
        binding.value(m_dates[i].control, [this, i] { return dateText(dateOf(DateField(i))); });
    }
    for (const auto &[input, member] :
         {std::pair(m_projectName.control, &DesktopProjectEstablishDraft::projectName),
          std::pair(m_clientPrincipal.control, &DesktopProjectEstablishDraft::clientPrincipal),
          std::pair(m_amount.control, &DesktopProjectEstablishDraft::initialProjectAmount),
          std::pair(m_remark.control, &DesktopProjectEstablishDraft::remark)}) {
        // The capture gives the lambda a variable of its own, since some compilers refuse to
        // capture a structured binding directly.
        binding.value(input, [this, member = member] { return (*m_values).*member; });
    }

    binding.show(
        [this, controller] {
            const bool saving = controller().isSubmitting();
            // On a tab a running resubmission counts as well, so the frame can stay busy when the
            // controller itself is not saving. In a dialog only the controller decides.
            return m_options.asDialog ? saving
                                      : saving || (m_options.resubmit && m_options.resubmit->isBusy());
        },
        [this](bool busy) { m_frame->setBusy(busy, true, false); });
}

void DesktopProjectEstablishPage::answerEmptyClients()
{
    if (!m_controller) {
        return;
    }
    // An empty list has two causes. After a failed load the tap forces a new one; after a
    // successful load there is nothing to choose. That second notice goes to the frame and not
    // into m_formError, so the next update takes it away.
    if (m_controller->clientOptionsError()) {
        ignoringFailure(m_controller->loadClientOptions(true));
        return;
    }
    m_frame->setErrorNotice(QStringLiteral("暂无可选客户"));
}

void DesktopProjectEstablishPage::chooseCompanyKind(bool peer)
{
    // Choosing the kind already in force must not drop the chosen client. A refused choice still
    // ends in an update, so the radios' binding reads the controller's kind again.
    if (!m_controller || m_controller->isSubmitting() || m_controller->isPeerCompany() == peer) {
        m_binding.update();
        return;
    }
    // A client belongs to one kind, so it is dropped when the kind changes. This comes before
    // changeCompanyKind, because a change the controller reports from there would otherwise show
    // the old client with the new kind.
    change([](DesktopProjectEstablishDraft &values) { values.client.reset(); });
    DesktopWorkspaceEditScope::markChanged(this);
    m_controller->changeCompanyKind(peer);
    m_binding.update();
}

void DesktopProjectEstablishPage::chooseClient(const DesktopProjectClientOption &option)
{
    if (!m_controller || m_controller->isSubmitting()) {
        return;
    }
    // The old and the new id are compared while the draft still holds the old client; after
    // change() both would be the same. No client counts as an empty id.
    DesktopWorkspaceEditScope::markValueChanged(
        this, m_values->client ? m_values->client->clientProfileId : QString(), option.clientProfileId);
    change([&option](DesktopProjectEstablishDraft &values) { values.client = option; });
    // The error is only taken out of the state here; the update that follows redraws the fields.
    m_fieldErrors = m_fieldErrors.without(DesktopProjectEstablishField::client);
    m_binding.update();
}

void DesktopProjectEstablishPage::setDate(DateField which, QDate day)
{
    if (!m_controller || m_controller->isSubmitting()) {
        return;
    }
    // This refers into the draft itself, so the old date has to be read before change() replaces
    // the draft below.
    const std::optional<ErpDateTime> &target = dateOf(which);
    const ErpDateTime picked = ErpDateTime::localMidnight(day);
    DesktopWorkspaceEditScope::markValueChanged(
        this, target ? std::optional<QDateTime>(target->value) : std::nullopt,
        std::optional<QDateTime>(picked.value));
    change([which, &picked](DesktopProjectEstablishDraft &values) { values.*dateMember(which) = picked; });
    // Indexed by the field's number: establish is 0, entry 1 and exit 2. The final payment would
    // be 3, past the end, and has no error, so it is left out.
    const DesktopProjectEstablishField errors[3] = {DesktopProjectEstablishField::establishDate,
                                                    DesktopProjectEstablishField::entryDate,
                                                    DesktopProjectEstablishField::exitDate};
    if (which != DateField::contractFinalPayment) {
        m_fieldErrors = m_fieldErrors.without(errors[int(which)]);
    }
    m_binding.update();
}

void DesktopProjectEstablishPage::clearContractFinalPaymentDate()
{
    // The final payment has no field error, so only the draft and the display have to follow.
    change([](DesktopProjectEstablishDraft &values) { values.contractFinalPaymentTime.reset(); });
    m_binding.update();
}

DesktopDatePickerOptions DesktopProjectEstablishPage::datePickerOptions(DateField which) const
{
    const QDate floor(2000, 1, 1);
    auto day = [](const std::optional<ErpDateTime> &value) {
        return value ? std::optional<QDate>(value->value.toLocalTime().date()) : std::nullopt;
    };
    QDate first = floor;
    QString help = QStringLiteral("选择立项日期");
    // The first day on offer follows the dates set before it. With an establishment on 2024-05-10
    // and no entry, both entry and exit start at 2024-05-10; once the entry is 2024-06-01, the
    // exit starts there. With neither date set the floor 2000-01-01 applies. The establishment and
    // the final payment depend on no other date.
    switch (which) {
    case DateField::establish:
        break;
    case DateField::entry:
        help = QStringLiteral("选择进场时间");
        first = day(m_values->establishDate).value_or(floor);
        break;
    case DateField::exit:
        help = QStringLiteral("选择撤场时间");
        first = day(m_values->entryDate).value_or(day(m_values->establishDate).value_or(floor));
        break;
    case DateField::contractFinalPayment:
        help = QStringLiteral("选择合同尾款时间");
        break;
    }
    DesktopDatePickerOptions options;
    options.firstDate = first;
    options.lastDate = QDate(2100, 1, 1);
    // The picker opens at the stored day, or at the first day on offer when the field is empty.
    options.initialDate = day(dateOf(which)).value_or(first);
    options.helpText = help;
    return options;
}

QCoro::Task<void> DesktopProjectEstablishPage::pickProjectManager()
{
    if (!m_controller || m_controller->isSubmitting() || !allowed()) {
        co_return;
    }
    // The page and the controller can both go while the chooser is open, so each is watched by a
    // pointer that turns null.
    QPointer<DesktopProjectEstablishPage> self(this);
    QPointer<DesktopProjectEstablishController> controller = m_controller;
    // Kept from before the dialog: it is the initial selection and later the value the new pick is
    // compared with.
    const std::optional<SelectableUser> previous = controller->projectManager();
    try {
        // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
        const DesktopUserSelectionControllerFactory factory =
            [controller](std::optional<SelectableUser> initial) -> DesktopUserSelectionController * {
            return controller ? controller->createUserSelectionController(std::move(initial))
                              : new DesktopUserSelectionController(nullptr, std::move(initial));
        };
        // The user chooser reads its own options: the step opens it at once.
        DesktopFormChooser<SelectableUser> chooser;
        chooser.page = this;
        chooser.available = [controller] { return !controller.isNull(); };
        chooser.choose = [this, factory, previous](QList<SelectableUser>) {
            return showDesktopUserSelectionDialog(this, factory, previous);
        };
        QCoro::Task<std::optional<SelectableUser>> selection = runDesktopFormChooser(std::move(chooser));
        const std::optional<SelectableUser> chosen = co_await std::move(selection);
        // Everything tested before the dialog is tested again, since a save may have started or
        // the right may have changed while it was open. The page comes first because allowed()
        // reads its options. No choice leaves the manager as it was.
        if (!self || !controller || !chosen || controller->isSubmitting() || !allowed()) {
            co_return;
        }
        DesktopWorkspaceEditScope::markValueChanged(this, previous ? previous->userId : QString(),
                                                    chosen->userId);
        controller->selectProjectManager(*chosen);
        clearFieldError(DesktopProjectEstablishField::projectManager);
        m_binding.update();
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
        // A QCoro task starts running when it is called, so both loads are under way before the
        // first is awaited, and the refresh takes about as long as the slower one. Only the user
        // and the client list are read again; the draft and the stored project are left alone.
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
    // Until this is cleared requestSubmit refuses to save, so the starting values cannot overwrite
    // the stored project.
    m_isLoadingEditData = true;
    m_binding.update();
    // The id comes from the resubmission or from the page's projectId, depending on how the form
    // was opened.
    const QString id = desktopFormBusinessId(m_options.resubmit, m_options.projectId);
    try {
        DesktopProjectEstablishEditData data = co_await controller->loadForEdit(id);
        // The form was closed during the load, so its members must not be touched and the result
        // is dropped.
        if (!self || !controller) {
            co_return;
        }
        // The client list is loaded separately and may not have arrived yet. storedValues then
        // builds the client from the record itself.
        const DesktopProjectEstablishDraft stored =
            DesktopProjectEstablishController::storedValues(data, controller->clientOptions());
        m_values.load(stored);
        m_attachments->setRows(data.attachments);
        // Moved last, because the draft and the rows above are still read from it. A set
        // m_editData also marks the load as successful for requestSubmit.
        m_editData = std::move(data);
        m_isLoadingEditData = false;
        m_binding.update();
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_isLoadingEditData = false;
        // m_editData stays empty after a failure, so a later submit is still refused and cannot
        // save over a project that was never read.
        m_formError = failureListText(std::current_exception());
        m_binding.update();
    }
}

DesktopFormAttachmentsSpec DesktopProjectEstablishPage::filesSpec()
{
    DesktopFormAttachmentsSpec spec;
    spec.page = this;
    // A chooser from the options takes the place of the system's file dialog.
    spec.picker = DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser());
    // The page keeps its notices as its own state, shown as it updates.
    spec.errorNotice = [this](const std::optional<QString> &error) {
        m_formError = error;
        m_binding.update();
    };
    // A new file action makes the success notice and the attachment error out of date. This
    // changes the state only; the display follows at the next update.
    spec.clearNotices = [this] {
        m_formSuccess.reset();
        m_fieldErrors = m_fieldErrors.without(DesktopProjectEstablishField::attachment);
    };
    return spec;
}

void DesktopProjectEstablishPage::addPickedFiles(const QList<DesktopPickedLocalFile> &files)
{
    // Stops here so that a cancelled pick keeps the present notice: the result of addFiles
    // replaces m_formError, and without an error it clears it.
    if (files.isEmpty()) {
        return;
    }
    m_formError = m_files.addFiles(attachmentsName, files);
    m_binding.update();
}

void DesktopProjectEstablishPage::browseAttachments()
{
    ignoringFailure(m_files.browse(attachmentsName));
}

void DesktopProjectEstablishPage::retryAttachment(const QString &id)
{
    m_attachments->retry(id);
}

void DesktopProjectEstablishPage::removeAttachment(const QString &id)
{
    m_files.remove(attachmentsName, id);
}

DesktopProjectEstablishDraft DesktopProjectEstablishPage::draft() const
{
    return *m_values;
}

void DesktopProjectEstablishPage::requestSubmit()
{
    // The mode is read once, so the checks, the texts and the save all work with the same one.
    const DesktopFormMode current = mode();
    DesktopFormSubmit submit;
    submit.mode = current;
    submit.subject = QStringLiteral("项目立项");
    submit.frame = m_frame;
    submit.ready = [this] { return m_controller != nullptr; };
    // The right is checked first, then whether the stored data is still loading, then whether it
    // failed to load. A new project has no stored data, so only the right concerns it.
    submit.refusal = [this]() -> std::optional<QString> {
        if (!allowed()) {
            return isCreateMode() ? QStringLiteral("当前无新增项目权限")
                                  : QStringLiteral("当前无修改项目权限");
        }
        if (!isCreateMode() && m_isLoadingEditData) {
            return QStringLiteral("正在加载原项目数据，请稍候");
        }
        // save() dereferences its editData for an update and a resubmission. This refusal is what
        // ensures that it is set by then.
        if (!isCreateMode() && !m_editData) {
            return QStringLiteral("原项目数据加载失败，请刷新后重试");
        }
        return std::nullopt;
    };
    // The draft, the rows and the stored data are copied when the save starts, so later changes on
    // the page do not alter what is being saved.
    submit.save = [this, current] { return save(this, current, draft(), m_attachments->rows(), m_editData); };
    submit.refresh = [this] { m_binding.update(); };
    // The notices are the page's own: its refresh shows them.
    submit.notices = [this](const std::optional<QString> &error, const std::optional<QString> &success) {
        m_formError = error;
        m_formSuccess = success;
    };
    // The messages are already in m_fieldErrors, set by save(), so only the focus has to move to
    // the first of them.
    submit.fieldsRefused = [this] { m_errorFields.focusFirst(m_fieldErrors); };
    submit.onSubmitted = m_options.onSubmitted;
    submit.onMaybeSaved = m_options.onMaybeSaved;
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

// Saves by the way the mode asks for and reduces each result to one outcome: success, message, and
// whether the fields were refused. The values come in as copies because the coroutine can outlive
// the call. The page is reached through self, which is tested after each await; the first lines
// use it untested, as nothing has suspended yet.
QCoro::Task<DesktopFormSaveOutcome>
DesktopProjectEstablishPage::save(QPointer<DesktopProjectEstablishPage> self, DesktopFormMode mode,
                                  DesktopProjectEstablishDraft values, QList<DesktopProjectAttachment> rows,
                                  std::optional<DesktopProjectEstablishEditData> editData)
{
    QPointer<DesktopProjectEstablishController> controller = self->m_controller;
    QPointer<AttachmentListModel> attachments = self->m_attachments;
    // The controller reports the rows while it saves, and they are written back so that the list
    // shows their present state. The page or the list may be gone by then, so both are tested.
    auto prepared = [self, attachments](const QList<DesktopProjectAttachment> &reported) {
        if (self && attachments) {
            attachments->setRows(reported);
            self->m_binding.update();
        }
    };
    if (mode == DesktopFormMode::resubmit) {
        // Refused by the form's own checks: the fields say why and the task is left as it is.
        if (const DesktopProjectEstablishValidation checked = controller->validate(values, rows, true);
            !checked.isValid()) {
            self->m_fieldErrors = checked;
            co_return DesktopFormSaveOutcome{false, QString(), true};
        }
        // The snapshot is taken from the same values and rows that are saved, so both describe one
        // state of the form.
        DesktopFormResubmission::Snapshot snapshot =
            desktopFormResubmitSnapshot(values.resubmitSnapshot(), rows, DesktopResubmitRowWithoutId::null);
        const DesktopFormSaveOutcome outcome = co_await resubmitDesktopForm(
            controller, self->m_options.resubmit, self->m_options.canSubmit, std::move(snapshot), values,
            rows, DesktopProjectEstablishController::AttachmentRowsChanged(prepared), *editData);
        if (self) {
            // The form's checks passed above, so no field error remains, whatever became of the
            // resubmission.
            self->m_fieldErrors = DesktopProjectEstablishValidation();
        }
        co_return outcome;
    }
    DesktopProjectEstablishSubmitResult result;
    // The controller reports most refusals as a result, but an exception can still pass through.
    // It is turned into a failed result, so the lines below deal with one shape only.
    try {
        // Apart: a co_await in each arm of a conditional crashed here under gcc 12.
        if (mode == DesktopFormMode::create) {
            result = co_await controller->submit(values, rows, prepared);
        } else {
            result = co_await controller->update(values, rows, prepared, *editData);
        }
    } catch (...) {
        result = DesktopProjectEstablishSubmitResult::failed(failureListText(std::current_exception()));
    }
    if (self) {
        // Only a result with a validation sets field errors. After a success or a general failure
        // the old ones are cleared.
        self->m_fieldErrors = result.validation.value_or(DesktopProjectEstablishValidation());
    }
    // True only when the fields themselves are the reason. A failure that brings just a message
    // gives false, so the message is what the user gets to see.
    const bool fieldsRefused = !result.success && result.validation && !result.validation->isValid();
    co_return DesktopFormSaveOutcome{result.success, result.message.value_or(QString()), fieldsRefused};
}

QCoro::Task<bool> showDesktopProjectEstablishDialog(QWidget *context, std::function<bool()> canSubmit,
                                                    DesktopProjectEstablishController *controller,
                                                    std::optional<QString> projectId)
{
    QPointer<DesktopProjectEstablishController> used = controller;
    // Remembered now, because used is set in either case and no longer tells whose controller it
    // is.
    const bool owned = !controller;
    if (owned) {
        used = new DesktopProjectEstablishController();
    }
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = projectId ? QStringLiteral("放弃修改项目？") : QStringLiteral("放弃新增项目？");
    // The dialog may ask this after the controller is gone; the pointer then answers that nothing
    // is being submitted.
    spec.isSubmitting = [used] { return used && used->isSubmitting(); };
    spec.buildPage = [used, canSubmit, projectId](QWidget *, std::function<void()> onCancel,
                                                  std::function<void()> onSubmitted) -> QWidget * {
        DesktopProjectEstablishPageOptions options;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        options.projectId = projectId;
        options.asDialog = true;
        options.canSubmit = canSubmit;
        // The page always gets a controller here, so it does not make or dispose of one. Disposal
        // stays with this function, which outlasts the page's use of it.
        options.controller = used;
        return new DesktopProjectEstablishPage(std::move(options));
    };
    bool saved = false;
    // A failure is held back so that the cleanup below runs on both paths; it is thrown again
    // afterwards.
    std::exception_ptr failure;
    try {
        saved = co_await showDesktopBusinessFormDialog(context, std::move(spec));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a controller made here is disposed of, and only if it still exists. One from the caller
    // stays usable after the dialog.
    if (owned && used) {
        used->dispose();
        used->deleteLater();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return saved;
}

/*
 * Builds the dialogs of a users or roles page and runs them one at a time. The free functions turn
 * a controller and a record into a dialog spec: a loader makes a draft, the body edits that draft
 * in place, and submit sends it through the controller. The class methods check the record, then
 * pass the spec to open() and run(), which ask mayOpen() before showing it and close the form
 * afterwards. The coroutines hold QPointers and test them again after an await, because the page
 * can be destroyed in between. Drafts travel inside std::any as shared pointers, so body and
 * submit work on the same object.
 */
#include "features/access_control/pages/desktop_system_access_dialogs.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/files/desktop_file_savers.h"
#include "features/access_control/pages/desktop_system_access_fields.h"
#include "features/access_control/pages/desktop_system_import_fields.h"
#include "features/access_control/pages/desktop_system_role_users_dialog.h"
#include "features/system_records/department_scope/desktop_department_scope_dialog.h"
#include "features/system_records/system_access_forms.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>

namespace {

using SystemAccessControllerRef = QPointer<DesktopSystemAccessController>;

QString systemDialogNoun(const SystemAccessControllerRef &controller)
{
    // A missing controller counts as the users kind, as it does in systemEditorDialog() and
    // isUsers(), so a title can still be built after the controller has gone.
    return !controller || controller->kind() == SystemAccessKind::users ? QStringLiteral("用户")
                                                                        : QStringLiteral("角色");
}

// Wraps a ready value in a task, for loaders with nothing to fetch. The loader lambdas stay
// ordinary functions that return this task: the value is a parameter and lives in the coroutine
// frame, whereas a lambda's captures would live in the lambda.
QCoro::Task<std::any> systemDialogValue(std::any value)
{
    co_return value;
}

// Prepares the controller's form and hands out a copy of its editor. An empty id means a new
// record. Each failure leaves as a StateError, so the dialog gets no value unless an editor is
// there.
QCoro::Task<std::any> loadSystemEditor(SystemAccessControllerRef controller, QString id, bool dataScope)
{
    if (!controller) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    QCoro::Task<void> preparing = controller->prepare(std::move(id), dataScope);
    co_await std::move(preparing);
    // The controller may have been destroyed while prepare() was running, so the earlier check no
    // longer holds.
    if (!controller) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    // The form's own error is tested before the editor, so a specific message wins over the
    // general one below.
    if (const std::optional<QString> &error = controller->formError()) {
        throw StateError(*error);
    }
    if (!controller->editor()) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    co_return std::any(*controller->editor());
}

using SystemRolesDraft = std::shared_ptr<QPair<QList<SystemChoice>, QStringList>>;

// Loads the role choices of one user into a draft: first holds every choice offered, second the
// ids ticked now. With roles 1 and 3 selected and 2 not, first has three entries and second is 1,
// 3.
QCoro::Task<std::any> loadSystemUserRoles(DesktopSystemAccessApi api, QString userId)
{
    QCoro::Task<SystemUserRoles> loading = api.userRoles(std::move(userId));
    SystemUserRoles roles = co_await std::move(loading);
    auto draft = std::make_shared<QPair<QList<SystemChoice>, QStringList>>();
    draft->first = roles.roles;
    for (const SystemChoice &choice : roles.roles) {
        if (choice.selected) {
            systemAddUnique(draft->second, choice.id);
        }
    }
    // The any must hold exactly SystemRolesDraft, because the any_cast in the body and in submit
    // matches the stored type and throws on any other.
    co_return std::any(SystemRolesDraft(draft));
}

// A question with its one change: "确定…吗？" in the danger tone, confirmed by the title's words.
DesktopActionDialogSpec systemConfirmation(const QString &title, const QString &message,
                                           std::function<bool()> allowed,
                                           DesktopSystemAccessController::Change run)
{
    DesktopActionDialogSpec spec;
    spec.title = title;
    spec.confirmText = title;
    spec.danger = true;
    spec.width = 480;
    spec.objectName = QStringLiteral("system-confirm-dialog");
    spec.allowed = std::move(allowed);
    // A question has nothing to load. The true is a placeholder value that neither the body nor
    // submit reads.
    spec.loader = [] { return systemDialogValue(std::any(true)); };
    spec.body = [message](std::any &, std::function<void()>) -> QWidget * {
        auto *label = new QLabel(message);
        label->setObjectName(QStringLiteral("system-confirm-message"));
        // The message can carry a record's name, so it is shown as plain text and markup typed
        // into a name is not interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(DesktopThemeFonts::font(14));
        return label;
    };
    spec.submit = [run](std::any) { return run(); };
    return spec;
}

// What a dialog's submit runs once its controller has gone.
QCoro::Task<void> systemCannotSave()
{
    return refusedTask(DesktopSystemAccessController::cannotSave);
}

// Serves three dialogs: create when record is null, edit when it is set, and data scope when
// dataScope is true, whatever the record. Editing with a users controller gives the title "修改用户";
// dataScope replaces the whole title.
DesktopActionDialogSpec systemEditorDialog(SystemAccessControllerRef controller, SystemAccessRecordPtr record,
                                           bool dataScope, std::function<bool()> allowed)
{
    const bool users = !controller || controller->kind() == SystemAccessKind::users;
    DesktopActionDialogSpec spec;
    spec.title =
        dataScope ? QStringLiteral("分配数据权限")
                  : (record ? QStringLiteral("修改") : QStringLiteral("新增")) + systemDialogNoun(controller);
    spec.objectName =
        dataScope ? QStringLiteral("system-scope-dialog")
                  : (users ? QStringLiteral("system-user-dialog") : QStringLiteral("system-role-dialog"));
    spec.allowed = std::move(allowed);
    const QString id = record ? record->id() : QString();
    // The loader is set before the controller check below, so a spec without a controller still
    // loads and ends in the StateError of loadSystemEditor().
    spec.loader = [controller, id, dataScope] { return loadSystemEditor(controller, id, dataScope); };
    if (!controller) {
        return spec;
    }
    const DesktopSystemAccessRepository repository = controller->repository();
    // The body captures a copy of the repository instead of the controller, so building the fields
    // does not depend on the controller still being there.
    spec.body = [repository, dataScope](std::any &value, std::function<void()> changed) -> QWidget * {
        // The pointer form of any_cast gives null on a type mismatch instead of throwing. The
        // variant inside then decides between the user fields and the role fields.
        if (auto *user = std::any_cast<SystemAccessEditor>(&value);
            user && std::holds_alternative<std::shared_ptr<SystemUserEditor>>(*user)) {
            auto editor = std::get<std::shared_ptr<SystemUserEditor>>(*user);
            // A new user has an empty id and must not be taken for the signed-in one, hence the
            // test for empty before the comparison.
            const bool own = !editor->form.id.isEmpty() && editor->form.id == repository.currentUserId();
            const DesktopSystemAccessApi api = repository.api();
            return new DesktopSystemUserFields(editor, own, std::move(changed), [api](QString department) {
                return api.posts(std::move(department));
            });
        }
        auto editor = std::get<std::shared_ptr<SystemRoleEditor>>(std::any_cast<SystemAccessEditor>(value));
        return new DesktopSystemRoleFields(editor, dataScope, std::move(changed));
    };
    // The fields write straight into the shared editor, so the value passed here already holds the
    // latest input. The controller is checked again because submit runs long after the spec was
    // built.
    spec.submit = [controller](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return refusedTask(DesktopSystemAccessController::reloadForm);
        }
        const SystemAccessEditor editor = std::any_cast<SystemAccessEditor>(value);
        // The form type held by the variant selects the save() call: a user form here, a role form
        // below.
        if (const auto *user = std::get_if<std::shared_ptr<SystemUserEditor>>(&editor)) {
            return controller->save((*user)->form);
        }
        return controller->save(std::get<std::shared_ptr<SystemRoleEditor>>(editor)->form);
    };
    return spec;
}

// Needs records without null entries, since each is dereferenced for its id. Three roles give the
// question "确定删除选中的 3 个角色吗？".
DesktopActionDialogSpec systemRemovalDialog(SystemAccessControllerRef controller,
                                            const QList<SystemAccessRecordPtr> &records,
                                            std::function<bool()> allowed)
{
    // The ids are collected now, so what is removed is the selection the question counted, even if
    // the page's selection changes while the dialog is open.
    QStringList ids;
    for (const SystemAccessRecordPtr &record : records) {
        ids << record->id();
    }
    const QString noun = systemDialogNoun(controller);
    return systemConfirmation(
        QStringLiteral("删除") + noun,
        QStringLiteral("确定删除选中的 %1 个%2吗？").arg(records.size()).arg(noun), std::move(allowed),
        [controller, ids] { return controller ? controller->remove(ids) : systemCannotSave(); });
}

DesktopActionDialogSpec systemStatusDialog(SystemAccessControllerRef controller, SystemAccessRecordPtr record,
                                           std::function<bool()> allowed)
{
    // Status "0" is the normal state, so the question offers to disable; any other status offers
    // to enable. The wording is fixed when the dialog is built. The record must not be null, which
    // openStatusChange() ensures.
    const QString verb =
        record->status() == QStringLiteral("0") ? QStringLiteral("停用") : QStringLiteral("启用");
    return systemConfirmation(
        verb + systemDialogNoun(controller),
        QStringLiteral("确定") + verb + QStringLiteral("“") + record->name() + QStringLiteral("”吗？"),
        std::move(allowed),
        [controller, record] { return controller ? controller->status(record) : systemCannotSave(); });
}

// Assigns roles to one user, who must not be null. The loader fetches the choices when the dialog
// runs, and submit sends the ticked ids.
DesktopActionDialogSpec systemUserRolesDialog(SystemAccessControllerRef controller,
                                              SystemAccessRecordPtr user, std::function<bool()> allowed)
{
    DesktopActionDialogSpec spec;
    spec.title = QStringLiteral("为“") + user->name() + QStringLiteral("”分配角色");
    spec.objectName = QStringLiteral("system-user-roles-dialog");
    spec.allowed = std::move(allowed);
    if (!controller) {
        return spec;
    }
    const DesktopSystemAccessApi api = controller->repository().api();
    const QString userId = user->text("userId");
    spec.loader = [api, userId] { return loadSystemUserRoles(api, userId); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        const SystemRolesDraft draft = std::any_cast<SystemRolesDraft>(value);
        // The draft is captured by value as a shared pointer, so the callback writes to the same
        // list that submit reads. The ids are stored before changed() runs, so a listener sees the
        // new selection.
        return createSystemChoiceField(QStringLiteral("角色"), draft->first, draft->second,
                                       [draft, changed](const QStringList &ids) {
                                           draft->second = ids;
                                           changed();
                                       });
    };
    spec.submit = [controller, api, userId](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return systemCannotSave();
        }
        // The ids are copied out of the draft, so a later edit cannot alter a request already
        // under way.
        const QStringList ids = std::any_cast<SystemRolesDraft>(value)->second;
        // mutate() receives a function and not a started task, so the request is not made until
        // the controller calls it.
        return controller->mutate([api, userId, ids] { return api.saveUserRoles(userId, ids); });
    };
    return spec;
}

// Asks for a new password for one user, who must not be null. The body works without a controller,
// but submit is set only when there is one.
DesktopActionDialogSpec systemPasswordDialog(SystemAccessControllerRef controller, SystemAccessRecordPtr user,
                                             std::function<bool()> allowed)
{
    DesktopActionDialogSpec spec;
    spec.title = QStringLiteral("重置“") + user->name() + QStringLiteral("”的密码");
    spec.objectName = QStringLiteral("system-password-dialog");
    spec.allowed = std::move(allowed);
    // The draft lives only as long as the dialog: nothing typed outlives its closing.
    spec.loader = [] { return systemDialogValue(std::any(std::make_shared<QString>())); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        const auto draft = std::any_cast<std::shared_ptr<QString>>(value);
        auto *input = new DesktopTextInput(1);
        input->setObjectName(QStringLiteral("system-password-input"));
        input->setFieldKey(QStringLiteral("system-password-input"));
        input->setObscure(true);
        // The input is also the context object of the connection, so the connection ends with the
        // input and releases its hold on the draft.
        QObject::connect(input, &DesktopTextInput::textEdited, input, [draft, changed](const QString &text) {
            *draft = text;
            changed();
        });
        DesktopFormFieldOptions options;
        options.required = true;
        options.fullWidth = true;
        options.labelWidth = 96;
        return new DesktopFormField(QStringLiteral("新密码"), input, options);
    };
    if (!controller) {
        return spec;
    }
    const DesktopSystemAccessApi api = controller->repository().api();
    const QString userId = user->id();
    spec.submit = [controller, api, userId](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return systemCannotSave();
        }
        // The text is copied here because the request may still need it after the dialog has
        // dropped its draft.
        const QString password = *std::any_cast<std::shared_ptr<QString>>(value);
        return controller->mutate([api, userId, password] { return api.resetPassword(userId, password); });
    };
    return spec;
}

// Builds the import form. The report pointer is shared with runImport(): submit passes it on with
// the upload, and runImport() reads it once the dialog has closed.
DesktopActionDialogSpec systemImportDialog(SystemAccessControllerRef controller,
                                           std::function<bool()> allowed,
                                           DesktopSystemImportFields::Picker pick,
                                           std::function<QCoro::Task<void>()> downloadTemplate,
                                           std::shared_ptr<std::optional<QString>> report)
{
    DesktopActionDialogSpec spec;
    spec.title = QStringLiteral("用户导入");
    spec.confirmText = QStringLiteral("导入");
    spec.objectName = QStringLiteral("system-import-dialog");
    spec.allowed = std::move(allowed);
    spec.loader = [] { return systemDialogValue(std::any(std::make_shared<DesktopSystemImportDraft>())); };
    spec.body = [pick, downloadTemplate](std::any &value, std::function<void()> changed) -> QWidget * {
        auto draft = std::any_cast<std::shared_ptr<DesktopSystemImportDraft>>(value);
        return new DesktopSystemImportFields(draft, std::move(changed), downloadTemplate, pick);
    };
    if (!controller) {
        return spec;
    }
    const DesktopSystemAccessApi api = controller->repository().api();
    spec.submit = [controller, api, report](std::any value) -> QCoro::Task<void> {
        const auto draft = std::any_cast<std::shared_ptr<DesktopSystemImportDraft>>(value);
        // The file is checked before the controller, so a missing choice gets its own message. It
        // also protects the dereference of draft->file below.
        if (!draft->file) {
            return refusedTask(QStringLiteral("请选择一个 Excel 文件"));
        }
        if (!controller) {
            return systemCannotSave();
        }
        const QString path = draft->file->path;
        const bool update = draft->updateSupport;
        // The path and the update flag are captured as plain copies, so the upload does not depend
        // on the draft.
        return controller->mutate(
            [api, path, update, report] { return storeImportReport(api.importUsers(path, update), report); });
    };
    return spec;
}

// Downloads the import template and offers to save it. Nothing is caught here, so a failed
// download or save reaches whoever awaits the task.
QCoro::Task<void> downloadSystemImportTemplate(SystemAccessControllerRef controller,
                                               std::function<bool()> allowed,
                                               DesktopSaveLocationChooser chooser)
{
    if (!controller) {
        co_return;
    }
    // The generation is noted before the request. If it was 4 at the start and is 5 when the bytes
    // arrive, they belong to an outdated state and are dropped.
    const int generation = controller->generation();
    QCoro::Task<QByteArray> downloading = controller->repository().api().importTemplate();
    const QByteArray bytes = co_await std::move(downloading);
    const auto cancelled = [controller, generation, allowed] {
        // The null test must come first, since the generation is read through the controller.
        return !controller || controller->generation() != generation || !allowed();
    };
    if (cancelled()) {
        co_return;
    }
    QCoro::Task<bool> saving =
        saveDesktopExcelExport(bytes, QStringLiteral("用户导入模板"), cancelled, std::move(chooser));
    co_await std::move(saving);
}

// Exports the list for the controller's current query and reports the outcome as a toast over
// context. Unlike the template download, it catches failures itself, so its caller needs no error
// handling.
QCoro::Task<void> exportSystemAccessList(QPointer<QWidget> context, SystemAccessControllerRef controller,
                                         std::function<bool()> allowed, DesktopSaveLocationChooser chooser)
{
    if (!controller) {
        co_return;
    }
    const int generation = controller->generation();
    const auto cancelled = [context, controller, generation, allowed] {
        // Context is part of this check because the toasts below need a live widget to stand over.
        return !context || !controller || controller->generation() != generation || !allowed();
    };
    const QString name = controller->kind() == SystemAccessKind::users ? QStringLiteral("用户管理")
                                                                       : QStringLiteral("角色管理");
    // The exception is kept and not reported in the handler, so success and failure both pass the
    // same cancelled() test first. A failure that arrives after the page has closed stays silent.
    std::exception_ptr failure;
    bool saved = false;
    try {
        QCoro::Task<QByteArray> exporting = controller->repository().exportList(controller->query());
        const QByteArray bytes = co_await std::move(exporting);
        if (!cancelled()) {
            QCoro::Task<bool> saving = saveDesktopExcelExport(bytes, name, cancelled, std::move(chooser));
            saved = co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (cancelled()) {
        co_return;
    }
    // When nothing failed but nothing was saved either, saved is still false and no toast appears.
    if (failure) {
        DesktopToast::showError(context, QStringLiteral("导出失败：") + failureListText(failure));
    } else if (saved) {
        DesktopToast::showSuccess(context, QStringLiteral("导出成功"));
    }
}

} // namespace

// The page owns this object and this object owns the one-dialog helper, so destroying the page
// takes both along. The context's can and changed are called without a test for empty and must be
// set.
DesktopSystemAccessDialogs::DesktopSystemAccessDialogs(QWidget *page, Context context)
    : QObject(page)
    , m_page(page)
    , m_context(std::move(context))
    , m_dialog(new DesktopListOneDialog(this))
{}

DesktopSystemAccessDialogs::~DesktopSystemAccessDialogs() = default;

std::optional<SystemAccessAction> DesktopSystemAccessDialogs::openAction() const
{
    // run() stores the action as an int when it shows a dialog; this turns it back. No stored
    // right gives nullopt.
    return m_dialog->right() ? std::optional<SystemAccessAction>(SystemAccessAction(*m_dialog->right()))
                             : std::nullopt;
}

void DesktopSystemAccessDialogs::dismissUnlessAllowed()
{
    if (const std::optional<SystemAccessAction> action = openAction(); action && !m_context.can(*action)) {
        // With no dialog open openAction() is empty, so this does nothing and can be called at any
        // change of rights.
        m_dialog->dismiss();
    }
}

bool DesktopSystemAccessDialogs::isUsers() const
{
    return !m_context.controller || m_context.controller->kind() == SystemAccessKind::users;
}

// Returns a check that may outlive this object: it holds a QPointer and answers false once the
// object is gone. It asks the context anew on each call, so a right withdrawn while a dialog is
// open is noticed.
std::function<bool()> DesktopSystemAccessDialogs::liveCheck(SystemAccessAction action) const
{
    QPointer<const DesktopSystemAccessDialogs> self(this);
    return [self, action] { return self && self->m_context.can(action); };
}

bool DesktopSystemAccessDialogs::mayOpen(SystemAccessAction action) const
{
    // The order matters: the controller is tested for null before isBusy() is called on it.
    const DesktopSystemAccessController *c = m_context.controller;
    return !m_dialog->isOpen() && c && m_context.can(action) && !c->isBusy() && !m_exporting;
}

void DesktopSystemAccessDialogs::open(SystemAccessAction action, DesktopListOneDialog::Show show)
{
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
    // handle, which is why run() is static and takes a QPointer in place of this.
    run(this, action, std::move(show));
}

void DesktopSystemAccessDialogs::open(SystemAccessAction action, DesktopActionDialogSpec spec)
{
    QPointer<QWidget> page = m_page;
    // The lambda is mutable because it moves the spec out, so it is good for one call; a second
    // would show an emptied spec.
    open(action, [page, spec](std::function<void(DesktopModalRoute *)> opened) mutable {
        spec.opened = std::move(opened);
        return showDesktopActionDialog(page, std::move(spec));
    });
}

QCoro::Task<void> DesktopSystemAccessDialogs::run(QPointer<DesktopSystemAccessDialogs> self,
                                                  SystemAccessAction action, DesktopListOneDialog::Show show)
{
    // The specs are built before this check. When opening is refused, the finished spec is simply
    // discarded and the controller's form is left as it is.
    if (!self || !self->mayOpen(action)) {
        co_return;
    }
    QCoro::Task<void> showing = self->m_dialog->show(int(action), std::move(show));
    co_await std::move(showing);
    // The page, and this object with it, may have been destroyed while the dialog was open.
    if (!self) {
        co_return;
    }
    if (self->m_context.controller) {
        // The form is closed before changed() runs, so the page refreshes against a controller
        // without an open form. This happens after each kind of dialog, not just the editors.
        self->m_context.controller->closeForm();
    }
    self->m_context.changed();
}

void DesktopSystemAccessDialogs::openEditor(SystemAccessRecordPtr record, bool dataScope)
{
    // Data scope is edited under the same right as an ordinary edit. A protected record opens
    // nothing, while a null record means create and has no protection to test.
    const SystemAccessAction action = record ? SystemAccessAction::edit : SystemAccessAction::create;
    if (!record || !record->isProtected()) {
        open(action, systemEditorDialog(m_context.controller, record, dataScope, liveCheck(action)));
    }
}

void DesktopSystemAccessDialogs::openRemoval(QList<SystemAccessRecordPtr> records)
{
    // An empty selection would ask about deleting 0 records, so it opens nothing.
    if (!records.isEmpty()) {
        open(SystemAccessAction::delete_,
             systemRemovalDialog(m_context.controller, records, liveCheck(SystemAccessAction::delete_)));
    }
}

void DesktopSystemAccessDialogs::openStatusChange(SystemAccessRecordPtr record)
{
    if (record && !record->isProtected()) {
        open(SystemAccessAction::edit,
             systemStatusDialog(m_context.controller, record, liveCheck(SystemAccessAction::edit)));
    }
}

void DesktopSystemAccessDialogs::openUserRoles(SystemAccessRecordPtr user)
{
    // Roles are assigned to users, so a roles page stops here. A null controller passes as users
    // and is turned away later by mayOpen().
    if (user && !user->isProtected() && isUsers()) {
        open(SystemAccessAction::edit,
             systemUserRolesDialog(m_context.controller, user, liveCheck(SystemAccessAction::edit)));
    }
}

void DesktopSystemAccessDialogs::openPasswordReset(SystemAccessRecordPtr user)
{
    if (user && !user->isProtected() && isUsers()) {
        open(SystemAccessAction::resetPassword,
             systemPasswordDialog(m_context.controller, user, liveCheck(SystemAccessAction::resetPassword)));
    }
}

void DesktopSystemAccessDialogs::openRoleUsers(SystemAccessRecordPtr role)
{
    // The reverse of openUserRoles(): it needs a roles page. Because a null controller counts as
    // users, it returns here too.
    if (!role || role->isProtected() || isUsers()) {
        return;
    }
    QPointer<QWidget> page = m_page;
    SystemAccessControllerRef controller = m_context.controller;
    open(SystemAccessAction::edit, [page, controller, role, allowed = liveCheck(SystemAccessAction::edit)](
                                       std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopSystemRoleUsersDialog(page, controller, role, allowed, std::move(opened));
    });
}

void DesktopSystemAccessDialogs::openDepartmentScope(DesktopDepartmentScopeController *scope)
{
    // Offered only while the controller is eligible; the configuration dialog is opened from here.
    if (!scope || !scope->eligible() || scope->submitting()) {
        return;
    }
    QPointer<QWidget> page = m_page;
    // Both pointers are weak, so the lambda does not keep a dead page or scope controller as a
    // dangling address.
    QPointer<DesktopDepartmentScopeController> controller = scope;
    open(SystemAccessAction::edit, [page, controller](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopDepartmentScopeDialog(page, controller, std::move(opened));
    });
}

void DesktopSystemAccessDialogs::openImport()
{
    if (isUsers()) {
        runImport(this);
    }
}

// Runs the import form and then, if the upload left a report, a second dialog showing it. The
// first lines use self unchecked because openImport() passes a live object and a QCoro task runs
// at once up to its first await.
QCoro::Task<void> DesktopSystemAccessDialogs::runImport(QPointer<DesktopSystemAccessDialogs> self)
{
    auto report = std::make_shared<std::optional<QString>>();
    SystemAccessControllerRef controller = self->m_context.controller;
    const std::function<bool()> allowed = self->liveCheck(SystemAccessAction::importUsers);
    // The chooser is fetched now, while self is known to be alive, and kept in the lambda for a
    // later click on the template download.
    std::function<QCoro::Task<void>()> download = [controller, allowed, chooser = self->m_context.chooser()] {
        return downloadSystemImportTemplate(controller, allowed, chooser);
    };
    QPointer<QWidget> page = self->m_page;
    DesktopActionDialogSpec spec =
        systemImportDialog(controller, allowed, self->m_context.picker(), std::move(download), report);
    DesktopListOneDialog::Show form = [page, spec](std::function<void(DesktopModalRoute *)> opened) mutable {
        spec.opened = std::move(opened);
        return showDesktopActionDialog(page, std::move(spec));
    };
    QCoro::Task<void> importing = run(self, SystemAccessAction::importUsers, std::move(form));
    co_await std::move(importing);
    // The report stays empty when the form was refused, closed without an import, or the import
    // stored nothing; then there is no second dialog.
    if (!self || !report->has_value()) {
        co_return;
    }
    const QString text = cleanedSystemImportReport(**report);
    DesktopListOneDialog::Show shown = [page, text](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopSystemImportReport(page, text, std::move(opened));
    };
    // This goes through run() again, so mayOpen() is asked a second time. It must follow the first
    // await, since an open form would block it.
    QCoro::Task<void> reporting = run(self, SystemAccessAction::importUsers, std::move(shown));
    co_await std::move(reporting);
}

void DesktopSystemAccessDialogs::exportList()
{
    const DesktopSystemAccessController *c = m_context.controller;
    if (c && m_context.can(SystemAccessAction::export_) && !m_exporting && !c->isBusy() &&
        !m_dialog->isOpen()) {
        runExport(this);
    }
}

QCoro::Task<void> DesktopSystemAccessDialogs::runExport(QPointer<DesktopSystemAccessDialogs> self)
{
    self->m_exporting = true;
    self->m_context.changed();
    // The export carries its own copies of the page pointer, the check and the chooser, so it does
    // not need this object while it is waiting.
    QCoro::Task<void> exporting =
        exportSystemAccessList(self->m_page, self->m_context.controller,
                               self->liveCheck(SystemAccessAction::export_), self->m_context.chooser());
    co_await std::move(exporting);
    // self is tested again because the page may have closed during the export.
    if (self) {
        self->m_exporting = false;
        self->m_context.changed();
    }
}

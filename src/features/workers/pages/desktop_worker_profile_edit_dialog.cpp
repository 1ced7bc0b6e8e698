/*
 * Edits one worker's codes, unit price and project scope in a dialog and saves them through the
 * shared controller. The constructor copies the profile into editable members; callbacks from the
 * fields write to those members, and rebuild() makes the widgets anew from them when its signature
 * differs or was cleared. Option lists come with the controller's options, while further project
 * pages and searches run through loadProjects() and runProjects() into a list of the dialog's own.
 * submit() turns the members into a draft for runSave(), and openFor() hosts the page in the
 * business form dialog, which asks it about unsaved changes.
 */
#include "features/workers/pages/desktop_worker_profile_edit_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_palette.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// A page of this size is taken to have a successor: 50 records offer more, 49 do not. The number
// is not passed to loadProjectPage(), so it has to agree with the page size used there.
constexpr int profileProjectPageSize = 50;

// The label is returned without a parent; the layout it is added to gives it one. Callers pass
// controller messages as well as fixed texts.
QLabel *profileEditLine(const QString &name, const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Qt's default format guesses rich text from the content, so a message holding tags would be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The options of a select, with the current code as its own option when the options lack it, so a
// stored value stays visible.
QList<DesktopWorkerAuditOption> profileChoicesWith(QList<DesktopWorkerAuditOption> options,
                                                   const QString &code)
{
    // An empty code means nothing is chosen, so no blank option is added for it.
    if (code.isEmpty()) {
        return options;
    }
    for (const DesktopWorkerAuditOption &option : std::as_const(options)) {
        if (option.value == code) {
            return options;
        }
    }
    // No display name is known for such a code, so it fills both parts of the option.
    options.append({code, code});
    return options;
}

// Merged by project id: an id already listed keeps its place and takes the newer record.
QList<DesktopWorkerAuditProjectOption>
profileMergedProjects(QList<DesktopWorkerAuditProjectOption> before,
                      const QList<DesktopWorkerAuditProjectOption> &page)
{
    // Known [A, B] merged with page [B2, C], where B2 has B's id, gives [A, B2, C]. Appended
    // records are searched too, so an id repeated within the page also ends up listed once.
    for (const DesktopWorkerAuditProjectOption &project : page) {
        bool replaced = false;
        for (DesktopWorkerAuditProjectOption &known : before) {
            if (known.id == project.id) {
                known = project;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            before.append(project);
        }
    }
    return before;
}

} // namespace

// The order matters: rebuild() uses m_column and m_frame without checking them, so both exist
// before changes are followed and before the first rebuild.
DesktopWorkerProfileEditDialog::DesktopWorkerProfileEditDialog(DesktopWorkerProfileController *controller,
                                                               DesktopWorkerProfile profile,
                                                               ManagementPermissionContext *permissions,
                                                               std::function<bool()> canEdit,
                                                               std::function<void()> onCancel,
                                                               std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_profile(std::move(profile))
    , m_permissions(permissions)
    , m_canEdit(std::move(canEdit))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("desktop-worker-profile-edit"));
    // A missing value becomes an empty string, the same reading hasChanges() applies to the
    // profile, so an untouched form does not count as changed.
    m_workType = m_profile.workType.value_or(QString());
    m_employmentType = m_profile.employmentType.value_or(QString());
    m_skillLevel = m_profile.skillLevel.value_or(QString());
    m_price = m_profile.normalUnitPrice.value_or(QString());
    m_scope = m_profile.projectScopeType.value_or(QString());
    m_projectIds = distinctWorkerIds(m_profile.projectIds);

    auto *form = new QWidget;
    m_column = new QVBoxLayout(form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    // The frame keeps the submit callback, so it holds a guarded pointer and a call after the
    // dialog is gone does nothing.
    QPointer<DesktopWorkerProfileEditDialog> self(this);
    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-worker-profile-edit"));
    spec.dialogTitle = QStringLiteral("维护工人档案");
    spec.dialogWidth = 640;
    spec.confirmLabel = QStringLiteral("保存档案");
    // Success is reported by the toast in runSave() instead.
    spec.successInDialog = false;
    spec.loadingText = QStringLiteral("加载档案选项");
    spec.form = form;
    spec.onSubmit = [self] {
        if (self) {
            self->submit();
        }
    };
    spec.onCancel = std::move(onCancel);
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    // Changes in the controller or the permissions lead back to rebuild(); the direct call after
    // it fills the form for the first time.
    followWorkerChanges(this, {m_controller.data(), m_permissions.data()}, [this] { rebuild(); });
    rebuild();
}

DesktopWorkerProfileEditDialog::~DesktopWorkerProfileEditDialog() = default;

// Asked afresh on each call, so a right or record lost while the dialog is open takes effect at
// the next check. A missing callback or a destroyed controller counts as no right.
bool DesktopWorkerProfileEditDialog::mayEdit() const
{
    return m_canEdit && m_canEdit() && m_controller && m_controller->canEditProfile(m_profile.memberId);
}

// Options already held are not enough: while they reload, or after a failed reload, the form stays
// locked and submit() refuses.
bool DesktopWorkerProfileEditDialog::isReady() const
{
    return mayEdit() && m_controller->options() && !m_controller->isLoadingOptions() &&
           !m_controller->hasOptionsError();
}

// Compares with the profile as it was opened. Projects are compared as sets, so order and repeats
// do not matter: [p1, p2] equals [p2, p1]. The price is compared as text, so "300" and "300.00"
// differ.
bool DesktopWorkerProfileEditDialog::hasChanges() const
{
    const QStringList opened = m_profile.projectIds;
    return m_workType != m_profile.workType.value_or(QString()) ||
           m_employmentType != m_profile.employmentType.value_or(QString()) ||
           m_skillLevel != m_profile.skillLevel.value_or(QString()) ||
           m_price != m_profile.normalUnitPrice.value_or(QString()) ||
           m_scope != m_profile.projectScopeType.value_or(QString()) ||
           QSet<QString>(m_projectIds.cbegin(), m_projectIds.cend()) !=
               QSet<QString>(opened.cbegin(), opened.cend());
}

// Once a page has been loaded here, the dialog's own list replaces the one from the options, even
// when it is empty; a search without hits therefore shows no projects from the options.
QList<DesktopWorkerAuditProjectOption> DesktopWorkerProfileEditDialog::shownProjects() const
{
    if (m_ownProjects) {
        return *m_ownProjects;
    }
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    return options ? options->projects : QList<DesktopWorkerAuditProjectOption>();
}

// Selected ids missing from the shown list are appended, so a search cannot hide a selection.
// Shown [p1, p2] with selected [p2, p9] gives [p1, p2, p9].
QStringList DesktopWorkerProfileEditDialog::projectChoices() const
{
    QStringList ids;
    for (const DesktopWorkerAuditProjectOption &project : shownProjects()) {
        ids.append(project.id);
    }
    for (const QString &id : m_projectIds) {
        if (!ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

// Looks in the dialog's own list first, then in the options, because a search replaces the own
// list and a selected project may remain only in the options. An entry with an empty name is
// passed over, and the raw id is not shown as a fallback.
QString DesktopWorkerProfileEditDialog::projectLabel(const QString &id) const
{
    if (m_ownProjects) {
        for (const DesktopWorkerAuditProjectOption &project : *m_ownProjects) {
            if (project.id == id && !project.name.isEmpty()) {
                return project.name;
            }
        }
    }
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    if (options) {
        for (const DesktopWorkerAuditProjectOption &project : options->projects) {
            if (project.id == id && !project.name.isEmpty()) {
                return project.name;
            }
        }
    }
    return QStringLiteral("已选项目（名称暂不可用）");
}

// After a load here, m_hasMore already tells whether the last page was full. Before that, the
// options' projects stand for page 1 and their count decides.
bool DesktopWorkerProfileEditDialog::offersMoreProjects() const
{
    if (!m_hasMore) {
        return false;
    }
    if (m_ownProjects) {
        return true;
    }
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    return options && options->projects.size() >= profileProjectPageSize;
}

// The signature need not be cleared here: it contains m_scope, so a changed scope rebuilds the
// form by itself.
void DesktopWorkerProfileEditDialog::chooseScope(const QString &scope)
{
    chooseWorkerScope(m_scope, m_projectIds, scope);
    rebuild();
}

// The selection is not part of the signature, so without clearing it the select would keep showing
// the earlier ids.
void DesktopWorkerProfileEditDialog::setProjectIds(const QStringList &ids)
{
    m_projectIds = distinctWorkerIds(ids);
    m_signature.clear();
    rebuild();
}

void DesktopWorkerProfileEditDialog::setPrice(const QString &text)
{
    change(m_price, text);
}

void DesktopWorkerProfileEditDialog::setWorkType(const QString &code)
{
    change(m_workType, code);
}

// value refers to one of the dialog's members. It is assigned before rebuild() because buildForm()
// reads the members.
void DesktopWorkerProfileEditDialog::change(QString &value, const QString &text)
{
    value = text;
    m_signature.clear();
    rebuild();
}

void DesktopWorkerProfileEditDialog::searchProjects(const QString &keyword)
{
    // A search during a running load is dropped before m_search changes, so the stored keyword
    // stays that of the last accepted search.
    if (m_projectPage.isLoading()) {
        return;
    }
    m_search = keyword;
    loadProjects(true);
}

void DesktopWorkerProfileEditDialog::loadMoreProjects()
{
    loadProjects(false);
}

// Repeats the last kind of load. m_lastPage moves only on success, so if page 3 fails after page
// 2, the retry asks for page 3 again.
void DesktopWorkerProfileEditDialog::retryProjects()
{
    loadProjects(m_lastFresh);
}

// Starts one load at a time. A fresh load takes the typed keyword and page 1; otherwise the
// keyword of the last successful load is kept, so a failed search cannot mix its results into the
// list still shown.
void DesktopWorkerProfileEditDialog::loadProjects(bool fresh)
{
    if (m_projectPage.isLoading() || !m_controller) {
        return;
    }
    m_lastFresh = fresh;
    const QString keyword = fresh ? m_search.trimmed() : m_lastKeyword;
    // The options count as page 1, so the first further load asks for page 2; with own pages up to
    // 2 it asks for 3.
    const int page = fresh ? 1 : (m_ownProjects ? m_lastPage + 1 : 2);
    // Started before the rebuild so that the new widgets already show the loading state, which the
    // signature does not cover.
    const quint64 stamp = m_projectPage.start();
    m_signature.clear();
    rebuild();
    runProjects(this, stamp, fresh, keyword, page);
}

// Runs unawaited from loadProjects(); its outcome reaches the form through m_projectPage and the
// final rebuild.
QCoro::Task<void> DesktopWorkerProfileEditDialog::runProjects(QPointer<DesktopWorkerProfileEditDialog> self,
                                                              quint64 stamp, bool fresh, QString keyword,
                                                              int page)
{
    // The fetch captures the controller rather than the dialog, so it does not depend on the
    // dialog still existing.
    QPointer<DesktopWorkerProfileController> controller = self->m_controller;
    const auto fetch = [controller, keyword, page] {
        if (!controller) {
            throw StateError(QStringLiteral("档案已关闭"));
        }
        return controller->loadProjectPage(keyword, page);
    };
    QCoro::Task<bool> read = self->m_projectPage.await(self.get(), stamp, fetch);
    // Past this point self is used unchecked, so a true result has to mean that the dialog is
    // still there.
    if (!co_await std::move(read)) {
        co_return;
    }
    // Without a loaded list, the old projects, page and keyword stay as they were, ready for a
    // retry.
    if (const std::optional<QList<DesktopWorkerAuditProjectOption>> loaded = self->m_projectPage.take()) {
        const QList<DesktopWorkerAuditProjectOption> before =
            fresh ? QList<DesktopWorkerAuditProjectOption>() : self->shownProjects();
        // On the first further load shownProjects() still returns the options' projects, so page 2
        // is merged behind them. A fresh load starts from nothing and replaces the list.
        self->m_ownProjects = profileMergedProjects(before, *loaded);
        self->m_lastPage = page;
        self->m_lastKeyword = keyword;
        self->m_hasMore = loaded->size() >= profileProjectPageSize;
    }
    // Cleared after a failure too, so that the error row appears and the buttons are enabled
    // again.
    self->m_signature.clear();
    self->rebuild();
}

// Recreates the fields only when the signature changes, but updates the frame on every call. Code
// that changes something shown but not in the signature must clear m_signature first.
void DesktopWorkerProfileEditDialog::rebuild()
{
    const bool saving = m_controller && m_controller->isSaving();
    const bool loadingOptions = m_controller && m_controller->isLoadingOptions();
    // Absent options count as failed even without an error, which is also true during a first
    // load; hence loading is tested first below.
    const bool optionsFailed = m_controller && (m_controller->hasOptionsError() || !m_controller->options());
    const bool may = mayEdit();
    // An editable form with scope "all" gives "e||||all|", and "e|||s|all|" while saving. The
    // separators keep it from being empty, so a cleared m_signature forces a rebuild. Typed prices
    // are left out on purpose of keeping the field while typing.
    const QString signature =
        QStringList{may ? QStringLiteral("e") : QString(),
                    loadingOptions ? QStringLiteral("l") : QString(),
                    optionsFailed ? QStringLiteral("f") : QString(),
                    saving ? QStringLiteral("s") : QString(),
                    m_scope,
                    m_controller ? m_controller->actionErrorMessage().value_or(QString()) : QString()}
            .join(QLatin1Char('|'));
    if (signature != m_signature) {
        m_signature = signature;
        if (m_content) {
            // The call may come from a widget inside this content, such as a select reporting its
            // choice, so deletion waits for the event loop. Hiding removes the old fields from
            // view at once.
            m_content->hide();
            m_content->deleteLater();
            m_content = nullptr;
        }
        m_content = buildForm();
        m_column->addWidget(m_content);
        // Shown after the layout has given it a parent; a parentless widget would open as its own
        // window.
        m_content->show();
        updateGeometry();
    }
    if (loadingOptions) {
        m_frame->showLoading();
    } else if (optionsFailed) {
        QPointer<DesktopWorkerProfileController> controller = m_controller;
        m_frame->showFailure(m_controller && m_controller->optionsErrorMessage()
                                 ? *m_controller->optionsErrorMessage()
                                 : QStringLiteral("档案选项加载失败"),
                             [controller] {
                                 if (controller) {
                                     ignoringFailure(controller->loadOptions());
                                 }
                             });
    } else {
        m_frame->showForm();
    }
    // Outside the signature check, so the frame follows the current state even when the fields are
    // kept.
    m_frame->setBusy(saving, isReady(), saving || !isReady());
}

// Fills new widgets from the members, so a rebuild loses no input. The result has no parent until
// rebuild() adds it to the column.
QWidget *DesktopWorkerProfileEditDialog::buildForm()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!mayEdit()) {
        column->addWidget(profileEditLine(QStringLiteral("desktop-worker-profile-edit-stale"),
                                          QStringLiteral("当前记录或权限已失效，请关闭后刷新重试。"),
                                          DesktopPalette::error));
    }
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    // Also locked during a save, so the fields keep showing what was sent.
    const bool locked = !isReady() || (m_controller && m_controller->isSaving());
    const DesktopFormLayout fields(true);
    QPointer<DesktopWorkerProfileEditDialog> self(this);
    // The member pointer lets one lambda serve three fields. The lambda itself may capture by
    // reference, as it is used only in this call; the select's callback outlives it and copies
    // self and code.
    const auto optionField = [&](const QString &label, const QString &key,
                                 const QList<DesktopWorkerAuditOption> &list,
                                 QString DesktopWorkerProfileEditDialog::*code) {
        DesktopOptionSelect<QString> *select = workerCodeSelect(
            QStringLiteral("desktop-worker-profile-edit-") + key, QStringLiteral("请选择") + label,
            profileChoicesWith(list, this->*code), this->*code, [self, code](const QString &value) {
                if (self) {
                    self.data()->*code = value;
                    // The new code is not in the signature. The rebuild also drops a stored code
                    // the options lack once another has been chosen.
                    self->m_signature.clear();
                    self->rebuild();
                }
            });
        select->setEnabled(!locked);
        column->addWidget(fields.field(label, select, true));
    };
    const QList<DesktopWorkerAuditOption> none;
    optionField(QStringLiteral("默认工种"), QStringLiteral("work-type"), options ? options->workTypes : none,
                &DesktopWorkerProfileEditDialog::m_workType);
    optionField(QStringLiteral("用工类型"), QStringLiteral("employment-type"),
                options ? options->employmentTypes : none, &DesktopWorkerProfileEditDialog::m_employmentType);
    optionField(QStringLiteral("技能等级"), QStringLiteral("skill-level"),
                options ? options->skillLevels : none, &DesktopWorkerProfileEditDialog::m_skillLevel);

    DesktopNumberStepperOptions priceOptions;
    priceOptions.decimals = 2;
    priceOptions.step = QStringLiteral("1");
    DesktopFormLayout::Field<DesktopNumberStepper> price =
        fields.number(QStringLiteral("desktop-worker-profile-edit-price"), QStringLiteral("默认班单价"), true,
                      priceOptions, [self](const QString &text) {
                          if (self) {
                              // Stores the text without a rebuild, which would replace the field
                              // under the cursor. hasChanges() and submit() read m_price directly.
                              self->m_price = text;
                          }
                      });
    price.control->setText(m_price);
    price.control->setStepperEnabled(!locked);
    column->addWidget(price.field);

    DesktopFormLayout::Field<DesktopSegmentSelect> scope = fields.choice(
        QStringLiteral("desktop-worker-profile-edit-project-scope"), QStringLiteral("项目范围"), false,
        {{QStringLiteral("all"), QStringLiteral("全部有效项目")},
         {QStringLiteral("assigned"), QStringLiteral("指定项目")}},
        [self](const QString &value) {
            if (self) {
                self->chooseScope(value);
            }
        });
    scope.control->setValue(m_scope);
    scope.control->setSelectEnabled(!locked);
    column->addWidget(scope.field);

    if (m_scope == QLatin1String("assigned")) {
        auto *projects = new DesktopMultiOptionSelect<QString>(
            [self](const QString &id) { return self ? self->projectLabel(id) : QString(); });
        projects->setObjectName(QStringLiteral("desktop-worker-profile-edit-projects"));
        projects->setHint(QStringLiteral("请选择可打卡项目"));
        projects->setSearchable(true);
        projects->setSearchFieldKey(QStringLiteral("desktop-worker-profile-edit-project-search"));
        projects->setOnSearch(
            [self](const QString &keyword) {
                if (self) {
                    self->searchProjects(keyword);
                }
            },
            !m_projectPage.isLoading());
        // These are functions that create their widgets later, so they copy the error and loading
        // state. The copies stay current because the start and end of a load rebuild the form.
        QList<DesktopMultiOptionSelectView::ExtraItem> extras;
        if (const std::optional<QString> &projectError = m_projectPage.error()) {
            const QString error = *projectError;
            const bool loading = m_projectPage.isLoading();
            extras.append([self, error, loading]() -> QWidget * {
                auto *box = new QWidget;
                auto *layout = new QVBoxLayout(box);
                layout->setContentsMargins(12, 4, 12, 4);
                layout->addWidget(profileEditLine(QStringLiteral("desktop-worker-profile-edit-project-error"),
                                                  error, DesktopPalette::error));
                auto *retry = new DesktopButton(QStringLiteral("重试加载项目"), DesktopButton::Variant::Text);
                retry->setObjectName(QStringLiteral("desktop-worker-profile-edit-project-retry"));
                retry->setEnabled(!loading);
                retry->setOnPressed([self] {
                    if (self) {
                        self->retryProjects();
                    }
                });
                layout->addWidget(retry, 0, Qt::AlignLeft);
                return box;
            });
        }
        if (offersMoreProjects()) {
            const bool loading = m_projectPage.isLoading();
            extras.append([self, loading]() -> QWidget * {
                auto *more =
                    new DesktopButton(loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多项目"),
                                      DesktopButton::Variant::Text);
                more->setObjectName(QStringLiteral("desktop-worker-profile-edit-project-more"));
                more->setEnabled(!loading);
                more->setOnPressed([self] {
                    if (self) {
                        self->loadMoreProjects();
                    }
                });
                return more;
            });
        }
        projects->setExtraItems(extras);
        // The choices include the selected ids, so each selection has an option to match.
        projects->setOptions(projectChoices());
        projects->setSelected(m_projectIds);
        projects->setEnabled(!locked);
        projects->setOnChanged([self](const QList<QString> &ids) {
            if (self) {
                self->setProjectIds(ids);
            }
        });
        column->addWidget(fields.field(QStringLiteral("指定项目"), projects, true, true));
    }
    if (const std::optional<QString> error =
            m_controller ? m_controller->actionErrorMessage() : std::nullopt) {
        column->addWidget(profileEditLine(QStringLiteral("desktop-worker-profile-edit-error"), *error,
                                          DesktopPalette::error));
    }
    return content;
}

// Checks the state again at the moment of submitting, since rights, options or a running save may
// have changed since the last rebuild.
void DesktopWorkerProfileEditDialog::submit()
{
    if (!isReady() || !m_controller || m_controller->isSaving()) {
        return;
    }
    // Taking the focus away lets an editor that commits on focus loss store its text before the
    // draft is read.
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    DesktopWorkerProfileDraft draft;
    draft.memberId = m_profile.memberId;
    draft.workType = m_workType;
    draft.employmentType = m_employmentType;
    draft.skillLevel = m_skillLevel;
    draft.normalUnitPrice = m_price;
    draft.projectScopeType = m_scope;
    // For "all" the draft's project list is left unfilled, even if ids are still held here.
    if (m_scope != QLatin1String("all")) {
        draft.projectIds = m_projectIds;
    }
    runSave(this, std::move(draft));
}

// The draft is a copy, so the save does not depend on the dialog's members.
QCoro::Task<void> DesktopWorkerProfileEditDialog::runSave(QPointer<DesktopWorkerProfileEditDialog> self,
                                                          DesktopWorkerProfileDraft draft)
{
    QPointer<DesktopWorkerProfileController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool saved = co_await controller->updateProfile(std::move(draft));
    // The dialog may have been destroyed during the wait, so self is checked again. A failed save
    // leaves it open, and buildForm() shows the controller's action error.
    if (!saved || !self) {
        co_return;
    }
    // Shown before m_onSaved(), which may close the dialog the toast takes as its context.
    DesktopToast::showSuccess(self, QStringLiteral("档案已保存"));
    if (self->m_onSaved) {
        self->m_onSaved();
    }
}

// Completes with the result of the hosting dialog. The controller and permissions are held by
// guarded pointers because the callbacks run later.
QCoro::Task<bool> DesktopWorkerProfileEditDialog::openFor(QWidget *context,
                                                          DesktopWorkerProfileController *controller,
                                                          DesktopWorkerProfile profile,
                                                          ManagementPermissionContext *permissions,
                                                          std::function<bool()> canEdit)
{
    QPointer<DesktopWorkerProfileController> used = controller;
    QPointer<ManagementPermissionContext> guardedPermissions = permissions;
    // The closures share one holder, which buildPage fills. hasChanges thus answers false before
    // the page exists and again after it is destroyed, when the inner pointer turns null.
    auto dialog = std::make_shared<QPointer<DesktopWorkerProfileEditDialog>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃档案修改？");
    spec.isSubmitting = [used] { return used && used->isSaving(); };
    spec.hasChanges = [dialog] { return *dialog && (*dialog)->hasChanges(); };
    spec.buildPage = [used, guardedPermissions, dialog, profile = std::move(profile),
                      canEdit = std::move(canEdit)](QWidget *, std::function<void()> onCancel,
                                                    std::function<void()> onSubmitted) -> QWidget * {
        // profile and canEdit are passed as copies, so the closure keeps its own and could build
        // the page again.
        auto *built = new DesktopWorkerProfileEditDialog(used, profile, guardedPermissions, canEdit,
                                                         std::move(onCancel), std::move(onSubmitted));
        *dialog = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}

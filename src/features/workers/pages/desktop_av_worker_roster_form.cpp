/*
 * Shows the fields of one worker for creating, editing or viewing, and saves them through the
 * controller. Text inputs hold their own content, while the selects' values live in members that
 * refresh() writes into the widgets, together with the busy, loading and error states. The
 * constructor builds the widgets first, then connects to the controller, and starts the reads of
 * the worker and of the project pages one event loop turn later. Reads, the save and the discard
 * question run as coroutines that hold the form through a QPointer and test it after waiting. A
 * save collects a command from inputs and members, validates it, and closes the route once the
 * controller has accepted it.
 */
#include "features/workers/pages/desktop_av_worker_roster_form.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/workers/av_worker_roster_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/style/desktop_palette.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The two values the scope select offers. The project field is shown for the assigned one alone.
const QString scopeAll = QStringLiteral("all");
const QString scopeAssigned = QStringLiteral("assigned");

// Falls back to the code itself when no entry matches. The loop runs on after a match, so with two
// entries for code A, labelled X and then Y, the result is Y.
QString rosterDictLabel(const QList<WorkerManagementDictOption> &options, const QString &value)
{
    QString label = value;
    for (const WorkerManagementDictOption &option : options) {
        if (option.dictValue == value) {
            label = option.dictLabel;
        }
    }
    return label;
}

// A scope other than the two known ones is shown as its raw value instead of an empty text.
QString rosterScopeLabel(const QString &scope)
{
    if (scope == scopeAll) {
        return QStringLiteral("全部有效项目");
    }
    if (scope == scopeAssigned) {
        return QStringLiteral("指定项目");
    }
    return scope;
}

// Makes one extra line for the project menu: a muted label when there is nothing to press, a text
// button otherwise. The widget has no parent yet; whoever receives it has to place it.
QWidget *rosterMenuLine(const QString &name, const QString &text, std::function<void()> action)
{
    if (!action) {
        auto *label = new QLabel(text);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(12, 6, 12, 6);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        label->setPalette(palette);
        return label;
    }
    auto *button = new DesktopButton(text, DesktopButton::Variant::Text);
    button->setObjectName(name);
    button->setOnPressed(std::move(action));
    return button;
}

} // namespace

DesktopAvWorkerRosterForm::DesktopAvWorkerRosterForm(AvWorkerRosterController *controller,
                                                     std::optional<QString> memberId, bool readOnly,
                                                     std::function<void()> onChange, DesktopModalRoute *route,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_memberId(std::move(memberId))
    , m_readOnly(readOnly)
    , m_onChange(std::move(onChange))
    , m_route(route)
{
    setObjectName(QStringLiteral("desktop-av-worker-roster-form"));
    build();
    // build() must come before this, since controllerChanged() refreshes widgets that build()
    // creates.
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopAvWorkerRosterForm::controllerChanged);
    if (m_route) {
        // However the form's dialog goes (the page closing it too), its discard question goes after it.
        connect(m_route, &DesktopModalRoute::closed, this, [this] {
            // The timer's context is the discard route and not the form, so the close still
            // happens if the form is destroyed in the meantime. If the route goes first, Qt drops
            // the timer.
            QPointer<DesktopModalRoute> discard = m_discardRoute;
            if (discard && discard->isOpen()) {
                QTimer::singleShot(0, discard, [discard] {
                    if (discard && discard->isOpen()) {
                        discard->close();
                    }
                });
            }
        });
    }
    refresh();
    QPointer<DesktopAvWorkerRosterForm> self(this);
    // The first reads wait until the constructor has returned. An edit form reads the worker and
    // the first project page, a new one the projects alone, and a read-only one the worker alone.
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        if (self->m_memberId) {
            self->load();
        }
        if (!self->m_readOnly) {
            self->loadProjects(true);
        }
    });
}

DesktopAvWorkerRosterForm::~DesktopAvWorkerRosterForm()
{
    // Disconnecting comes first, so that a notification sent by clearDetail() can't reach a form
    // that is being destroyed.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->clearDetail();
    }
    if (m_discardRoute && m_discardRoute->isOpen()) {
        QPointer<DesktopModalRoute> discard = m_discardRoute;
        // A timer with this form as its context would be cancelled by the destructor; the discard
        // route serves as context instead.
        QTimer::singleShot(0, discard, [discard] {
            if (discard && discard->isOpen()) {
                discard->close();
            }
        });
    }
    // A project page still in flight is dropped.
    m_projectLoad.drop();
    // No typed password or identity card stays in a field once the form has gone.
    for (DesktopTextInput *input : std::as_const(m_texts)) {
        input->setText(QString());
    }
}

// Viewing needs the read right alone. Creating or editing also needs the right to that action, so
// a form can lose its permission while it is open.
bool DesktopAvWorkerRosterForm::allowed() const
{
    return m_controller && !m_controller->isDisposed() && m_controller->canRead() &&
           (m_readOnly || m_controller->can(action()));
}

// The member id decides between the two: with an id the form edits, without one it creates.
DesktopFeatureAction DesktopAvWorkerRosterForm::action() const
{
    return m_memberId ? DesktopFeatureAction::edit : DesktopFeatureAction::create;
}

// Creates the widgets once, in the order in which the grid shows them. The keys given here are the
// ones command(), fill() and refresh() look up later; a key missing from m_texts or m_fields would
// give them a null pointer, so a rename has to be made in all of these places.
void DesktopAvWorkerRosterForm::build()
{
    // Creates a text input and registers it under its key for reading, for visibility and for
    // validation errors. Read-only is set here once, whereas enabling follows the controller's
    // state in refresh().
    const auto text = [this](const QString &key, const QString &label, bool required, int maximum,
                             int lines = 1, bool fullWidth = false, bool hidden = false) {
        DesktopFormLayout::Field<DesktopTextInput> made = m_layout.text(
            namePrefix + key, label, QStringLiteral("请输入") + label, required,
            [this](const QString &) { typed(); }, lines, fullWidth);
        made.control->setMaxLength(maximum);
        made.control->setObscure(hidden);
        made.control->setReadOnly(m_readOnly);
        m_texts.insert(key, made.control);
        m_fields.insert(key, made.field);
        m_errorFields.bind(key, made.field);
        return made.field;
    };
    // Creates a select for one dictionary. The options argument names the controller's getter, and
    // the value argument names the form member that receives the chosen code: for workType these
    // are workTypes() and m_workTypeValue.
    const auto dictionary = [this](const QString &key, const QString &label, bool required,
                                   const QList<WorkerManagementDictOption> &(
                                       AvWorkerRosterController::*options)() const,
                                   QString DesktopAvWorkerRosterForm::*value) {
        QPointer<AvWorkerRosterController> controller = m_controller;
        // The label is looked up when it is asked for, not stored, so a dictionary that loads
        // later still supplies its labels. Without a controller the bare code is shown.
        DesktopFormLayout::Field<DesktopOptionSelect<QString>> made = m_layout.optionSelect<QString>(
            namePrefix + key, label, required,
            [controller, options](const QString &code) {
                return controller ? rosterDictLabel(((*controller).*options)(), code) : code;
            },
            QStringLiteral("请选择"),
            [this, value](const QString &code) { edit([this, value, code] { this->*value = code; }); }, true);
        // An optional select can be emptied again, which stores an empty string. The required
        // employment type gets no clear handler.
        if (!required) {
            made.control->setOnClear([this, value] { edit([this, value] { this->*value = QString(); }); });
        }
        m_fields.insert(key, made.field);
        m_errorFields.bind(key, made.field);
        return made;
    };

    QList<QWidget *> fields;
    fields.append(text(QStringLiteral("name"), QStringLiteral("姓名"), true, 64));
    fields.append(text(QStringLiteral("phone"), QStringLiteral("手机号"), true, 11));
    fields.append(text(QStringLiteral("idCardNo"), QStringLiteral("身份证号"), false, 18, 1, true));
    // The password is required for a new worker alone. When editing, the tip below tells the user
    // that leaving it empty keeps the present one.
    fields.append(
        text(QStringLiteral("password"), QStringLiteral("登录密码"), !m_memberId, 32767, 1, false, true));
    fields.append(
        text(QStringLiteral("confirmPassword"), QStringLiteral("确认密码"), false, 32767, 1, false, true));
    if (m_memberId) {
        m_fields.value(QStringLiteral("password"))->setTip(QStringLiteral("留空则不重置"));
    }
    const auto workType =
        dictionary(QStringLiteral("workType"), QStringLiteral("默认工种"), false,
                   &AvWorkerRosterController::workTypes, &DesktopAvWorkerRosterForm::m_workTypeValue);
    m_workType = workType.control;
    fields.append(workType.field);
    const auto employment = dictionary(QStringLiteral("employmentType"), QStringLiteral("用工类型"), true,
                                       &AvWorkerRosterController::employmentTypes,
                                       &DesktopAvWorkerRosterForm::m_employmentTypeValue);
    m_employmentType = employment.control;
    fields.append(employment.field);
    const auto skill =
        dictionary(QStringLiteral("skillLevel"), QStringLiteral("技能等级"), false,
                   &AvWorkerRosterController::skillLevels, &DesktopAvWorkerRosterForm::m_skillLevelValue);
    m_skillLevel = skill.control;
    fields.append(skill.field);
    fields.append(text(QStringLiteral("price"), QStringLiteral("默认班单价"), true, 32767));
    // The scope has two fixed choices instead of a dictionary, so its options are set once here
    // and refresh() updates just its value.
    const auto scope = m_layout.optionSelect<QString>(
        namePrefix + QStringLiteral("scope"), QStringLiteral("项目范围"), true, &rosterScopeLabel,
        QStringLiteral("请选择"),
        [this](const QString &chosen) { edit([this, chosen] { m_scopeValue = chosen; }); });
    m_scope = scope.control;
    m_scope->setOptions({scopeAll, scopeAssigned});
    m_fields.insert(QStringLiteral("scope"), scope.field);
    m_errorFields.bind(QStringLiteral("scope"), scope.field);
    fields.append(scope.field);

    // A chosen project may not be on a page loaded so far and then has no known name. Id 7 is
    // shown as 已选项目（7） until a page brings its name.
    m_projects = new DesktopMultiOptionSelect<QString>([this](const QString &id) {
        const auto known = m_projectNames.constFind(id);
        return known != m_projectNames.cend() ? *known
                                              : QStringLiteral("已选项目（") + id + QStringLiteral("）");
    });
    m_projects->setObjectName(namePrefix + QStringLiteral("projectIds-input"));
    m_projects->setHint(QStringLiteral("请选择"));
    m_projects->setSearchable(true);
    m_projects->setSearchFieldKey(namePrefix + QStringLiteral("project-search"));
    m_projects->setOnChanged(
        [this](const QList<QString> &ids) { edit([this, ids] { m_projectIds = ids; }); });
    // The typed keyword is kept apart from m_projectKeyword, which changes when a page has
    // arrived, so that refresh() can put it back into the search box.
    m_projects->setOnSearch([this](const QString &keyword) {
        m_typedKeyword = keyword;
        loadProjects(true, keyword);
    });
    DesktopFormField *projectField = m_layout.field(QStringLiteral("指定项目"), m_projects, true, true);
    projectField->setObjectName(namePrefix + QStringLiteral("projectIds-field"));
    m_fields.insert(QStringLiteral("projectIds"), projectField);
    m_errorFields.bind(QStringLiteral("projectIds"), projectField);
    fields.append(projectField);
    fields.append(text(QStringLiteral("remark"), QStringLiteral("备注"), false, 500, 3, true));

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("desktop-av-worker-roster-fields"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Created here but shown by refresh() just while the controller reports an error of the
    // options.
    m_optionsNotice = new DesktopErrorNotice(QStringLiteral("字典加载失败，可重试；已保存值会保留"));
    m_optionsNotice->setObjectName(QStringLiteral("desktop-av-worker-roster-options-error"));
    QPointer<AvWorkerRosterController> controller = m_controller;
    m_optionsNotice->setOnRetry([controller] {
        if (controller) {
            ignoringFailure(controller->loadOptions());
        }
    });
    layout->addWidget(m_optionsNotice);
    auto *grid = new DesktopFormGrid(DesktopFormGridOptions{600, 2, 24, 14});
    grid->setChildren(fields);
    layout->addWidget(grid);

    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-av-worker-roster-form"));
    // Read-only is tested before the member id, because a form that shows an existing worker has
    // an id as well.
    spec.dialogTitle = m_readOnly   ? QStringLiteral("AV 工人详情")
                       : m_memberId ? QStringLiteral("修改 AV 工人")
                                    : QStringLiteral("新增 AV 工人");
    spec.dialogWidth = 860;
    spec.confirmLabel = m_readOnly ? QStringLiteral("关闭") : QStringLiteral("保存");
    spec.dialogStateHeight = 200;
    spec.successInDialog = false;
    spec.form = form;
    // In a read-only form the confirm button is labelled as a close button and takes the same path
    // as cancel.
    spec.onSubmit = [this] {
        if (m_readOnly) {
            cancel();
        } else {
            save();
        }
    };
    spec.onCancel = [this] { cancel(); };
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

// Lists the codes for a select in dictionary order and without duplicates. The entries A, B, A
// with the saved value C give A, B, C; with an empty saved value they give A, B.
QList<QString> DesktopAvWorkerRosterForm::dictionaryChoices(const QList<WorkerManagementDictOption> &options,
                                                            const QString &value) const
{
    QList<QString> choices;
    for (const WorkerManagementDictOption &option : options) {
        if (!choices.contains(option.dictValue)) {
            choices.append(option.dictValue);
        }
    }
    // A saved value the dictionary lacks (or could not load) stays a choice of its own.
    if (!value.isEmpty() && !choices.contains(value)) {
        choices.append(value);
    }
    return choices;
}

// Writes the present state into the widgets and may run at any moment after build(). It doesn't
// touch the text inputs' content, so a notification from the controller can't overwrite what the
// user is typing.
void DesktopAvWorkerRosterForm::refresh()
{
    if (!m_controller) {
        return;
    }
    const AvWorkerRosterController &controller = *m_controller;
    const bool busy = controller.isWriting();
    const bool may = allowed();
    // Applies to the selects. The text inputs stay enabled in a read-only form, where their own
    // read-only flag blocks changes.
    const bool editable = !m_readOnly && !busy && may;

    QPointer<DesktopAvWorkerRosterForm> self(this);
    // The retry handler can outlive the form, so it goes through a QPointer.
    m_frame->showState(m_detail.isLoading(), m_detail.error(), [self] {
        if (self) {
            self->load();
        }
    });
    // A read-only form doesn't write, so it leaves out an action error the controller may hold.
    m_frame->setErrorNotice(m_readOnly ? std::nullopt : controller.actionError());
    m_optionsNotice->setVisible(controller.optionsError().has_value());
    // An edit form can't be confirmed until its worker has been read; before that, command() would
    // carry no roster and the inputs would still be blank. A new form has no member id and skips
    // this condition.
    const bool confirmable =
        may && !m_detail.isLoading() && !m_detail.error() && (!m_memberId || m_roster.has_value());
    m_frame->setBusy(busy, confirmable, false);

    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        it.value()->setEnabled(!busy && may);
    }
    for (const QString &key : {QStringLiteral("password"), QStringLiteral("confirmPassword")}) {
        m_fields.value(key)->setVisible(!m_readOnly);
    }
    // Recomputes the choices on each refresh, since both the dictionary and the saved value can
    // arrive late. An empty string in the member stands for no selection.
    const auto showDictionary = [this, editable](DesktopOptionSelect<QString> *select,
                                                 const QList<WorkerManagementDictOption> &options,
                                                 const QString &value) {
        select->setOptions(dictionaryChoices(options, value));
        select->setValue(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        select->setSelectEnabled(editable);
    };
    showDictionary(m_workType, controller.workTypes(), m_workTypeValue);
    showDictionary(m_employmentType, controller.employmentTypes(), m_employmentTypeValue);
    showDictionary(m_skillLevel, controller.skillLevels(), m_skillLevelValue);
    m_scope->setValue(m_scopeValue.isEmpty() ? std::nullopt : std::optional<QString>(m_scopeValue));
    m_scope->setSelectEnabled(editable);

    // Hiding the field leaves m_projectIds alone, so changing the scope to all and back brings the
    // earlier choice back.
    m_fields.value(QStringLiteral("projectIds"))->setVisible(m_scopeValue == scopeAssigned);
    // The chosen projects come first, whether or not they are on a loaded page. With 7 chosen and
    // 3, 7, 9 loaded, the choices are 7, 3, 9.
    QList<QString> choices = m_projectIds;
    for (const WorkerManagementProjectOption &option : m_projectOptions) {
        if (!choices.contains(option.projectId)) {
            choices.append(option.projectId);
        }
    }
    m_projects->setOptions(choices);
    m_projects->setSelected(m_projectIds);
    m_projects->setSelectEnabled(editable);
    const bool projectLoading = m_projectLoad.isLoading();
    const std::optional<QString> &projectError = m_projectLoad.error();
    // Set again on each refresh because the flag passed with the handler follows the loading
    // state.
    m_projects->setOnSearch(
        [this](const QString &keyword) {
            m_typedKeyword = keyword;
            loadProjects(true, keyword);
        },
        !projectLoading);
    // Sums up what the extra menu lines depend on, so that they are rebuilt on a change and not on
    // every refresh. While loading without an error it is 1||0; idle with more pages to come it is
    // 0||1.
    const QString signature = QStringLiteral("%1|%2|%3")
                                  .arg(int(projectLoading))
                                  .arg(projectError.value_or(QString()))
                                  .arg(int(m_moreProjects && !projectLoading && !projectError));
    if (signature != m_extraSignature) {
        m_extraSignature = signature;
        QList<DesktopMultiOptionSelectView::ExtraItem> extras;
        if (projectLoading) {
            extras.append([] {
                return rosterMenuLine(QStringLiteral("roster-projects-loading"),
                                      QStringLiteral("项目加载中…"), {});
            });
        }
        if (projectError) {
            // Copied because projectError refers into m_projectLoad, which may have changed by the
            // time the menu builds this line.
            const QString error = *projectError;
            extras.append([self, error] {
                return rosterMenuLine(QStringLiteral("roster-projects-retry"), error, [self] {
                    if (self) {
                        if (self->m_lastLoadNew) {
                            self->loadProjects(true, self->m_projectKeyword);
                        } else {
                            self->loadProjects(false);
                        }
                    }
                });
            });
        }
        // Offered just when idle and without an error, so the loading line or the retry line takes
        // its place in the other states.
        if (m_moreProjects && !projectLoading && !projectError) {
            extras.append([self] {
                return rosterMenuLine(QStringLiteral("roster-projects-more"), QStringLiteral("继续加载项目"),
                                      [self] {
                                          if (self) {
                                              self->loadProjects(false);
                                          }
                                      });
            });
        }
        m_projects->setExtraItems(extras);
        // The search box can be absent. When it exists, it gets the last typed keyword back after
        // the lines were replaced.
        if (m_projects->searchBox()) {
            m_projects->searchBox()->setText(m_typedKeyword);
        }
    }

    m_errorFields.show(m_errors);
}

// A right lost during a write doesn't close the form at once; a later notification that finds the
// write finished does. m_closing makes sure the close is queued once.
void DesktopAvWorkerRosterForm::controllerChanged()
{
    if (m_controller && !allowed() && !m_controller->isWriting() && !m_closing) {
        m_closing = true;
        closeAfterFrame();
    }
    refresh();
}

// Closes the discard question before the form below it. The timer lets the controller finish its
// notification first, because closing can destroy the form that is handling it.
void DesktopAvWorkerRosterForm::closeAfterFrame()
{
    QPointer<DesktopModalRoute> discard = m_discardRoute;
    QPointer<DesktopModalRoute> route = m_route;
    QTimer::singleShot(0, this, [discard, route] {
        if (discard && discard->isOpen()) {
            discard->close();
        }
        if (route && route->isOpen()) {
            route->close();
        }
    });
}

// Text inputs report here instead of through edit(), because their content needs no copy in a
// member; command() reads it when saving.
void DesktopAvWorkerRosterForm::typed()
{
    // Typing rebuilds nothing between two key presses.
    m_dirty = true;
    if (m_onChange) {
        m_onChange();
    }
}

// Applies a change of a select's value. The member must change before refresh(), which would
// otherwise set the select back to the old value.
void DesktopAvWorkerRosterForm::edit(const std::function<void()> &change)
{
    change();
    m_dirty = true;
    refresh();
    if (m_onChange) {
        m_onChange();
    }
}

// Takes a snapshot of the form exactly as entered; validation is left to the command. For a new
// worker the roster is empty.
AvWorkerRosterCommand DesktopAvWorkerRosterForm::command() const
{
    AvWorkerRosterCommand command;
    command.roster = m_roster;
    command.name = m_texts.value(QStringLiteral("name"))->text();
    command.phone = m_texts.value(QStringLiteral("phone"))->text();
    command.idCardNo = m_texts.value(QStringLiteral("idCardNo"))->text();
    command.password = m_texts.value(QStringLiteral("password"))->text();
    command.confirmPassword = m_texts.value(QStringLiteral("confirmPassword"))->text();
    command.workType = m_workTypeValue;
    command.employmentType = m_employmentTypeValue;
    command.skillLevel = m_skillLevelValue;
    command.price = m_texts.value(QStringLiteral("price"))->text();
    command.projectScopeType = m_scopeValue;
    command.projectIds = m_projectIds;
    command.auditRemark = m_texts.value(QStringLiteral("remark"))->text();
    return command;
}

// Copies a worker that was read into inputs and members. The selects show their new values at the
// next refresh(), which the caller must run. The password inputs are left out, since the roster
// supplies nothing for them here.
void DesktopAvWorkerRosterForm::fill(const AvWorkerRoster &roster)
{
    const WorkerManagementMember &member = roster.member;
    m_texts.value(QStringLiteral("name"))->setText(member.workerNameSnapshot);
    m_texts.value(QStringLiteral("phone"))->setText(member.phoneSnapshot);
    // Exactly as received, masked or not.
    m_texts.value(QStringLiteral("idCardNo"))->setText(roster.idCardNo);
    m_texts.value(QStringLiteral("price"))->setText(member.normalUnitPrice.value_or(QString()));
    m_texts.value(QStringLiteral("remark"))->setText(member.auditRemark.value_or(QString()));
    m_workTypeValue = member.workType.value_or(QString());
    m_employmentTypeValue = member.employmentType.value_or(QString());
    m_skillLevelValue = member.skillLevel.value_or(QString());
    // A worker without a saved scope is shown as having all projects, which keeps the project
    // field hidden.
    m_scopeValue = member.projectScopeType.value_or(scopeAll);
    m_projectIds = member.projectIds;
}

// Serves both the first read and the retry of a failed one. The refresh between start() and the
// coroutine shows the loading state before the request goes out.
void DesktopAvWorkerRosterForm::load()
{
    if (!m_memberId) {
        return;
    }
    const quint64 stamp = m_detail.start();
    refresh();
    runLoad(this, stamp);
}

QCoro::Task<void> DesktopAvWorkerRosterForm::runLoad(QPointer<DesktopAvWorkerRosterForm> self, quint64 stamp)
{
    QPointer<AvWorkerRosterController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    // Copied so that the read below depends on the controller alone and not on the form still
    // existing.
    const QString memberId = *self->m_memberId;
    // A reply read once the controller went, or the right to the form, is left unanswered.
    QCoro::Task<bool> read = self->m_detail.await(
        self.get(), stamp, [controller, memberId] { return controller->readDetail(memberId); },
        [self, controller] { return controller && self->allowed(); });
    // A false result means the reply is not for this form any more, so the function returns
    // without using self.
    if (!co_await std::move(read)) {
        co_return;
    }
    // The result is an optional inside an optional: the outer one for a reply, the inner one for a
    // worker. value_or() folds both into one, so either kind of nothing leads to the error check
    // below.
    if (std::optional<AvWorkerRoster> roster = self->m_detail.take().value_or(std::nullopt)) {
        self->m_roster = roster;
        self->fill(*roster);
    } else if (controller->detailError()) {
        self->m_detail.fail(*controller->detailError());
    }
    self->refresh();
}

// A new search asks for page 1 with the given keyword, or with an empty one if none is given.
// Otherwise the page after the last one received is asked for, with that page's keyword: after
// page 2 comes page 3.
void DesktopAvWorkerRosterForm::loadProjects(bool newSearch, std::optional<QString> keyword)
{
    const quint64 stamp = m_projectLoad.start();
    const QString asked = newSearch ? keyword.value_or(QString()) : m_projectKeyword;
    // m_projectPage moves on when a page has arrived, not when it is asked for, so a failed page 3
    // is asked for again as page 3.
    const int page = newSearch ? 1 : m_projectPage + 1;
    m_lastLoadNew = newSearch;
    refresh();
    runProjects(this, stamp, newSearch, page, asked);
}

QCoro::Task<void> DesktopAvWorkerRosterForm::runProjects(QPointer<DesktopAvWorkerRosterForm> self,
                                                         quint64 stamp, bool newSearch, int page,
                                                         QString keyword)
{
    QPointer<AvWorkerRosterController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    QCoro::Task<bool> read = self->m_projectLoad.await(
        self.get(), stamp, [controller, page, keyword] { return controller->projects(page, keyword); });
    if (!co_await std::move(read)) {
        co_return;
    }
    const std::optional<QList<WorkerManagementProjectOption>> options = self->m_projectLoad.take();
    // A page that arrives after the right has gone is not merged.
    if (options && self->allowed()) {
        // A new search replaces the list, while a further page is added to it.
        QList<WorkerManagementProjectOption> merged =
            newSearch ? QList<WorkerManagementProjectOption>() : self->m_projectOptions;
        for (const WorkerManagementProjectOption &option : std::as_const(*options)) {
            // Pages can overlap when the projects change between two requests. With 3, 7 known and
            // 7, 9 received the list becomes 3, 7, 9, where 7 keeps its place and takes the newer
            // data.
            const auto same = std::find_if(merged.begin(), merged.end(), [&option](const auto &known) {
                return known.projectId == option.projectId;
            });
            if (same != merged.end()) {
                *same = option;
            } else {
                merged.append(option);
            }
            // Names are collected across searches and not reset, so a chosen project keeps its
            // label after a search that doesn't find it.
            self->m_projectNames.insert(option.projectId, option.projectName);
        }
        self->m_projectOptions = std::move(merged);
        self->m_projectKeyword = keyword;
        self->m_projectPage = page;
        // A full page suggests that another follows. If the last page happens to be exactly full,
        // one more request returns an empty page and ends the offer.
        self->m_moreProjects = options->size() == projectPageSize;
    }
    self->refresh();
}

// Validates one snapshot and sends that same snapshot, so input typed in between can't slip past
// the check.
void DesktopAvWorkerRosterForm::save()
{
    if (!allowed() || !m_controller || m_controller->isWriting()) {
        return;
    }
    const AvWorkerRosterCommand made = command();
    m_errors = made.validate();
    // Runs for a valid command too, which removes the errors of an earlier attempt.
    refresh();
    if (!m_errors.isValid()) {
        m_errorFields.focusFirst(m_errors);
        return;
    }
    runSave(this, made);
}

// Takes the command by value, because the local one in save() is gone once this coroutine is
// suspended.
QCoro::Task<void> DesktopAvWorkerRosterForm::runSave(QPointer<DesktopAvWorkerRosterForm> self,
                                                     AvWorkerRosterCommand command)
{
    QPointer<AvWorkerRosterController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool saved = co_await controller->save(std::move(command));
    // If the save was refused, the form stays open with its content. The form may also have been
    // destroyed while waiting, hence the test of self before its route.
    if (saved && self && self->m_route && self->m_route->isOpen()) {
        self->m_route->closeWith(true);
    }
}

// Closes the form at once when nothing was changed, and otherwise asks first. Without the right to
// save, the question is skipped, as the changes couldn't be kept anyway.
void DesktopAvWorkerRosterForm::cancel()
{
    if (m_controller && m_controller->isWriting()) {
        return;
    }
    if (m_dirty && allowed()) {
        runCancel(this);
        return;
    }
    if (m_route && m_route->isOpen()) {
        m_route->close();
    }
}

QCoro::Task<void> DesktopAvWorkerRosterForm::runCancel(QPointer<DesktopAvWorkerRosterForm> self)
{
    // A question that is still open keeps a second cancel from stacking another one on top.
    if (self->m_discardRoute) {
        co_return;
    }
    DesktopAvWorkerRosterForm *form = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [form](DesktopModalRoute *route) -> QWidget * {
        // Stored so that the destructor, closeAfterFrame() and the handler of the closed route can
        // take the question down with the form.
        form->m_discardRoute = route;
        auto *dialog =
            new DesktopModalDialog(QStringLiteral("放弃修改？"), DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("desktop-av-worker-roster-discard-dialog"));
        dialog->setMessage(QStringLiteral("当前内容尚未保存，确认放弃吗？"));
        dialog->setConfirmLabel(QStringLiteral("放弃"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> question = showDesktopModalDialog<bool>(form, builder);
    const std::optional<bool> answer = co_await question;
    if (!self) {
        co_return;
    }
    // Reset so that a later cancel can ask again after the user chose to go on editing.
    self->m_discardRoute = nullptr;
    // A question closed without an answer counts as a no, and the form stays open.
    if (answer.value_or(false) && self->m_route && self->m_route->isOpen()) {
        self->m_route->close();
    }
}

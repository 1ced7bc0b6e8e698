/*
 * Builds the form fields for users and roles and keeps them in step with a shared editor object.
 * Input handlers write straight into the editor's form and then call the changed callback, so the
 * owner can read the form at any time. The user fields reload the posts whenever the department
 * changes, with sync() turning the load's state into what is shown. The role fields keep a tree of
 * menus or departments, and publish() copies its ticks into the form before the owner is told. The
 * small builders at the top give the fields a common look and are shared by both classes.
 */
#include "features/access_control/pages/desktop_system_access_fields.h"

#include "core/errors.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/tree/desktop_tree.h"

#include <QtCore/QHash>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString hint = QStringLiteral("请选择");

DesktopFormFieldOptions fieldOptions(bool required = false, bool block = false)
{
    DesktopFormFieldOptions options;
    options.required = required;
    options.block = block;
    options.fullWidth = true;
    options.labelWidth = 96;
    // A block (the remark, the menu tree) keeps its label beside it like every other field of the
    // form, standing at its first line.
    if (block) {
        options.labelPosition = DesktopFormLabelPosition::Side;
        options.alignLabelTop = true;
    }
    return options;
}

// The labels a choice select shows, kept beside it so new options can arrive later.
class ChoiceLabels final : public QObject
{
public:
    using QObject::QObject;
    // Maps an option id to its label. The select's label function reads it on each lookup, so
    // replacing the content is enough to rename options.
    QHash<QString, QString> labels;
};

using ChoiceSelect = DesktopMultiOptionSelect<QString>;

// Makes a wrapped line of plain text, red for an error and grey otherwise. Plain format keeps
// names and server values from being read as markup.
QLabel *plainLine(const QString &text, bool error, const QString &objectName, QWidget *parent)
{
    auto *line = new QLabel(text, parent);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(DesktopThemeFonts::font(13));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, error ? DesktopPalette::error : DesktopPalette::secondaryText);
    line->setPalette(palette);
    return line;
}

DesktopTextInput *textInput(const QString &key, const QString &text,
                            std::function<void(const QString &)> onEdited, int lines = 1, bool masked = false)
{
    auto *input = new DesktopTextInput(lines);
    input->setFieldKey(key);
    input->setObjectName(key);
    // The first text is set before the signal is connected, so filling the field cannot look like
    // an edit by the user.
    input->setText(text);
    input->setObscure(masked);
    QObject::connect(input, &DesktopTextInput::textEdited, input, std::move(onEdited));
    return input;
}

DesktopOptionSelect<QString> *codeSelect(const QStringList &codes,
                                         const std::function<QString(const QString &)> &label,
                                         const QString &value, bool searchable)
{
    auto *select = new DesktopOptionSelect<QString>(label);
    select->setHint(hint);
    select->setSearchable(searchable);
    select->setOptions(codes);
    // A value outside the codes selects nothing and the hint shows. With codes "0" and "1", a
    // stored "7" leaves the select empty, while the form keeps "7" until the user picks a code.
    select->setValue(codes.contains(value) ? std::optional<QString>(value) : std::nullopt);
    return select;
}

// Flattens the department tree, parents before children, into ids and labels. A disabled
// department is left out unless it is the current one, so an existing assignment can still be
// shown.
void collectDepartments(const QList<SystemTreeNode> &nodes, const QString &current, QStringList &ids,
                        QHash<QString, QString> &labels)
{
    for (const SystemTreeNode &node : nodes) {
        if (!node.disabled || node.id == current) {
            ids.append(node.id);
            labels.insert(node.id, node.label);
        }
        // Children are visited even when their parent was left out: a disabled A with an enabled
        // child B yields just B.
        collectDepartments(node.children, current, ids, labels);
    }
}

} // namespace

// Converts the tree level by level for the tree widget. The recursion ends at nodes without
// children, whose list comes back empty.
QList<DesktopTreeItem> systemTreeItems(const QList<SystemTreeNode> &nodes)
{
    QList<DesktopTreeItem> items;
    for (const SystemTreeNode &node : nodes) {
        items.append(DesktopTreeItem{node.id, node.label, node.disabled, systemTreeItems(node.children)});
    }
    return items;
}

DesktopFormField *createSystemStatusField(const QString &status,
                                          std::function<void(const QString &)> onChanged, QWidget *parent)
{
    const auto label = [](const QString &code) {
        // Any code but "0" reads as disabled. The select offers "0" and "1", so an unknown status
        // is not selected in the first place.
        return code == QStringLiteral("0") ? QStringLiteral("正常") : QStringLiteral("停用");
    };
    auto *select = codeSelect({QStringLiteral("0"), QStringLiteral("1")}, label, status, false);
    select->setObjectName(QStringLiteral("system-status-select"));
    select->setOnChanged([select, onChanged = std::move(onChanged)](const QString &code) {
        // The select is updated before the callback, so the caller runs with the new code already
        // showing.
        select->setValue(code);
        onChanged(code);
    });
    return new DesktopFormField(QStringLiteral("状态"), select, fieldOptions(), parent);
}

// Builds a select for several choices whose options can be replaced later through
// setSystemChoiceFieldState(). Both the user fields and the role assignment dialog use it.
DesktopFormField *createSystemChoiceField(const QString &label, const QList<SystemChoice> &options,
                                          const QStringList &selected,
                                          std::function<void(const QStringList &)> onChanged, QWidget *parent)
{
    auto *labels = new ChoiceLabels;
    labels->setObjectName(QStringLiteral("system-choice-labels"));
    // An id without a label shows as itself, for instance a selected id that is no longer among
    // the options.
    auto *select = new ChoiceSelect([labels](const QString &id) { return labels->labels.value(id, id); });
    // Parenting the holder to the select ties their lifetimes together and makes it the direct
    // child that setSystemChoiceFieldState() looks for.
    labels->setParent(select);
    select->setObjectName(QStringLiteral("system-choice-select"));
    select->setHint(hint);
    select->setSearchable(true);
    select->setOnChanged([select, onChanged = std::move(onChanged)](const QList<QString> &ids) {
        select->setSelected(ids);
        onChanged(ids);
    });
    auto *field = new DesktopFormField(label, select, fieldOptions(), parent);
    // The first fill uses the same path as later updates. It needs the finished field, because the
    // select is reached through field->control().
    setSystemChoiceFieldState(field, options, selected);
    return field;
}

// Replaces options, locks and selection in one go. The field must come from
// createSystemChoiceField(): the casts are unchecked, and another kind of field would give
// undefined behaviour.
void setSystemChoiceFieldState(DesktopFormField *field, const QList<SystemChoice> &options,
                               const QStringList &selected)
{
    auto *select = static_cast<ChoiceSelect *>(field->control());
    // The holder is a plain QObject subclass, found by its name.
    auto *labels = static_cast<ChoiceLabels *>(
        select->findChild<QObject *>(QStringLiteral("system-choice-labels"), Qt::FindDirectChildrenOnly));
    // Old labels go first, otherwise ids from the previous options would keep their names.
    labels->labels.clear();
    QStringList ids;
    QStringList locked;
    for (const SystemChoice &option : options) {
        // If an id occurs twice, the label of its first entry stays.
        if (!labels->labels.contains(option.id)) {
            labels->labels.insert(option.id, option.label);
        }
        ids.append(option.id);
        if (option.disabled) {
            locked.append(option.id);
        }
    }
    // The labels are complete before the select receives its ids, so it finds a name for each
    // option. Options 7 and 8, with 8 disabled, give ids 7, 8 and locked 8.
    select->setLocked(locked);
    select->setOptions(ids);
    select->setSelected(selected);
}

// Builds the whole user form. m_posts is copied from m_editor, since the parameter has been moved
// from by then; members are initialised in declaration order, so m_editor must stay declared
// before m_posts.
DesktopSystemUserFields::DesktopSystemUserFields(std::shared_ptr<SystemUserEditor> editor, bool ownAccount,
                                                 std::function<void()> changed, PostLoader posts,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_editor(std::move(editor))
    , m_own(ownAccount)
    , m_changed(std::move(changed))
    , m_loadPosts(std::move(posts))
    , m_posts(m_editor->posts)
{
    setObjectName(QStringLiteral("system-user-fields"));
    SystemUserForm &form = m_editor->form;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Makes an edit handler for one text field of the form from a pointer to member. The handler
    // goes through m_editor, so it does not rely on the local form reference after the constructor
    // ends.
    const auto edit = [this](QString SystemUserForm::*field) {
        return [this, field](const QString &text) {
            m_editor->form.*field = text;
            m_changed();
        };
    };
    layout->addWidget(new DesktopFormField(
        QStringLiteral("用户昵称"),
        textInput(QStringLiteral("system-user-nickname"), form.nickname, edit(&SystemUserForm::nickname)),
        fieldOptions(true), this));

    QStringList departments;
    // The label function outlives this constructor, so the map is held by a shared pointer and not
    // captured by reference.
    auto labels = std::make_shared<QHash<QString, QString>>();
    collectDepartments(m_editor->departments, form.department, departments, *labels);
    m_department =
        new DesktopOptionSelect<QString>([labels](const QString &id) { return labels->value(id, id); });
    m_department->setObjectName(QStringLiteral("system-user-department"));
    m_department->setHint(hint);
    m_department->setSearchable(true);
    m_department->setOptions(departments);
    // A department missing from the tree shows as no selection, but the form keeps its id until
    // the user changes it.
    m_department->setValue(departments.contains(form.department) ? std::optional<QString>(form.department)
                                                                 : std::nullopt);
    // One's own department cannot be changed here, and the posts and roles further down are locked
    // by the same flag.
    m_department->setSelectEnabled(!m_own);
    m_department->setOnChanged([this](const QString &id) {
        // Picking the same department again is ignored. Otherwise changeDepartment() would throw
        // away the chosen posts for no change.
        if (id != m_editor->form.department) {
            changeDepartment(id);
        }
    });
    // Clearing is a change to the empty id and also resets the posts.
    m_department->setOnClear([this] { changeDepartment(QString()); });
    layout->addWidget(new DesktopFormField(QStringLiteral("归属部门"), m_department, fieldOptions(), this));
    layout->addWidget(new DesktopFormField(
        QStringLiteral("手机号码"),
        textInput(QStringLiteral("system-user-phone"), form.phone, edit(&SystemUserForm::phone)),
        fieldOptions(), this));
    layout->addWidget(new DesktopFormField(
        QStringLiteral("邮箱"),
        textInput(QStringLiteral("system-user-email"), form.email, edit(&SystemUserForm::email)),
        fieldOptions(), this));
    // The login name and password are asked for only when creating. An existing user has an id and
    // gets neither field.
    if (form.id.isEmpty()) {
        // A login name holds no white space and is saved without it: the input takes none, so what
        // the user sees is what is saved.
        DesktopTextInput *name =
            textInput(QStringLiteral("system-user-name"), form.name, edit(&SystemUserForm::name));
        name->setInputFilter([](const QString &text) {
            return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
        });
        layout->addWidget(new DesktopFormField(QStringLiteral("用户名称"), name, fieldOptions(true), this));
        layout->addWidget(
            new DesktopFormField(QStringLiteral("用户密码"),
                                 textInput(QStringLiteral("system-user-password"), form.password,
                                           edit(&SystemUserForm::password), 1, true),
                                 fieldOptions(true), this));
    }
    // The label function calls every code but "0" and "1" unknown, yet a stored code outside these
    // three leaves the select empty.
    const QStringList sexes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    auto *sex = codeSelect(
        sexes,
        [](const QString &code) {
            return code == QStringLiteral("0")   ? QStringLiteral("男")
                   : code == QStringLiteral("1") ? QStringLiteral("女")
                                                 : QStringLiteral("未知");
        },
        form.sex, false);
    sex->setObjectName(QStringLiteral("system-user-sex"));
    sex->setOnChanged([this, sex](const QString &code) {
        sex->setValue(code);
        m_editor->form.sex = code;
        m_changed();
    });
    layout->addWidget(new DesktopFormField(QStringLiteral("用户性别"), sex, fieldOptions(), this));
    layout->addWidget(createSystemStatusField(form.status, [this](const QString &code) {
        m_editor->form.status = code;
        m_changed();
    }));
    m_postsField = createSystemChoiceField(QStringLiteral("岗位"), m_posts, form.postIds,
                                           [this](const QStringList &ids) {
                                               m_editor->form.postIds = ids;
                                               m_changed();
                                           });
    // This renames the field alone. The select and its label holder inside keep their names, so
    // later state updates still find them.
    m_postsField->setObjectName(QStringLiteral("system-user-posts"));
    layout->addWidget(m_postsField);
    m_postsFailure = new QWidget(this);
    auto *failure = new QHBoxLayout(m_postsFailure);
    failure->setContentsMargins(108, 0, 0, 0);
    failure->addWidget(plainLine(QStringLiteral("岗位加载失败，请重试"), true,
                                 QStringLiteral("system-user-posts-error"), m_postsFailure));
    auto *retry = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text, m_postsFailure);
    retry->setObjectName(QStringLiteral("system-user-posts-retry"));
    // Retry calls changeDepartment() directly, because the select's handler ignores an unchanged
    // id. The chosen posts are cleared again and a fresh load starts.
    retry->setOnPressed([this] { changeDepartment(m_editor->form.department); });
    failure->addWidget(retry);
    failure->addStretch(1);
    layout->addWidget(m_postsFailure);
    m_rolesField = createSystemChoiceField(QStringLiteral("角色"), m_editor->roles, form.roleIds,
                                           [this](const QStringList &ids) {
                                               m_editor->form.roleIds = ids;
                                               m_changed();
                                           });
    m_rolesField->setObjectName(QStringLiteral("system-user-roles"));
    // A user needs a role; one's own account keeps its roles as they are.
    m_rolesField->setRequired(!m_own);
    m_rolesField->control()->setEnabled(!m_own);
    layout->addWidget(m_rolesField);
    if (m_own) {
        layout->addWidget(plainLine(QStringLiteral("编辑本人时，部门、岗位和角色保持原值。"), false,
                                    QStringLiteral("system-user-own-hint"), this));
    }
    layout->addWidget(new DesktopFormField(
        QStringLiteral("备注"),
        textInput(QStringLiteral("system-user-remark"), form.remark, edit(&SystemUserForm::remark), 3),
        fieldOptions(false, true), this));
    m_postsNote = plainLine(QStringLiteral("请完成岗位加载后再保存"), true,
                            QStringLiteral("system-user-posts-note"), this);
    layout->addWidget(m_postsNote);
    // This comes last because sync() touches the posts field, the failure row and the note, which
    // must exist by now. It also hides the row and the note when no load is running or has failed.
    sync();
}

DesktopSystemUserFields::~DesktopSystemUserFields() = default;

// Moves the form to another department and loads its posts. The old posts belong to the previous
// department, so options and selection are emptied at once and do not wait for the answer.
void DesktopSystemUserFields::changeDepartment(const QString &id)
{
    // The load is started before sync() below, so the fields are drawn from the new load's state.
    // The stamp ties the coroutine to this particular change.
    const quint64 stamp = m_postsLoad.start();
    m_editor->form.department = id;
    m_editor->form.postIds.clear();
    // The form is marked not ready until posts have arrived. loadPosts() sets the flag again, and
    // only on success.
    m_editor->form.postsReady = false;
    m_posts.clear();
    // The select takes an empty optional for no department, whereas the form stores an empty
    // string.
    m_department->setValue(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    m_changed();
    sync();
    // The task is dropped; a QCoro task runs on by itself, and the QPointer parameter covers these
    // fields being destroyed meanwhile.
    loadPosts(this, id, stamp);
}

QCoro::Task<void> DesktopSystemUserFields::loadPosts(QPointer<DesktopSystemUserFields> self, QString id,
                                                     quint64 stamp)
{
    // The loader is copied into the coroutine, so the call below does not reach back into self for
    // it.
    const PostLoader loader = self->m_loadPosts;
    QCoro::Task<bool> read = self->m_postsLoad.await(self.data(), stamp, [loader, id] { return loader(id); });
    if (!co_await std::move(read)) {
        // On false, return without touching self, which may no longer exist.
        co_return;
    }
    // With no result to take, the posts stay empty and postsReady stays false. sync() then shows
    // the failure row.
    if (std::optional<QList<SystemChoice>> posts = self->m_postsLoad.take()) {
        self->m_posts = std::move(*posts);
        self->m_editor->form.postsReady = true;
    }
    self->sync();
}

// Derives the look of the posts field from the load. While loading, the label says so, the select
// is off and the note shows; after an error, the failure row and the note show; otherwise the
// select is on, unless this is one's own account.
void DesktopSystemUserFields::sync()
{
    const bool loading = m_postsLoad.isLoading();
    const QString error = m_postsLoad.error().value_or(QString());
    m_postsField->setLabel(loading ? QStringLiteral("岗位（加载中）") : QStringLiteral("岗位"));
    // The options are refilled on each call, so the select follows m_posts and the form even when
    // just one of them changed.
    setSystemChoiceFieldState(m_postsField, m_posts, m_editor->form.postIds);
    m_postsField->control()->setEnabled(!m_own && !loading && error.isEmpty());
    m_postsFailure->setVisible(!error.isEmpty());
    if (!error.isEmpty()) {
        // The row itself carries a fixed text; the actual error is in its tooltip. The old tooltip
        // may stay after success, as the row is hidden then.
        setDesktopPlainToolTip(m_postsFailure, error);
    }
    m_postsNote->setVisible(loading || !error.isEmpty());
}

// Builds either the role form or, with dataScope, the data scope form. The tree starts from the
// editor's checked keys and from the link flag that belongs to that mode; a true flag means
// parents and children are ticked together, despite its name.
DesktopSystemRoleFields::DesktopSystemRoleFields(std::shared_ptr<SystemRoleEditor> editor, bool dataScope,
                                                 std::function<void()> changed, QWidget *parent)
    : QWidget(parent)
    , m_editor(std::move(editor))
    , m_dataScope(dataScope)
    , m_changed(std::move(changed))
    , m_tree(m_editor->tree, m_editor->checkedKeys,
             dataScope ? m_editor->form.deptCheckStrictly : m_editor->form.menuCheckStrictly)
{
    setObjectName(dataScope ? QStringLiteral("system-role-scope-fields")
                            : QStringLiteral("system-role-fields"));
    SystemRoleForm &form = m_editor->form;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Like the handler in the user fields, but it ends in changedByUser(), so the tree's ids are
    // published along with the text.
    const auto edit = [this](QString SystemRoleForm::*field) {
        return [this, field](const QString &text) {
            m_editor->form.*field = text;
            changedByUser();
        };
    };
    if (!dataScope) {
        layout->addWidget(new DesktopFormField(
            QStringLiteral("角色名称"),
            textInput(QStringLiteral("system-role-name"), form.name, edit(&SystemRoleForm::name)),
            fieldOptions(true), this));
        layout->addWidget(new DesktopFormField(
            QStringLiteral("权限字符"),
            textInput(QStringLiteral("system-role-key"), form.key, edit(&SystemRoleForm::key)),
            fieldOptions(true), this));
        DesktopNumberStepperOptions options;
        options.subject = QStringLiteral("显示顺序");
        options.width = 180;
        auto *sort = new DesktopNumberStepper(options);
        sort->setObjectName(QStringLiteral("system-role-sort"));
        sort->setInputKey(QStringLiteral("system-role-sort"));
        sort->setText(QString::number(form.sort));
        connect(sort, &DesktopNumberStepper::changed, this, [this](const QString &text) {
            bool whole = false;
            const qint64 value = text.toLongLong(&whole);
            // Text that is not a whole number is stored as -1 in place of the last good value:
            // "12" gives 12, while an empty text or "1.5" gives -1.
            m_editor->form.sort = whole ? value : -1;
            changedByUser();
        });
        layout->addWidget(new DesktopFormField(QStringLiteral("显示顺序"), sort, fieldOptions(true), this));
        layout->addWidget(createSystemStatusField(form.status, [this](const QString &code) {
            m_editor->form.status = code;
            changedByUser();
        }));
        layout->addWidget(buildTreeBlock(QStringLiteral("菜单权限")));
        layout->addWidget(new DesktopFormField(
            QStringLiteral("备注"),
            textInput(QStringLiteral("system-role-remark"), form.remark, edit(&SystemRoleForm::remark), 3),
            fieldOptions(false, true), this));
    } else {
        // In the scope form the name and key are for reading only, so they are plain lines and not
        // inputs.
        for (const auto &[label, text] : {std::pair{QStringLiteral("角色名称"), form.name},
                                          std::pair{QStringLiteral("权限字符"), form.key}}) {
            auto *value = plainLine(text, false, QStringLiteral("system-role-readonly"), this);
            value->setFont(DesktopThemeFonts::font(14));
            QPalette palette = value->palette();
            palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
            value->setPalette(palette);
            layout->addWidget(new DesktopFormField(label, value, fieldOptions(), this));
        }
        auto *scope = codeSelect(SystemDataScopes::codes(), &SystemDataScopes::label, form.dataScope, false);
        scope->setObjectName(QStringLiteral("system-role-data-scope"));
        scope->setOnChanged([this, scope](const QString &code) {
            scope->setValue(code);
            m_editor->form.dataScope = code;
            // Code "2" is the scope with hand-picked departments. Leaving it drops the ticks, so
            // coming back to "2" does not restore the earlier choice.
            if (code != QStringLiteral("2")) {
                m_tree.checkedIds.clear();
            }
            changedByUser();
        });
        layout->addWidget(new DesktopFormField(QStringLiteral("权限范围"), scope, fieldOptions(), this));
        layout->addWidget(buildTreeBlock(QStringLiteral("数据权限")));
    }
    // The first publish brings the form's ids and the block's visibility in line with the tree. It
    // bypasses changedByUser(), since opening the form is not an edit.
    publish();
}

DesktopSystemRoleFields::~DesktopSystemRoleFields() = default;

// Builds the tool row and the scrolling tree for either mode. It sets m_cascade, m_treeView and
// m_treeBlock, which publish() and setCascade() use, so it must run before them.
QWidget *DesktopSystemRoleFields::buildTreeBlock(const QString &label)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(12);
    auto *expand = new DesktopButton(QStringLiteral("展开／折叠"), DesktopButton::Variant::Text, block);
    expand->setObjectName(QStringLiteral("system-tree-expand"));
    expand->setOnPressed([this] {
        m_expanded = !m_expanded;
        ++m_revision;
        // A higher revision number on each press tells the tree that expansion was asked for.
        // Ticks are untouched, so nothing is published.
        m_treeView->setExpansionRevision(m_revision);
    });
    auto *all = new DesktopButton(QStringLiteral("全选／全不选"), DesktopButton::Variant::Text, block);
    all->setObjectName(QStringLiteral("system-tree-all"));
    all->setOnPressed([this] { toggleAll(); });
    m_cascade = new QCheckBox(QStringLiteral("父子联动"), block);
    m_cascade->setObjectName(QStringLiteral("system-tree-cascade"));
    m_cascade->setFont(DesktopThemeFonts::font(14));
    // The box is set before the signal is connected, so the starting state does not count as a
    // change by the user.
    m_cascade->setChecked(m_tree.cascade);
    connect(m_cascade, &QCheckBox::toggled, this, [this](bool on) { setCascade(on); });
    tools->addWidget(expand);
    tools->addWidget(all);
    tools->addWidget(m_cascade);
    tools->addStretch(1);
    column->addLayout(tools);

    auto *frame = new QScrollArea(block);
    frame->setObjectName(QStringLiteral("system-tree-frame"));
    frame->setWidgetResizable(true);
    frame->setMaximumHeight(300);
    frame->setFrameShape(QFrame::StyledPanel);
    QPalette white = frame->viewport()->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->viewport()->setPalette(white);
    frame->viewport()->setAutoFillBackground(true);
    m_treeView = new DesktopTree(true);
    m_treeView->setObjectName(QStringLiteral("system-tree"));
    m_treeView->setPalette(white);
    m_treeView->setAutoFillBackground(true);
    m_treeView->setItems(systemTreeItems(m_tree.roots()));
    // The widget keeps no truth of its own: it asks the tree model for each state. An id the model
    // does not know reads as unticked.
    m_treeView->setValueOf([this](const QString &id) -> std::optional<bool> {
        const SystemTreeNode *node = m_tree.find(id);
        return node ? m_tree.state(*node) : std::optional<bool>(false);
    });
    // The value offered by the widget is ignored; toggleNode() works out the new one from the
    // model.
    m_treeView->setOnChanged([this](const QString &id, bool) { toggleNode(id); });
    frame->setWidget(m_treeView);
    column->addWidget(frame);
    m_treeBlock = new DesktopFormField(label, block, fieldOptions(false, true));
    m_treeBlock->setObjectName(QStringLiteral("system-tree-block"));
    return m_treeBlock;
}

void DesktopSystemRoleFields::toggleNode(const QString &id)
{
    const SystemTreeNode *node = m_tree.find(id);
    if (!node) {
        return;
    }
    // A fully ticked node is cleared; an unticked one, or one whose state is an empty optional, is
    // ticked.
    m_tree.toggle(*node, m_tree.state(*node) != std::optional<bool>(true));
    changedByUser();
}

void DesktopSystemRoleFields::toggleAll()
{
    bool allChecked = true;
    for (const SystemTreeNode *node : m_tree.all()) {
        // Disabled nodes are left out of the test. Otherwise one unticked disabled node would keep
        // the button from ever switching to clearing.
        if (!node->disabled && m_tree.state(*node) != std::optional<bool>(true)) {
            allChecked = false;
        }
    }
    for (const SystemTreeNode &root : m_tree.roots()) {
        // With two of three enabled nodes ticked, the roots are toggled on; with all three ticked,
        // they are toggled off.
        m_tree.toggle(root, !allChecked);
    }
    changedByUser();
}

// Switches the link between parents and children in the model and stores it in the flag of the
// current mode, so the form saves what the box shows.
void DesktopSystemRoleFields::setCascade(bool cascade)
{
    m_tree.cascade = cascade;
    if (m_dataScope) {
        m_editor->form.deptCheckStrictly = cascade;
    } else {
        m_editor->form.menuCheckStrictly = cascade;
    }
    // When the call comes from the box, it already matches and nothing happens. Without this test,
    // another caller's setChecked() would be needless work; with it, the nested toggled signal
    // ends after one round.
    if (m_cascade->isChecked() != cascade) {
        m_cascade->setChecked(cascade);
    }
    changedByUser();
}

// Copies the tree's result into the form and redraws the ticks. It does not call the changed
// callback, so the constructor can use it too.
void DesktopSystemRoleFields::publish()
{
    if (m_dataScope) {
        // Department ids are sent for scope "2" alone; any other scope stores an empty list and
        // hides the tree.
        m_editor->form.deptIds =
            m_editor->form.dataScope == QStringLiteral("2") ? m_tree.submitted() : QStringList();
        m_treeBlock->setVisible(m_editor->form.dataScope == QStringLiteral("2"));
    } else {
        m_editor->form.menuIds = m_tree.submitted();
    }
    m_treeView->refreshStates();
}

void DesktopSystemRoleFields::changedByUser()
{
    // Publishing comes first, so the owner's callback reads a form that already holds the new ids.
    publish();
    m_changed();
}

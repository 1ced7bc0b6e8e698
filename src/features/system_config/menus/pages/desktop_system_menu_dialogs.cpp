/*
 * Describes the form and deletion dialogs of the menu page and runs them one at a time. A loader
 * prepares the controller and wraps a shared draft in std::any; the body widget edits that draft,
 * and the dialog's other callbacks read the same one, so a submit sends what the controls last
 * wrote. The page-level object passes live right checks to the dialog, and once the dialog ends it
 * closes the controller's form and reports the change. Controller, page and the object itself are
 * held through QPointer, since each may vanish while a dialog is open.
 */
#include "features/system_config/menus/pages/desktop_system_menu_dialogs.h"

#include "core/async/completed_task.h"
#include "core/change_notifier.h"
#include "core/errors.h"
#include "features/system_records/system_tree_selection.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/tree/desktop_tree.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using Option = QPair<QString, QString>;
using ControllerRef = QPointer<DesktopSystemMenuController>;

const QString formGone = QStringLiteral("表单已失效");

// The form being edited and what it was when copied from the prepared editor.
struct MenuFormDraft
{
    SystemMenuForm form;
    QList<SystemTreeNode> parents;
    // The serialized form at load time, against which the dialog decides whether there are unsaved
    // edits.
    std::string initial;
};
using MenuFormDraftPtr = std::shared_ptr<MenuFormDraft>;

// What a deletion removes: one row, or the ticks over the whole tree and the step they are in.
struct MenuDeletionDraft
{
    // When set, the deletion is of this one menu, and the selection and the confirming step stay
    // unused.
    std::optional<SystemMenuRecord> row;
    SystemTreeSelection selection;
    bool confirming = false;
    // Set by the body: draws the step again.
    std::function<void()> redraw;

    QStringList ids() const { return row ? QStringList{row->id()} : systemMenuDeletionIds(selection); }
};
using MenuDeletionDraftPtr = std::shared_ptr<MenuDeletionDraft>;

QCoro::Task<std::any> loadMenuForm(ControllerRef controller, QString id, QString parentId)
{
    if (!controller) {
        throw StateError(formGone);
    }
    QCoro::Task<void> preparing = controller->prepare(std::move(id), std::move(parentId));
    co_await std::move(preparing);
    // The controller can be destroyed during the await, so the pointer is tested again before its
    // first use.
    if (!controller) {
        throw StateError(formGone);
    }
    // A failed preparation is read from the controller's state here and thrown again, so that the
    // loader itself fails with that message.
    if (const std::optional<QString> &error = controller->formError()) {
        throw StateError(*error);
    }
    if (!controller->editor()) {
        throw StateError(DesktopSystemMenuController::reloadForm);
    }
    // The draft gets its own copy of the form, so typing leaves the controller's prepared editor
    // as it was. save() still compares ids and parents with that editor.
    auto draft = std::make_shared<MenuFormDraft>(
        MenuFormDraft{controller->editor()->form.copy(), controller->editor()->parents, {}});
    draft->initial = draft->form.dump();
    co_return std::any(draft);
}

QCoro::Task<std::any> loadMenuDeletion(ControllerRef controller, std::optional<SystemMenuRecord> row)
{
    auto draft = std::make_shared<MenuDeletionDraft>();
    draft->row = std::move(row);
    // A single menu needs no load: the question uses the row alone and the controller is not
    // touched.
    if (!draft->row) {
        if (!controller) {
            throw StateError(formGone);
        }
        QCoro::Task<void> preparing = controller->prepareDeletion();
        co_await std::move(preparing);
        if (!controller) {
            throw StateError(formGone);
        }
        if (const std::optional<QString> &error = controller->deletionError()) {
            throw StateError(*error);
        }
        // prepareDeletion() returns without loading when the controller is busy or disposed, which
        // can leave neither a tree nor an error.
        if (!controller->deletionTree()) {
            throw StateError(DesktopSystemMenuController::reselect);
        }
        draft->selection = SystemTreeSelection(*controller->deletionTree(), {}, true);
    }
    co_return std::any(draft);
}

QList<DesktopTreeItem> menuTreeItems(const QList<SystemTreeNode> &nodes)
{
    // Trees are at most SystemTreeNode::maxDepth deep.
    QList<DesktopTreeItem> items;
    for (const SystemTreeNode &node : nodes) {
        items.append({node.id, node.label, node.disabled, menuTreeItems(node.children)});
    }
    return items;
}

QLabel *menuLine(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text shows a menu name such as "<b>x</b>" literally instead of as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(14));
    return label;
}

// The form's fields, which follow the menu type and the visibility: every control writes its value
// into the form as it changes, and a hidden one keeps what it holds.
class MenuFormFields final : public QWidget
{
public:
    MenuFormFields(MenuFormDraftPtr draft, std::function<void()> changed)
        : m_draft(std::move(draft))
        , m_changed(std::move(changed))
        , m_layout(true)
    {
        setObjectName(QStringLiteral("menu-form"));
        // The returned predicate reads the type from the draft each time it is asked, so a change
        // of type takes effect without rebuilding the fields.
        const auto types = [this](const QStringList &shown) {
            return [this, shown] { return shown.contains(m_draft->form.text("menuType")); };
        };
        // With these sets an "F" shows parent, type, name, order, perms and status. An "M" adds
        // icon, isFrame, path and visible but has no perms, and a "C" shows every field that
        // depends on the type.
        const QStringList all{QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("F")};
        const QStringList pages{QStringLiteral("M"), QStringLiteral("C")};
        const QStringList menu{QStringLiteral("C")};
        const QStringList granted{QStringLiteral("C"), QStringLiteral("F")};
        QList<QWidget *> fields;
        fields << select("parentId", QStringLiteral("上级菜单"), systemMenuParentOptions(m_draft->parents),
                         true, types(all));
        fields << select("menuType", QStringLiteral("菜单类型"),
                         {{QStringLiteral("M"), QStringLiteral("目录")},
                          {QStringLiteral("C"), QStringLiteral("菜单")},
                          {QStringLiteral("F"), QStringLiteral("按钮")}},
                         false, types(all));
        fields << text("icon", QStringLiteral("菜单图标"), false, true, types(pages));
        fields << text("menuName", QStringLiteral("菜单名称"), true, false, types(all));
        fields << text("orderNum", QStringLiteral("显示排序"), true, false, types(all));
        fields << select(
            "isFrame", QStringLiteral("是否外链"),
            {{QStringLiteral("0"), QStringLiteral("是")}, {QStringLiteral("1"), QStringLiteral("否")}}, false,
            types(pages));
        fields << text("path", QStringLiteral("路由地址"), true, true, types(pages));
        fields << text("component", QStringLiteral("组件路径"), false, true, types(menu));
        fields << text("queryParam", QStringLiteral("路由参数"), false, true, types(menu));
        fields << text("perms", QStringLiteral("权限字符"), false, true, types(granted));
        fields << select(
            "isCache", QStringLiteral("是否缓存"),
            {{QStringLiteral("0"), QStringLiteral("缓存")}, {QStringLiteral("1"), QStringLiteral("不缓存")}},
            false, types(menu));
        fields << select(
            "visible", QStringLiteral("显示状态"),
            {{QStringLiteral("0"), QStringLiteral("显示")}, {QStringLiteral("1"), QStringLiteral("隐藏")}},
            false, types(pages));
        fields << select(
            "status", QStringLiteral("菜单状态"),
            {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}},
            false, types(all));
        // Follows the visibility alone, whatever the type: "1" shows the field, "0" hides it, and
        // an unset value shows it too.
        fields << text("remark", QStringLiteral("激活路径"), false, true,
                       [this] { return m_draft->form.text("visible") != QStringLiteral("0"); });
        auto *grid = new DesktopFormGrid({}, this);
        grid->setObjectName(QStringLiteral("menu-form-grid"));
        grid->setChildren(fields);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(grid);
        // Applies the predicates to the values the draft starts with; from then on edited() does
        // so after a change.
        m_layout.refreshShown();
    }

private:
    // Makes one text field bound to the form member `key`. The change handler stores only the
    // pointer, so `key` has to be a string literal or something else that outlives the widget.
    QWidget *text(const char *key, const QString &label, bool required, bool fullWidth,
                  std::function<bool()> shown)
    {
        const QString name = QStringLiteral("menu-") + QString::fromLatin1(key);
        DesktopFormLayout::Field<DesktopTextInput> made = m_layout.text(
            name, label, QStringLiteral("请输入") + label, required,
            [this, key](const QString &typed) {
                m_draft->form.set(key, typed.toStdString());
                edited();
            },
            1, fullWidth);
        made.control->setMarksChanged(false);
        made.control->setText(m_draft->form.text(key));
        m_layout.showWhen(made.field, std::move(shown));
        return made.field;
    }

    // Makes one choice field bound to the form member `key`, which must outlive the widget as in
    // text(). In each option the first part is the value written to the form and the second is the
    // label shown.
    QWidget *select(const char *key, const QString &label, QList<Option> options, bool searchable,
                    std::function<bool()> shown)
    {
        const QString name = QStringLiteral("menu-") + QString::fromLatin1(key);
        DesktopFormLayout::Field<DesktopOptionSelect<Option>> made = m_layout.select<Option>(
            this, name, label, false, [](const Option &option) { return option.second; },
            [](const Option &option) { return option.first; }, {}, {}, true);
        made.control->setObjectName(name);
        // The box shows what was picked.
        DesktopOptionSelect<Option> *control = made.control;
        made.control->setOnChosen([this, key, control](const Option &picked) {
            control->setValue(picked);
            m_draft->form.set(key, picked.first.toStdString());
            edited();
        });
        made.control->setSearchable(searchable);
        made.control->setOptions(options);
        const QString current = m_draft->form.text(key);
        for (const Option &option : options) {
            if (option.first == current) {
                made.control->setValue(option);
            }
        }
        // A value that no option has stays visible as the hint and stays in the form until
        // something is picked: a status of "2" shows "2" in the box.
        if (!made.control->value()) {
            made.control->setHint(current.isEmpty() ? QStringLiteral("请选择") : current);
        }
        m_layout.showWhen(made.field, std::move(shown));
        return made.field;
    }

    void edited()
    {
        // Visibility is settled before the dialog hears of the change, so it finds the fields that
        // belong to the new values.
        m_layout.refreshShown();
        m_changed();
    }

    // Shared with the dialog's value, which is how submit and the test for unsaved edits see what
    // was typed.
    MenuFormDraftPtr m_draft;
    std::function<void()> m_changed;
    DesktopFormLayout m_layout;
};

// The deletion's content: the question of one menu, the tree to tick, or the list to confirm.
class MenuDeletionBody final : public QWidget
{
public:
    MenuDeletionBody(MenuDeletionDraftPtr draft, std::function<void()> changed)
        : m_draft(std::move(draft))
        , m_changed(std::move(changed))
    {
        setObjectName(QStringLiteral("menu-delete-body"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(10);
        if (m_draft->row) {
            m_column->addWidget(menuLine(
                QStringLiteral("menu-delete-question"),
                QStringLiteral("确定删除菜单“") + m_draft->row->name() + QStringLiteral("”吗？"), this));
            // For one menu the question is the whole body: the tree widgets stay null and no
            // redraw is registered.
            return;
        }
        m_intro = menuLine(QStringLiteral("menu-delete-intro"), QString(), this);
        m_column->addWidget(m_intro);
        m_frame = new QScrollArea(this);
        m_frame->setObjectName(QStringLiteral("menu-delete-tree-frame"));
        m_frame->setWidgetResizable(true);
        m_frame->setMinimumHeight(240);
        m_frame->setMaximumHeight(360);
        m_frame->setFrameShape(QFrame::StyledPanel);
        QPalette white = m_frame->viewport()->palette();
        white.setColor(QPalette::Window, Qt::white);
        m_frame->viewport()->setPalette(white);
        // Qt paints a widget's Window colour by itself only with auto fill on, so the palette
        // alone would not turn the viewport white.
        m_frame->viewport()->setAutoFillBackground(true);
        m_tree = new DesktopTree(true);
        m_tree->setObjectName(QStringLiteral("menu-delete-tree"));
        m_tree->setPalette(white);
        m_tree->setAutoFillBackground(true);
        m_tree->setItems(menuTreeItems(m_draft->selection.roots()));
        MenuDeletionDraft *kept = m_draft.get();
        // An id the selection does not know reads as unticked, not as the empty optional, which is
        // a third state beside true and false.
        m_tree->setValueOf([kept](const QString &id) -> std::optional<bool> {
            const SystemTreeNode *node = kept->selection.find(id);
            return node ? kept->selection.state(*node) : std::optional<bool>(false);
        });
        m_tree->setOnChanged([this](const QString &id, bool checked) {
            if (const SystemTreeNode *node = m_draft->selection.find(id)) {
                m_draft->selection.toggle(*node, checked);
                // One toggle can change the state of other nodes, as ticking a parent does for its
                // children, so all shown states are refreshed and not just this row's.
                m_tree->refreshStates();
                m_changed();
            }
        });
        m_frame->setWidget(m_tree);
        m_column->addWidget(m_frame);
        m_list = menuLine(QStringLiteral("menu-delete-list"), QString(), this);
        m_column->addWidget(m_list);
        m_draft->redraw = [this] { redraw(); };
        redraw();
    }
    // The draft is shared and can outlive this widget. Without the reset, the dialog's advance or
    // back could call into a destroyed body.
    ~MenuDeletionBody() override { m_draft->redraw = nullptr; }

private:
    // Switches between the tree and the list to confirm. The ticks are kept in the draft, so going
    // back shows them as they were.
    void redraw()
    {
        const bool confirming = m_draft->confirming;
        m_intro->setText(confirming ? QStringLiteral("将删除以下菜单及其子菜单，请确认删除范围：")
                                    : QStringLiteral("选择待删除菜单，勾选上级会同时选中其全部子菜单。"));
        m_frame->setVisible(!confirming);
        QStringList labels;
        if (confirming) {
            // Lists the menus whose ids will be sent, not simply what is ticked, in the order the
            // selection walks its nodes.
            const QStringList ids = m_draft->ids();
            for (const SystemTreeNode *node : m_draft->selection.all()) {
                if (ids.contains(node->id)) {
                    labels.append(node->label);
                }
            }
        }
        m_list->setText(labels.join(QLatin1Char('\n')));
        m_list->setVisible(confirming);
    }

    MenuDeletionDraftPtr m_draft;
    std::function<void()> m_changed;
    QVBoxLayout *m_column;
    QLabel *m_intro = nullptr;
    QScrollArea *m_frame = nullptr;
    DesktopTree *m_tree = nullptr;
    QLabel *m_list = nullptr;
};

DesktopActionDialogSpec menuFormDialog(ControllerRef controller, QString id, QString parentId,
                                       std::function<bool()> allowed)
{
    DesktopActionDialogSpec spec;
    spec.title = (id.isEmpty() ? QStringLiteral("新增") : QStringLiteral("修改")) + QStringLiteral("菜单");
    spec.width = 680;
    spec.objectName = QStringLiteral("menu-form-dialog");
    // A destroyed controller withdraws the permission, even if the right itself is still held.
    spec.allowed = [controller, allowed] { return controller && allowed(); };
    spec.loader = [controller, id, parentId] { return loadMenuForm(controller, id, parentId); };
    // The std::any holds a shared pointer, so each cast copies the pointer and reaches the same
    // draft. The cast must name exactly the type the loader stored, or it throws
    // std::bad_any_cast.
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        return new MenuFormFields(std::any_cast<MenuFormDraftPtr>(value), std::move(changed));
    };
    // Compares content and not whether anything was touched, so typing a letter and removing it
    // again leaves the form unchanged.
    spec.dirty = [](const std::any &value) {
        const MenuFormDraftPtr draft = std::any_cast<MenuFormDraftPtr>(value);
        return draft->form.dump() != draft->initial;
    };
    // With the controller gone, the refusal is returned as a task instead of being thrown from
    // this callback.
    spec.submit = [controller](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return refusedTask(DesktopSystemMenuController::reloadForm);
        }
        return controller->save(std::any_cast<MenuFormDraftPtr>(value)->form);
    };
    spec.discardMessage = QStringLiteral("有未保存的修改，确定放弃吗？");
    spec.discardWidth = 480;
    return spec;
}

// Builds the dialog for both deletions. For one menu the first confirmation submits; for a tree it
// leads from the ticks to the list, and only the next one submits.
DesktopActionDialogSpec menuDeletionDialog(ControllerRef controller, std::optional<SystemMenuRecord> row,
                                           std::function<bool()> allowed)
{
    DesktopActionDialogSpec spec;
    const bool single = row.has_value();
    spec.title = single ? QStringLiteral("删除菜单") : QStringLiteral("级联删除菜单");
    spec.confirmText = QStringLiteral("确认删除");
    spec.danger = true;
    spec.width = 600;
    spec.objectName = QStringLiteral("menu-delete-dialog");
    spec.allowed = [controller, allowed] { return controller && allowed(); };
    spec.loader = [controller, row] { return loadMenuDeletion(controller, row); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        return new MenuDeletionBody(std::any_cast<MenuDeletionDraftPtr>(value), std::move(changed));
    };
    // Ticks do not count as unsaved edits, so closing has nothing to ask about.
    spec.dirty = [](const std::any &) { return false; };
    // With nothing ticked there are no ids, and the dialog cannot be confirmed.
    spec.confirmable = [](const std::any &value) {
        return !std::any_cast<MenuDeletionDraftPtr>(value)->ids().isEmpty();
    };
    spec.confirmTextOf = [](const std::any &value) {
        const MenuDeletionDraftPtr draft = std::any_cast<MenuDeletionDraftPtr>(value);
        return draft->row || draft->confirming ? QStringLiteral("确认删除") : QStringLiteral("下一步");
    };
    // True means the dialog moved on to the list; false means no step is left before the submit.
    spec.advance = [](std::any &value) {
        const MenuDeletionDraftPtr draft = std::any_cast<MenuDeletionDraftPtr>(value);
        if (draft->row || draft->confirming) {
            return false;
        }
        draft->confirming = true;
        // The function is empty when no tree body is alive, so it is tested before the call.
        if (draft->redraw) {
            draft->redraw();
        }
        return true;
    };
    // Only the confirming step has one before it. A single menu is never in that step, so it gets
    // false here.
    spec.back = [](std::any &value) {
        const MenuDeletionDraftPtr draft = std::any_cast<MenuDeletionDraftPtr>(value);
        if (!draft->confirming) {
            return false;
        }
        draft->confirming = false;
        if (draft->redraw) {
            draft->redraw();
        }
        return true;
    };
    spec.submit = [controller](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return refusedTask(DesktopSystemMenuController::reselect);
        }
        const MenuDeletionDraftPtr draft = std::any_cast<MenuDeletionDraftPtr>(value);
        // Having no row selects the cascade: a single menu is checked against the loaded rows,
        // ticked ones against the deletion tree.
        return controller->remove(draft->ids(), !draft->row);
    };
    return spec;
}

} // namespace

// Flattens the trees depth first, each parent right before its children, with an explicit stack in
// place of recursion. Depth shows as ideographic spaces before the label: for top level > A > B
// the stack sizes are 1, 2 and 3, which gives 0, 1 and 2 spaces.
QList<QPair<QString, QString>> systemMenuParentOptions(const QList<SystemTreeNode> &nodes)
{
    QList<Option> options;
    struct Branch
    {
        const QList<SystemTreeNode> *nodes;
        qsizetype next;
    };
    QList<Branch> stack{{&nodes, 0}};
    while (!stack.isEmpty()) {
        Branch &branch = stack.last();
        if (branch.next >= branch.nodes->size()) {
            stack.removeLast();
            continue;
        }
        // The position advances before any push, because appending may move the stack's storage
        // and leave `branch` dangling. `node` lies in the tree itself and remains valid.
        const SystemTreeNode &node = branch.nodes->at(branch.next++);
        options.append({node.id, QString(stack.size() - 1, QChar(0x3000)) + node.label});
        if (!node.children.isEmpty()) {
            stack.append({&node.children, 0});
        }
    }
    return options;
}

DesktopSystemMenuDialogs::DesktopSystemMenuDialogs(QWidget *page, Context context)
    : QObject(page)
    , m_page(page)
    , m_context(std::move(context))
    , m_dialog(new DesktopListOneDialog(this))
    , m_revision(new OwnedNotifier(this))
{}

DesktopSystemMenuDialogs::~DesktopSystemMenuDialogs() = default;

std::optional<SystemMenuAction> DesktopSystemMenuDialogs::openAction() const
{
    // The dialog keeps the right as a plain int, stored by run() from the action, so the cast back
    // gives the same action.
    return m_dialog->right() ? std::optional<SystemMenuAction>(SystemMenuAction(*m_dialog->right()))
                             : std::nullopt;
}

std::function<bool()> DesktopSystemMenuDialogs::liveCheck(SystemMenuAction action) const
{
    // The check may be asked after this object is gone; it then answers no. Otherwise it asks the
    // context afresh each time.
    QPointer<const DesktopSystemMenuDialogs> self(this);
    return [self, action] { return self && self->m_context.can(action); };
}

void DesktopSystemMenuDialogs::openForm(const QString &id, const QString &parentId)
{
    const SystemMenuAction action = id.isEmpty() ? SystemMenuAction::create : SystemMenuAction::edit;
    DesktopActionDialogSpec spec = menuFormDialog(m_context.controller, id, parentId, liveCheck(action));
    // Links the dialog to the notifier that rightsChanged() fires.
    spec.refresh = m_revision;
    QPointer<QWidget> page = m_page;
    // The task is not awaited, so run() guards itself with a QPointer. The lambda is mutable
    // because it moves its spec out, which makes it good for a single call.
    run(this, action, [page, spec](std::function<void(DesktopModalRoute *)> opened) mutable {
        spec.opened = std::move(opened);
        return showDesktopActionDialog(page, std::move(spec));
    });
}

void DesktopSystemMenuDialogs::openDeletion(std::optional<SystemMenuRecord> row)
{
    DesktopActionDialogSpec spec =
        menuDeletionDialog(m_context.controller, std::move(row), liveCheck(SystemMenuAction::delete_));
    spec.refresh = m_revision;
    QPointer<QWidget> page = m_page;
    run(this, SystemMenuAction::delete_,
        [page, spec](std::function<void(DesktopModalRoute *)> opened) mutable {
            spec.opened = std::move(opened);
            return showDesktopActionDialog(page, std::move(spec));
        });
}

QCoro::Task<void> DesktopSystemMenuDialogs::run(QPointer<DesktopSystemMenuDialogs> self,
                                                SystemMenuAction action, DesktopListOneDialog::Show show)
{
    const DesktopSystemMenuController *controller = self->m_context.controller;
    // A request is dropped without a message while another dialog is open, a write is running or
    // the right is missing. `self` is used untested up to the await, so callers must pass a live
    // object.
    if (self->m_dialog->isOpen() || !controller || controller->isBusy() || !self->m_context.can(action)) {
        co_return;
    }
    QCoro::Task<void> showing = self->m_dialog->show(int(action), std::move(show));
    co_await std::move(showing);
    // The page can be closed while the dialog is showing, and this object goes with it.
    if (!self) {
        co_return;
    }
    if (self->m_context.controller) {
        // Runs however the dialog ended, cancelled ones included. Closing the form also clears the
        // deletion tree through formClosed().
        self->m_context.controller->closeForm();
    }
    if (self->m_context.changed) {
        self->m_context.changed();
    }
}

void DesktopSystemMenuDialogs::rightsChanged()
{
    // The open dialog is told first, whichever right changed; it is dismissed only if the right it
    // was opened under is gone.
    m_revision->notify();
    if (const std::optional<SystemMenuAction> action = openAction(); action && !m_context.can(*action)) {
        m_dialog->dismiss();
        if (m_context.controller) {
            m_context.controller->closeForm();
        }
    }
}

void DesktopSystemMenuDialogs::dismiss()
{
    // The form or deletion the dialog showed goes with it.
    if (m_dialog->isOpen() && m_context.controller) {
        m_context.controller->closeForm();
    }
    // Comes after the open test above, which decides whether there is a form to close, and is also
    // called when no dialog is open.
    m_dialog->dismiss();
}

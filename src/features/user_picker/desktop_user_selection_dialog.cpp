/*
 * Shows the user picker and hands its result back to the caller. A show function creates or
 * obtains a controller, showSelection() opens the dialog on a modal route and disposes of the
 * controller afterwards, and confirm() closes the route with the choice. The controller holds
 * filters, page and the single choice, while the dialog itself keeps the multiple choice in
 * m_chosen, across pages. Every controller change runs refresh(), which redraws the table, paging
 * and department tree from those two sources; changes to m_chosen have to call it themselves.
 */
#include "features/user_picker/desktop_user_selection_dialog.h"

#include "core/async/ignoring_failure.h"
#include "features/user_picker/desktop_user_selection_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_columns_of.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/table/desktop_table_selection.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

QString userStatusText(const QString &status)
{
    // Only these two codes have a text; any other status, an empty one included, is shown as it
    // came.
    if (status == QStringLiteral("0")) {
        return QStringLiteral("正常");
    }
    if (status == QStringLiteral("1")) {
        return QStringLiteral("停用");
    }
    return status;
}

// The users' table: names and department share the spare width, the rest keep theirs.
const DesktopTableColumnsOf<SelectableUser> &userColumns()
{
    using User = SelectableUser;
    const auto column = [](const char *key, const char *title, std::optional<qreal> width, qreal minWidth,
                           std::function<QString(const User &user)> cell) {
        DesktopTableColumn c;
        c.key = QLatin1String(key);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.minWidth = minWidth;
        c.textAlign = Qt::AlignHCenter;
        return DesktopTableColumnOf<User>{c, std::move(cell)};
    };
    // Turns a pointer to a text member into the cell function of a column, so the plain columns
    // need no lambda of their own.
    const auto text = [](QString User::*member) {
        return [member](const User &user) { return user.*member; };
    };
    // Built on the first call and kept, so the returned reference stays valid and later dialogs
    // share the same columns.
    static const DesktopTableColumnsOf<User> columns({
        column("userName", "用户名称", std::nullopt, 130, text(&User::userName)),
        column("nickName", "用户昵称", std::nullopt, 130, text(&User::nickName)),
        column("deptName", "部门", std::nullopt, 130, text(&User::deptName)),
        column("phonenumber", "手机号码", 140, 0, text(&User::phonenumber)),
        column("status", "状态", 100, 0, [](const User &user) { return userStatusText(user.status); }),
        column("createTime", "创建时间", 160, 0, text(&User::createTime)),
    });
    return columns;
}

// A department is shown when its own label or that of any descendant matches, so the path down to
// a match stays visible. `search` must already be in lower case, since only the label is lowered
// here. The children are tested one by one when their turn comes, so under a matching parent those
// without a match are still left out.
bool departmentShown(const UserSelectionDepartment &department, const QString &search)
{
    if (search.isEmpty() || department.label.toLower().contains(search)) {
        return true;
    }
    return std::any_of(
        department.children.cbegin(), department.children.cend(),
        [&search](const UserSelectionDepartment &child) { return departmentShown(child, search); });
}

// The window's height less 240, held between 240 and 560: a window of 700 gives 460, one of 400
// gives 240 and one of 1000 gives 560. Without a context the height is 560.
int bodyHeight(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    const int available = window ? window->height() - 240 : 560;
    return std::clamp(available, 240, 560);
}

} // namespace

DesktopUserSelectionDialog::DesktopUserSelectionDialog(bool multiple,
                                                       const QList<SelectableUser> &initialUsers,
                                                       DesktopUserSelectionController *controller,
                                                       DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_multiple(multiple)
    , m_controller(controller)
    , m_route(route)
{
    setObjectName(QStringLiteral("desktop-user-selection-dialog"));
    if (m_multiple) {
        // Entries without identity and repeated ids are left out, so an id occurs at most once in
        // m_chosen and erasing its first match is enough to unchoose it. The first of two entries
        // with the same id wins.
        for (const SelectableUser &user : initialUsers) {
            if (user.hasIdentity() &&
                std::none_of(m_chosen.cbegin(), m_chosen.cend(),
                             [&user](const auto &entry) { return entry.first == user.userId; })) {
                m_chosen.append({user.userId, user});
            }
        }
    }

    m_dialog = new DesktopModalDialog(QStringLiteral("用户选择"), DesktopModalPresentation::Form, this);
    m_dialog->setDialogWidth(1400);
    m_dialog->setConfirmLabel(QStringLiteral("确定"));
    m_dialog->setTone(DesktopModalActionTone::Primary);
    m_dialog->setOnConfirm([this] { confirm(); });
    m_dialog->setOnCancel([this] {
        if (m_route) {
            m_route->close();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("desktop-user-selection-body"));
    body->setFixedSize(1338, bodyHeight(parent));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *left = new QWidget;
    left->setFixedWidth(body->width() >= 1000 ? 230 : 170);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_departmentSearch = new DesktopTextInput;
    m_departmentSearch->setObjectName(QStringLiteral("desktop-user-selection-department-search"));
    m_departmentSearch->setHint(QStringLiteral("搜索部门..."));
    // The department search works on the tree already loaded: typing redraws the rows and sends no
    // request.
    connect(m_departmentSearch, &DesktopTextInput::textEdited, this, [this] { refreshDepartments(); });
    leftLayout->addWidget(m_departmentSearch);
    m_departmentState = new DesktopStateView;
    m_departmentState->setObjectName(QStringLiteral("desktop-user-selection-department-state"));
    leftLayout->addWidget(m_departmentState);
    m_departmentBox = new QWidget;
    m_departmentLayout = new QVBoxLayout(m_departmentBox);
    m_departmentLayout->setContentsMargins(0, 0, 0, 0);
    m_departmentLayout->setSpacing(2);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_departmentBox);
    leftLayout->addWidget(scroll, 1);
    row->addWidget(left);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QHBoxLayout;
    auto addFilter = [this, filters](const QString &label, const QString &hint, const QString &name) {
        auto *caption = new QLabel(label);
        caption->setTextFormat(Qt::PlainText);
        auto *input = new DesktopTextInput;
        input->setObjectName(name);
        input->setHint(hint);
        // Submitting either field searches with both, the same as the search button; typing alone
        // does not start a load.
        connect(input, &DesktopTextInput::submitted, this, [this] { runSearch(); });
        filters->addWidget(caption);
        filters->addWidget(input, 1);
        return input;
    };
    m_userNameFilter = addFilter(QStringLiteral("用户名称"), QStringLiteral("请输入用户名称"),
                                 QStringLiteral("desktop-user-selection-user-name"));
    m_phoneFilter = addFilter(QStringLiteral("手机号码"), QStringLiteral("请输入手机号码"),
                              QStringLiteral("desktop-user-selection-phone"));
    auto *searchButton = new DesktopButton(QStringLiteral("搜索"), DesktopButton::Variant::Filled);
    searchButton->setObjectName(QStringLiteral("desktop-user-selection-search"));
    searchButton->setOnPressed([this] { runSearch(); });
    auto *resetButton = new DesktopButton(QStringLiteral("重置"), DesktopButton::Variant::Outlined);
    resetButton->setObjectName(QStringLiteral("desktop-user-selection-reset"));
    resetButton->setOnPressed([this] { runReset(); });
    filters->addWidget(searchButton);
    filters->addWidget(resetButton);
    rightLayout->addLayout(filters);

    if (m_multiple) {
        auto *bar = new QHBoxLayout;
        m_pageCheck = new QCheckBox(QStringLiteral("全选本页"));
        m_pageCheck->setObjectName(QStringLiteral("desktop-user-selection-page-check"));
        // QCheckBox emits clicked for the user's clicks but not for setChecked(), so refresh() can
        // set the box without setting off togglePage().
        connect(m_pageCheck, &QCheckBox::clicked, this, [this](bool checked) { togglePage(checked); });
        m_chosenCount = new QLabel;
        m_chosenCount->setObjectName(QStringLiteral("desktop-user-selection-count"));
        m_chosenCount->setTextFormat(Qt::PlainText);
        auto *clear = new DesktopButton(QStringLiteral("清空选择"), DesktopButton::Variant::Text);
        clear->setObjectName(QStringLiteral("desktop-user-selection-clear"));
        // Empties the choice on all pages, not just the one shown. The controller knows nothing of
        // m_chosen, so the redraw is asked for here.
        clear->setOnPressed([this] {
            m_chosen.clear();
            refresh();
        });
        m_clearChosen = clear;
        bar->addWidget(m_pageCheck);
        bar->addWidget(m_chosenCount);
        bar->addWidget(clear);
        bar->addStretch(1);
        rightLayout->addLayout(bar);
    }

    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("desktop-user-selection-table"));
    m_table->setColumns(userColumns().columns());
    // A click on a row does the same as a click on its checkbox, which refresh() wires to
    // toggleUser() as well.
    m_table->setOnSelect([this](const DesktopTableRowData &rowData) { toggleUser(rowData.id); });
    m_mask = new DesktopLoadingMask(m_table, QStringLiteral("加载中"));
    rightLayout->addWidget(m_mask, 1);
    m_usersError = new DesktopStateView;
    m_usersError->setObjectName(QStringLiteral("desktop-user-selection-users-error"));
    m_usersError->setTone(DesktopStateTone::Error);
    rightLayout->addWidget(m_usersError, 1);
    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(QStringLiteral("desktop-user-selection-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    m_pagination->setOnChanged([this](int page, int pageSize) {
        if (m_controller) {
            ignoringFailure(m_controller->changePage(page, pageSize));
        }
    });
    rightLayout->addWidget(m_pagination);
    row->addWidget(right, 1);
    m_dialog->setContent(body);

    if (m_controller) {
        // Connected only after all widgets are built, because refresh() touches every one of them,
        // and before initialize(), which reports the start of its loads at once.
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopUserSelectionDialog::refresh);
        m_usersError->setOnRetry([this] {
            if (m_controller) {
                ignoringFailure(m_controller->loadUsers());
            }
        });
        m_departmentState->setOnRetry([this] {
            if (m_controller) {
                ignoringFailure(m_controller->loadDepartments());
            }
        });
        ignoringFailure(m_controller->initialize());
    }
    refresh();
}

// The connection is cut before the members are destroyed. QObject drops it only in its own
// destructor, which runs later, and a change in between would call refresh() on members already
// gone.
DesktopUserSelectionDialog::~DesktopUserSelectionDialog()
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
}

QList<SelectableUser> DesktopUserSelectionDialog::chosenUsers() const
{
    QList<SelectableUser> users;
    for (const auto &entry : m_chosen) {
        users.append(entry.second);
    }
    return users;
}

bool DesktopUserSelectionDialog::canConfirm() const
{
    if (!m_controller || m_controller->usersLoading() || m_controller->usersError()) {
        return false;
    }
    // Multiple mode may be confirmed with nobody chosen, which returns an empty list; single mode
    // needs a choice.
    return m_multiple || m_controller->initialSelection().has_value();
}

// Redraws everything that depends on the controller or on m_chosen and keeps no state of its own,
// so it may be called after any change and as often as needed.
void DesktopUserSelectionDialog::refresh()
{
    if (!m_controller) {
        return;
    }
    const DesktopUserSelectionController &controller = *m_controller;
    const bool failed = controller.usersError().has_value();
    const QList<DesktopTableRowData> rows =
        userColumns().rowsOf(controller.users(), &SelectableUser::userId, &SelectableUser::displayName);
    // The ids go into a set for quick lookup below; m_chosen itself stays a list, which keeps the
    // order in which users were chosen.
    QSet<QString> selected;
    if (m_multiple) {
        for (const auto &entry : m_chosen) {
            selected.insert(entry.first);
        }
    } else if (controller.initialSelection()) {
        selected.insert(controller.initialSelection()->userId);
    }
    DesktopTableSelection selection;
    selection.mode =
        m_multiple ? DesktopTableSelectionMode::CrossPage : DesktopTableSelectionMode::SingleCheckbox;
    selection.enabled = true;
    selection.selectedIds = selected;
    selection.onToggle = [this](const DesktopTableRowData &rowData) { toggleUser(rowData.id); };
    m_table->setRows(rows);
    m_table->setSelection(selection);
    // Only single mode marks a row as the selected one; in multiple mode the ticks alone show the
    // choice.
    m_table->setSelectedId(m_multiple || !controller.initialSelection()
                               ? std::nullopt
                               : std::optional<QString>(controller.initialSelection()->userId));
    m_mask->setLoading(controller.usersLoading());
    // The table and the error view take turns in the same place, so exactly one of them is
    // visible.
    m_mask->setVisible(!failed);
    m_usersError->setVisible(failed);
    m_usersError->setMessage(controller.usersError().value_or(QString()));
    m_pagination->setState(controller.page(), controller.pageSize(), controller.total());
    m_pagination->setControlsEnabled(!controller.usersLoading() && !failed);
    if (m_multiple) {
        // An empty page needs the extra test, since all_of is true for an empty range and would
        // tick the box with no user on the page.
        const bool allChosen =
            !controller.users().isEmpty() &&
            std::all_of(controller.users().cbegin(), controller.users().cend(),
                        [&selected](const SelectableUser &user) { return selected.contains(user.userId); });
        m_pageCheck->setChecked(allChosen);
        m_pageCheck->setEnabled(!controller.usersLoading() && !failed);
        m_chosenCount->setText(QStringLiteral("已选 %1 人").arg(m_chosen.size()));
        m_clearChosen->setEnabled(!m_chosen.isEmpty());
    }
    m_dialog->setConfirmEnabled(canConfirm());
    refreshDepartments();
}

// Rebuilds the department rows from nothing. It ends in one of four ways: a loading note, an error
// with retry, a note that there are no departments, or the tree. The first three return early and
// leave the row area empty.
void DesktopUserSelectionDialog::refreshDepartments()
{
    if (!m_controller) {
        return;
    }
    // Deleting a row's widget deletes the buttons inside it too. The stretch at the end has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_departmentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DesktopUserSelectionController &controller = *m_controller;
    // Back to a plain, visible view first, so that no spinner or retry action remains from the
    // state drawn before.
    m_departmentState->setVisible(true);
    m_departmentState->setOnRetry({});
    m_departmentState->setLoading(false);
    // The loading note is only for a first load; while a reload runs, a tree already held stays on
    // screen.
    if (controller.departmentsLoading() && controller.departments().isEmpty()) {
        m_departmentState->setTone(DesktopStateTone::Neutral);
        m_departmentState->setMessage(QStringLiteral("加载中"));
        m_departmentState->setLoading(true);
        return;
    }
    // The error is shown in place of the rows even when the controller still holds departments.
    if (controller.departmentsError()) {
        m_departmentState->setTone(DesktopStateTone::Error);
        m_departmentState->setMessage(*controller.departmentsError());
        QPointer<DesktopUserSelectionController> guarded = m_controller;
        m_departmentState->setOnRetry([guarded] {
            if (guarded) {
                ignoringFailure(guarded->loadDepartments());
            }
        });
        return;
    }
    if (controller.departments().isEmpty()) {
        m_departmentState->setTone(DesktopStateTone::Neutral);
        m_departmentState->setMessage(QStringLiteral("暂无部门"));
        return;
    }
    m_departmentState->setVisible(false);
    // Trimmed and lowered once here, as departmentShown() expects; a search of blanks alone counts
    // as no search.
    addDepartments(controller.departments(), 0, m_departmentSearch->text().trimmed().toLower());
    m_departmentLayout->addStretch(1);
}

// Adds one row for each shown department and calls itself for the children of an open one, so the
// rows end up depth first in a single flat layout. `depth` only sets the indent: the third level
// has depth 2 and starts 24 pixels in.
void DesktopUserSelectionDialog::addDepartments(const QList<UserSelectionDepartment> &departments, int depth,
                                                const QString &search)
{
    for (const UserSelectionDepartment &department : departments) {
        if (!departmentShown(department, search)) {
            continue;
        }
        // A search opens every shown department, as a match could otherwise sit unseen under a
        // collapsed one. m_collapsed is not changed by this, so the tree returns to its former
        // shape when the search is cleared.
        const bool open = !search.isEmpty() || !m_collapsed.contains(department.id);
        auto *line = new QWidget;
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(depth * 12, 0, 0, 0);
        lineLayout->setSpacing(2);
        if (!department.children.isEmpty()) {
            const QString id = department.id;
            auto *expand = new DesktopIconButton(
                open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                (open ? QStringLiteral("收起") : QStringLiteral("展开")) + department.label, 24, 16);
            expand->setOnPressed([this, id] {
                if (m_collapsed.contains(id)) {
                    m_collapsed.remove(id);
                } else {
                    m_collapsed.insert(id);
                }
                // The press comes from a button that refreshDepartments() deletes, so the rebuild
                // is queued until the press has been handled. With the dialog as context, the
                // queued call is dropped if the dialog is destroyed first.
                QMetaObject::invokeMethod(
                    this, [this] { refreshDepartments(); }, Qt::QueuedConnection);
            });
            lineLayout->addWidget(expand);
        } else {
            // Fills the place of the expand button, so that leaves and parents of one level line
            // up.
            lineLayout->addSpacing(24);
        }
        auto *label = new DesktopButton(department.label, DesktopButton::Variant::Text);
        label->setObjectName(QStringLiteral("desktop-user-selection-department-") + department.id);
        setDesktopPlainToolTip(label, department.label);
        const bool current = m_controller && m_controller->departmentId() == department.id;
        label->setActive(!department.disabled);
        if (current) {
            label->setToneColor(QColor(QStringLiteral("#1677ff")));
        }
        // A disabled department gets no action and cannot become the filter, but its children are
        // still added below and may be picked.
        if (!department.disabled) {
            const QString id = department.id;
            QPointer<DesktopUserSelectionController> guarded = m_controller;
            label->setOnPressed([guarded, id] {
                if (guarded) {
                    ignoringFailure(guarded->changeDepartment(id));
                }
            });
        }
        lineLayout->addWidget(label, 1);
        m_departmentLayout->addWidget(line);
        if (open && !department.children.isEmpty()) {
            addDepartments(department.children, depth + 1, search);
        }
    }
}

// Chooses or unchooses a user of the current page, for row clicks and checkboxes alike. The id is
// looked up among the users the controller holds now, so a click on a row that has since been
// replaced does nothing.
void DesktopUserSelectionDialog::toggleUser(const QString &userId)
{
    if (!m_controller) {
        return;
    }
    const QList<SelectableUser> &users = m_controller->users();
    const auto found = std::find_if(users.cbegin(), users.cend(),
                                    [&userId](const SelectableUser &user) { return user.userId == userId; });
    if (found == users.cend()) {
        return;
    }
    // In single mode the controller keeps the choice, makes its own checks and notifies, which
    // brings about the redraw.
    if (!m_multiple) {
        m_controller->select(*found);
        return;
    }
    // The same conditions as in the controller's select(), repeated because a multiple choice
    // never passes through it.
    if (m_controller->usersLoading() || m_controller->usersError() || !found->hasIdentity()) {
        return;
    }
    const auto chosen = std::find_if(m_chosen.begin(), m_chosen.end(),
                                     [&userId](const auto &entry) { return entry.first == userId; });
    if (chosen != m_chosen.end()) {
        m_chosen.erase(chosen);
    } else {
        // The whole user is stored, not just the id, because users of other pages are no longer in
        // the controller when the dialog is confirmed.
        m_chosen.append({found->userId, *found});
    }
    refresh();
}

// Touches only the users of the page shown. With 3 chosen on page 1, ticking a page 2 of 10 other
// identified users makes 13, and unticking it leaves the 3.
void DesktopUserSelectionDialog::togglePage(bool checked)
{
    if (!m_controller) {
        return;
    }
    for (const SelectableUser &user : m_controller->users()) {
        // Searched afresh for each user, since appending to or erasing from m_chosen invalidates
        // earlier iterators.
        const auto chosen = std::find_if(m_chosen.begin(), m_chosen.end(),
                                         [&user](const auto &entry) { return entry.first == user.userId; });
        if (checked && chosen == m_chosen.end() && user.hasIdentity()) {
            m_chosen.append({user.userId, user});
        } else if (!checked && chosen != m_chosen.end()) {
            m_chosen.erase(chosen);
        }
    }
    refresh();
}

void DesktopUserSelectionDialog::runSearch()
{
    if (m_controller) {
        ignoringFailure(m_controller->search(m_userNameFilter->text(), m_phoneFilter->text()));
    }
}

// Clears the inputs and the collapsed marks before calling reset(), whose notification then
// redraws the tree unfiltered and open. Users already chosen and the page size are kept.
void DesktopUserSelectionDialog::runReset()
{
    m_userNameFilter->setText({});
    m_phoneFilter->setText({});
    m_departmentSearch->setText({});
    m_collapsed.clear();
    if (m_controller) {
        ignoringFailure(m_controller->reset());
    }
}

void DesktopUserSelectionDialog::confirm()
{
    // Checked again here, because the state may have changed since the button was last enabled,
    // and the single choice is dereferenced below without another test.
    if (!canConfirm() || !m_route) {
        return;
    }
    // The type passed on must be exactly the one the matching show function casts to; with any
    // other type the cast finds nothing and the choice would read as a cancelled dialog.
    if (m_multiple) {
        m_route->closeWith(chosenUsers());
    } else {
        m_route->closeWith(*m_controller->initialSelection());
    }
}

namespace {

// Opens the dialog and waits for its route to end. It takes over the controller, which is disposed
// of and deleted on both ways out, after a result and after an exception, so the callers must not
// use it again.
QCoro::Task<std::any> showSelection(QWidget *context, bool multiple, QList<SelectableUser> chosen,
                                    DesktopUserSelectionController *controller)
{
    // Guarded because the controller may be destroyed by someone else during the wait, for
    // instance by a parent the factory gave it.
    QPointer<DesktopUserSelectionController> guarded(controller);
    std::any result;
    try {
        // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
        const auto build = [multiple, chosen, guarded](DesktopModalRoute *route) {
            return new DesktopUserSelectionDialog(multiple, chosen, guarded, route);
        };
        auto opened = openDesktopModalRoute(context, build);
        result = co_await opened;
    } catch (...) {
        if (guarded) {
            guarded->dispose();
            guarded->deleteLater();
        }
        throw;
    }
    if (guarded) {
        guarded->dispose();
        guarded->deleteLater();
    }
    co_return result;
}

} // namespace

QCoro::Task<std::optional<SelectableUser>>
showDesktopUserSelectionDialog(QWidget *context, DesktopUserSelectionControllerFactory factory,
                               std::optional<SelectableUser> current)
{
    // A factory has to apply `current` itself; without one the controller starts with it as the
    // initial selection and falls back to its default repository.
    DesktopUserSelectionController *controller =
        factory ? factory(current) : new DesktopUserSelectionController(nullptr, current);
    const std::any result = co_await showSelection(context, false, {}, controller);
    // Given a pointer, any_cast answers null instead of throwing when the result is empty or of
    // another type, and the caller then gets no value.
    if (const auto *user = std::any_cast<SelectableUser>(&result)) {
        co_return *user;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<SelectableUser>>>
showDesktopUsersSelectionDialog(QWidget *context, QList<SelectableUser> chosen)
{
    auto *controller = new DesktopUserSelectionController();
    const std::any result = co_await showSelection(context, true, std::move(chosen), controller);
    // An empty list means the dialog was confirmed with nobody chosen, while no value means it
    // ended without a confirmed choice; callers should keep the two apart.
    if (const auto *users = std::any_cast<QList<SelectableUser>>(&result)) {
        co_return *users;
    }
    co_return std::nullopt;
}

/*
 * Shows the users who hold a role, or those who do not, and withdraws or grants the role for the
 * ticked ones. The view object keeps the whole state: query, rows, ticks, mode and flags. Search,
 * paging and mode changes alter the query or mode and call load(); a confirmed choice goes through
 * assign(), which loads the list again on success. Both change the state first and then call
 * sync(), which draws the dialog from it. Loading and saving exclude each other.
 */
#include "features/access_control/pages/desktop_system_role_users_dialog.h"

#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The status codes as shown in the table: "0" reads 正常, "1" reads 停用, and other values, an empty
// one included, read 未知.
QString statusText(const QString &status)
{
    if (status == QStringLiteral("0")) {
        return QStringLiteral("正常");
    }
    return status == QStringLiteral("1") ? QStringLiteral("停用") : QStringLiteral("未知");
}

// The state and logic behind the dialog's widgets. It is a child of the dialog and is destroyed
// with it, which is why the coroutines and stored callbacks reach it through a QPointer.
class RoleUsersView final : public QObject
{
public:
    RoleUsersView(QPointer<DesktopSystemAccessController> controller, SystemAccessRecordPtr role,
                  std::function<bool()> allowed, DesktopModalRoute *route, DesktopModalDialog *dialog);

    static QCoro::Task<void> load(QPointer<RoleUsersView> self);
    static QCoro::Task<void> assign(QPointer<RoleUsersView> self);

private:
    // A missing check counts as no right.
    bool allowed() const { return m_allowed && m_allowed(); }
    void search();
    void setMode(bool allocated);
    void sync();

    QPointer<DesktopSystemAccessController> m_controller;
    SystemAccessRecordPtr m_role;
    std::function<bool()> m_allowed;
    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopModalDialog> m_dialog;
    // What was last searched and paged to. Text typed into the filters is not in it until search()
    // runs, so paging and mode changes do not pick up half-typed input.
    SystemAccessQuery m_query;
    QList<SystemAccessRecordPtr> m_rows;
    qint64 m_total = 0;
    // Number of the newest request; an answer carrying an older number is dropped.
    int m_requests = 0;
    // User ids ticked on the page now shown, each at most once. load() empties it, so ticks never
    // carry over to another page, search or mode.
    QStringList m_checked;
    // Which list is shown, and with it the direction of the change: the allocated list withdraws
    // the role, the other one grants it.
    bool m_allocated = true;
    bool m_loading = false;
    bool m_saving = false;
    // The first press on confirm sets this, which swaps the list for a question; the second press
    // runs the change.
    bool m_confirming = false;
    QString m_error;

    QWidget *m_body = nullptr;
    QLabel *m_confirmLine = nullptr;
    DesktopButton *m_allocatedButton = nullptr;
    DesktopButton *m_unallocatedButton = nullptr;
    DesktopTextFilter *m_name = nullptr;
    DesktopTextFilter *m_phone = nullptr;
    DesktopButton *m_search = nullptr;
    DesktopButton *m_reset = nullptr;
    DesktopStateStack *m_list = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
};

RoleUsersView::RoleUsersView(QPointer<DesktopSystemAccessController> controller, SystemAccessRecordPtr role,
                             std::function<bool()> allowed, DesktopModalRoute *route,
                             DesktopModalDialog *dialog)
    : QObject(dialog)
    , m_controller(std::move(controller))
    , m_role(std::move(role))
    , m_allowed(std::move(allowed))
    , m_route(route)
    , m_dialog(dialog)
{
    QPointer<RoleUsersView> self(this);
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    m_confirmLine = new QLabel(content);
    m_confirmLine->setObjectName(QStringLiteral("system-role-users-confirm"));
    m_confirmLine->setTextFormat(Qt::PlainText);
    m_confirmLine->setFont(DesktopThemeFonts::font(14));
    outer->addWidget(m_confirmLine);
    m_body = new QWidget(content);
    // A fixed height keeps the body the same size whether it shows rows, the loading state or a
    // failure.
    m_body->setFixedHeight(480);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *modes = new QHBoxLayout;
    m_allocatedButton =
        new DesktopButton(QStringLiteral("已分配用户"), DesktopButton::Variant::Outlined, m_body);
    m_allocatedButton->setObjectName(QStringLiteral("system-role-users-allocated"));
    m_unallocatedButton =
        new DesktopButton(QStringLiteral("待分配用户"), DesktopButton::Variant::Outlined, m_body);
    m_unallocatedButton->setObjectName(QStringLiteral("system-role-users-unallocated"));
    modes->addWidget(m_allocatedButton);
    modes->addWidget(m_unallocatedButton);
    modes->addStretch(1);
    layout->addLayout(modes);
    DesktopTextFilter::Options options;
    options.inputWidth = 180;
    m_name = new DesktopTextFilter(QStringLiteral("用户名称"), options);
    m_name->setObjectName(QStringLiteral("system-role-users-name"));
    m_phone = new DesktopTextFilter(QStringLiteral("手机号码"), options);
    m_phone->setObjectName(QStringLiteral("system-role-users-phone"));
    for (DesktopTextFilter *filter : {m_name, m_phone}) {
        connect(filter, &DesktopTextFilter::submitted, this, [self] {
            if (self) {
                self->search();
            }
        });
    }
    auto *actions = new DesktopFilterActions;
    m_search = actions->searchButton();
    m_reset = actions->resetButton();
    actions->setOnSearch([self] {
        if (self) {
            self->search();
        }
    });
    // Reset is a search with both texts empty, so it also goes back to the first page and loads at
    // once.
    actions->setOnReset([self] {
        if (self) {
            self->m_name->setText(QString());
            self->m_phone->setText(QString());
            self->search();
        }
    });
    layout->addWidget(new DesktopFilterToolbar(QString(), {m_name, m_phone}, {actions}));
    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("system-role-users-table"));
    m_table->setMinimumTableWidth(750);
    m_table->setRowHeight(44);
    m_table->setEmptyLabel(QStringLiteral("暂无数据"));
    QList<DesktopTableColumn> columns;
    // The order must match the cell texts put together in sync(). The shares add up to 11, so the
    // columns' minimum widths come to 60 * 11 = 660, within the table's minimum of 750.
    const QList<QPair<QString, int>> titles{{QStringLiteral("用户名称"), 2},
                                            {QStringLiteral("用户昵称"), 2},
                                            {QStringLiteral("邮箱"), 3},
                                            {QStringLiteral("手机号码"), 3},
                                            {QStringLiteral("状态"), 1}};
    for (const auto &[title, flex] : titles) {
        DesktopTableColumn column;
        column.title = title;
        column.flex = flex;
        column.minWidth = 60.0 * flex;
        columns.append(column);
    }
    m_table->setColumns(columns);
    m_list = new DesktopStateStack(m_table, DesktopStateSizing::largest, m_body);
    m_list->stateView()->setObjectName(QStringLiteral("system-role-users-state"));
    layout->addWidget(m_list, 1);
    m_pagination = new DesktopTablePagination(m_body);
    m_pagination->setPageSizes({10, 20, 50, 100});
    // A new page or page size goes into the query before load() reads it; the current mode stays.
    m_pagination->setOnChanged([self](int page, int size) {
        if (self) {
            self->m_query = self->m_query.copyWith(page, size);
            load(self);
        }
    });
    layout->addWidget(m_pagination);
    outer->addWidget(m_body);

    m_allocatedButton->setOnPressed([self] {
        if (self) {
            self->setMode(true);
        }
    });
    m_unallocatedButton->setOnPressed([self] {
        if (self) {
            self->setMode(false);
        }
    });
    dialog->setObjectName(QStringLiteral("system-role-users-dialog"));
    dialog->setDialogWidth(1000);
    dialog->setContent(content);
    dialog->setTone(DesktopModalActionTone::Primary);
    // Asks before it acts: the first press returns after showing the question, and with
    // m_confirming set the next one starts the change.
    dialog->setOnConfirm([self] {
        if (!self) {
            return;
        }
        if (!self->m_confirming) {
            self->m_confirming = true;
            self->sync();
            return;
        }
        assign(self);
    });
    // Cancel steps back by one: from the question to the list with its ticks kept, from the list
    // to closing the dialog. During a save it does nothing, so this button cannot close the dialog
    // over a running change.
    dialog->setOnCancel([self] {
        if (!self || self->m_saving) {
            return;
        }
        if (self->m_confirming) {
            self->m_confirming = false;
            self->sync();
        } else if (self->m_route) {
            self->m_route->close();
        }
    });
    // Raising the number makes an answer that arrives after closing look outdated, so load() drops
    // it even if the view still exists.
    connect(route, &DesktopModalRoute::closed, this, [this] { ++m_requests; });
    sync();
    // Waits for the event loop, so the first request does not start in the middle of building the
    // dialog.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            load(self);
        }
    });
}

// Starts again at page 1, since the old page number may not exist in the new result, and keeps the
// chosen page size.
void RoleUsersView::search()
{
    m_query = SystemAccessQuery(
        1, m_query.size(),
        {{QStringLiteral("userName"), m_name->text()}, {QStringLiteral("phonenumber"), m_phone->text()}});
    load(this);
}

// The page number belongs to the list being left, so the other list starts at page 1. The ticks go
// in load(); kept, they would be sent with the opposite direction.
void RoleUsersView::setMode(bool allocated)
{
    m_allocated = allocated;
    m_query = m_query.copyWith(1);
    load(this);
}

// Fetches the current page for the current query and mode. Callers start it without awaiting it,
// which works because a QCoro task begins at once and runs on when its handle is dropped; so a
// failed request is caught here and shown in the list.
QCoro::Task<void> RoleUsersView::load(QPointer<RoleUsersView> self)
{
    if (!self->allowed() || self->m_saving || !self->m_controller) {
        co_return;
    }
    // Searches stay possible while a request runs. If request 1 is waiting and a search starts
    // request 2, the answer to 1 finds m_requests at 2 and returns, and the loading state stays
    // until 2 is answered.
    const int request = ++self->m_requests;
    self->m_loading = true;
    self->m_error.clear();
    self->m_checked.clear();
    self->sync();
    std::optional<SystemAccessPage<SystemAccessRecordPtr>> page;
    std::exception_ptr failure;
    try {
        QCoro::Task<SystemAccessPage<SystemAccessRecordPtr>> loading =
            self->m_controller->repository().api().roleUsers(self->m_role->id(), self->m_query,
                                                             self->m_allocated);
        page = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` has to be tested first, as the view may have been destroyed during the await. An
    // outdated failure is dropped just like an outdated page.
    if (!self || request != self->m_requests) {
        co_return;
    }
    // The right is asked again because it can be lost during the request. The answer is then
    // discarded: the earlier rows and total stay and no error is set.
    if (page && self->allowed()) {
        self->m_rows = std::move(page->rows);
        self->m_total = page->total;
    } else if (failure) {
        self->m_error = failureListText(failure);
    }
    self->m_loading = false;
    self->sync();
}

// Sends the ticked ids as one change through the controller's mutate(). It refuses to start during
// a load or another save, without ticks or without the right, so a repeated confirm cannot send
// the change twice.
QCoro::Task<void> RoleUsersView::assign(QPointer<RoleUsersView> self)
{
    if (!self->allowed() || self->m_saving || self->m_checked.isEmpty() || self->m_loading ||
        !self->m_controller) {
        co_return;
    }
    self->m_saving = true;
    self->m_error.clear();
    self->sync();
    // The change holds its own copies of the api, role id, ticked ids and direction, so it does
    // not depend on the view, which may be gone before it ends.
    const DesktopSystemAccessApi api = self->m_controller->repository().api();
    const QString roleId = self->m_role->id();
    const QStringList ids = self->m_checked;
    // Users in the allocated list already hold the role, so there the change withdraws it (grant
    // is false); from the other list it is true.
    const bool grant = !self->m_allocated;
    DesktopSystemAccessController::Change change = [api, roleId, ids, grant] {
        return api.assignUsers(roleId, ids, grant);
    };
    std::exception_ptr failure;
    try {
        QCoro::Task<void> mutating = self->m_controller->mutate(std::move(change));
        co_await std::move(mutating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Must be cleared before load() below, which returns at once while m_saving is set.
    self->m_saving = false;
    self->m_confirming = false;
    if (failure) {
        // The failure takes the place of the table, and its retry runs load(), not the change. The
        // ticks stay until then, so confirm can still start the change again.
        self->m_error = failureListText(failure);
        self->sync();
        co_return;
    }
    if (self->allowed()) {
        // The changed users now belong to the other list, so the page is fetched again, which also
        // clears the ticks.
        load(self);
    }
}

// Draws the whole dialog from the fields and has to be called after they change, since nothing
// else here keeps the widgets in step with them.
void RoleUsersView::sync()
{
    if (!m_dialog) {
        return;
    }
    m_dialog->setTitle(QStringLiteral("为“") + m_role->name() + QStringLiteral("”分配用户"));
    m_dialog->setConfirmLabel(m_allocated ? QStringLiteral("取消所选授权") : QStringLiteral("授权所选用户"));
    m_dialog->setBusy(m_saving);
    // Without ticks, during a load or without the right confirm is off, so the question cannot be
    // reached with nothing to change.
    m_dialog->setConfirmEnabled(!m_loading && !m_checked.isEmpty() && allowed());
    m_confirmLine->setVisible(m_confirming);
    // With three ticks in the allocated list this reads "确定取消选中的 3 个用户的角色授权吗？"; in the other list
    // 授予 takes the place of 取消.
    m_confirmLine->setText(QStringLiteral("确定") +
                           (m_allocated ? QStringLiteral("取消") : QStringLiteral("授予")) +
                           QStringLiteral("选中的 ") + QString::number(m_checked.size()) +
                           QStringLiteral(" 个用户的角色授权吗？"));
    m_body->setVisible(!m_confirming);
    // The current list in the accent, the other one muted.
    m_allocatedButton->setToneColor(m_allocated ? DesktopPalette::accent : DesktopPalette::secondaryText);
    m_unallocatedButton->setToneColor(m_allocated ? DesktopPalette::secondaryText : DesktopPalette::accent);
    m_allocatedButton->setEnabled(!m_loading && !m_saving);
    m_unallocatedButton->setEnabled(!m_loading && !m_saving);
    // The filters stay usable during a load, unlike the mode buttons and the pagination, so a slow
    // search can be replaced by a new one.
    m_name->setFilterEnabled(!m_saving);
    m_phone->setFilterEnabled(!m_saving);
    m_search->setEnabled(!m_saving);
    m_reset->setEnabled(!m_saving);
    QPointer<RoleUsersView> self(this);
    // Loading goes before an error, and an error before the rows. The table is filled in the last
    // branch alone, so it keeps its former rows behind the other two.
    if (m_loading) {
        m_list->showLoading(QStringLiteral("加载中"));
    } else if (!m_error.isEmpty()) {
        m_list->showFailure(m_error, [self] {
            if (self) {
                load(self);
            }
        });
    } else {
        m_list->showBody();
        QList<DesktopTableRowData> rows;
        for (const SystemAccessRecordPtr &user : std::as_const(m_rows)) {
            // The row id is the user's "userId" text; ticking collects these ids and assign()
            // sends them on.
            rows.append(
                DesktopTableRowData{user->text("userId"),
                                    {user->text("userName"), user->text("nickName"), user->text("email"),
                                     user->text("phonenumber"), statusText(user->status())},
                                    user->name()});
        }
        DesktopTableSelection selection;
        selection.mode = DesktopTableSelectionMode::PageMulti;
        selection.enabled = !m_saving;
        selection.selectedIds = QSet<QString>(m_checked.begin(), m_checked.end());
        selection.onToggle = [self](const DesktopTableRowData &row) {
            if (!self) {
                return;
            }
            // removeOne() returns false when the id was not ticked, and then it is added: a first
            // press ticks the row, a second one clears it.
            if (!self->m_checked.removeOne(row.id)) {
                self->m_checked.append(row.id);
            }
            self->sync();
        };
        m_table->setSelection(selection);
        m_table->setRows(rows);
    }
    m_pagination->setState(m_query.pageNum(), m_query.size(), m_total);
    m_pagination->setControlsEnabled(!m_saving && !m_loading);
}

} // namespace

QCoro::Task<void> showDesktopSystemRoleUsersDialog(QWidget *context,
                                                   QPointer<DesktopSystemAccessController> controller,
                                                   SystemAccessRecordPtr role, std::function<bool()> allowed,
                                                   std::function<void(DesktopModalRoute *route)> opened)
{
    const DesktopModalStack::Builder builder = [controller, role, allowed,
                                                opened](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(QStringLiteral("为“") + role->name() + QStringLiteral("”分配用户"),
                                   DesktopModalPresentation::Form);
        // The pointer need not be kept: the view makes the dialog its parent, which deletes it.
        new RoleUsersView(controller, role, allowed, route, dialog);
        // Told the route once the view is connected to its closed signal, so a close from the page
        // is noticed by the view too.
        if (opened) {
            opened(route);
        }
        return dialog;
    };
    co_await openDesktopModalRoute(context, builder);
}

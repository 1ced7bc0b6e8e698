#include "features/access_control/pages/desktop_system_access_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/desktop_file_savers.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/access_control/department_scope/desktop_department_scope_dialog.h"
#include "features/access_control/pages/desktop_system_access_fields.h"
#include "features/access_control/pages/desktop_system_action_dialog.h"
#include "features/access_control/pages/desktop_system_import_fields.h"
#include "features/access_control/pages/desktop_system_role_users_dialog.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_switch_cell.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_tree_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "kit/tree/desktop_tree.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

using A = SystemAccessAction;

const QList<A> allActions{A::read,    A::create,        A::edit,       A::delete_,
                          A::export_, A::resetPassword, A::importUsers};

constexpr int statusColumn = 4;

QList<DesktopTreeItem> treeItemsOf(const QList<SystemTreeNode> &nodes)
{
    QList<DesktopTreeItem> items;
    for (const SystemTreeNode &node : nodes) {
        items.append(DesktopTreeItem{node.id, node.label, node.disabled, treeItemsOf(node.children)});
    }
    return items;
}

std::optional<QDateTime> dateTimeOf(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

QCoro::Task<std::any> loadEditor(QPointer<DesktopSystemAccessController> controller, QString id,
                                 bool dataScope)
{
    if (!controller) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    QCoro::Task<void> preparing = controller->prepare(std::move(id), dataScope);
    co_await std::move(preparing);
    if (!controller) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    if (const std::optional<QString> &error = controller->formError()) {
        throw StateError(*error);
    }
    if (!controller->editor()) {
        throw StateError(QStringLiteral("表单已失效"));
    }
    co_return std::any(*controller->editor());
}

QCoro::Task<std::any> loadUserRoles(DesktopSystemAccessApi api, QString userId)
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
    co_return std::any(draft);
}

QCoro::Task<std::any> ready(std::any value)
{
    co_return value;
}

QCoro::Task<void> failing(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return;
}

} // namespace

QString desktopSystemAccessSignature(const std::function<bool(SystemAccessAction)> &allowed)
{
    QStringList answers;
    for (A action : allActions) {
        answers << (allowed && allowed(action) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return answers.join(QLatin1Char(','));
}

DesktopSystemAccessPage::DesktopSystemAccessPage(DesktopSystemAccessPageInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(isUsers() ? QStringLiteral("system-user-page") : QStringLiteral("system-role-page"));
    restore();
    if (!isUsers() && m_inputs.departmentScopeRepository) {
        m_departmentScope = new DesktopDepartmentScopeController(m_inputs.departmentScopeRepository, this);
    }
    build();
    if (m_inputs.controller) {
        connect(m_inputs.controller, &ChangeNotifier::changed, this, &DesktopSystemAccessPage::changed);
    }
    if (m_departmentScope) {
        connect(m_departmentScope, &ChangeNotifier::changed, this, &DesktopSystemAccessPage::changed);
    }
    sync();
    QPointer<DesktopSystemAccessPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->start();
        }
    });
}

DesktopSystemAccessPage::~DesktopSystemAccessPage()
{
    m_closing = true;
    if (m_inputs.context && m_inputs.controller) {
        DesktopWorkspaceContextSnapshot::Filters filters;
        for (const auto &[key, value] : m_inputs.controller->query().filters()) {
            filters.insert(key, value);
        }
        DesktopWorkspaceContextSnapshot::Changes changes;
        changes.filters = filters;
        changes.page = m_inputs.controller->query().pageNum();
        changes.tableScrollOffset = m_table && m_content && m_content->currentWidget() == m_tableBlock
                                        ? double(m_table->scrollOffset())
                                        : 0.0;
        m_inputs.context->update(m_inputs.context->snapshot().copyWith(changes));
    }
    dismiss();
    if (m_inputs.controller) {
        m_inputs.controller->closeForm();
        disconnect(m_inputs.controller, nullptr, this, nullptr);
    }
    if (m_departmentScope) {
        disconnect(m_departmentScope, nullptr, this, nullptr);
        m_departmentScope->dispose();
    }
    if (m_reportedBusy && m_inputs.onBusyChanged) {
        m_inputs.onBusyChanged(false);
    }
}

bool DesktopSystemAccessPage::isUsers() const
{
    return !m_inputs.controller || m_inputs.controller->kind() == SystemAccessKind::users;
}

DesktopSaveLocationChooser DesktopSystemAccessPage::saveLocation() const
{
    return m_inputs.saveLocation ? m_inputs.saveLocation : systemSaveLocationChooser();
}

QString DesktopSystemAccessPage::title() const
{
    return isUsers() ? QStringLiteral("用户") : QStringLiteral("角色");
}

bool DesktopSystemAccessPage::can(SystemAccessAction action) const
{
    return !m_closing && m_inputs.allowed && m_inputs.allowed(A::read) && m_inputs.allowed(action);
}

bool DesktopSystemAccessPage::isReady() const
{
    const DesktopSystemAccessController *c = m_inputs.controller;
    return c && !c->isLoading() && !c->isBusy() && !m_exporting && !c->error();
}

std::function<bool()> DesktopSystemAccessPage::liveCheck(SystemAccessAction action) const
{
    QPointer<const DesktopSystemAccessPage> self(this);
    return [self, action] { return self && self->can(action); };
}

void DesktopSystemAccessPage::setInputs(DesktopSystemAccessPageInputs inputs)
{
    const bool rightsMoved = inputs.signature != m_inputs.signature;
    inputs.controller = m_inputs.controller;
    // The page's department scope controller stays over the repository it was made with.
    inputs.departmentScopeRepository = m_inputs.departmentScopeRepository;
    m_inputs = std::move(inputs);
    if (!rightsMoved) {
        return;
    }
    QPointer<DesktopSystemAccessPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->rightsChanged();
        }
    });
}

void DesktopSystemAccessPage::rightsChanged()
{
    if (!can(A::read)) {
        if (m_inputs.controller) {
            m_inputs.controller->suspend();
        }
        m_departments.clear();
        m_departmentsError.reset();
        m_selected.clear();
    }
    if (m_openAction && !can(*m_openAction)) {
        dismiss();
    }
    probeDepartmentScope();
    sync();
}

void DesktopSystemAccessPage::probeDepartmentScope()
{
    if (!m_departmentScope) {
        return;
    }
    if (can(A::edit)) {
        ignoringFailure(m_departmentScope->probe());
    } else {
        m_departmentScope->suspend();
    }
}

void DesktopSystemAccessPage::restore()
{
    if (!m_inputs.context) {
        return;
    }
    const auto &filters = m_inputs.context->snapshot().filters();
    m_status = filters.value(QStringLiteral("status"));
    m_deptId = filters.value(QStringLiteral("deptId"));
    const std::optional<QDateTime> begin = dateTimeOf(filters.value(QStringLiteral("params[beginTime]")));
    const std::optional<QDateTime> end = dateTimeOf(filters.value(QStringLiteral("params[endTime]")));
    if (begin && end) {
        m_timeScope = DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt,
                                       DesktopDateRange{begin->date(), end->date()});
    }
}

void DesktopSystemAccessPage::build()
{
    QPointer<DesktopSystemAccessPage> self(this);
    m_stack = new QStackedLayout(this);
    m_noAccess = new DesktopStateView;
    m_noAccess->setObjectName(objectName() + QStringLiteral("-no-access"));
    m_noAccess->setMessage(noAccess);
    m_stack->addWidget(m_noAccess);

    m_main = new QWidget;
    auto *row = new QHBoxLayout(m_main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    if (isUsers()) {
        DesktopListTreePanel::Spec departments;
        departments.objectName = QStringLiteral("system-user-departments");
        departments.searchName = QStringLiteral("system-user-department-search");
        departments.searchHint = QStringLiteral("输入部门名称");
        departments.allName = QStringLiteral("system-user-all-departments");
        departments.allLabel = QStringLiteral("全部部门");
        departments.retryName = QStringLiteral("system-user-retry-departments");
        departments.retryLabel = QStringLiteral("重试加载部门");
        departments.treeName = QStringLiteral("system-user-department-tree");
        departments.isChosen = [self](const QString &id) { return self && self->m_deptId == id; };
        departments.choose = [self](const QString &id) {
            if (self) {
                self->chooseDepartment(id);
            }
        };
        departments.chooseAll = [self] {
            if (self) {
                self->m_deptId.clear();
                self->search();
            }
        };
        departments.retry = [self] {
            if (self) {
                loadDepartments(self);
            }
        };
        m_departmentPanel = new DesktopListTreePanel(std::move(departments), m_main);
        row->addWidget(m_departmentPanel);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    row->addLayout(column, 1);

    // The actions, each only with its right.
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    const auto button = [this, toolbar](const QString &label, DesktopPlainButtonTone tone,
                                        const QString &name) {
        auto *created = new DesktopPlainButton(label, tone, m_main);
        created->setObjectName(objectName() + QLatin1Char('-') + name);
        toolbar->addWidget(created);
        return created;
    };
    m_create = button(QStringLiteral("新增"), DesktopPlainButtonTone::Primary, QStringLiteral("create"));
    m_edit = button(QStringLiteral("修改"), DesktopPlainButtonTone::Success, QStringLiteral("edit"));
    m_remove = button(QStringLiteral("删除"), DesktopPlainButtonTone::Danger, QStringLiteral("delete"));
    m_import = button(QStringLiteral("导入"), DesktopPlainButtonTone::Primary, QStringLiteral("import"));
    m_export = button(QStringLiteral("导出"), DesktopPlainButtonTone::Warning, QStringLiteral("export"));
    m_departmentScopeButton = button(QStringLiteral("部门业务隔离"), DesktopPlainButtonTone::Primary,
                                     QStringLiteral("department-scope"));
    m_departmentScopeButton->setVisible(false);
    toolbar->addStretch(1);
    m_refresh = new DesktopListToolButton(QStringLiteral("刷新"), QStringLiteral("refresh"), {}, m_main);
    m_refresh->setObjectName(objectName() + QStringLiteral("-refresh"));
    toolbar->addWidget(m_refresh);
    column->addLayout(toolbar);

    // The filter bar.
    QList<QWidget *> fields;
    const QStringList labels =
        isUsers()
            ? QStringList{QStringLiteral("用户名称"), QStringLiteral("用户昵称"), QStringLiteral("手机号码")}
            : QStringList{QStringLiteral("角色名称"), QStringLiteral("权限字符")};
    const QStringList keys = isUsers() ? QStringList{QStringLiteral("userName"), QStringLiteral("nickName"),
                                                     QStringLiteral("phonenumber")}
                                       : QStringList{QStringLiteral("roleName"), QStringLiteral("roleKey")};
    const DesktopWorkspaceContextSnapshot::Filters stored = m_inputs.context
                                                                ? m_inputs.context->snapshot().filters()
                                                                : DesktopWorkspaceContextSnapshot::Filters();
    for (int index = 0; index < labels.size(); ++index) {
        DesktopTextFilter::Options options;
        options.inputWidth = 180;
        auto *filter = new DesktopTextFilter(labels.at(index), options);
        filter->setObjectName(objectName() + QStringLiteral("-filter-") + keys.at(index));
        filter->setInputKey(objectName() + QStringLiteral("-filter-") + keys.at(index) +
                            QStringLiteral("-input"));
        filter->setText(stored.value(keys.at(index)));
        connect(filter, &DesktopTextFilter::submitted, this, [self] {
            if (self) {
                self->search();
            }
        });
        m_textFilters.append(filter);
        fields.append(filter);
    }
    m_statusFilter =
        new DesktopSelectFilter(QStringLiteral("状态"), {{QStringLiteral("0"), QStringLiteral("正常")},
                                                         {QStringLiteral("1"), QStringLiteral("停用")}});
    m_statusFilter->setObjectName(objectName() + QStringLiteral("-filter-status"));
    m_statusFilter->setWidths(140, 68);
    m_statusFilter->setPlaceholder(QStringLiteral("全部"));
    m_statusFilter->setValue(m_status);
    m_statusFilter->setOnChanged([self](const QString &value) {
        if (self) {
            self->m_status = value;
            self->m_statusFilter->setValue(value);
        }
    });
    fields.append(m_statusFilter);
    DesktopTimeScopeFilter::Options timeOptions;
    timeOptions.label = QStringLiteral("创建时间");
    timeOptions.modes = {DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom};
    timeOptions.customLabel = QStringLiteral("自定义范围");
    m_timeFilter = new DesktopTimeScopeFilter(
        m_timeScope,
        [self](const DesktopTimeScope &scope) {
            if (self) {
                self->m_timeScope = scope;
                self->m_timeFilter->setScope(scope);
            }
        },
        timeOptions);
    m_timeFilter->setObjectName(objectName() + QStringLiteral("-filter-time"));
    fields.append(m_timeFilter);
    auto *actions = new DesktopFilterActions;
    m_searchButton = actions->searchButton();
    m_searchButton->setObjectName(objectName() + QStringLiteral("-search"));
    m_resetButton = actions->resetButton();
    m_resetButton->setObjectName(objectName() + QStringLiteral("-reset"));
    actions->setOnSearch([self] {
        if (self) {
            self->search();
        }
    });
    actions->setOnReset([self] {
        if (self) {
            self->reset();
        }
    });
    auto *filters = new DesktopFilterToolbar(QString(), fields, {actions});
    filters->setObjectName(objectName() + QStringLiteral("-filters"));
    column->addWidget(filters);

    // The content: a state, or the table with its pagination.
    auto *contentHost = new QWidget(m_main);
    m_content = new QStackedLayout(contentHost);
    m_state = new DesktopStateView;
    m_state->setObjectName(objectName() + QStringLiteral("-state"));
    m_content->addWidget(m_state);
    m_tableBlock = new QWidget;
    auto *block = new QVBoxLayout(m_tableBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    m_pageToggle =
        new DesktopButton(QStringLiteral("选择／取消本页"), DesktopButton::Variant::Text, m_tableBlock);
    m_pageToggle->setObjectName(objectName() + QStringLiteral("-toggle-page"));
    m_pageToggle->setOnPressed([self] {
        if (self) {
            self->togglePage();
        }
    });
    block->addWidget(m_pageToggle, 0, Qt::AlignLeft);
    m_table = new DesktopDataTable(m_tableBlock);
    m_table->setObjectName(objectName() + QStringLiteral("-table"));
    m_table->setMinimumTableWidth(isUsers() ? 1250 : 1150);
    // The row actions stay in view while a narrow window scrolls the other columns.
    m_table->setFixedTrailingColumn(true);
    m_table->setRowHeight(52);
    m_table->setEmptyLabel(QStringLiteral("暂无数据"));
    block->addWidget(m_table, 1);
    m_pagination = new DesktopTablePagination(m_tableBlock);
    m_pagination->setObjectName(objectName() + QStringLiteral("-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    m_pagination->setOnChanged([self](int page, int size) {
        if (!self || !self->m_inputs.controller) {
            return;
        }
        self->m_selected.clear();
        ignoringFailure(
            self->m_inputs.controller->apply(self->m_inputs.controller->query().copyWith(page, size)));
    });
    block->addWidget(m_pagination);
    m_content->addWidget(m_tableBlock);
    column->addWidget(contentHost, 1);
    m_stack->addWidget(m_main);
}

void DesktopSystemAccessPage::start()
{
    m_started = true;
    probeDepartmentScope();
    if (!can(A::read) || !m_inputs.controller) {
        return;
    }
    const int page = m_inputs.context ? m_inputs.context->snapshot().page() : 1;
    SystemAccessFilters filters;
    if (m_inputs.context) {
        const auto stored = m_inputs.context->snapshot().filters();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            filters.append({it.key(), it.value()});
        }
    }
    DesktopSystemAccessController *controller = m_inputs.controller;
    QPointer<DesktopSystemAccessPage> self(this);
    const double scroll = m_inputs.context ? m_inputs.context->snapshot().tableScrollOffset() : 0.0;
    QCoro::Task<void> applying =
        controller->apply(controller->query().copyWith(std::max(1, page), std::nullopt, filters));
    QCoro::connect(std::move(applying), this, [self, scroll] {
        if (self && scroll > 0) {
            self->m_table->setScrollOffset(int(scroll));
        }
    });
    if (isUsers()) {
        loadDepartments(self);
    }
}

QCoro::Task<void> DesktopSystemAccessPage::loadDepartments(QPointer<DesktopSystemAccessPage> self)
{
    if (!self || !self->m_inputs.controller) {
        co_return;
    }
    const int generation = self->m_inputs.controller->generation();
    const DesktopSystemAccessApi api = self->m_inputs.controller->repository().api();
    std::optional<QList<SystemTreeNode>> nodes;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<SystemTreeNode>> loading = api.departments();
        nodes = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->m_inputs.controller || generation != self->m_inputs.controller->generation() ||
        !self->can(A::read)) {
        co_return;
    }
    if (nodes) {
        self->m_departments = std::move(*nodes);
        self->m_departmentsError.reset();
    } else {
        self->m_departmentsError = failureListText(failure);
    }
    self->sync();
}

void DesktopSystemAccessPage::search()
{
    DesktopSystemAccessController *controller = m_inputs.controller;
    if (!can(A::read) || !controller || controller->isBusy() || m_exporting) {
        return;
    }
    m_selected.clear();
    SystemAccessFilters filters;
    const QStringList keys = isUsers() ? QStringList{QStringLiteral("userName"), QStringLiteral("nickName"),
                                                     QStringLiteral("phonenumber")}
                                       : QStringList{QStringLiteral("roleName"), QStringLiteral("roleKey")};
    for (int index = 0; index < keys.size(); ++index) {
        filters.append({keys.at(index), m_textFilters.at(index)->text()});
    }
    filters.append({QStringLiteral("status"), m_status});
    if (isUsers()) {
        filters.append({QStringLiteral("deptId"), m_deptId});
    }
    const std::optional<DesktopDateRange> range = m_timeScope.range();
    filters.append({QStringLiteral("params[beginTime]"),
                    dateText(range ? std::optional<QDate>(range->start) : std::nullopt)});
    filters.append({QStringLiteral("params[endTime]"),
                    dateText(range ? std::optional<QDate>(range->end) : std::nullopt, true)});
    ignoringFailure(controller->apply(controller->query().copyWith(1, std::nullopt, filters)));
}

void DesktopSystemAccessPage::reset()
{
    for (DesktopTextFilter *filter : std::as_const(m_textFilters)) {
        filter->setText(QString());
    }
    m_deptId.clear();
    m_status.clear();
    m_statusFilter->setValue(QString());
    m_timeScope = DesktopTimeScope(DesktopTimeScope::modeAll);
    m_timeFilter->setScope(m_timeScope);
    search();
}

void DesktopSystemAccessPage::refresh()
{
    if (m_inputs.controller) {
        ignoringFailure(m_inputs.controller->load());
    }
    probeDepartmentScope();
}

QString DesktopSystemAccessPage::dateText(const std::optional<QDate> &date, bool end)
{
    if (!date) {
        return {};
    }
    return date->toString(QStringLiteral("yyyy-MM-dd")) +
           (end ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
}

QString DesktopSystemAccessPage::cleanedReport(const QString &report)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString cleaned = report;
    cleaned.replace(lineBreak, QStringLiteral("\n"));
    cleaned.remove(tag);
    return cleaned;
}

SystemAccessRecordPtr DesktopSystemAccessPage::recordOf(const QString &id) const
{
    if (m_inputs.controller) {
        for (const SystemAccessRecordPtr &row : m_inputs.controller->rows()) {
            if (row->id() == id) {
                return row;
            }
        }
    }
    return nullptr;
}

QList<SystemAccessRecordPtr> DesktopSystemAccessPage::selectedRecords() const
{
    QList<SystemAccessRecordPtr> records;
    if (m_inputs.controller) {
        for (const SystemAccessRecordPtr &row : m_inputs.controller->rows()) {
            if (m_selected.contains(row->id()) && !row->isProtected()) {
                records.append(row);
            }
        }
    }
    return records;
}

void DesktopSystemAccessPage::toggleRow(const QString &id)
{
    const SystemAccessRecordPtr record = recordOf(id);
    if (!record || record->isProtected()) {
        return;
    }
    if (!m_selected.remove(id)) {
        m_selected.insert(id);
    }
    sync();
}

void DesktopSystemAccessPage::togglePage()
{
    if (!m_inputs.controller) {
        return;
    }
    QSet<QString> selectable;
    for (const SystemAccessRecordPtr &row : m_inputs.controller->rows()) {
        if (!row->isProtected()) {
            selectable.insert(row->id());
        }
    }
    if (m_selected.contains(selectable)) {
        m_selected.clear();
    } else {
        m_selected.unite(selectable);
    }
    sync();
}

void DesktopSystemAccessPage::chooseDepartment(const QString &id)
{
    m_deptId = id;
    m_departmentPanel->tree()->refreshStates();
    search();
}

void DesktopSystemAccessPage::changed()
{
    if (m_closing) {
        return;
    }
    DesktopSystemAccessController *controller = m_inputs.controller;
    if (controller && !controller->isLoading()) {
        QSet<QString> kept;
        for (const SystemAccessRecordPtr &row : controller->rows()) {
            if (m_selected.contains(row->id()) && !row->isProtected()) {
                kept.insert(row->id());
            }
        }
        m_selected = kept;
    }
    const bool busy = (controller && controller->isBusy()) || m_exporting ||
                      (m_departmentScope && m_departmentScope->submitting());
    if (busy != m_reportedBusy) {
        m_reportedBusy = busy;
        if (m_inputs.onBusyChanged) {
            m_inputs.onBusyChanged(busy);
        }
    }
    sync();
}

void DesktopSystemAccessPage::sync()
{
    DesktopSystemAccessController *controller = m_inputs.controller;
    const bool readable = can(A::read) && controller;
    m_stack->setCurrentWidget(readable ? m_main : static_cast<QWidget *>(m_noAccess));
    if (!readable) {
        return;
    }
    const bool busy = controller->isBusy();
    const bool loading = controller->isLoading();
    const bool ready = isReady();
    QPointer<DesktopSystemAccessPage> self(this);
    const auto when = [self](bool enabled, void (DesktopSystemAccessPage::*run)()) -> std::function<void()> {
        if (!enabled) {
            return {};
        }
        return [self, run] {
            if (self) {
                (self.data()->*run)();
            }
        };
    };
    const QList<SystemAccessRecordPtr> chosen = selectedRecords();
    m_create->setVisible(can(A::create));
    m_create->setOnPressed(!busy && !m_exporting ? std::function<void()>([self] {
        if (self) {
            self->openEditor(nullptr);
        }
    })
                                                 : std::function<void()>());
    m_edit->setVisible(can(A::edit));
    m_edit->setOnPressed(ready && chosen.size() == 1 ? std::function<void()>([self, record = chosen.first()] {
        if (self) {
            self->openEditor(record);
        }
    })
                                                     : std::function<void()>());
    m_remove->setVisible(can(A::delete_));
    m_remove->setOnPressed(ready && !chosen.isEmpty() ? std::function<void()>([self, chosen] {
        if (self) {
            self->openRemoval(chosen);
        }
    })
                                                      : std::function<void()>());
    m_import->setVisible(isUsers() && can(A::importUsers));
    m_import->setOnPressed(when(ready, &DesktopSystemAccessPage::openImport));
    const bool scopeSubmitting = m_departmentScope && m_departmentScope->submitting();
    m_departmentScopeButton->setVisible(m_departmentScope && m_departmentScope->eligible() && can(A::edit));
    m_departmentScopeButton->setOnPressed(
        when(!busy && !m_exporting && !scopeSubmitting, &DesktopSystemAccessPage::openDepartmentScope));
    m_export->setVisible(can(A::export_));
    m_export->setText(m_exporting ? QStringLiteral("正在导出") : QStringLiteral("导出"));
    m_export->setOnPressed(when(!busy && !m_exporting, &DesktopSystemAccessPage::exportList));
    m_refresh->setOnPressed(when(!loading && !busy && !m_exporting, &DesktopSystemAccessPage::refresh));
    for (DesktopTextFilter *filter : std::as_const(m_textFilters)) {
        filter->setFilterEnabled(!busy);
    }
    m_statusFilter->setFilterEnabled(!busy);
    m_timeFilter->setFilterEnabled(!busy);
    m_searchButton->setEnabled(!busy && !m_exporting);
    m_resetButton->setEnabled(!busy && !m_exporting);

    if (loading) {
        m_state->setTone(DesktopStateTone::Neutral);
        m_state->setMessage(QStringLiteral("加载中"));
        m_state->setOnRetry({});
        m_state->setLoading(true);
        m_content->setCurrentWidget(m_state);
    } else if (const std::optional<QString> &error = controller->error()) {
        m_state->setLoading(false);
        m_state->setTone(DesktopStateTone::Error);
        m_state->setMessage(*error);
        m_state->setOnRetry(when(true, &DesktopSystemAccessPage::refresh));
        m_content->setCurrentWidget(m_state);
    } else {
        m_state->setLoading(false);
        m_content->setCurrentWidget(m_tableBlock);
        m_pageToggle->setVisible(can(A::edit) || can(A::delete_));
        m_pageToggle->setEnabled(ready);
        syncRows();
    }
    m_pagination->setState(controller->query().pageNum(), controller->query().size(), controller->total());
    m_pagination->setControlsEnabled(!busy && !loading && !m_exporting);

    if (m_departmentPanel) {
        m_departmentPanel->setState(treeItemsOf(m_departments), m_departmentsError, !busy && !m_exporting);
    }
}

void DesktopSystemAccessPage::syncRows()
{
    DesktopSystemAccessController *controller = m_inputs.controller;
    const bool users = isUsers();
    const bool ready = isReady();
    QPointer<DesktopSystemAccessPage> self(this);
    QList<DesktopTableRowData> rows;
    for (const SystemAccessRecordPtr &record : controller->rows()) {
        DesktopTableRowData row;
        row.id = record->id();
        row.semanticLabel = record->name();
        row.cells = users ? QStringList{record->name(),
                                        record->text("nickName"),
                                        record->text("deptName"),
                                        record->text("phonenumber"),
                                        record->status(),
                                        record->created(),
                                        QString()}
                          : QStringList{record->name(),   record->text("roleKey"), record->text("roleSort"),
                                        record->status(), record->created(),       QString()};
        rows.append(row);
    }
    const int statusIndex = users ? statusColumn : statusColumn - 1;
    QList<DesktopTableColumn> columns;
    const QStringList titles =
        users
            ? QStringList{QStringLiteral("用户名称"), QStringLiteral("用户昵称"), QStringLiteral("部门"),
                          QStringLiteral("手机号码"), QStringLiteral("状态"),     QStringLiteral("创建时间"),
                          QStringLiteral("操作")}
            : QStringList{QStringLiteral("角色名称"), QStringLiteral("权限字符"), QStringLiteral("显示顺序"),
                          QStringLiteral("状态"),     QStringLiteral("创建时间"), QStringLiteral("操作")};
    const QList<int> flexes = users ? QList<int>{3, 3, 2, 3, 2, 4, 5} : QList<int>{3, 3, 2, 2, 4, 5};
    for (int index = 0; index < titles.size(); ++index) {
        DesktopTableColumn column;
        column.key = QStringLiteral("c%1").arg(index);
        column.title = titles.at(index);
        column.flex = flexes.at(index);
        column.minWidth = 40.0 * flexes.at(index);
        columns.append(column);
    }
    const bool canEdit = can(A::edit);
    columns[statusIndex].cellBuilder = [self, ready, canEdit](const DesktopTableRowData &row,
                                                              int) -> std::optional<DesktopTableCell> {
        const SystemAccessRecordPtr record = self ? self->recordOf(row.id) : nullptr;
        if (!record) {
            return std::nullopt;
        }
        const QString status = record->status();
        if (status != QStringLiteral("0") && status != QStringLiteral("1")) {
            return DesktopTableCell::plainText(QStringLiteral("未知"));
        }
        const bool on = status == QStringLiteral("0");
        const bool reacts = ready && canEdit && !record->isProtected();
        return DesktopListSwitchCell::cell(
            on, reacts,
            [self, record] {
                if (self) {
                    self->openStatusChange(record);
                }
            },
            record->name() + QStringLiteral("状态"));
    };
    columns.last().cellBuilder = [self, ready, users](const DesktopTableRowData &row,
                                                      int) -> std::optional<DesktopTableCell> {
        const SystemAccessRecordPtr record = self ? self->recordOf(row.id) : nullptr;
        if (!record || record->isProtected()) {
            return DesktopTableCell::plainText(QString());
        }
        QList<DesktopTableCellAction> actions;
        const auto add = [&actions, ready](const QString &icon, const QString &tip,
                                           std::function<void()> run) {
            actions.append({icon, tip, ready ? std::move(run) : std::function<void()>()});
        };
        const DesktopSystemAccessPage *page = self.data();
        if (page->can(A::edit)) {
            add(QStringLiteral("edit"), QStringLiteral("修改"), [self, record] {
                if (self) {
                    self->openEditor(record);
                }
            });
        }
        if (page->can(A::delete_)) {
            add(QStringLiteral("delete_outline"), QStringLiteral("删除"), [self, record] {
                if (self) {
                    self->openRemoval({record});
                }
            });
        }
        if (users && page->can(A::resetPassword)) {
            add(QStringLiteral("lock_outline"), QStringLiteral("重置密码"), [self, record] {
                if (self) {
                    self->openPasswordReset(record);
                }
            });
        }
        if (users && page->can(A::edit)) {
            add(QStringLiteral("verified_user"), QStringLiteral("分配角色"), [self, record] {
                if (self) {
                    self->openUserRoles(record);
                }
            });
        }
        if (!users && page->can(A::edit)) {
            add(QStringLiteral("verified_user"), QStringLiteral("数据权限"), [self, record] {
                if (self) {
                    self->openEditor(record, true);
                }
            });
            add(QStringLiteral("person"), QStringLiteral("分配用户"), [self, record] {
                if (self) {
                    self->openRoleUsers(record);
                }
            });
        }
        return DesktopTableCell::actionList(actions);
    };
    m_table->setColumns(columns);
    m_table->setRowNumberStart(qint64(controller->query().pageNum() - 1) * controller->query().size() + 1);
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = ready && (can(A::edit) || can(A::delete_));
    selection.selectedIds = m_selected;
    selection.isSelectable = [self](const DesktopTableRowData &row) {
        const SystemAccessRecordPtr record = self ? self->recordOf(row.id) : nullptr;
        return record && !record->isProtected();
    };
    selection.onToggle = [self](const DesktopTableRowData &row) {
        if (self) {
            self->toggleRow(row.id);
        }
    };
    m_table->setSelection(selection);
    m_table->setRows(rows);
}

bool DesktopSystemAccessPage::canOpenDialog(SystemAccessAction action) const
{
    const DesktopSystemAccessController *c = m_inputs.controller;
    return !m_closing && !m_openRoute && c && can(action) && !c->isBusy() && !m_exporting;
}

QCoro::Task<void> DesktopSystemAccessPage::showDialog(QPointer<DesktopSystemAccessPage> self,
                                                      SystemAccessAction action, DialogShow dialog)
{
    if (!self || !self->canOpenDialog(action)) {
        co_return;
    }
    self->m_openAction = action;
    auto route = std::make_shared<QPointer<DesktopModalRoute>>();
    std::function<void(DesktopModalRoute *)> opened = [self, route](DesktopModalRoute *shown) {
        *route = shown;
        if (self) {
            self->m_openRoute = shown;
        }
    };
    try {
        QCoro::Task<void> showing = dialog(std::move(opened));
        co_await std::move(showing);
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    if (self->m_openRoute == *route || !self->m_openRoute) {
        self->m_openRoute = nullptr;
        self->m_openAction.reset();
    }
    if (self->m_inputs.controller) {
        self->m_inputs.controller->closeForm();
    }
    self->sync();
}

void DesktopSystemAccessPage::dismiss()
{
    QPointer<DesktopModalRoute> route = m_openRoute;
    m_openRoute = nullptr;
    m_openAction.reset();
    if (route) {
        QTimer::singleShot(0, route, [route] {
            if (route && route->isOpen()) {
                route->close();
            }
        });
    }
}

void DesktopSystemAccessPage::openEditor(SystemAccessRecordPtr record, bool dataScope)
{
    if (record && record->isProtected()) {
        return;
    }
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (!controller) {
        return;
    }
    const A action = record ? A::edit : A::create;
    DesktopSystemActionDialogSpec spec;
    spec.title = dataScope ? QStringLiteral("分配数据权限")
                           : (record ? QStringLiteral("修改") : QStringLiteral("新增")) + title();
    spec.objectName =
        dataScope ? QStringLiteral("system-scope-dialog")
                  : (isUsers() ? QStringLiteral("system-user-dialog") : QStringLiteral("system-role-dialog"));
    spec.allowed = liveCheck(action);
    const QString id = record ? record->id() : QString();
    spec.loader = [controller, id, dataScope] { return loadEditor(controller, id, dataScope); };
    const DesktopSystemAccessRepository repository = controller->repository();
    spec.body = [repository, dataScope](std::any &value, std::function<void()> changed) -> QWidget * {
        if (auto *user = std::any_cast<SystemAccessEditor>(&value);
            user && std::holds_alternative<std::shared_ptr<SystemUserEditor>>(*user)) {
            auto editor = std::get<std::shared_ptr<SystemUserEditor>>(*user);
            const bool own = !editor->form.id.isEmpty() && editor->form.id == repository.currentUserId();
            const DesktopSystemAccessApi api = repository.api();
            return new DesktopSystemUserFields(editor, own, std::move(changed), [api](QString department) {
                return api.posts(std::move(department));
            });
        }
        auto editor = std::get<std::shared_ptr<SystemRoleEditor>>(std::any_cast<SystemAccessEditor>(value));
        return new DesktopSystemRoleFields(editor, dataScope, std::move(changed));
    };
    spec.submit = [controller](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::reloadForm)));
        }
        const SystemAccessEditor editor = std::any_cast<SystemAccessEditor>(value);
        if (const auto *user = std::get_if<std::shared_ptr<SystemUserEditor>>(&editor)) {
            return controller->save((*user)->form);
        }
        return controller->save(std::get<std::shared_ptr<SystemRoleEditor>>(editor)->form);
    };
    openSpec(action, std::move(spec));
}

void DesktopSystemAccessPage::openRemoval(QList<SystemAccessRecordPtr> records)
{
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (records.isEmpty() || !controller) {
        return;
    }
    QStringList ids;
    for (const SystemAccessRecordPtr &record : records) {
        ids << record->id();
    }
    const QString message = QStringLiteral("确定删除选中的 %1 个%2吗？").arg(records.size()).arg(title());
    DesktopSystemAccessController::Change run = [controller, ids] {
        return controller
                   ? controller->remove(ids)
                   : failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::cannotSave)));
    };
    openConfirmation(A::delete_, QStringLiteral("删除") + title(), message, std::move(run));
}

void DesktopSystemAccessPage::openStatusChange(SystemAccessRecordPtr record)
{
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (!record || record->isProtected() || !controller) {
        return;
    }
    const QString verb =
        record->status() == QStringLiteral("0") ? QStringLiteral("停用") : QStringLiteral("启用");
    const QString message =
        QStringLiteral("确定") + verb + QStringLiteral("“") + record->name() + QStringLiteral("”吗？");
    DesktopSystemAccessController::Change run = [controller, record] {
        return controller
                   ? controller->status(record)
                   : failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::cannotSave)));
    };
    openConfirmation(A::edit, verb + title(), message, std::move(run));
}

void DesktopSystemAccessPage::openConfirmation(SystemAccessAction action, const QString &title,
                                               const QString &message,
                                               DesktopSystemAccessController::Change run)
{
    DesktopSystemActionDialogSpec spec;
    spec.title = title;
    spec.confirmText = title;
    spec.danger = true;
    spec.width = 480;
    spec.objectName = QStringLiteral("system-confirm-dialog");
    spec.allowed = liveCheck(action);
    spec.loader = [] { return ready(std::any(true)); };
    spec.body = [message](std::any &, std::function<void()>) -> QWidget * {
        auto *label = new QLabel(message);
        label->setObjectName(QStringLiteral("system-confirm-message"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(DesktopThemeFonts::font(14));
        return label;
    };
    spec.submit = [run](std::any) { return run(); };
    openSpec(action, std::move(spec));
}

void DesktopSystemAccessPage::openSpec(SystemAccessAction action, DesktopSystemActionDialogSpec spec)
{
    QPointer<DesktopSystemAccessPage> self(this);
    showDialog(self, action, specShow(self, std::move(spec)));
}

DesktopSystemAccessPage::DialogShow DesktopSystemAccessPage::specShow(QPointer<DesktopSystemAccessPage> self,
                                                                      DesktopSystemActionDialogSpec spec)
{
    return [self, spec](std::function<void(DesktopModalRoute *)> opened) mutable {
        spec.opened = std::move(opened);
        return showDesktopSystemActionDialog(self, std::move(spec));
    };
}

void DesktopSystemAccessPage::openUserRoles(SystemAccessRecordPtr user)
{
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (!user || user->isProtected() || !controller || !isUsers()) {
        return;
    }
    using Draft = std::shared_ptr<QPair<QList<SystemChoice>, QStringList>>;
    DesktopSystemActionDialogSpec spec;
    spec.title = QStringLiteral("为“") + user->name() + QStringLiteral("”分配角色");
    spec.objectName = QStringLiteral("system-user-roles-dialog");
    spec.allowed = liveCheck(A::edit);
    const DesktopSystemAccessApi api = controller->repository().api();
    const QString userId = user->text("userId");
    spec.loader = [api, userId] { return loadUserRoles(api, userId); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        const Draft draft = std::any_cast<Draft>(value);
        return createSystemChoiceField(QStringLiteral("角色"), draft->first, draft->second,
                                       [draft, changed](const QStringList &ids) {
                                           draft->second = ids;
                                           changed();
                                       });
    };
    spec.submit = [controller, api, userId](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::cannotSave)));
        }
        const QStringList ids = std::any_cast<Draft>(value)->second;
        DesktopSystemAccessController::Change change = [api, userId, ids] {
            return api.saveUserRoles(userId, ids);
        };
        return controller->mutate(std::move(change));
    };
    openSpec(A::edit, std::move(spec));
}

void DesktopSystemAccessPage::openPasswordReset(SystemAccessRecordPtr user)
{
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (!user || user->isProtected() || !controller || !isUsers()) {
        return;
    }
    DesktopSystemActionDialogSpec spec;
    spec.title = QStringLiteral("重置“") + user->name() + QStringLiteral("”的密码");
    spec.objectName = QStringLiteral("system-password-dialog");
    spec.allowed = liveCheck(A::resetPassword);
    // The draft lives only as long as the dialog: nothing typed outlives its closing.
    spec.loader = [] { return ready(std::any(std::make_shared<QString>())); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        const auto draft = std::any_cast<std::shared_ptr<QString>>(value);
        auto *input = new DesktopTextInput(1);
        input->setObjectName(QStringLiteral("system-password-input"));
        input->setFieldKey(QStringLiteral("system-password-input"));
        input->setObscure(true);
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
    const DesktopSystemAccessApi api = controller->repository().api();
    const QString userId = user->id();
    spec.submit = [controller, api, userId](std::any value) -> QCoro::Task<void> {
        if (!controller) {
            return failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::cannotSave)));
        }
        const QString password = *std::any_cast<std::shared_ptr<QString>>(value);
        DesktopSystemAccessController::Change change = [api, userId, password] {
            return api.resetPassword(userId, password);
        };
        return controller->mutate(std::move(change));
    };
    openSpec(A::resetPassword, std::move(spec));
}

void DesktopSystemAccessPage::openRoleUsers(SystemAccessRecordPtr role)
{
    QPointer<DesktopSystemAccessController> controller = m_inputs.controller;
    if (!role || role->isProtected() || !controller || isUsers()) {
        return;
    }
    QPointer<DesktopSystemAccessPage> self(this);
    const std::function<bool()> allowed = liveCheck(A::edit);
    showDialog(
        self, A::edit, [self, controller, role, allowed](std::function<void(DesktopModalRoute *)> opened) {
            return showDesktopSystemRoleUsersDialog(self, controller, role, allowed, std::move(opened));
        });
}

void DesktopSystemAccessPage::openDepartmentScope()
{
    // Offered only while the controller is eligible; the configuration dialog is opened from here.
    if (!m_departmentScope || !m_departmentScope->eligible() || m_departmentScope->submitting()) {
        return;
    }
    QPointer<DesktopSystemAccessPage> self(this);
    QPointer<DesktopDepartmentScopeController> controller = m_departmentScope;
    showDialog(self, A::edit, [self, controller](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopDepartmentScopeDialog(self, controller, std::move(opened));
    });
}

void DesktopSystemAccessPage::openImport()
{
    runImport(this);
}

QCoro::Task<void> DesktopSystemAccessPage::runImport(QPointer<DesktopSystemAccessPage> self)
{
    QPointer<DesktopSystemAccessController> controller = self->m_inputs.controller;
    if (!controller || !self->isUsers()) {
        co_return;
    }
    auto result = std::make_shared<std::optional<QString>>();
    DesktopSystemActionDialogSpec spec;
    spec.title = QStringLiteral("用户导入");
    spec.confirmText = QStringLiteral("导入");
    spec.objectName = QStringLiteral("system-import-dialog");
    spec.allowed = self->liveCheck(A::importUsers);
    spec.loader = [] { return ready(std::any(std::make_shared<DesktopSystemImportDraft>())); };
    auto pick = self->m_inputs.pickImportFiles;
    spec.body = [self, pick](std::any &value, std::function<void()> changed) -> QWidget * {
        auto draft = std::any_cast<std::shared_ptr<DesktopSystemImportDraft>>(value);
        std::function<QCoro::Task<void>()> download = [self] { return downloadTemplate(self); };
        return new DesktopSystemImportFields(draft, std::move(changed), std::move(download), pick);
    };
    const DesktopSystemAccessApi api = controller->repository().api();
    spec.submit = [controller, api, result](std::any value) -> QCoro::Task<void> {
        const auto draft = std::any_cast<std::shared_ptr<DesktopSystemImportDraft>>(value);
        if (!draft->file) {
            return failing(std::make_exception_ptr(StateError(QStringLiteral("请选择一个 Excel 文件"))));
        }
        if (!controller) {
            return failing(std::make_exception_ptr(StateError(DesktopSystemAccessController::cannotSave)));
        }
        const QString path = draft->file->path;
        const bool update = draft->updateSupport;
        DesktopSystemAccessController::Change change = [api, path, update, result] {
            return storeImportReport(api.importUsers(path, update), result);
        };
        return controller->mutate(std::move(change));
    };
    QCoro::Task<void> importing = showDialog(self, A::importUsers, specShow(self, std::move(spec)));
    co_await std::move(importing);
    if (!self || !result->has_value() || !self->can(A::importUsers)) {
        co_return;
    }
    const QString report = cleanedReport(**result);
    DialogShow showReport = [self, report](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopSystemImportReport(self, report, std::move(opened));
    };
    QCoro::Task<void> reporting = showDialog(self, A::importUsers, std::move(showReport));
    co_await std::move(reporting);
}

QCoro::Task<void> DesktopSystemAccessPage::downloadTemplate(QPointer<DesktopSystemAccessPage> self)
{
    if (!self || !self->m_inputs.controller) {
        co_return;
    }
    QPointer<DesktopSystemAccessController> controller = self->m_inputs.controller;
    const int generation = controller->generation();
    QCoro::Task<QByteArray> downloading = controller->repository().api().importTemplate();
    const QByteArray bytes = co_await std::move(downloading);
    const auto cancelled = [self, controller, generation] {
        return !self || !controller || controller->generation() != generation || !self->can(A::importUsers);
    };
    if (cancelled()) {
        co_return;
    }
    QCoro::Task<bool> saving =
        saveDesktopExcelExport(bytes, QStringLiteral("用户导入模板"), cancelled, self->saveLocation());
    co_await std::move(saving);
}

void DesktopSystemAccessPage::exportList()
{
    runExport(this);
}

QCoro::Task<void> DesktopSystemAccessPage::runExport(QPointer<DesktopSystemAccessPage> self)
{
    QPointer<DesktopSystemAccessController> controller = self->m_inputs.controller;
    if (!controller || !self->can(A::export_) || self->m_exporting || controller->isBusy() ||
        self->m_openRoute) {
        co_return;
    }
    self->m_exporting = true;
    self->changed();
    const int generation = controller->generation();
    const auto cancelled = [self, controller, generation] {
        return !self || self->m_closing || !controller || controller->generation() != generation ||
               !self->can(A::export_);
    };
    const QString name = self->isUsers() ? QStringLiteral("用户管理") : QStringLiteral("角色管理");
    std::exception_ptr failure;
    bool saved = false;
    try {
        QCoro::Task<QByteArray> exporting = controller->repository().exportList(controller->query());
        const QByteArray bytes = co_await std::move(exporting);
        if (!cancelled()) {
            QCoro::Task<bool> saving = saveDesktopExcelExport(bytes, name, cancelled, self->saveLocation());
            saved = co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!cancelled()) {
        if (failure) {
            DesktopToast::showError(self, QStringLiteral("导出失败：") + failureListText(failure));
        } else if (saved) {
            DesktopToast::showSuccess(self, QStringLiteral("导出成功"));
        }
    }
    self->m_exporting = false;
    if (!self->m_closing) {
        self->changed();
    }
}

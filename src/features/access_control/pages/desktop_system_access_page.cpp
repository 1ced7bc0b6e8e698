#include "features/access_control/pages/desktop_system_access_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "features/access_control/pages/desktop_system_access_table.h"

#include <QtCore/QTimer>

namespace {

using Page = DesktopSystemAccessPage;
using A = SystemAccessAction;
using Dialogs = DesktopSystemAccessDialogs;

} // namespace

// What the definition's callbacks reach, made before the page is: they answer nothing until it is.
struct DesktopSystemAccessPage::Parts
{
    QPointer<Page> page;
    DesktopSystemAccessList *list = nullptr;

    bool may(A action) const { return page && page->can(action); }
    bool ready() const { return page && page->isReady(); }
    void open(const std::function<void(Dialogs &dialogs)> &run) const
    {
        if (page) {
            run(*page->m_dialogs);
        }
    }
};

QString desktopSystemAccessSignature(const std::function<bool(SystemAccessAction)> &allowed)
{
    QStringList answers;
    for (A action : {A::read, A::create, A::edit, A::delete_, A::export_, A::resetPassword, A::importUsers}) {
        answers << (allowed && allowed(action) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return answers.join(QLatin1Char(','));
}

DesktopListPageDefinition DesktopSystemAccessPage::definitionOf(std::shared_ptr<Parts> parts)
{
    const SystemAccessKind kind = parts->list->kind();
    const bool users = kind == SystemAccessKind::users;
    const QString name = users ? QStringLiteral("system-user-page") : QStringLiteral("system-role-page");
    DesktopListPageDefinition d;
    d.name = name;
    d.listTitle = users ? QStringLiteral("用户") : QStringLiteral("角色");
    d.refreshLabel = QStringLiteral("刷新");
    d.rowNumberWidth = 64;
    d.rowHeight = 52;
    d.minimumTableWidth = users ? 1250 : 1150;
    d.emptyLabel = QStringLiteral("暂无数据");
    d.filterToggle = d.columnSettings = d.exportProgress = d.opensDetail = d.pageCheckbox = false;
    d.kept.filters = DesktopListPageDefinition::ContextKept::Filters::applied;
    d.pageToggleLabel = QStringLiteral("选择／取消本页");
    d.locked = [parts] { return parts->page && parts->page->m_dialogs->isExporting(); };
    d.noAccess = DesktopListPageDefinition::NoAccess{name + QStringLiteral("-no-access"), noAccess,
                                                     [parts] { return !parts->may(A::read); }};
    d.ticksRows = [parts] { return parts->may(A::edit) || parts->may(A::delete_); };
    d.selectable = [parts](const QString &id) {
        const SystemAccessRecordPtr record = parts->list->recordOf(id);
        return record && !record->isProtected();
    };

    d.filters = DesktopSystemAccessTable::filters(kind, name);
    if (users) {
        d.sidePanel = DesktopSystemAccessTable::departments(
            parts->list, [parts] { return parts->page && !parts->page->isBusy(); });
    }

    DesktopSystemAccessTable::show(
        d, parts->list,
        [parts](const SystemAccessRecord &record) {
            return parts->ready() && parts->may(A::edit) && !record.isProtected();
        },
        [parts](SystemAccessRecordPtr record) {
            parts->open([record](Dialogs &ui) { ui.openStatusChange(record); });
        });
    d.actionsWidth = 200;

    // Row actions by their rights, none on the super administrator's row, pressable while ready.
    for (const DesktopSystemAccessTable::RowAction &row : DesktopSystemAccessTable::rowActions(kind)) {
        DesktopListPageDefinition::RowAction action;
        action.icon = row.icon;
        action.label = row.label;
        action.shownFor = [parts, right = row.right](const QString &id) {
            const SystemAccessRecordPtr record = parts->list->recordOf(id);
            return record && !record->isProtected() && parts->may(right);
        };
        action.enabledFor = [parts](const QString &) { return parts->ready(); };
        action.run = [parts, run = row.run](const QString &id) {
            if (const SystemAccessRecordPtr record = parts->list->recordOf(id)) {
                parts->open([&run, &record](Dialogs &ui) { run(ui, record); });
            }
            return completedTask();
        };
        d.rowActions.append(action);
    }

    // Tool-bar actions in their tones, each only with its right.
    const auto tool = [parts, name](QString label, QString part, DesktopPlainButtonTone tone,
                                    std::function<bool()> allowed, std::function<bool()> enabled,
                                    std::function<void(Dialogs &)> run) {
        DesktopListPageDefinition::ToolbarAction action{std::move(label), name + QLatin1Char('-') + part};
        action.plainTone = tone;
        action.allowed = std::move(allowed);
        action.enabled = std::move(enabled);
        action.run = [parts, run] {
            parts->open(run);
            return completedTask();
        };
        return action;
    };
    const auto ticked = [parts](bool one) {
        return [parts, one] {
            const qsizetype count = parts->list->selectedRecords().size();
            return parts->ready() && (one ? count == 1 : count > 0);
        };
    };
    using T = DesktopPlainButtonTone;
    const auto right = [parts](A action) -> std::function<bool()> {
        return [parts, action] { return parts->may(action); };
    };
    d.toolbarActions = {
        tool(QStringLiteral("新增"), QStringLiteral("create"), T::Primary, right(A::create), {},
             [](Dialogs &dialogs) { dialogs.openEditor(nullptr); }),
        tool(QStringLiteral("修改"), QStringLiteral("edit"), T::Success, right(A::edit), ticked(true),
             [parts](Dialogs &dialogs) { dialogs.openEditor(parts->list->selectedRecords().value(0)); }),
        tool(QStringLiteral("删除"), QStringLiteral("delete"), T::Danger, right(A::delete_), ticked(false),
             [parts](Dialogs &dialogs) { dialogs.openRemoval(parts->list->selectedRecords()); })};
    if (users) {
        d.toolbarActions << tool(
            QStringLiteral("导入"), QStringLiteral("import"), T::Primary, right(A::importUsers),
            [parts] { return parts->ready(); }, &Dialogs::openImport);
    }
    d.toolbarActions << tool(QStringLiteral("导出"), QStringLiteral("export"), T::Warning, right(A::export_),
                             {}, &Dialogs::exportList);
    d.toolbarActions.last().labelNow = [parts] {
        return parts->page && parts->page->m_dialogs->isExporting() ? QStringLiteral("正在导出")
                                                                    : QStringLiteral("导出");
    };
    if (!users) {
        const auto scope = [parts] { return parts->page ? parts->page->m_departmentScope : nullptr; };
        d.toolbarActions << tool(
            QStringLiteral("部门业务隔离"), QStringLiteral("department-scope"), T::Primary,
            [parts, scope] { return scope() && scope()->eligible() && parts->may(A::edit); },
            [scope] { return scope() && !scope()->submitting(); },
            [scope](Dialogs &dialogs) { dialogs.openDepartmentScope(scope()); });
    }
    return d;
}

std::shared_ptr<DesktopSystemAccessPage::Parts>
DesktopSystemAccessPage::partsOf(const DesktopSystemAccessPageInputs &inputs)
{
    auto parts = std::make_shared<Parts>();
    const auto probe = [parts] {
        if (parts->page) {
            parts->page->probeDepartmentScope();
        }
    };
    parts->list = new DesktopSystemAccessList(
        inputs.controller, [parts] { return parts->may(A::read); }, probe);
    return parts;
}

DesktopSystemAccessPage::DesktopSystemAccessPage(DesktopSystemAccessPageInputs inputs, QWidget *parent)
    : DesktopSystemAccessPage(inputs, partsOf(inputs), parent)
{}

DesktopSystemAccessPage::DesktopSystemAccessPage(DesktopSystemAccessPageInputs inputs,
                                                 std::shared_ptr<Parts> parts, QWidget *parent)
    : DesktopListPage(definitionOf(parts), parts->list, inputs.context, {}, parent)
    , m_inputs(std::move(inputs))
    , m_parts(std::move(parts))
    , m_list(m_parts->list)
{
    m_parts->page = this;
    m_list->setParent(this);
    setObjectName(isUsers() ? QStringLiteral("system-user-page") : QStringLiteral("system-role-page"));
    QPointer<Page> self(this);
    m_dialogs = new DesktopSystemAccessDialogs(
        this, {m_inputs.controller, [self](A action) { return self && self->can(action); },
               [self] { return self ? self->m_inputs.pickImportFiles : nullptr; },
               [self] {
                   return self && self->m_inputs.saveLocation ? self->m_inputs.saveLocation
                                                              : systemSaveLocationChooser();
               },
               [self] {
                   if (self) {
                       self->changed();
                   }
               }});
    if (!isUsers() && m_inputs.departmentScopeRepository) {
        m_departmentScope = new DesktopDepartmentScopeController(m_inputs.departmentScopeRepository, this);
        connect(m_departmentScope, &ChangeNotifier::changed, this, &Page::changed);
    }
    connect(m_list, &ChangeNotifier::changed, this, &Page::reportBusy);
    changed();
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->probeDepartmentScope();
            if (self->isUsers()) {
                self->m_list->loadDepartments();
            }
        }
    });
}

DesktopSystemAccessPage::~DesktopSystemAccessPage()
{
    m_closing = true;
    // What the list page reads while it closes answers nothing.
    m_parts->page = nullptr;
    m_dialogs->dismiss();
    disconnect(m_list, nullptr, this, nullptr);
    if (m_inputs.controller) {
        m_inputs.controller->closeForm();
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
    return m_list->kind() == SystemAccessKind::users;
}

bool DesktopSystemAccessPage::can(SystemAccessAction action) const
{
    return !m_closing && m_inputs.allowed && m_inputs.allowed(A::read) && m_inputs.allowed(action);
}

bool DesktopSystemAccessPage::isReady() const
{
    const DesktopSystemAccessController *c = m_inputs.controller;
    return c && !c->isLoading() && !isBusy() && !c->error();
}

bool DesktopSystemAccessPage::isBusy() const
{
    return (m_inputs.controller && m_inputs.controller->isBusy()) || (m_dialogs && m_dialogs->isExporting());
}

void DesktopSystemAccessPage::setInputs(DesktopSystemAccessPageInputs inputs)
{
    const bool rightsMoved = inputs.signature != m_inputs.signature;
    inputs.controller = m_inputs.controller;
    // The page's department scope controller stays over the repository it was made with.
    inputs.departmentScopeRepository = m_inputs.departmentScopeRepository;
    m_inputs = std::move(inputs);
    if (rightsMoved) {
        QPointer<Page> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->rightsChanged();
            }
        });
    }
}

void DesktopSystemAccessPage::rightsChanged()
{
    if (!can(A::read) && m_inputs.controller) {
        m_inputs.controller->suspend();
        m_list->forgetDepartments();
        m_list->clearSelection();
    }
    m_dialogs->dismissUnlessAllowed();
    probeDepartmentScope();
    changed();
}

void DesktopSystemAccessPage::probeDepartmentScope()
{
    if (m_departmentScope && can(A::edit)) {
        ignoringFailure(m_departmentScope->probe());
    } else if (m_departmentScope) {
        m_departmentScope->suspend();
    }
}

void DesktopSystemAccessPage::reportBusy()
{
    const bool busy = isBusy() || (m_departmentScope && m_departmentScope->submitting());
    if (busy != m_reportedBusy && !m_closing) {
        m_reportedBusy = busy;
        if (m_inputs.onBusyChanged) {
            m_inputs.onBusyChanged(busy);
        }
    }
}

void DesktopSystemAccessPage::changed()
{
    if (!m_closing) {
        reportBusy();
        rebuild();
    }
}

void DesktopSystemAccessPage::refresh()
{
    ignoringFailure(m_list->refresh());
}

#include "kit/base_data/desktop_base_data_page.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/base_data/desktop_base_data_export.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_panel.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString detailIdKey = QStringLiteral("detailId");
const QString pageSizeKey = QStringLiteral("pageSize");
const QString selectedIdsKey = QStringLiteral("selectedIds");
const QString operationsKey = QStringLiteral("operations");

// The focus keys of the header and filter buttons.
const QString refreshFocus = QStringLiteral("refresh");
const QString exportFocus = QStringLiteral("export");
const QString createFocus = QStringLiteral("create");
const QString editFocus = QStringLiteral("edit");
const QString deleteFocus = QStringLiteral("delete");
const QString searchFocus = QStringLiteral("search");
const QString resetFocus = QStringLiteral("reset");

bool allowedNow(bool flag, const std::function<bool()> &check)
{
    return flag && check && check();
}

// The stored selection: a JSON array whose texts are ids; anything else restores none.
QSet<QString> selectionOf(const QString &stored)
{
    QSet<QString> ids;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray()) {
        return ids;
    }
    for (const QJsonValue &value : document.array()) {
        if (value.isString()) {
            ids.insert(value.toString());
        }
    }
    return ids;
}

QString selectionText(const QSet<QString> &ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    sorted.sort();
    QJsonArray array;
    for (const QString &id : std::as_const(sorted)) {
        array.append(id);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QLabel *headerText(const QString &objectName, const QColor &color)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *group(const QList<QWidget *> &parts)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *part : parts) {
        layout->addWidget(part);
    }
    return box;
}

} // namespace

DesktopBaseDataPage::DesktopBaseDataPage(DesktopBaseDataPageDefinition definition,
                                         DesktopBaseDataControllerBase *controller,
                                         DesktopWorkspaceContextController *context,
                                         DesktopBaseDataAccess access, BusyCallback busy, QWidget *parent)
    : QWidget(parent)
    , m_definition(std::move(definition))
    , m_controller(controller)
    , m_context(context)
    , m_access(std::move(access))
    , m_busy(std::move(busy))
    , m_chooser(systemSaveLocationChooser())
{
    setObjectName(partName("-page"));
    m_export = new DesktopBaseDataExport(m_definition.texts.noun, this);
    m_permissions = new OwnedNotifier(this);
    connect(m_export, &ChangeNotifier::changed, this, &DesktopBaseDataPage::rebuildHeader);

    restoreView();
    buildHeader();
    buildFilters();
    buildBody();

    m_noAccess = new DesktopStateView;
    m_noAccess->setObjectName(partName("-no-access"));
    m_noAccess->setMessage(m_definition.texts.noAccess);
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_noAccess);
    m_pages->addWidget(m_workspace);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_controller, &ChangeNotifier::changed, this, &DesktopBaseDataPage::onControllerChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { trackFocus(now); });
    connect(m_table, &DesktopDataTable::scrollOffsetChanged, this, [this](int offset) {
        if (m_recordTableScroll && m_context) {
            m_context->setTableScrollOffset(offset);
        }
    });

    rebuild();

    if (!canRead()) {
        m_restored = true;
        return;
    }
    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    Filters applied;
    for (const DesktopBaseDataFilterSpec &filter : std::as_const(m_definition.filters)) {
        if (snapshot.filters().contains(filter.appliedKey)) {
            applied.insert(filter.queryKey, snapshot.filters().value(filter.appliedKey));
        }
    }
    bool sized = false;
    const int pageSize = snapshot.filters().value(pageSizeKey).toInt(&sized);
    QPointer<DesktopBaseDataPage> self(this);
    QTimer::singleShot(0, this, [self, snapshot, applied, pageSize, sized] {
        if (self && self->canRead()) {
            restoreList(self, snapshot.page(), sized ? pageSize : 0, applied, snapshot.sortColumn(),
                        snapshot.sortDirection());
        } else if (self) {
            self->m_restored = true;
        }
    });
}

DesktopBaseDataPage::~DesktopBaseDataPage()
{
    save();
    // The dialogs stand in the window's overlay, not in the page.
    if (m_dialog) {
        m_dialog->close();
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->closeForm();
    }
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    disconnect(m_export, nullptr, this, nullptr);
    m_export->drop();
}

void DesktopBaseDataPage::setAccess(DesktopBaseDataAccess access)
{
    const DesktopBaseDataAccess before = m_access;
    m_access = std::move(access);
    if (!before.sameFlags(m_access)) {
        QPointer<DesktopBaseDataPage> self(this);
        QTimer::singleShot(0, this, [self, before] {
            if (self) {
                self->accessChangedAfterFrame(before);
            }
        });
    }
    rebuild();
}

void DesktopBaseDataPage::accessChangedAfterFrame(DesktopBaseDataAccess before)
{
    m_permissions->notify();
    if (!canExport()) {
        m_export->drop();
    }
    if (!canRead()) {
        if (m_controller) {
            m_controller->suspend();
        }
        if (m_dialog) {
            m_dialog->close();
        }
    } else if (!before.read && m_controller) {
        ignoringFailure(m_controller->load());
    }
    rebuild();
}

void DesktopBaseDataPage::setSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    m_chooser = std::move(chooser);
}

bool DesktopBaseDataPage::canRead() const
{
    return allowedNow(m_access.read, m_access.canReadNow);
}

bool DesktopBaseDataPage::canCreate() const
{
    return canRead() && allowedNow(m_access.create, m_access.canCreateNow);
}

bool DesktopBaseDataPage::canEdit() const
{
    return canRead() && allowedNow(m_access.edit, m_access.canEditNow);
}

bool DesktopBaseDataPage::canDelete() const
{
    return canRead() && allowedNow(m_access.remove, m_access.canDeleteNow);
}

bool DesktopBaseDataPage::canExport() const
{
    return canRead() && allowedNow(m_access.exportList, m_access.canExportNow);
}

bool DesktopBaseDataPage::isDialogOpen() const
{
    return !m_dialog.isNull();
}

DesktopDetailDialog *DesktopBaseDataPage::detailDialog() const
{
    return m_detailDialog.data();
}

ChangeNotifier *DesktopBaseDataPage::permissionRevision() const
{
    return m_permissions;
}

QString DesktopBaseDataPage::partName(const char *part) const
{
    return m_definition.name + QLatin1String(part);
}

bool DesktopBaseDataPage::selectable() const
{
    return m_access.edit || m_access.remove;
}

// ---- construction ----

void DesktopBaseDataPage::restoreView()
{
    const DesktopWorkspaceContextSnapshot &snapshot = m_context->snapshot();
    const Filters &filters = snapshot.filters();
    for (const DesktopBaseDataFilterSpec &filter : std::as_const(m_definition.filters)) {
        QString draft = m_controller->filterValue(filter.queryKey);
        if (filters.contains(filter.draftKey)) {
            draft = filters.value(filter.draftKey);
        } else if (filters.contains(filter.appliedKey)) {
            draft = filters.value(filter.appliedKey);
        }
        m_drafts.insert(filter.queryKey, draft);
    }
    const QString detailId = filters.value(detailIdKey);
    if (!detailId.isEmpty()) {
        m_detailId = detailId;
    }
    m_selectedIds = selectionOf(filters.value(selectedIdsKey));
    m_highlighted = snapshot.selectedRowId();
}

void DesktopBaseDataPage::buildHeader()
{
    QPointer<DesktopBaseDataPage> self(this);
    const auto button = [this](const QString &label, DesktopButton::Variant variant, const char *part,
                               const QString &icon) {
        auto *created = new DesktopButton(label, variant);
        created->setObjectName(partName(part));
        if (!icon.isEmpty()) {
            created->setIconName(icon);
        }
        return created;
    };
    m_refreshButton = button(QStringLiteral("刷新"), DesktopButton::Variant::Outlined, "-refresh",
                             QStringLiteral("refresh"));
    m_refreshButton->setOnPressed([self] {
        if (self) {
            self->refresh();
        }
    });
    m_exportButton = button(QStringLiteral("导出"), DesktopButton::Variant::Outlined, "-export",
                            QStringLiteral("file_download"));
    m_exportButton->setOnPressed([self] {
        if (self) {
            self->startExport();
        }
    });
    m_progressText = headerText(partName("-export-progress"), DesktopPalette::regularText);
    m_cancelExportButton =
        button(QStringLiteral("取消导出"), DesktopButton::Variant::Text, "-export-cancel", {});
    m_cancelExportButton->setOnPressed([self] {
        if (self) {
            self->cancelExport();
        }
    });
    m_progressGroup = group({m_progressText, m_cancelExportButton});
    m_failureText = headerText(partName("-export-failure"), DesktopPalette::error);
    m_retryExportButton =
        button(DesktopBaseDataExport::retryAction, DesktopButton::Variant::Text, "-export-retry", {});
    m_retryExportButton->setOnPressed([self] {
        if (self) {
            self->retryExport();
        }
    });
    m_failureGroup = group({m_failureText, m_retryExportButton});
    m_createButton =
        button(QStringLiteral("新增"), DesktopButton::Variant::Filled, "-create", QStringLiteral("add"));
    m_createButton->setOnPressed([self] {
        if (self) {
            self->openForm();
        }
    });
    m_editButton =
        button(QStringLiteral("修改"), DesktopButton::Variant::Filled, "-edit", QStringLiteral("edit"));
    m_editButton->setToneColor(DesktopPalette::success);
    m_editButton->setOnPressed([self] {
        if (self && self->m_selectedIds.size() == 1) {
            self->openForm(*self->m_selectedIds.cbegin());
        }
    });
    m_deleteButton = button(QStringLiteral("删除"), DesktopButton::Variant::Filled, "-delete",
                            QStringLiteral("delete_outline"));
    m_deleteButton->setToneColor(DesktopPalette::error);
    m_deleteButton->setOnPressed([self] {
        if (!self || !self->m_controller) {
            return;
        }
        // In page order, as the user sees them.
        QStringList ids;
        for (const QString &id : self->m_controller->rowIds()) {
            if (self->m_selectedIds.contains(id)) {
                ids.append(id);
            }
        }
        self->deleteRows(ids);
    });

    auto *header = new DesktopWorkspaceHeader(m_definition.texts.noun, QString(),
                                              {m_refreshButton, m_exportButton, m_progressGroup,
                                               m_failureGroup, m_createButton, m_editButton, m_deleteButton});
    header->setObjectName(partName("-header"));

    m_body = new QStackedWidget;
    m_workspace = new DesktopListWorkspace(m_body, QMargins(15, 15, 15, 15), 15);
    m_workspace->setHeader(header);
}

void DesktopBaseDataPage::buildFilters()
{
    QPointer<DesktopBaseDataPage> self(this);
    QList<QWidget *> fields;
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(m_definition.filters)) {
        const QString objectName = m_definition.name + QLatin1Char('-') + spec.focusKey;
        if (spec.kind == DesktopBaseDataFilterSpec::Kind::text) {
            DesktopTextFilter::Options options;
            options.inputWidth = spec.inputWidth;
            auto *filter = new DesktopTextFilter(spec.label, options);
            filter->setObjectName(objectName);
            filter->setInputKey(objectName + QStringLiteral("-input"));
            filter->setText(m_drafts.value(spec.queryKey));
            const QString key = spec.queryKey;
            connect(filter, &DesktopTextFilter::textEdited, this,
                    [this, key](const QString &text) { m_drafts.insert(key, text); });
            connect(filter, &DesktopTextFilter::submitted, this, [this] { search(); });
            m_textFilters.append(filter);
            m_filterWidgets.append(filter);
            fields.append(filter);
        } else {
            auto *filter = new DesktopSelectFilter(spec.label, spec.options);
            filter->setObjectName(objectName);
            filter->setInputKey(objectName + QStringLiteral("-input"));
            filter->setWidths(spec.inputWidth, 68);
            filter->setPlaceholder(QStringLiteral("全部"));
            const QString key = spec.queryKey;
            filter->setOnChanged([self, key](const QString &value) {
                if (self) {
                    self->m_drafts.insert(key, value);
                    self->rebuildFilters();
                }
            });
            m_selectFilters.append(filter);
            m_filterWidgets.append(filter);
            fields.append(filter);
        }
    }
    auto *actions = new DesktopFilterActions;
    actions->setObjectName(partName("-filter-actions"));
    m_searchButton = actions->searchButton();
    m_searchButton->setObjectName(partName("-search"));
    m_resetButton = actions->resetButton();
    m_resetButton->setObjectName(partName("-reset"));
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
    auto *toolbar = new DesktopFilterToolbar(QStringLiteral("筛选条件"), fields, {actions});
    toolbar->setObjectName(partName("-filters"));
    m_workspace->setFilters(toolbar);
}

void DesktopBaseDataPage::buildBody()
{
    QPointer<DesktopBaseDataPage> self(this);
    m_bodyState = new DesktopStateView;
    m_bodyState->setObjectName(partName("-body-state"));

    m_selectAllButton = new DesktopButton(QStringLiteral("本页全选"), DesktopButton::Variant::Outlined);
    m_selectAllButton->setObjectName(partName("-select-all"));
    m_selectAllButton->setOnPressed([self] {
        if (self) {
            self->toggleAllOnPage();
        }
    });

    m_table = new DesktopDataTable;
    m_table->setObjectName(partName("-table"));
    m_table->setFixedTrailingColumn(true);
    m_table->setMinimumTableWidth(m_definition.minimumTableWidth);
    m_table->setOnSelect([self](const DesktopTableRowData &row) {
        if (self) {
            self->openDetail(row.id);
        }
    });
    m_table->setColumns(columnDefinitions());

    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(partName("-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    m_pagination->setOnChanged([self](int page, int pageSize) {
        if (!self || !self->m_controller) {
            return;
        }
        QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
        self->applyFromPage([controller, page, pageSize] { return controller->changePage(page, pageSize); });
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_selectAllButton, 0, Qt::AlignLeft);
    column->addWidget(m_table, 1);
    column->addWidget(m_pagination);
    m_tablePanel = new DesktopPanel(content);
    m_tablePanel->setObjectName(partName("-panel"));

    m_body->addWidget(m_bodyState);
    m_body->addWidget(m_tablePanel);
}

// ---- restoring ----

QCoro::Task<void> DesktopBaseDataPage::restoreList(QPointer<DesktopBaseDataPage> self, int page, int pageSize,
                                                   Filters filters, QString sortColumn, QString sortDirection)
{
    QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    bool refused = false;
    try {
        QCoro::Task<void> restored = controller->restore(page, pageSize, std::move(filters),
                                                         std::move(sortColumn), std::move(sortDirection));
        co_await std::move(restored);
    } catch (...) {
        refused = true;
    }
    // A stored query the rules refuse leaves the applied one.
    if (refused && controller) {
        co_await ignoringFailure(controller->load());
    }
    if (!self) {
        co_return;
    }
    QTimer::singleShot(0, self, [self] { restoreViewState(self); });
}

void DesktopBaseDataPage::restoreViewState(QPointer<DesktopBaseDataPage> self)
{
    if (!self || !self->m_context) {
        return;
    }
    if (self->canRead()) {
        const DesktopWorkspaceContextSnapshot snapshot = self->m_context->snapshot();
        QScrollBar *bar =
            self->m_table->bodyView() ? self->m_table->bodyView()->verticalScrollBar() : nullptr;
        const int maximum = bar ? bar->maximum() : 0;
        self->m_table->setScrollOffset(
            std::clamp(int(snapshot.tableScrollOffset()), 0, std::max(0, maximum)));
        if (const std::optional<QString> &key = snapshot.focusedElementKey()) {
            QWidget *target = self->focusTarget(*key);
            if (target && target->isVisible() && target->isEnabled()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    self->m_recordTableScroll = true;
    self->m_restored = true;
}

// ---- the view ----

void DesktopBaseDataPage::onControllerChanged()
{
    if (!m_controller) {
        return;
    }
    if (m_controller->isMutating() != m_reportedBusy) {
        m_reportedBusy = m_controller->isMutating();
        if (m_busy) {
            m_busy(m_reportedBusy);
        }
    }
    if (!m_controller->isLoading() && !m_controller->error()) {
        const QStringList onPage = m_controller->rowIds();
        QSet<QString> kept;
        for (const QString &id : std::as_const(m_selectedIds)) {
            if (onPage.contains(id)) {
                kept.insert(id);
            }
        }
        m_selectedIds = kept;
        if (m_highlighted && !onPage.contains(*m_highlighted)) {
            m_highlighted.reset();
        }
    }
    rebuild();
}

void DesktopBaseDataPage::rebuild()
{
    if (!m_controller) {
        return;
    }
    const bool readable = canRead();
    m_pages->setCurrentWidget(readable ? m_workspace : static_cast<QWidget *>(m_noAccess));
    rebuildHeader();
    rebuildFilters();
    rebuildTable();
    syncDetailDialog();
}

void DesktopBaseDataPage::rebuildHeader()
{
    if (!m_controller || !m_refreshButton) {
        return;
    }
    const bool ready = m_controller->isReady();
    const bool mutating = m_controller->isMutating();
    m_refreshButton->setActive(ready);
    m_exportButton->setVisible(m_access.exportList && bool(m_definition.exportBuild));
    m_exportButton->setActive(!m_export->isRunning() && !mutating && canExport());
    m_progressGroup->setVisible(m_export->isRunning());
    m_progressText->setText(m_export->progressText());
    const bool failed = m_export->failureText() && canExport();
    m_failureGroup->setVisible(failed);
    m_failureText->setText(m_export->failureText().value_or(QString()));
    m_createButton->setVisible(m_access.create);
    m_createButton->setActive(!mutating);
    m_editButton->setVisible(m_access.edit);
    m_editButton->setActive(ready && m_selectedIds.size() == 1);
    m_deleteButton->setVisible(m_access.remove);
    m_deleteButton->setActive(ready && !m_selectedIds.isEmpty());
}

void DesktopBaseDataPage::rebuildFilters()
{
    const bool enabled = !m_controller->isMutating();
    qsizetype select = 0;
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(m_definition.filters)) {
        if (spec.kind != DesktopBaseDataFilterSpec::Kind::select) {
            continue;
        }
        DesktopSelectFilter *filter = m_selectFilters[select++];
        const QString draft = m_drafts.value(spec.queryKey);
        const bool known = std::any_of(spec.options.cbegin(), spec.options.cend(),
                                       [&draft](const auto &option) { return option.first == draft; });
        const QString shown = known ? draft : QString();
        if (filter->value() != shown) {
            filter->setValue(shown);
        }
        // Each call rebuilds the menu, so only a change is passed on.
        const QVariant before = filter->property("desktopFilterEnabled");
        if (!before.isValid() || before.toBool() != enabled) {
            filter->setProperty("desktopFilterEnabled", enabled);
            filter->setFilterEnabled(enabled);
        }
    }
    for (DesktopTextFilter *filter : std::as_const(m_textFilters)) {
        filter->setFilterEnabled(enabled);
    }
    m_searchButton->setActive(enabled);
    m_resetButton->setActive(enabled);
}

void DesktopBaseDataPage::rebuildTable()
{
    DesktopBaseDataControllerBase *controller = m_controller;
    QString stateKey;
    if (controller->isLoading()) {
        stateKey = QStringLiteral("loading");
    } else if (controller->error()) {
        stateKey = QStringLiteral("error:") + *controller->error();
    }
    if (stateKey != m_bodyStateKey) {
        m_bodyStateKey = stateKey;
        if (controller->isLoading()) {
            m_bodyState->setTone(DesktopStateTone::Neutral);
            m_bodyState->setMessage(QStringLiteral("加载中"));
            m_bodyState->setLoading(true);
        } else if (const std::optional<QString> &error = controller->error()) {
            QPointer<DesktopBaseDataControllerBase> guarded = controller;
            m_bodyState->setLoading(false);
            m_bodyState->setTone(DesktopStateTone::Error);
            m_bodyState->setMessage(*error);
            m_bodyState->setOnRetry([guarded] {
                if (guarded) {
                    ignoringFailure(guarded->load());
                }
            });
        }
    }
    m_body->setCurrentWidget(stateKey.isEmpty() ? m_tablePanel : static_cast<QWidget *>(m_bodyState));

    const bool ready = controller->isReady();
    const QString signature = controller->sortColumn() + QLatin1Char(' ') + controller->sortDirection() +
                              QLatin1Char(' ') + (ready ? QLatin1Char('r') : QLatin1Char('-'));
    if (signature != m_columnsSignature) {
        m_columnsSignature = signature;
        m_table->setColumns(columnDefinitions());
    }
    const QList<DesktopTableRowData> rows =
        m_definition.rows ? m_definition.rows() : QList<DesktopTableRowData>();
    m_table->setRows(rows);
    m_table->setSelectedId(m_highlighted);
    m_table->setRowNumberStart(qint64(controller->pageNum() - 1) * controller->pageSize() + 1);

    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    selection.selectedIds = m_selectedIds;
    const bool open = ready && selectable();
    selection.isSelectable = [open](const DesktopTableRowData &) { return open; };
    if (open) {
        QPointer<DesktopBaseDataPage> self(this);
        selection.onToggle = [self](const DesktopTableRowData &row) {
            if (self) {
                self->toggleRow(row.id);
            }
        };
    }
    m_table->setSelection(selection);

    m_pagination->setState(controller->pageNum(), controller->pageSize(), controller->total());
    m_pagination->setLoading(controller->isMutating() || controller->isLoading());

    m_selectAllButton->setVisible(selectable());
    const bool all = !rows.isEmpty() && m_selectedIds.size() == rows.size();
    m_selectAllButton->setText(all ? QStringLiteral("取消本页全选") : QStringLiteral("本页全选"));
    m_selectAllButton->setActive(ready && !rows.isEmpty());
}

QList<DesktopTableColumn> DesktopBaseDataPage::columnDefinitions() const
{
    QPointer<DesktopBaseDataPage> self(const_cast<DesktopBaseDataPage *>(this));
    const QString sortColumn = m_controller ? m_controller->sortColumn() : QString();
    const std::optional<DesktopTableSortDirection> direction =
        desktopTableSortDirectionFromText(m_controller ? m_controller->sortDirection() : QString());
    QList<DesktopTableColumn> columns;
    for (const DesktopBaseDataColumnSpec &spec : std::as_const(m_definition.columns)) {
        DesktopTableColumn column;
        column.key = spec.key;
        column.title = spec.title;
        column.flex = spec.flex;
        column.minWidth = 48;
        column.emphasized = spec.emphasized;
        column.textAlign = Qt::AlignCenter;
        if (!spec.sortColumn.isEmpty()) {
            if (spec.sortColumn == sortColumn) {
                column.sortDirection = direction;
            }
            const QString key = spec.sortColumn;
            column.onSort = [self, key] {
                if (self) {
                    self->sortBy(key);
                }
            };
        }
        columns.append(column);
    }
    DesktopTableColumn operations;
    operations.key = operationsKey;
    operations.title = QStringLiteral("操作");
    operations.flex = 3;
    operations.minWidth = 120;
    operations.textAlign = Qt::AlignCenter;
    const bool ready = m_controller && m_controller->isReady();
    const bool edits = m_access.edit;
    const bool deletes = m_access.remove;
    operations.cellBuilder = [self, ready, edits, deletes](const DesktopTableRowData &row,
                                                           int) -> std::optional<DesktopTableCell> {
        const QString id = row.id;
        const auto when = [ready](std::function<void()> action) {
            return ready ? std::move(action) : std::function<void()>();
        };
        QList<DesktopTableCellAction> actions{
            {QStringLiteral("visibility"), QStringLiteral("查看"), when([self, id] {
                 if (self) {
                     self->openDetail(id);
                 }
             })}};
        if (edits) {
            actions.append({QStringLiteral("edit"), QStringLiteral("修改"), when([self, id] {
                                if (self) {
                                    self->openForm(id);
                                }
                            })});
        }
        if (deletes) {
            actions.append({QStringLiteral("delete_outline"), QStringLiteral("删除"), when([self, id] {
                                if (self) {
                                    self->deleteRows({id});
                                }
                            })});
        }
        return DesktopTableCell::actionList(actions);
    };
    columns.append(operations);
    return columns;
}

// ---- saving ----

void DesktopBaseDataPage::save()
{
    if (!m_context || !m_controller) {
        return;
    }
    Filters filters;
    for (qsizetype i = 0; i < m_definition.filters.size(); ++i) {
        const DesktopBaseDataFilterSpec &spec = m_definition.filters[i];
        QString draft = m_drafts.value(spec.queryKey);
        if (auto *text = qobject_cast<DesktopTextFilter *>(m_filterWidgets.value(i))) {
            draft = text->text();
        }
        filters.insert(spec.draftKey, draft);
        filters.insert(spec.appliedKey, m_controller->filterValue(spec.queryKey));
    }
    if (m_detailId) {
        filters.insert(detailIdKey, *m_detailId);
    }
    filters.insert(pageSizeKey, QString::number(m_controller->pageSize()));
    filters.insert(selectedIdsKey, selectionText(m_selectedIds));
    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    const bool tableShown = m_recordTableScroll && canRead() && m_body->currentWidget() == m_tablePanel;
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    changes.page = m_controller->pageNum();
    changes.sortColumn = m_controller->sortColumn();
    changes.sortDirection = m_controller->sortDirection();
    changes.selectedRowId = m_highlighted;
    changes.tableScrollOffset = tableShown ? double(m_table->scrollOffset()) : snapshot.tableScrollOffset();
    m_context->update(snapshot.copyWith(changes));
}

void DesktopBaseDataPage::clearSelectionAndHighlight()
{
    m_selectedIds.clear();
    m_highlighted.reset();
    m_table->setSelectedId(std::nullopt);
}

QWidget *DesktopBaseDataPage::focusTarget(const QString &key) const
{
    for (qsizetype i = 0; i < m_definition.filters.size(); ++i) {
        if (m_definition.filters[i].focusKey != key) {
            continue;
        }
        if (auto *text = qobject_cast<DesktopTextFilter *>(m_filterWidgets[i])) {
            return text->input()->editor();
        }
        if (auto *select = qobject_cast<DesktopSelectFilter *>(m_filterWidgets[i])) {
            return select->input();
        }
    }
    const QList<QPair<QString, QWidget *>> buttons{
        {refreshFocus, m_refreshButton}, {exportFocus, m_exportButton}, {createFocus, m_createButton},
        {editFocus, m_editButton},       {deleteFocus, m_deleteButton}, {searchFocus, m_searchButton},
        {resetFocus, m_resetButton}};
    for (const auto &[name, widget] : buttons) {
        if (name == key) {
            return widget;
        }
    }
    return nullptr;
}

void DesktopBaseDataPage::trackFocus(QWidget *now)
{
    if (!now || !m_context || !isAncestorOf(now)) {
        return;
    }
    QStringList keys;
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(m_definition.filters)) {
        keys.append(spec.focusKey);
    }
    keys << refreshFocus << exportFocus << createFocus << editFocus << deleteFocus << searchFocus
         << resetFocus;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget *area = i < m_filterWidgets.size() ? m_filterWidgets[i] : focusTarget(keys[i]);
        if (area && (area == now || area->isAncestorOf(now))) {
            m_context->setFocusedElement(keys[i]);
            return;
        }
    }
}

// ---- actions ----

void DesktopBaseDataPage::applyFromPage(std::function<QCoro::Task<void>()> apply)
{
    if (!m_controller || !canRead() || m_controller->isMutating()) {
        return;
    }
    clearSelectionAndHighlight();
    ignoringFailure(apply());
}

void DesktopBaseDataPage::refresh()
{
    if (!m_controller || !canRead() || !m_controller->isReady()) {
        return;
    }
    m_selectedIds.clear();
    ignoringFailure(m_controller->load());
}

void DesktopBaseDataPage::search()
{
    for (qsizetype i = 0; i < m_definition.filters.size(); ++i) {
        if (auto *text = qobject_cast<DesktopTextFilter *>(m_filterWidgets[i])) {
            m_drafts.insert(m_definition.filters[i].queryKey, text->text());
        }
    }
    Filters values;
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(m_definition.filters)) {
        values.insert(spec.queryKey, m_drafts.value(spec.queryKey));
    }
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    applyFromPage([controller, values] { return controller->search(values); });
}

void DesktopBaseDataPage::reset()
{
    for (DesktopTextFilter *filter : std::as_const(m_textFilters)) {
        filter->setText(QString());
    }
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(m_definition.filters)) {
        m_drafts.insert(spec.queryKey, QString());
    }
    rebuildFilters();
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    applyFromPage([controller] { return controller->reset(); });
}

void DesktopBaseDataPage::sortBy(const QString &column)
{
    if (!m_controller || !canRead() || m_controller->isMutating() || m_controller->isLoading()) {
        return;
    }
    clearSelectionAndHighlight();
    ignoringFailure(m_controller->toggleSort(column));
}

void DesktopBaseDataPage::toggleRow(const QString &id)
{
    if (!m_controller || !m_controller->isReady() || !(canEdit() || canDelete())) {
        return;
    }
    if (!m_selectedIds.remove(id)) {
        m_selectedIds.insert(id);
    }
    rebuild();
}

void DesktopBaseDataPage::toggleAllOnPage()
{
    if (!m_controller || !m_controller->isReady()) {
        return;
    }
    const QStringList ids = m_controller->rowIds();
    if (ids.isEmpty()) {
        return;
    }
    if (m_selectedIds.size() == ids.size()) {
        m_selectedIds.clear();
    } else {
        for (const QString &id : ids) {
            m_selectedIds.insert(id);
        }
    }
    rebuild();
}

// ---- the detail dialog ----

void DesktopBaseDataPage::openDetail(const QString &id)
{
    if (!m_controller || !canRead() || m_controller->isMutating() || m_dialog || id.isEmpty()) {
        return;
    }
    runDetail(this, id);
}

QCoro::Task<void> DesktopBaseDataPage::runDetail(QPointer<DesktopBaseDataPage> self, QString id)
{
    self->m_highlighted = id;
    self->m_table->setSelectedId(id);
    if (self->m_detailId == id) {
        self->m_detailScrollTarget = self->m_context->snapshot().detailScrollOffset();
    } else {
        self->m_detailScrollTarget = 0;
        self->m_context->setDetailScrollOffset(0);
    }
    self->m_detailId = id;
    self->m_detailContentShown = false;
    QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
    ignoringFailure(controller->prepareForm(id));

    DesktopBaseDataPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [page, id](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(page->m_definition.texts.detailTitle);
        dialog->setObjectName(page->partName("-detail-dialog"));
        dialog->setDialogWidth(page->m_definition.detailWidth);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QPointer<DesktopModalRoute> guardedRoute(route);
        dialog->setOnClose([guardedRoute] {
            if (guardedRoute) {
                guardedRoute->close();
            }
        });
        QPointer<DesktopBaseDataPage> guardedPage(page);
        dialog->setOnRetry([guardedPage, id] {
            if (guardedPage && guardedPage->canRead() && guardedPage->m_controller) {
                guardedPage->m_detailContentShown = false;
                ignoringFailure(guardedPage->m_controller->prepareForm(id));
            }
        });
        connect(dialog->contentScrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, dialog,
                [guardedPage](int value) {
                    if (guardedPage && guardedPage->m_detailContentShown && guardedPage->m_context) {
                        guardedPage->m_context->setDetailScrollOffset(value);
                    }
                });
        connect(page->m_permissions, &ChangeNotifier::changed, dialog, [guardedPage] {
            if (guardedPage) {
                guardedPage->syncDetailDialog();
            }
        });
        page->m_dialog = route;
        page->m_detailDialog = dialog;
        page->syncDetailDialog();
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(page, build);
    co_await std::move(shown);
    if (!self) {
        co_return;
    }
    self->m_dialog = nullptr;
    self->m_detailDialog = nullptr;
    self->m_detailContentShown = false;
    if (self->m_controller) {
        self->m_controller->closeForm();
    }
    self->rebuild();
}

void DesktopBaseDataPage::syncDetailDialog()
{
    DesktopDetailDialog *dialog = m_detailDialog;
    if (!dialog || !m_controller) {
        return;
    }
    if (!canRead()) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Forbidden);
        return;
    }
    if (m_controller->isFormLoading()) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Loading);
        return;
    }
    if (const std::optional<QString> &error = m_controller->formError()) {
        dialog->setMessage(*error);
        dialog->setState(DesktopDetailDialogState::Error);
        return;
    }
    if (!m_controller->hasForm()) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Empty);
        return;
    }
    dialog->setMessage(std::nullopt);
    if (!m_detailContentShown) {
        auto *fields = new DesktopDetailFields(m_definition.detailFields ? m_definition.detailFields()
                                                                         : QList<DesktopDetailField *>());
        fields->setObjectName(partName("-detail-fields"));
        dialog->setContent(fields);
        dialog->setState(DesktopDetailDialogState::Content);
        // Back to where this record was left, once the fields are laid out.
        QPointer<DesktopBaseDataPage> self(this);
        QPointer<DesktopDetailDialog> guarded(dialog);
        const double target = m_detailScrollTarget;
        QTimer::singleShot(0, this, [self, guarded, target] {
            if (!self || !guarded) {
                return;
            }
            QScrollBar *bar = guarded->contentScrollArea()->verticalScrollBar();
            bar->setValue(std::clamp(int(target), 0, std::max(0, bar->maximum())));
            self->m_detailContentShown = true;
        });
        return;
    }
    dialog->setState(DesktopDetailDialogState::Content);
}

// ---- the form dialog ----

void DesktopBaseDataPage::openForm(const QString &id)
{
    const bool allowed = id.isEmpty() ? canCreate() : canEdit();
    if (!m_controller || !allowed || m_dialog || m_controller->isMutating() || !m_definition.formEditor) {
        return;
    }
    runForm(this, id);
}

QCoro::Task<void> DesktopBaseDataPage::runForm(QPointer<DesktopBaseDataPage> self, QString id)
{
    QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
    ignoringFailure(controller->prepareForm(id));
    const bool isNew = id.isEmpty();
    const std::function<bool()> allowed = [self, isNew] {
        return self && (isNew ? self->canCreate() : self->canEdit());
    };
    DesktopBaseDataFormDialogSpec spec;
    spec.title = isNew ? self->m_definition.texts.createTitle : self->m_definition.texts.editTitle;
    spec.objectName = self->partName("-form-dialog");
    spec.loadingText = self->m_definition.texts.formLoading;
    spec.width = self->m_definition.formWidth;
    spec.controller = controller;
    spec.allowed = allowed;
    spec.permissions = self->m_permissions;
    spec.retry = [controller, allowed, id] {
        if (controller && allowed()) {
            ignoringFailure(controller->prepareForm(id));
        }
    };
    spec.editor = self->m_definition.formEditor;
    spec.opened = [self](DesktopModalRoute *route) {
        if (self) {
            self->m_dialog = route;
        }
    };
    QCoro::Task<bool> shown = showDesktopBaseDataFormDialog(self, std::move(spec));
    co_await std::move(shown);
    if (!self) {
        co_return;
    }
    self->m_dialog = nullptr;
    if (self->m_controller) {
        self->m_controller->closeForm();
    }
    self->rebuild();
}

// ---- delete ----

void DesktopBaseDataPage::deleteRows(QStringList ids)
{
    if (!m_controller || !canDelete() || !m_controller->isReady() || ids.isEmpty() || m_dialog) {
        return;
    }
    runDeleteQuestion(this, std::move(ids));
}

QCoro::Task<void> DesktopBaseDataPage::runDeleteQuestion(QPointer<DesktopBaseDataPage> self, QStringList ids)
{
    const DesktopBaseDataPageTexts &texts = self->m_definition.texts;
    const QString message =
        ids.size() == 1
            ? texts.deleteOne(self->m_definition.nameOf ? self->m_definition.nameOf(ids.front()) : QString())
            : texts.deleteMany(int(ids.size()));
    DesktopBaseDataPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [page, ids, message](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(page->m_definition.texts.deleteTitle, DesktopModalPresentation::Form);
        dialog->setObjectName(page->partName("-delete-dialog"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->setConfirmLabel(QStringLiteral("删除"));
        dialog->setDialogWidth(480);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *text = new QLabel(message);
        text->setObjectName(page->partName("-delete-message"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(DesktopThemeFonts::font(14));
        layout->addWidget(text);
        QPointer<QLabel> failure = createDesktopBaseDataErrorLine(page->partName("-delete-failure"), content);
        layout->addWidget(failure);
        QLabel *noRight = createDesktopBaseDataErrorLine(page->partName("-delete-no-right"), content);
        layout->addWidget(noRight);
        dialog->setContent(content);

        QPointer<DesktopBaseDataPage> guardedPage(page);
        QPointer<DesktopModalDialog> guardedDialog(dialog);
        QPointer<DesktopModalRoute> guardedRoute(route);
        const auto syncRights = [guardedPage, guardedDialog, noRight] {
            if (!guardedDialog) {
                return;
            }
            const bool allowed = guardedPage && guardedPage->canDelete();
            setDesktopBaseDataErrorLine(noRight, allowed ? QString() : QStringLiteral("当前没有删除权限"));
            guardedDialog->setConfirmEnabled(allowed);
        };
        syncRights();
        connect(page->m_permissions, &ChangeNotifier::changed, dialog, syncRights);
        dialog->setOnCancel([guardedRoute, guardedDialog] {
            if (guardedRoute && guardedDialog && !guardedDialog->isBusy()) {
                guardedRoute->close();
            }
        });
        dialog->setOnConfirm([guardedPage, guardedDialog, failure, ids] {
            if (!guardedPage || !guardedDialog || guardedDialog->isBusy() || !guardedPage->canDelete()) {
                return;
            }
            guardedDialog->setBusy(true);
            if (failure) {
                setDesktopBaseDataErrorLine(failure, QString());
            }
            runDelete(guardedPage, guardedDialog, failure, ids);
        });
        page->m_dialog = route;
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(page, build);
    co_await std::move(shown);
    if (!self) {
        co_return;
    }
    self->m_dialog = nullptr;
    self->rebuild();
}

QCoro::Task<void> DesktopBaseDataPage::runDelete(QPointer<DesktopBaseDataPage> self,
                                                 QPointer<DesktopModalDialog> dialog,
                                                 QPointer<QLabel> failureLine, QStringList ids)
{
    QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
    QPointer<DesktopModalRoute> route = self->m_dialog;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> removal = controller->removeMany(ids);
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (dialog) {
            dialog->setBusy(false);
        }
        if (failureLine) {
            setDesktopBaseDataErrorLine(failureLine, failureListText(failure));
        }
        co_return;
    }
    if (route) {
        route->close();
    }
    if (self) {
        DesktopToast::showSuccess(self, QStringLiteral("删除成功"));
    }
}

// ---- export ----

void DesktopBaseDataPage::startExport()
{
    if (m_export->isRunning() || !canExport() || !m_controller || m_controller->isMutating()) {
        return;
    }
    runExport(this, false);
}

void DesktopBaseDataPage::retryExport()
{
    if (m_export->isRunning() || !canExport() || !m_controller || m_controller->isMutating()) {
        return;
    }
    runExport(this, m_export->hasKeptWorkbook());
}

void DesktopBaseDataPage::cancelExport()
{
    m_export->cancel();
}

QCoro::Task<void> DesktopBaseDataPage::runExport(QPointer<DesktopBaseDataPage> self, bool retrySave)
{
    QPointer<DesktopBaseDataExport> run = self->m_export;
    const std::function<bool()> mayExport = [self] { return self && self->canExport(); };
    QCoro::Task<DesktopBaseDataExport::Outcome> exported =
        run->run(self->m_definition.exportBuild, mayExport, self->m_chooser, retrySave);
    const DesktopBaseDataExport::Outcome outcome = co_await std::move(exported);
    if (self && outcome == DesktopBaseDataExport::Outcome::saved) {
        DesktopToast::showSuccess(self, self->m_definition.texts.noun + QStringLiteral("已导出"));
    }
}

/*
 * Builds a base-data page's action buttons in one of two forms, a header or a list tool bar, and
 * keeps their visibility and activity in step with the page. buildHeader or buildToolbar creates
 * the widgets and keeps them in members; the matching sync method reads those members, so it must
 * run after its build. The buttons decide nothing themselves: a press goes to the page through
 * m_calls. Since the handlers capture this, the bar has to live as long as its buttons can be
 * pressed.
 */
#include "kit/base_data/desktop_base_data_action_bar.h"

#include "core/base_data/desktop_base_data_controller_base.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_column_settings.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

// Plain text keeps Qt from guessing a format: a message containing something like <b> is shown as
// written instead of being rendered as markup.
QLabel *headerText(const QString &objectName, const QColor &color)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(13));
    // Only the text colour is replaced in a copy of the label's palette, so the other roles stay
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The layout is installed on the box, so adding the parts makes the box their parent. Showing or
// hiding the box then covers the text and its button together. The box itself has no parent yet;
// whoever places it takes it over.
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

DesktopBaseDataActionBar::DesktopBaseDataActionBar(const DesktopBaseDataPageDefinition &definition,
                                                   Calls calls)
    : m_definition(definition)
    , m_calls(std::move(calls))
{}

DesktopWorkspaceHeader *DesktopBaseDataActionBar::buildHeader()
{
    // An empty icon name leaves the button without an icon, as for the cancel and retry text
    // buttons.
    const auto button = [this](const QString &label, DesktopButton::Variant variant, const char *part,
                               const QString &icon) {
        auto *created = new DesktopButton(label, variant);
        created->setObjectName(m_definition.name + QLatin1String(part));
        if (!icon.isEmpty()) {
            created->setIconName(icon);
        }
        return created;
    };
    refreshButton = button(QStringLiteral("刷新"), DesktopButton::Variant::Outlined, "-refresh",
                           QStringLiteral("refresh"));
    refreshButton->setOnPressed([this] { m_calls.refresh(); });
    exportButton = button(QStringLiteral("导出"), DesktopButton::Variant::Outlined, "-export",
                          QStringLiteral("file_download"));
    exportButton->setOnPressed([this] { m_calls.startExport(); });
    progressText =
        headerText(m_definition.name + QStringLiteral("-export-progress"), DesktopPalette::regularText);
    cancelExportButton =
        button(QStringLiteral("取消导出"), DesktopButton::Variant::Text, "-export-cancel", {});
    cancelExportButton->setOnPressed([this] { m_calls.cancelExport(); });
    progressGroup = group({progressText, cancelExportButton});
    failureText = headerText(m_definition.name + QStringLiteral("-export-failure"), DesktopPalette::error);
    retryExportButton =
        button(DesktopBaseDataExport::retryAction, DesktopButton::Variant::Text, "-export-retry", {});
    retryExportButton->setOnPressed([this] { m_calls.retryExport(); });
    failureGroup = group({failureText, retryExportButton});
    createButton =
        button(QStringLiteral("新增"), DesktopButton::Variant::Filled, "-create", QStringLiteral("add"));
    createButton->setOnPressed([this] { m_calls.create(); });
    editButton =
        button(QStringLiteral("修改"), DesktopButton::Variant::Filled, "-edit", QStringLiteral("edit"));
    editButton->setToneColor(DesktopPalette::success);
    editButton->setOnPressed([this] { m_calls.edit(); });
    deleteButton = button(QStringLiteral("删除"), DesktopButton::Variant::Filled, "-delete",
                          QStringLiteral("delete_outline"));
    deleteButton->setToneColor(DesktopPalette::error);
    deleteButton->setOnPressed([this] { m_calls.remove(); });

    // A button's position in ownButtons equals its action's position in toolbarActions. The press
    // handler, syncHeader and focusAreas all rely on this, so neither list may be reordered or
    // filtered on its own. An action with the key "copy" gets the page's name followed by "-copy"
    // as its object name.
    for (int index = 0; index < m_definition.toolbarActions.size(); ++index) {
        const DesktopBaseDataToolbarAction &action = m_definition.toolbarActions.at(index);
        DesktopButton *own = button(action.label, DesktopButton::Variant::Filled,
                                    ("-" + action.key.toUtf8()).constData(), action.icon);
        own->setToneColor(action.tone);
        own->setOnPressed([this, index] { m_calls.own(index); });
        ownButtons.append(own);
    }

    // Each key stands for a set of widgets that moves as one: placing "export" also places its
    // progress and failure groups right behind the button.
    QList<QPair<QString, QList<QWidget *>>> parts{
        {QStringLiteral("refresh"), {refreshButton}},
        {QStringLiteral("export"), {exportButton, progressGroup, failureGroup}},
        {QStringLiteral("create"), {createButton}},
        {QStringLiteral("edit"), {editButton}},
        {QStringLiteral("delete"), {deleteButton}}};
    for (int index = 0; index < ownButtons.size(); ++index) {
        parts.append({m_definition.toolbarActions.at(index).key, {ownButtons.at(index)}});
    }
    QList<QWidget *> actions;
    // The keys in headerOrder come first, in that order; a key that matches no part adds nothing.
    // With create and refresh listed, the header shows create, refresh, then export, edit, delete
    // and the page's own actions.
    for (const QString &key : std::as_const(m_definition.headerOrder)) {
        for (const auto &[name, widgets] : std::as_const(parts)) {
            if (name == key) {
                actions.append(widgets);
            }
        }
    }
    // Parts the order does not name follow in their built order, so every button created above
    // ends up in the header. An empty headerOrder gives just the built order.
    for (const auto &[name, widgets] : std::as_const(parts)) {
        if (!m_definition.headerOrder.contains(name)) {
            actions.append(widgets);
        }
    }
    auto *header = new DesktopWorkspaceHeader(m_definition.texts.noun, QString(), actions);
    header->setObjectName(m_definition.name + QStringLiteral("-header"));
    return header;
}

// Unlike the header, this form has no failure group and no own actions. The optional tools are
// created only when the definition asks for them, which is why syncToolbar tests the refresh and
// export tools before using them.
DesktopListToolbar *DesktopBaseDataActionBar::buildToolbar(DesktopListWorkspace *workspace,
                                                           DesktopWorkspaceContextController *context,
                                                           QObject *owner)
{
    const auto button = [this](const QString &label, const char *part, const QString &icon) {
        auto *created = new DesktopButton(label, DesktopButton::Variant::Filled);
        created->setObjectName(m_definition.name + QLatin1String(part));
        created->setIconName(icon);
        return created;
    };
    createButton = button(QStringLiteral("新增"), "-create", QStringLiteral("add"));
    createButton->setOnPressed([this] { m_calls.create(); });
    editButton = button(QStringLiteral("修改"), "-edit", QStringLiteral("edit"));
    editButton->setToneColor(DesktopPalette::success);
    editButton->setOnPressed([this] { m_calls.edit(); });
    deleteButton = button(QStringLiteral("删除"), "-delete", QStringLiteral("delete_outline"));
    deleteButton->setToneColor(DesktopPalette::error);
    deleteButton->setOnPressed([this] { m_calls.remove(); });
    progressText =
        headerText(m_definition.name + QStringLiteral("-export-progress"), DesktopPalette::regularText);
    cancelExportTool = new DesktopListToolButton(QStringLiteral("取消导出"), QStringLiteral("close"),
                                                 [this] { m_calls.cancelExport(); });
    cancelExportTool->setObjectName(m_definition.name + QStringLiteral("-export-cancel"));
    progressGroup = group({progressText, cancelExportTool});
    QList<QWidget *> trailing;
    if (m_definition.toolbarTools) {
        filterVisibility = new DesktopListFilterVisibility(workspace, context, owner);
        // One text serves as both tooltips of the toggle; an empty one leaves the tooltips it
        // already has.
        if (!m_definition.texts.filterToggleTool.isEmpty()) {
            filterVisibility->setToggleTooltips(m_definition.texts.filterToggleTool,
                                                m_definition.texts.filterToggleTool);
        }
        DesktopListToolButton *toggle = filterVisibility->toggleButton();
        toggle->setObjectName(m_definition.name + QStringLiteral("-toggle-filters"));
        trailing.append(toggle);
        // Created without a press handler; syncToolbar supplies it, depending on whether the list
        // is loading. The export tool below gets its handler there too.
        refreshTool = new DesktopListToolButton(m_definition.texts.refreshTool, QStringLiteral("refresh"));
        refreshTool->setObjectName(m_definition.name + QStringLiteral("-refresh"));
        trailing.append(refreshTool);
    }
    if (m_definition.exportBuild) {
        exportTool =
            new DesktopListToolButton(m_definition.texts.exportTool, QStringLiteral("file_download"));
        exportTool->setObjectName(m_definition.name + QStringLiteral("-export"));
        trailing.append(exportTool);
    }
    // Tested a second time so that the export tool lands between refresh and the column settings.
    // With everything on, the order is filter toggle, refresh, export, columns; without
    // toolbarTools only the export tool can be there.
    if (m_definition.toolbarTools) {
        columnSettings = new DesktopColumnSettings;
        columnSettings->setObjectName(m_definition.name + QStringLiteral("-column-settings"));
        trailing.append(columnSettings);
    }
    toolbar = new DesktopListToolbar({createButton, editButton, deleteButton, progressGroup}, trailing);
    toolbar->setObjectName(m_definition.name + QStringLiteral("-toolbar"));
    return toolbar;
}

// Rights decide what is visible, while the state of the controller, the export and the selection
// decides what is active. To be called again whenever one of these changes, as nothing here
// listens for changes.
void DesktopBaseDataActionBar::syncHeader(const DesktopBaseDataControllerBase &controller,
                                          const DesktopBaseDataAccess &access,
                                          const DesktopBaseDataExport &run, qsizetype selected,
                                          bool canExport)
{
    const bool ready = controller.isReady();
    const bool mutating = controller.isMutating();
    const bool exporting = run.isRunning();
    // An export that counts as the page's work holds the changes until it ends.
    const bool held = exporting && m_definition.busyWhileExporting;
    refreshButton->setActive(ready);
    // Such an export shows its progress and its cancel in the button's place.
    exportButton->setVisible(access.exportList && bool(m_definition.exportBuild) && !held);
    // Visibility follows the exportList flag, activity the canExport argument: with the flag set
    // and canExport false the button shows but cannot be pressed.
    exportButton->setActive(!exporting && !mutating && canExport);
    progressGroup->setVisible(exporting);
    progressText->setText(run.progressText());
    // A failure is shown here only while exporting is still allowed and the definition does not
    // set exportAsksSaveRetry.
    const bool failed = run.failureText() && canExport && !m_definition.exportAsksSaveRetry;
    failureGroup->setVisible(failed);
    failureText->setText(run.failureText().value_or(QString()));
    createButton->setVisible(access.create);
    // Creating does not need a ready list, only that no change and no holding export is under way.
    createButton->setActive(!mutating && !held);
    editButton->setVisible(access.edit);
    // Editing needs exactly one ticked record, deleting at least one. On a ready page without a
    // holding export, 0 ticked disables both, 1 enables both and 3 enables delete alone.
    editButton->setActive(ready && !held && selected == 1);
    deleteButton->setVisible(access.remove);
    deleteButton->setActive(ready && !held && selected > 0);
    for (int index = 0; index < ownButtons.size(); ++index) {
        const DesktopBaseDataToolbarAction &action = m_definition.toolbarActions.at(index);
        // An action without a shown function is always visible; otherwise the function decides
        // from the current rights. Any running export makes these buttons inactive, even one that
        // does not hold the other changes.
        ownButtons.at(index)->setVisible(!action.shown || action.shown(access));
        ownButtons.at(index)->setActive(ready && !exporting);
    }
}

void DesktopBaseDataActionBar::syncToolbar(const DesktopBaseDataControllerBase &controller,
                                           const DesktopBaseDataAccess &access,
                                           const DesktopBaseDataExport &run, qsizetype selected)
{
    const bool loading = controller.isLoading();
    // Without check boxes there is nothing for the tool bar's edit and delete to act on.
    const bool checks = m_definition.selection != DesktopBaseDataSelection::none;
    createButton->setVisible(access.create);
    editButton->setVisible(access.edit && checks && m_definition.toolbarEdit);
    // Edit also waits while a record's detail is loading; delete waits only for the list.
    editButton->setActive(selected == 1 && !loading && !controller.isDetailLoading());
    // With a label function the delete button appears only once something is ticked and its text
    // is made from the count. The new text may need another width, so updateGeometry has the
    // layout ask for the size again. Without the function the button stays visible at a count of
    // 0, but inactive.
    if (m_definition.batchDeleteLabel) {
        deleteButton->setVisible(access.remove && checks && selected > 0);
        deleteButton->setText(m_definition.batchDeleteLabel(int(selected)));
        deleteButton->updateGeometry();
    } else {
        deleteButton->setVisible(access.remove && checks);
    }
    deleteButton->setActive(selected > 0 && !loading);
    const bool running = run.isRunning();
    progressGroup->setVisible(running);
    progressText->setText(run.progressText());
    // isHidden reads the flag each button was just given. isVisible would also depend on the
    // parents: with this group hidden it would be false for all of its buttons, and the group
    // could never show again.
    toolbar->leadingGroup()->setVisible(!createButton->isHidden() || !editButton->isHidden() ||
                                        !deleteButton->isHidden() || running);
    if (refreshTool) {
        // While the list loads the tool gets an empty function, so a press cannot start a second
        // refresh.
        refreshTool->setOnPressed(loading ? std::function<void()>()
                                          : std::function<void()>([this] { m_calls.refresh(); }));
    }
    if (exportTool) {
        exportTool->setVisible(access.exportList && !running);
        exportTool->setOnPressed([this] { m_calls.startExport(); });
    }
    // With toolbarTools there is always something to show. Otherwise the export tool is the only
    // possible content, so the group repeats that tool's own condition and disappears with it.
    toolbar->trailingGroup()->setVisible(m_definition.toolbarTools ||
                                         (exportTool && access.exportList && !running));
}

// Pairs each focus key with its widget, using the same keys as headerOrder. The list keeps a fixed
// order of its own, whatever order the header shows.
QList<QPair<QString, QWidget *>> DesktopBaseDataActionBar::focusAreas() const
{
    QList<QPair<QString, QWidget *>> areas{{QStringLiteral("refresh"), refreshButton},
                                           {QStringLiteral("export"), exportButton},
                                           {QStringLiteral("create"), createButton},
                                           {QStringLiteral("edit"), editButton},
                                           {QStringLiteral("delete"), deleteButton}};
    for (int index = 0; index < ownButtons.size(); ++index) {
        areas.append({m_definition.toolbarActions.at(index).key, ownButtons.at(index)});
    }
    // The toggle is listed only if the tool bar built one and the definition names a key for it.
    if (filterVisibility && !m_definition.filterToggleFocusKey.isEmpty()) {
        areas.append({m_definition.filterToggleFocusKey, filterVisibility->toggleButton()});
    }
    return areas;
}

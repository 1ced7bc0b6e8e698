/*
 * Builds the buttons over a list page's table once, then adjusts them from a state snapshot. The
 * constructor binds most buttons to the calls handed in and places them either in a workspace
 * header or in a tool bar, so one of those two pointers stays null. The page's current permissions
 * and activity arrive only through `sync`, which sets visibility, activity, the count text and the
 * handlers of refresh and export. It has to run after construction before those two buttons do
 * anything, and again whenever the state changes.
 */
#include "kit/list_page/desktop_list_page_toolbar.h"

#include "kit/export/desktop_export_progress.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_column_settings.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

// The handlers set here capture `this` and read `m_calls` when pressed, so they depend on this
// object staying at its address; copying and moving are disabled for it. `actions` must be in the
// same order as the definition's `toolbarActions`, because the placement below pairs the two lists
// by index.
DesktopListPageToolbar::DesktopListPageToolbar(DesktopListPage &page,
                                               const DesktopListPageDefinition &definition,
                                               DesktopListExportRun *exportRun,
                                               const QList<QAbstractButton *> &actions, Calls calls)
    : m_definition(definition)
    , m_calls(std::move(calls))
{
    createButton = new DesktopButton(definition.createLabel, DesktopButton::Variant::Filled);
    createButton->setObjectName(m_definition.name + QLatin1String("-create"));
    createButton->setIconName(QStringLiteral("add"));
    createButton->setOnPressed([this] { m_calls.create(); });
    editButton = new DesktopButton(QStringLiteral("修改"), DesktopButton::Variant::Filled);
    editButton->setObjectName(m_definition.name + QLatin1String("-edit"));
    editButton->setIconName(QStringLiteral("edit"));
    editButton->setToneColor(DesktopPalette::success);
    editButton->setOnPressed([this] { m_calls.edit(); });
    // Created without a text: `sync` writes the label, since it carries the number of selected
    // rows.
    batchDeleteButton = new DesktopButton(QString(), DesktopButton::Variant::Outlined);
    batchDeleteButton->setObjectName(m_definition.name + QLatin1String("-batch-delete"));
    batchDeleteButton->setIconName(QStringLiteral("delete_outline"));
    batchDeleteButton->setOnPressed([this] { m_calls.deleteSelected(); });
    // Actions beside search stand in the filter bar.
    const QList<QAbstractButton *> toolbarActions =
        m_definition.toolbar == DesktopListPageDefinition::Toolbar::besideSearch ? QList<QAbstractButton *>()
                                                                                 : actions;

    // Stays null without export progress, as the filter toggle does without its flag; `present`
    // drops such nulls before the widgets are laid out.
    QWidget *progress = nullptr;
    if (m_definition.exportProgress) {
        progress = new DesktopExportProgress(exportRun);
        progress->setObjectName(m_definition.name + QLatin1String("-export-progress"));
    }
    if (m_definition.filterToggle) {
        filterToggle =
            new DesktopListToolButton(m_definition.filterToggleTip.isEmpty() ? QStringLiteral("隐藏搜索")
                                                                             : m_definition.filterToggleTip,
                                      QStringLiteral("search"), [this] { m_calls.toggleFilters(); });
        filterToggle->setObjectName(m_definition.name + QLatin1String("-toggle-filters"));
    }
    // Refresh and export get no handler here. `sync` binds them, because whether a press may start
    // something depends on the list loading or exporting at that time.
    refreshButton = new DesktopListToolButton(m_definition.refreshLabel, QStringLiteral("refresh"));
    refreshButton->setObjectName(m_definition.name + QLatin1String("-refresh"));
    exportButton = new DesktopListToolButton(m_definition.exportLabel, QStringLiteral("file_download"));
    exportButton->setObjectName(m_definition.name + QLatin1String("-export"));
    columnSettings = new DesktopColumnSettings;
    columnSettings->setObjectName(m_definition.name + QLatin1String("-column-settings"));
    if (!m_definition.columnSettings) {
        // Kept, hidden, for the column state it is bound to.
        columnSettings->setParent(static_cast<QWidget *>(&page));
        columnSettings->hide();
    }

    // Optional widgets are listed in their place even when they were not built, and the nulls are
    // removed here. The order on screen thus stays readable in one list.
    const auto present = [](QList<QWidget *> widgets) {
        widgets.removeAll(nullptr);
        return widgets;
    };
    if (const std::optional<DesktopListPageDefinition::Header> &titles = m_definition.header) {
        // The header carries the actions; the table's panel has no tool bar then.
        header = new DesktopWorkspaceHeader(
            titles->title, titles->subtitle,
            present(QList<QWidget *>{refreshButton, editButton, batchDeleteButton} +
                    QList<QWidget *>(toolbarActions.cbegin(), toolbarActions.cend()) +
                    QList<QWidget *>{progress, filterToggle, exportButton, columnSettings, createButton}));
        header->setObjectName(m_definition.name + QLatin1String("-header"));
        // Leaving here keeps `toolbar` and `pageToggle` null, which is why `sync` tests both. The
        // list title, the tool-bar note and the page toggle belong to the tool bar alone and are
        // not built with a header.
        return;
    }
    QList<QWidget *> leading{createButton};
    if (titled()) {
        auto *title = new QLabel(m_definition.listTitle);
        title->setObjectName(m_definition.name + QLatin1String("-title"));
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #303133;"));
        leading.prepend(title);
    }
    QList<QWidget *> trailing;
    // Edit and batch delete are later put between the two lists. With actions A (`followsCreate`)
    // and B (not), the left side reads: title if any, create, A, edit, batch delete, B, then the
    // note and the page toggle. For actions beside search the list is empty, so nothing is added
    // here.
    for (qsizetype i = 0; i < toolbarActions.size(); ++i) {
        (m_definition.toolbarActions[i].followsCreate ? leading : trailing).append(toolbarActions[i]);
    }
    if (m_definition.toolbarNote) {
        trailing.append(m_definition.toolbarNote(page));
    }
    if (!m_definition.pageToggleLabel.isEmpty()) {
        pageToggle = new DesktopButton(m_definition.pageToggleLabel, DesktopButton::Variant::Text);
        pageToggle->setObjectName(m_definition.name + QLatin1String("-toggle-page"));
        pageToggle->setOnPressed([this] { m_calls.togglePage(); });
        trailing.append(pageToggle);
    }
    toolbar = new DesktopListToolbar(leading + QList<QWidget *>{editButton, batchDeleteButton} + trailing,
                                     present({progress, filterToggle, refreshButton, exportButton,
                                              m_definition.columnSettings ? columnSettings : nullptr}));
    toolbar->setObjectName(m_definition.name + QLatin1String("-toolbar"));
}

// Asked both when the label is built and in `sync`, so the left group stays visible exactly when
// there is a title in it to show.
bool DesktopListPageToolbar::titled() const
{
    return m_definition.toolbar == DesktopListPageDefinition::Toolbar::aboveTableTitled &&
           !m_definition.listTitle.isEmpty();
}

// Safe to repeat with the same state: everything is set from `state` and the definition, and
// nothing is carried over from the previous call.
void DesktopListPageToolbar::sync(const State &state)
{
    createButton->setVisible(state.creates);
    // Create waits on `held`, while batch delete and the page toggle wait on `locked`. The
    // definition's `createEnabled` is asked only when the list is not held, and its absence counts
    // as allowed.
    createButton->setActive(!state.held && (!m_definition.createEnabled || m_definition.createEnabled()));
    editButton->setVisible(state.edits);
    editButton->setActive(state.editable);

    // Needs both the right to delete and a selection. With `deletes` true and `selected` 3 the
    // button shows "批量删除（3）"; with `selected` 0 it is hidden, though its text is still set.
    const bool batch = state.deletes && state.selected > 0;
    batchDeleteButton->setVisible(batch);
    batchDeleteButton->setText(m_definition.remove.batchButtonText
                                   ? m_definition.remove.batchButtonText(state.selected)
                                   : QStringLiteral("批量删除（%1）").arg(state.selected));
    batchDeleteButton->setActive(!state.locked);
    if (pageToggle) {
        pageToggle->setVisible(state.selects);
        pageToggle->setActive(!state.locked);
    }
    if (toolbar) {
        // The group is hidden as a whole when none of these would show in it. A new kind of button
        // at the left needs its condition added here, or it disappears with the group whenever it
        // is the only one.
        toolbar->leadingGroup()->setVisible(titled() || state.creates || state.edits || batch ||
                                            state.anyAction || (pageToggle && state.selects));
    }

    // A tip given by the definition stays fixed; only the default one switches between hide and
    // show with the filters.
    if (filterToggle && m_definition.filterToggleTip.isEmpty()) {
        filterToggle->setTooltipText(state.filtersShown ? QStringLiteral("隐藏搜索")
                                                        : QStringLiteral("显示搜索"));
    }
    // While loading, an empty function replaces the handler, so this button does not ask for a
    // second refresh; the next `sync` after loading binds it again. Export below does the same
    // while exporting.
    refreshButton->setOnPressed(state.loading ? std::function<void()>()
                                              : std::function<void()>([this] { m_calls.refresh(); }));
    // The right to export is not enough: the definition must also supply at least one of the two
    // ways to run it.
    exportButton->setVisible(state.exports &&
                             (bool(m_definition.runExport) || bool(m_definition.runPageExport)));
    exportButton->setOnPressed(state.exporting ? std::function<void()>()
                                               : std::function<void()>([this] { m_calls.startExport(); }));
}

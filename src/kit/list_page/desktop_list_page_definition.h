#pragma once

#include "core/export/desktop_list_export_runner.h"
#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopListPage;
class QWidget;

// One data column of a list: the page adds the sort arrows of a sortable column and the row actions.
struct DesktopListColumnSpec
{
    QString key;
    QString title;
    qreal width = 80;
    int maxLines = 1;
    bool sortable = true;
    bool emphasized = false;
    // Cells other than plain text (tags, for example).
    DesktopTableColumn::CellBuilder cellBuilder = {};
};

// The filters of a list page, built by the page. It keeps a draft of every filter in the page context
// ("draft.<key>") beside the applied value ("<key>"), and applies the drafts on search. Inputs are keyed
// by their object name followed by "-input".
struct DesktopListFilterSpec
{
    using Option = QPair<QString, QString>;

    // The date range of the list, mapped to the query's range ends ("beginTime", "endTime").
    struct TimeScope
    {
        QString label;
        QString customLabel = QStringLiteral("自定义范围");
        QString objectName;
        // The page context's focused-element key of its segments.
        QString focusKey;
    };
    struct Text
    {
        // The query field's name, under which the page context keeps the value.
        QString key;
        QString label;
        QString objectName;
        QString focusKey;
        int inputWidth = 240;
        int labelWidth = 68;
    };
    struct Select
    {
        QString key;
        QString label;
        QString objectName;
        QList<Option> options;
        // Options that come from a dictionary; asked on every rebuild.
        std::function<QList<Option>()> dynamicOptions = {};
        // False while its options cannot be offered (loading or failed).
        std::function<bool()> available = {};
        int inputWidth = 160;
        int labelWidth = 68;
    };
    // A status line under the filter bar (a dictionary loading or failed), shown while `shown` says so:
    // plain text, or a link running `action` when one is given.
    struct Note
    {
        QString text;
        QString objectName;
        std::function<bool()> shown;
        std::function<void()> action = {};
    };

    std::optional<TimeScope> timeScope;
    QList<Text> texts;
    QList<Select> selects;
    QList<Note> notes;
};

// What a list feature tells the shared list page: names, filters, columns and cells, the detail
// dialog, the delete question and the export. Object names are `name` followed by the part
// ("-table", "-toolbar", "-create", …).
struct DesktopListPageDefinition
{
    QString name;
    // The title above the table.
    QString listTitle;
    // The tool tip of the refresh button.
    QString refreshLabel;
    int rowNumberWidth = 70;

    DesktopListFilterSpec filters;

    // The data columns in table order; every one is in the column settings.
    std::function<QList<DesktopListColumnSpec>()> columns;
    // The rows of the current page: one cell per data column, then an empty one for the actions.
    std::function<QList<DesktopTableRowData>()> rows;
    QString actionsKey = QStringLiteral("actions");
    QString actionsTitle = QStringLiteral("操作");
    qreal actionsWidth = 80;

    struct Detail
    {
        QString title;
        QString objectName;
        int width = 720;
        int height = 720;
        // The content of the loaded detail; built again only for another record.
        std::function<QWidget *(DesktopListPage &page)> content;
        // The shown record's name in the delete question.
        std::function<QString()> shownName;
        // Runs after the detail of `id` loaded (an approval section may load next).
        std::function<void(const QString &id)> loaded = {};
        QString editLabel;
        QString editName;
        QString deleteLabel;
        QString deleteName;
    };
    Detail detail;

    struct Delete
    {
        QString dialogName;
        QString singleTitle;
        QString batchTitle;
        std::function<QString(const QString &name)> singleText;
        std::function<QString(int count)> batchText;
    };
    Delete remove;

    // The export of the applied list; none for a list without one.
    std::function<QCoro::Task<DesktopListExportOutcome>(QPointer<DesktopListExportRun> run,
                                                        std::function<bool()> mayExport,
                                                        DesktopSaveLocationChooser chooser)>
        runExport = {};
    // The name of the exported list in the success toast ("<name>已导出").
    QString exportName;
};

// Where an edit was asked for: the tool bar (a ticked row of the page) or the detail dialog (the
// record it shows).
enum class DesktopListEditSource
{
    row,
    detail,
};

// What the shell lets the user do on a list page; a new set comes with each of its updates.
struct DesktopListPageActions
{
    bool mayDelete = false;
    bool mayExport = false;
    // Empty when the user may not create.
    std::function<void()> create;
    // Empty when the user may not edit.
    std::function<void(const QString &id, DesktopListEditSource source)> edit;
};

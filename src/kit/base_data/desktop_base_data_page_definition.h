#pragma once

#include "core/base_data/desktop_base_data_export.h"

#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_row_data.h"
#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class DesktopBaseDataFormEditor;
class DesktopDetailField;
class QWidget;

// How a base-data page arranges itself.
enum class DesktopBaseDataLayout
{
    // A workspace header with text buttons (refresh, export, create, edit, delete); a failed load
    // stands in place of the table; the form dialog reads its record itself.
    header,
    // The list tool bar over the table: create, edit, delete and the export progress at the left, the
    // filter toggle, refresh, export and column settings at the right; the panel choice, the visible
    // columns and the widths kept in the page context; a failed reload shows above the rows it kept;
    // an edit opens on the record's fresh detail.
    listToolbar,
};

// The check boxes of the rows.
enum class DesktopBaseDataSelection
{
    // One per row and the "本页全选" button above the table.
    pageMultiWithSelectAll,
    // One per row, nothing for the whole page.
    pageMulti,
    none,
};

// Which rights let the user tick rows.
enum class DesktopBaseDataCheckRights
{
    // The edit or the delete right: the tool bar's edit and delete act on the ticked rows.
    editOrDelete,
    // The delete right alone: only the batch delete acts on them.
    deleteOnly,
};

// The actions of the operations column.
enum class DesktopBaseDataRowActions
{
    // Icon actions "查看", the edit action and "删除".
    icons,
    // The text actions "修改" (disabled while a record is read) and "删除" in the danger colour.
    textEditDelete,
};

// What the shell lets the user do on a base-data page: five flags taken when it built the page
// (they decide what is shown) and five checks that ask the same again at the moment of use.
struct DesktopBaseDataAccess
{
    bool read = false;
    bool create = false;
    bool edit = false;
    bool remove = false;
    bool exportList = false;
    std::function<bool()> canReadNow;
    std::function<bool()> canCreateNow;
    std::function<bool()> canEditNow;
    std::function<bool()> canDeleteNow;
    std::function<bool()> canExportNow;

    bool sameFlags(const DesktopBaseDataAccess &other) const;
    // The rights as they stand now: each flag with its check, and every one beside the read right.
    bool canRead() const;
    bool canCreate() const;
    bool canEdit() const;
    bool canDelete() const;
    bool canExport() const;
    // Whether the user may tick rows by `rights`: by the flags alone, or by the rights now (`now`).
    bool mayTick(DesktopBaseDataCheckRights rights, bool now) const;
    // True when `before` held a right to change records (create, edit, delete) this one lacks.
    bool lostChangeSince(const DesktopBaseDataAccess &before) const;
};

// The texts of a base-data page made from the name of its records ("成本录入类型"): "当前没有…访问权限",
// "…详情", "新增…", "修改…", "加载…表单", "删除…", "此…", "确定删除选中的 n 条…吗？" and the sheet.
struct DesktopBaseDataPageTexts
{
    QString noun;
    QString noAccess;
    QString detailTitle;
    QString createTitle;
    QString editTitle;
    QString formLoading;
    QString deleteTitle;
    QString unnamed;

    // The texts `of` leaves as they always were and `ofList` words for the list tool bar layout.
    // The state view of a load with no rows ("加载中" / "正在加载…").
    QString loading = QStringLiteral("加载中");
    // The table's empty text; empty keeps the table's own.
    QString empty;
    // Tooltips of the refresh and export tool buttons ("刷新…", "导出…").
    QString refreshTool;
    QString exportTool;
    // The filter toggle's one tooltip ("显示/隐藏搜索"); "隐藏搜索" or "显示搜索" by the filters'
    // state when empty.
    QString filterToggleTool;
    // The title of a delete of several rows; empty uses deleteTitle ("批量删除…").
    QString deleteManyTitle;
    // "确定删除“" and "”吗？" around the name of one record.
    QString deleteOnePrefix = QStringLiteral("确定删除“");
    QString deleteOneSuffix = QStringLiteral("”吗？");
    // "确定删除选中的 " (or "确定删除当前页选中的 ") before the count, and the measure after it.
    QString deleteManyPrefix = QStringLiteral("确定删除选中的 ");
    QString deleteManyMeasure = QStringLiteral(" 条");
    // The delete question's text once the right is gone ("当前没有删除权限" / "当前无删除权限").
    QString noDeleteRight = QStringLiteral("当前没有删除权限");
    // The toast after a delete; empty shows none.
    QString deleted = QStringLiteral("删除成功");
    // The detail dialog's close button ("关闭" / "取消").
    QString detailClose = QStringLiteral("关闭");
    // The label of the edit row action ("修改" / "编辑").
    QString editAction = QStringLiteral("修改");
    // The form dialog's discard question and its lost save right; empty keeps the dialog's own.
    QString discardTitle;
    QString discardMessage;
    QString noSaveRight;

    static DesktopBaseDataPageTexts of(const QString &noun);
    // `of` with the list tool bar wording: "正在加载…", "暂无…", "刷新…", "导出…", "批量删除…",
    // "确定删除当前页选中的 n 条…吗？", "当前无删除权限", no delete toast, "取消", "编辑",
    // "放弃…修改？" with "存在未保存修改，关闭后将丢失这些内容。" and "当前无保存权限".
    static DesktopBaseDataPageTexts ofList(const QString &noun);
    // "确定删除“name”吗？", the unnamed text standing in for a blank name.
    QString deleteOne(const QString &name) const;
    // "确定删除选中的 n 条…吗？" (the measure as the texts name it).
    QString deleteMany(int count) const;
};

// A filter of a base-data page: a choice of fixed options ("全部" first), a text field that searches
// on Enter, or a time scope (its two ends sent as "yyyy-MM-dd 00:00:00" and "yyyy-MM-dd 23:59:59").
// Its draft and its applied value live in the page context under keys of their own.
struct DesktopBaseDataFilterSpec
{
    enum class Kind
    {
        select,
        text,
        timeScope,
    };

    Kind kind = Kind::select;
    QString label;
    // The query's name of the filter.
    QString queryKey;
    QString draftKey;
    QString appliedKey;
    // The page context's focused-element key, also the stem of the control's object name.
    QString focusKey;
    // Value and label, without "全部".
    QList<QPair<QString, QString>> options;
    int inputWidth = 180;
    // The text filter's hint or the select filter's placeholder; empty keeps "全部" for a select.
    QString placeholder;
    // The object name of the inner input; empty names it after the page and the focus key.
    QString elementKey;
    // A time scope: the keys above are its begin's, these its end's; the kinds of period it offers
    // (`DesktopTimeScope::modeAll`, …) and the label of the custom one. The kind of period is not kept:
    // a restored range shows as a custom one.
    QString endQueryKey;
    QString endDraftKey;
    QString endAppliedKey;
    QStringList modes;
    QString customLabel;
};

// A data column: the page adds the operations column after the last.
struct DesktopBaseDataColumnSpec
{
    QString key;
    QString title;
    int flex = 1;
    // The query's sort column; empty when the column does not sort.
    QString sortColumn;
    // The record's name: shown in the accent colour (a row click opens the detail).
    bool emphasized = false;
    // A fixed width; without one the column shares the free width by its flex.
    std::optional<int> width = std::nullopt;
    // The least width of a flexible column; 0 keeps the table's floor.
    int minWidth = 0;
    // Shows the cell's text as a tag of the tone this gives for it.
    std::function<DesktopTagTone(const QString &label)> tagTone = {};
};

// A tool-bar button of a feature's own beside create, edit, delete and export (the parameter cache's
// refresh), in the header layout: shown while `shown` says so by the flags the page was given, enabled
// while the list is ready and no export runs, run only while `allowed` says so at the moment of use.
// Its success is the toast `done`, its failure an error toast of the failure's text form.
struct DesktopBaseDataToolbarAction
{
    // The object name's part ("<name>-<key>") and the focus key the page context keeps.
    QString key;
    QString label;
    QString icon;
    QColor tone = DesktopPalette::accent;
    std::function<bool(const DesktopBaseDataAccess &access)> shown;
    std::function<bool(const DesktopBaseDataAccess &access)> allowed;
    std::function<QCoro::Task<void>()> run;
    QString done;
};

// What a base-data feature tells the shared page: its names, filters, columns and rows, the detail
// fields, the form dialog's fields and the export. Object names are `name` followed by the part
// ("-table", "-create", "-detail-dialog", …).
struct DesktopBaseDataPageDefinition
{
    QString name;
    DesktopBaseDataPageTexts texts;
    QList<DesktopBaseDataFilterSpec> filters;
    QList<DesktopBaseDataColumnSpec> columns;
    int minimumTableWidth = 1000;
    // The rows of the current page (id = record id): one text per data column.
    std::function<QList<DesktopTableRowData>()> rows;
    // The record's name, for the delete question; blank when it has none.
    std::function<QString(const QString &id)> nameOf;
    // The fields of the detail dialog, from the controller's prepared form.
    std::function<QList<DesktopDetailField *>()> detailFields;
    int detailWidth = 720;
    // The fields of the form dialog, filled from the controller's prepared form.
    std::function<DesktopBaseDataFormEditor *()> formEditor;
    int formWidth = 640;
    // Reads the applied list and builds its workbook; empty for a page without export.
    DesktopBaseDataExport::Build exportBuild;

    DesktopBaseDataLayout layout = DesktopBaseDataLayout::header;
    DesktopBaseDataSelection selection = DesktopBaseDataSelection::pageMultiWithSelectAll;
    DesktopBaseDataCheckRights checkRights = DesktopBaseDataCheckRights::editOrDelete;
    // List tool bar layout: the edit button for one ticked row.
    bool toolbarEdit = true;
    // List tool bar layout: the batch delete's label by the number of ticked rows ("删除 3 家"), the
    // button then shown only while rows are ticked; empty keeps "删除", always shown.
    std::function<QString(int count)> batchDeleteLabel;
    // A reset clears the filters and searches with the applied sort, instead of dropping it.
    bool resetKeepsSort = false;
    DesktopBaseDataRowActions rowActions = DesktopBaseDataRowActions::icons;
    // A click on a row opens its detail.
    bool rowClickOpensDetail = true;
    // The operations column's fixed width; none keeps it flexible.
    std::optional<int> actionsWidth;
    // The pagination shows only while the list has records.
    bool paginationOnlyWithRows = false;
    // Rows are numbered from 1 on every page, not from (page - 1) × page size + 1.
    bool rowNumbersPerPage = false;
    // List tool bar layout: the filter toggle, refresh and column settings at the right (and with
    // them "showFilters" and "visibleColumns" in the page context).
    bool toolbarTools = true;
    // The focused-element key the filter toggle is kept and restored under ("toggleSearch"); none
    // when empty.
    QString filterToggleFocusKey;
    // The detail dialog's body in place of detailFields, built from the controller's prepared form.
    std::function<QWidget *()> detailContent;

    // Header layout: buttons of the feature's own, and the order of the header's buttons by key
    // ("create", "edit", "delete", "export" with its progress and failure, "refresh", and the own
    // buttons' keys); empty keeps refresh, export, create, edit, delete, then the own buttons.
    QList<DesktopBaseDataToolbarAction> toolbarActions;
    QStringList headerOrder;
    // The operations column offers "查看" (a page without a detail dialog says no).
    bool rowDetailAction = true;
    // A running export is work of the page like a save: the tab is told busy while it runs, its
    // progress and cancel stand in the export button's place, and create, edit and delete wait for it
    // (the own buttons always do).
    bool busyWhileExporting = false;
    // A workbook that could not be written asks "保存失败" with "重试保存", which writes the same bytes
    // again; a failed read is an error toast "导出失败：" with its text form, and no "重试导出" stands in
    // the header.
    bool exportAsksSaveRetry = false;
    // The form dialog's failures in red in their text form ("Invalid argument(s): …"), not their
    // message alone.
    bool formFailuresAsText = false;
    // The form dialog's "确定" stands before its cancel button.
    bool formConfirmFirst = false;
};

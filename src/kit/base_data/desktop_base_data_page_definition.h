#pragma once

#include "core/base_data/desktop_base_data_export.h"
#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

class DesktopBaseDataFormEditor;
class DesktopDetailField;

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

    static DesktopBaseDataPageTexts of(const QString &noun);
    // "确定删除“name”吗？", the unnamed text standing in for a blank name.
    QString deleteOne(const QString &name) const;
    // "确定删除选中的 n 条…吗？".
    QString deleteMany(int count) const;
};

// A filter of a base-data page: a choice of fixed options ("全部" first) or a text field that searches
// on Enter. Its draft and its applied value live in the page context under keys of their own.
struct DesktopBaseDataFilterSpec
{
    enum class Kind
    {
        select,
        text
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
};

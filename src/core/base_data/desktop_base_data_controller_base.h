#pragma once

#include "core/change_notifier.h"
#include "core/list/desktop_list_controller_base.h"
#include "core/list/desktop_list_sort_clicks.h"

#include <QCoro/QCoroTask>

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

// The fixed texts of one base-data page's controller: the sortable columns and its refusals.
struct DesktopBaseDataTexts
{
    QStringList sortColumns;
    QString unknownSortColumn;
    // A read record that is not the one asked for.
    QString otherRecord;
    QString saveRefused;
    QString deleteRefused;
    // A delete of no ids or of a blank id, where the rules refuse it as an argument naming "ids".
    QString missingIds = QStringLiteral("请选择要删除的记录");

    // The texts of a list that selects its records: these sortable columns, "不支持的排序列", the
    // other-record text, "当前无法保存" and "当前无法删除".
    static DesktopBaseDataTexts ofRecords(QStringList sortColumns, QString otherRecord)
    {
        DesktopBaseDataTexts texts;
        texts.sortColumns = std::move(sortColumns);
        texts.unknownSortColumn = QStringLiteral("不支持的排序列");
        texts.otherRecord = std::move(otherRecord);
        texts.saveRefused = QStringLiteral("当前无法保存");
        texts.deleteRefused = QStringLiteral("当前无法删除");
        return texts;
    }
};

// How a base-data page's controller treats its rows, its open record and its writes. The defaults are
// those of a page whose form dialog prepares its own form: applying empties the page, a sort keeps the
// page, and a save or delete needs the prepared form or the ready page's rows. A list that selects a
// row for its detail sets them all.
struct DesktopBaseDataRules
{
    // Opening a record shows its row at once (the form is the record itself), then its fresh detail;
    // opening does not wait for a save or delete.
    bool showsRowWhileReading = false;
    // Applying a query clears the selection and keeps the rows until the reply replaces them; a save
    // keeps them and a delete drops only its rows until the reload; a reload runs even while a save or
    // delete runs.
    bool keepsRowsUntilReloaded = false;
    // A sort starts again from page 1.
    bool sortRestartsAtFirstPage = false;
    // A save or delete is refused only while another runs; a delete of no ids or of a blank id is an
    // argument error naming "ids".
    bool writesWithoutOpenForm = false;

    // All of the above.
    static DesktopBaseDataRules selectingList();
};

// What a base-data page reads and asks of its controller whatever the record, query and form types:
// one page of records, the open form (also read by the detail dialog) and the one save or delete that
// may run. Three stamps settle overlap: a list reply counts only while no newer load, mutation,
// suspend or dispose came; a form reply only until the form is closed or prepared again; a save or
// delete reloads only while no suspend or dispose came.
class DesktopBaseDataControllerBase : public ChangeNotifier, public DesktopListSortClicks
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBaseDataControllerBase)

public:
    using StoredFilters = QMap<QString, QString>;

    explicit DesktopBaseDataControllerBase(DesktopBaseDataTexts texts, QObject *parent = nullptr);
    DesktopBaseDataControllerBase(DesktopBaseDataTexts texts, DesktopBaseDataRules rules,
                                  QObject *parent = nullptr);
    ~DesktopBaseDataControllerBase() override;

    const DesktopBaseDataTexts &texts() const { return m_texts; }
    const DesktopBaseDataRules &rules() const { return m_rules; }
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_isLoading; }
    bool isFormLoading() const { return m_isFormLoading; }
    bool isMutating() const { return m_isMutating; }
    bool isFormOpen() const { return m_isFormOpen; }
    // The text form of the last list failure.
    const std::optional<QString> &error() const { return m_error; }
    // The text form of the last form read failure.
    const std::optional<QString> &formError() const { return m_formError; }
    // The open record's fresh detail is being read, for a page that selects a row.
    bool isDetailLoading() const { return m_isFormLoading; }
    // The text form of the failed read of the selected record's detail.
    const std::optional<QString> &detailError() const { return m_formError; }
    // Nothing runs and the page shows its rows: the page's buttons work only then.
    bool isReady() const { return !m_isMutating && !m_isLoading && !m_error; }
    // Holds nothing, as after suspend (a save or delete in flight aside): suspending again would
    // change nothing.
    bool isIdleAndEmpty() const;

    virtual bool hasForm() const = 0;
    // The ids of the current page, in page order.
    virtual QStringList rowIds() const = 0;
    virtual int pageNum() const = 0;
    virtual int pageSize() const = 0;
    virtual QString sortColumn() const = 0;
    virtual QString sortDirection() const = 0;
    // An applied filter by its query name.
    virtual QString filterValue(const QString &key) const = 0;

    // Reloads the applied query; nothing while a save or delete runs, unless the rows are kept until
    // reloaded.
    virtual QCoro::Task<void> load() = 0;
    virtual QCoro::Task<void> changePage(int page, int pageSize) = 0;
    // Page 1 with these filter values by query name; the other filters keep theirs.
    virtual QCoro::Task<void> search(StoredFilters values) = 0;
    // Page 1, the current page size, no filters and no sort.
    virtual QCoro::Task<void> reset() = 0;
    // The applied query with a reopened page's stored page, page size (ignored below 1), filters by
    // query name and sort.
    virtual QCoro::Task<void> restore(int page, int pageSize, StoredFilters filters, QString sortColumn,
                                      QString sortDirection) = 0;
    // Opens a form and reads its record; an empty id prepares the blank form of a new record. A list
    // that shows the row while reading opens with the page's row of that id.
    virtual QCoro::Task<void> prepareForm(QString id) = 0;
    // Drops the open form and a read of it in flight; does not notify.
    void closeForm();
    // Drops the selected record and a read of its detail in flight, notifying when asked.
    void clearSelection(bool notify = true);
    // Only rows of the current page, each once, while the page is ready; any ids but blank ones when
    // writes need no open form.
    virtual QCoro::Task<void> removeMany(QStringList ids) = 0;
    // Leaves the query and forgets everything else: rows, form, load state; a save or delete in flight
    // ends without reloading.
    void suspend();
    void dispose() override;

protected:
    const DesktopListSortRule &headerSortRule() const override { return m_sortRule; }

    virtual void clearRows() = 0;
    virtual void clearFormValue() = 0;

    DesktopBaseDataTexts m_texts;
    DesktopBaseDataRules m_rules;
    // The texts' sortable columns and refusal; a click on a sorted column cycles through unsorted.
    DesktopListSortRule m_sortRule;
    qint64 m_total = 0;
    bool m_isLoading = false;
    bool m_isFormLoading = false;
    bool m_isMutating = false;
    bool m_isFormOpen = false;
    std::optional<QString> m_error;
    std::optional<QString> m_formError;
    DesktopRequestStamp m_loadStamp;
    DesktopRequestStamp m_formStamp;
    DesktopRequestStamp m_mutationStamp;
};

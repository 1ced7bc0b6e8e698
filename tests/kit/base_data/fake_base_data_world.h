/*
 * Stands in for a base-data screen's backend, so that list page tests run on records held in
 * memory. The world owns the controller, the workspace context and the page, and builds the page
 * from a definition whose callbacks read the controller's current page of rows and its open form.
 * Loads, searches and restores all go through the controller's load(), which filters first, cuts
 * out one page second and notifies its listeners before and after. Editing goes through
 * prepareForm(), then the editor's fill(), then save(). Tests steer failures and delays through
 * public optionals, and those must be set before the call they are meant to affect.
 */
#pragma once

#include "core/async/shared_result.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/errors.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"
#include "kit/base_data/desktop_base_data_page.h"

#include "support/base_data_page_world.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

// One record of the fake base data: an id, a name, a status code and a remark.
struct FakeBaseDataRecord
{
    QString id = {};
    QString name = {};
    // A record built from fewer fields, or the blank one of a new form, counts as enabled through
    // this default.
    QString status = QStringLiteral("enabled");
    QString remark = {};
};

// A base-data controller over records held in memory: filters on "itemName" (contained) and "status"
// (equal), sorts nothing but remembers the sort, answers at once unless a hold is set, and fails where
// a test asks it to.
class FakeBaseDataController final : public DesktopBaseDataControllerBase
{
public:
    QList<FakeBaseDataRecord> records;
    std::optional<QString> listFailure;
    std::optional<QString> detailFailure;
    std::optional<QString> removeFailure;
    std::optional<QString> saveFailure;
    // While set, prepareForm() stops after announcing that it is loading, until the test calls
    // setDone() on it. Copies share one result, so finishing this one also releases the copy being
    // awaited.
    std::optional<SharedResult<void>> detailHold;
    // One entry for each prepareForm() call that got past the disposed check, in call order. A new
    // form leaves an empty string here.
    QStringList prepared;
    // One inner list for each removeMany() call that was not refused, so a batch of two ids is one
    // entry and not two.
    QList<QStringList> removals;
    QList<FakeBaseDataRecord> saves;
    int loads = 0;

    FakeBaseDataController()
        : DesktopBaseDataControllerBase(texts())
    {}

    // Static, because the constructor hands the result to the base class before the members of
    // this class exist.
    static DesktopBaseDataTexts texts()
    {
        DesktopBaseDataTexts result;
        result.sortColumns = {QStringLiteral("itemName"), QStringLiteral("status")};
        result.unknownSortColumn = QStringLiteral("不支持的排序列");
        result.saveRefused = QStringLiteral("当前无法保存");
        result.deleteRefused = QStringLiteral("当前无法删除");
        return result;
    }

    const std::optional<FakeBaseDataRecord> &form() const { return m_form; }
    // Wakes the listeners without changing any data.
    void touch() { notifyListeners(); }
    const QList<FakeBaseDataRecord> &rows() const { return m_rows; }
    const QMap<QString, QString> &filters() const { return m_filters; }

    bool hasForm() const override { return m_form.has_value(); }
    QStringList rowIds() const override
    {
        QStringList ids;
        for (const FakeBaseDataRecord &row : m_rows) {
            ids.append(row.id);
        }
        return ids;
    }
    int pageNum() const override { return m_page; }
    int pageSize() const override { return m_pageSize; }
    QString sortColumn() const override { return m_sortColumn; }
    QString sortDirection() const override { return m_sortDirection; }
    // A key that was never set reads as an empty string, which load() takes as no filter.
    QString filterValue(const QString &key) const override { return m_filters.value(key); }

    // Nothing is awaited in here, so the load runs through in one go. Listeners still hear of it
    // twice: first with the loading flag up and the old rows, then with the flag down and the
    // outcome.
    QCoro::Task<void> load() override
    {
        if (isDisposed()) {
            co_return;
        }
        ++loads;
        m_isLoading = true;
        m_error.reset();
        notifyListeners();
        // A failed load sets only the error. The rows and the total of the last good load stay,
        // which lets a page show the failure above rows it already has.
        if (listFailure) {
            m_error = *listFailure;
        } else {
            QList<FakeBaseDataRecord> matching;
            for (const FakeBaseDataRecord &record : std::as_const(records)) {
                // The name is trimmed and may match anywhere, so "开票项目1" finds the records 1, 10,
                // 11 and 12. The status has to match exactly.
                const QString name = m_filters.value(QStringLiteral("itemName")).trimmed();
                const QString status = m_filters.value(QStringLiteral("status"));
                if ((name.isEmpty() || record.name.contains(name)) &&
                    (status.isEmpty() || record.status == status)) {
                    matching.append(record);
                }
            }
            // The total counts all matches before the page is cut out, since the pagination needs
            // more than the visible rows.
            m_total = matching.size();
            // Pages count from 1: with 12 matches and 10 to a page, page 2 starts at index 10 and
            // gets 2 rows, and page 3 is empty. The cast comes before the multiplication, so the
            // product is not computed in int.
            m_rows = matching.mid(qsizetype(m_page - 1) * m_pageSize, m_pageSize);
        }
        m_isLoading = false;
        notifyListeners();
    }

    QCoro::Task<void> sortAfterClick(QString column) override
    {
        // Clicks on one column go ascending, descending, unsorted. Another column starts at
        // ascending again, and so does the same column after the third click, because the stored
        // name is empty by then.
        if (m_sortColumn != column) {
            m_sortColumn = column;
            m_sortDirection = QStringLiteral("ascending");
        } else if (m_sortDirection == QLatin1String("ascending")) {
            m_sortDirection = QStringLiteral("descending");
        } else {
            m_sortColumn.clear();
            m_sortDirection.clear();
        }
        m_page = 1;
        co_await load();
    }

    QCoro::Task<void> changePage(int page, int pageSize) override
    {
        m_page = page;
        m_pageSize = pageSize;
        co_await load();
    }

    QCoro::Task<void> search(StoredFilters values) override
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Merges into the filters already set: a key missing from the values keeps its old
            // value, so a filter is lifted by passing an empty one. restore() replaces the whole
            // map instead.
            m_filters.insert(it.key(), it.value());
        }
        m_page = 1;
        co_await load();
    }

    // Goes back to the first page without filters or sort, but keeps the page size.
    QCoro::Task<void> reset() override
    {
        m_filters.clear();
        m_sortColumn.clear();
        m_sortDirection.clear();
        m_page = 1;
        co_await load();
    }

    QCoro::Task<void> restore(int page, int pageSize, StoredFilters filters, QString sortColumn,
                              QString sortDirection) override
    {
        // Stored numbers may be unusable: a page below 1 becomes 1, and a size of 0 or less leaves
        // the current size in place.
        m_page = std::max(1, page);
        if (pageSize > 0) {
            m_pageSize = pageSize;
        }
        m_filters = filters;
        m_sortColumn = sortColumn;
        m_sortDirection = sortDirection;
        co_await load();
    }

    QCoro::Task<void> prepareForm(QString id) override
    {
        if (isDisposed()) {
            co_return;
        }
        prepared.append(id);
        m_isFormOpen = true;
        m_isFormLoading = true;
        // The old record and error go before the listeners are told, so none of them can take the
        // previous record for the one now loading.
        m_form.reset();
        m_formError.reset();
        notifyListeners();
        if (detailHold) {
            // The copy lives in the coroutine's frame, so a test may reset or replace detailHold
            // during the wait without touching what is awaited.
            const SharedResult<void> hold = *detailHold;
            co_await hold;
        }
        // An empty id means a new record. It is checked before detailFailure, so a new form opens
        // even while details are set to fail.
        if (id.isEmpty()) {
            m_form = FakeBaseDataRecord{};
        } else if (detailFailure) {
            m_formError = *detailFailure;
        } else {
            // An id that matches nothing ends with neither a record nor an error, so form() stays
            // empty.
            for (const FakeBaseDataRecord &record : std::as_const(records)) {
                if (record.id == id) {
                    m_form = record;
                }
            }
        }
        m_isFormLoading = false;
        notifyListeners();
    }

    // Called by the editor, not through the base class. A refusal is thrown before anything is
    // logged or closed, so the form stays open for another try. A good save is only logged in
    // saves; the records themselves do not change.
    QCoro::Task<void> save(FakeBaseDataRecord record)
    {
        if (saveFailure) {
            throw StateError(*saveFailure);
        }
        saves.append(record);
        closeForm();
        co_await load();
    }

    QCoro::Task<void> removeMany(QStringList ids) override
    {
        if (removeFailure) {
            throw StateError(*removeFailure);
        }
        // Logs the ids as asked for, including those that match no record.
        removals.append(ids);
        records.erase(
            std::remove_if(records.begin(), records.end(),
                           [&ids](const FakeBaseDataRecord &record) { return ids.contains(record.id); }),
            records.end());
        co_await load();
    }

protected:
    void clearRows() override { m_rows.clear(); }
    void clearFormValue() override { m_form.reset(); }

private:
    // Only the current page of the matching records, not all of them.
    QList<FakeBaseDataRecord> m_rows;
    std::optional<FakeBaseDataRecord> m_form;
    QMap<QString, QString> m_filters;
    int m_page = 1;
    int m_pageSize = 10;
    QString m_sortColumn;
    QString m_sortDirection;
};

// The fields of the fake form: the name, required for "确定".
class FakeBaseDataEditor final : public DesktopBaseDataFormEditor
{
public:
    explicit FakeBaseDataEditor(FakeBaseDataController *controller)
        : m_controller(controller)
        , m_name(new QLineEdit(this))
    {
        setObjectName(QStringLiteral("fake-base-editor"));
        m_name->setObjectName(QStringLiteral("fake-base-name"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_name);
        // textEdited fires for typing but not for setText(), so filling the field is not reported
        // as an edit.
        connect(m_name, &QLineEdit::textEdited, this, &DesktopBaseDataFormEditor::edited);
    }

    QLineEdit *name() const { return m_name; }

    // Can be called again and again: it gives false until the controller has a record, copies that
    // record once, and from then on gives true without touching the field, so typed text survives
    // later notifications.
    bool fill() override
    {
        if (m_filled || !m_controller || !m_controller->form()) {
            return m_filled;
        }
        m_baseline = *m_controller->form();
        m_name->setText(m_baseline.name);
        m_filled = true;
        return true;
    }
    bool isFilled() const override { return m_filled; }
    // Compares with the filled record, so typing something and taking it back is clean again.
    // Before the fill both sides are empty.
    bool isDirty() const override { return m_name->text() != m_baseline.name; }
    void setEditable(bool editable) override { m_name->setReadOnly(!editable); }
    // Blanks alone do not count as a name, yet save() passes the text on untrimmed.
    bool canConfirm() const override { return !m_name->text().trimmed().isEmpty(); }
    QCoro::Task<void> save() override
    {
        // Starts from the filled record, so the id, status and remark that have no field here go
        // back unchanged.
        FakeBaseDataRecord record = m_baseline;
        record.name = m_name->text();
        return m_controller->save(record);
    }

private:
    QPointer<FakeBaseDataController> m_controller;
    QLineEdit *m_name;
    FakeBaseDataRecord m_baseline;
    bool m_filled = false;
};

class FakeBaseDataPage final : public DesktopBaseDataPage
{
public:
    // The definition takes its name from this stem, and the tests find the widgets by it, as in
    // "fake-base-toolbar".
    static inline const QString objectStem = QStringLiteral("fake-base");

    FakeBaseDataPage(DesktopBaseDataPageDefinition definition, FakeBaseDataController *controller,
                     DesktopWorkspaceContextController *context, DesktopBaseDataAccess access)
        : DesktopBaseDataPage(std::move(definition), controller, context, std::move(access), {})
    {}
};

// A list tool bar page "开票项目" over the fake controller, with the rights a test flips.
struct FakeBaseDataWorld : BaseDataPageWorld<FakeBaseDataWorld>
{
    // Tests fill this by position, as in Rights{true, false, false, true}, so the order of the
    // fields must not change.
    struct Rights
    {
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    FakeBaseDataController controller;
    DesktopWorkspaceContextController context;
    // Tests also flip these fields directly, which withdraws a right without the page being told.
    Rights live;
    std::optional<QString> exportFailure;
    std::unique_ptr<FakeBaseDataPage> page;

    FakeBaseDataWorld()
    {
        // Ids run from 1 to 12, which makes two pages at 10 rows each. Records 4, 8 and 12 are
        // disabled; 3, 6, 9 and 12 have a remark.
        for (int i = 1; i <= 12; ++i) {
            controller.records.append({QString::number(i), QStringLiteral("开票项目%1").arg(i),
                                       i % 4 == 0 ? QStringLiteral("disabled") : QStringLiteral("enabled"),
                                       i % 3 == 0 ? QStringLiteral("备注%1").arg(i) : QString()});
        }
    }

    // The page goes first, while the controller, the context and the export failure it points to
    // are still alive.
    ~FakeBaseDataWorld() { page.reset(); }

    static QList<QPair<QString, QString>> statusOptions()
    {
        return {{QStringLiteral("enabled"), QStringLiteral("启用")},
                {QStringLiteral("disabled"), QStringLiteral("停用")}};
    }

    static QString statusLabel(const QString &status)
    {
        for (const auto &option : statusOptions()) {
            if (option.first == status) {
                return option.second;
            }
        }
        // A code without an option is shown as it is.
        return status;
    }

    // The item screen's shape: two filters, three data columns, icon actions, check boxes, export.
    DesktopBaseDataPageDefinition itemDefinition()
    {
        DesktopBaseDataPageDefinition definition;
        definition.name = FakeBaseDataPage::objectStem;
        definition.layout = DesktopBaseDataLayout::listToolbar;
        definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("开票项目"));
        DesktopBaseDataFilterSpec name;
        name.kind = DesktopBaseDataFilterSpec::Kind::text;
        name.label = QStringLiteral("开票项目");
        name.queryKey = QStringLiteral("itemName");
        // The typed text and the applied filter are stored under two keys, so text that was never
        // searched for can come back in the box while the list keeps its own filter.
        name.draftKey = QStringLiteral("draftName");
        name.appliedKey = QStringLiteral("itemName");
        name.focusKey = QStringLiteral("name");
        name.placeholder = QStringLiteral("请输入开票项目");
        name.elementKey = QStringLiteral("fake-base-filter-name");
        name.inputWidth = 240;
        DesktopBaseDataFilterSpec status;
        status.label = QStringLiteral("状态");
        status.queryKey = QStringLiteral("status");
        status.draftKey = QStringLiteral("draftStatus");
        status.appliedKey = QStringLiteral("status");
        status.focusKey = QStringLiteral("status");
        status.options = statusOptions();
        status.inputWidth = 120;
        definition.filters = {name, status};

        DesktopBaseDataColumnSpec itemName{QStringLiteral("itemName"), QStringLiteral("开票项目"), 1,
                                           QStringLiteral("itemName"), true};
        itemName.minWidth = 220;
        DesktopBaseDataColumnSpec statusColumn{QStringLiteral("status"), QStringLiteral("状态"), 1,
                                               QStringLiteral("status"), false};
        statusColumn.width = 90;
        // Gets the translated label and not the status code, so it has to change together with
        // statusOptions().
        statusColumn.tagTone = [](const QString &label) {
            return label == QStringLiteral("启用") ? DesktopTagTone::Success : DesktopTagTone::Info;
        };
        DesktopBaseDataColumnSpec remark{QStringLiteral("remark"), QStringLiteral("备注"), 1, QString(),
                                         false};
        remark.minWidth = 180;
        definition.columns = {itemName, statusColumn, remark};
        definition.actionsWidth = 160;
        definition.selection = DesktopBaseDataSelection::pageMulti;
        definition.minimumTableWidth = 800;

        // The callbacks hold a plain pointer to the controller, which is valid as long as the
        // world outlives the page.
        FakeBaseDataController *fake = &controller;
        definition.rows = [fake] {
            QList<DesktopTableRowData> rows;
            for (const FakeBaseDataRecord &record : fake->rows()) {
                DesktopTableRowData row;
                row.id = record.id;
                // One cell per column in column order; the empty fourth one belongs to the actions
                // column.
                row.cells = {record.name, statusLabel(record.status), record.remark, QString()};
                row.semanticLabel = record.name;
                rows.append(row);
            }
            return rows;
        };
        // Knows only the rows of the current page; any other id gives an empty name.
        definition.nameOf = [fake](const QString &id) {
            for (const FakeBaseDataRecord &record : fake->rows()) {
                if (record.id == id) {
                    return record.name;
                }
            }
            return QString();
        };
        definition.detailContent = [fake]() -> QWidget * {
            auto *label = new QLabel(fake->form() ? fake->form()->name : QString());
            label->setObjectName(QStringLiteral("fake-base-detail-name"));
            return label;
        };
        definition.detailWidth = 620;
        definition.formEditor = [fake]() -> DesktopBaseDataFormEditor * {
            return new FakeBaseDataEditor(fake);
        };
        definition.formWidth = 620;
        // A pointer to the member rather than its value, so a failure set after the page was
        // opened still reaches the next export.
        std::optional<QString> *failure = &exportFailure;
        definition.exportBuild = [failure](DesktopListExport::CancelQuery, DesktopListExport::Progress)
            -> QCoro::Task<std::optional<QByteArray>> { return buildExport(failure->value_or(QString())); };
        return definition;
    }

    // Takes the text by value, so the coroutine owns it and needs nothing from the lambda that
    // started it. It throws inside the task, where the awaiting side receives it, or ends without
    // any bytes.
    static QCoro::Task<std::optional<QByteArray>> buildExport(QString failure)
    {
        if (!failure.isEmpty()) {
            throw StateError(failure);
        }
        co_return std::nullopt;
    }

    // The issuer screen's shape: no check boxes, no row click, text actions, pagination only with rows,
    // no tools at the right and no export.
    DesktopBaseDataPageDefinition issuerDefinition()
    {
        // Starts from the item shape, so filters, columns and callbacks are shared, and a change
        // there changes this screen too.
        DesktopBaseDataPageDefinition definition = itemDefinition();
        definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("开票主体"));
        // The question is prefix, name and suffix in one: “主体甲” gives 确认删除开票主体“主体甲”？
        definition.texts.deleteOnePrefix = QStringLiteral("确认删除开票主体“");
        definition.texts.deleteOneSuffix = QStringLiteral("”？");
        definition.texts.editAction = QStringLiteral("修改");
        definition.selection = DesktopBaseDataSelection::none;
        definition.rowActions = DesktopBaseDataRowActions::textEditDelete;
        definition.rowClickOpensDetail = false;
        definition.paginationOnlyWithRows = true;
        definition.rowNumbersPerPage = true;
        definition.toolbarTools = false;
        definition.actionsWidth = 130;
        definition.exportBuild = {};
        definition.formWidth = 600;
        return definition;
    }

    bool open(DesktopBaseDataPageDefinition definition) { return open(std::move(definition), Rights()); }
    bool open(DesktopBaseDataPageDefinition definition, Rights flags)
    {
        // Assigning destroys an earlier page only after the new one is built, so a test that
        // reopens calls close() first to have the old state written.
        page =
            std::make_unique<FakeBaseDataPage>(std::move(definition), &controller, &context, access(flags));
        page->resize(1200, 760);
        page->show();
        // Both conditions are needed: before the page has restored its state, the controller may
        // simply not have begun to load.
        return waitUntil([this] { return page->isRestored() && !controller.isLoading(); });
    }
    bool open() { return open(itemDefinition()); }

    // The dialog of the window's overlay with that object name, once it is shown.
    DesktopModalDialog *dialog(const QString &name) const
    {
        // The base class has to be named, because this one-argument dialog() hides the one it
        // calls.
        return BaseDataPageWorld::dialog(name, std::chrono::seconds(2));
    }
};

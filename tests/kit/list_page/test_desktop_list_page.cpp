/*
 * Runs a whole DesktopListPage over a small in-memory service. ToolListController plays the
 * service: it answers pages, details and deletes from a list of twelve tools and can be told to
 * delay or refuse. toolDefinition describes the page, and ToolWorld joins controller, context and
 * page for a test, while ToolInputsPage builds the same page from a feature's inputs. A test sets
 * up the controller, context and definition before opening, waits for the first load, then acts
 * through buttons or page methods. Waits matter because loads, deletes and actions are coroutines.
 */
#include "core/list/desktop_list_controller.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/list_page/desktop_list_page_of.h"
#include "kit/table/desktop_data_table.h"

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

using Filters = DesktopWorkspaceContextSnapshot::Filters;

// A small list feature over memory: tools with a name filter and no date range; every reply is
// immediate.
struct ToolRow
{
    QString id;
    QString name;
};

// One request for a page. Filters are read and written by key, so a page can save and restore them
// without knowing the type, and the with... methods return changed copies that leave the original
// query as it was.
struct ToolQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString name;
    QString orderByColumn = QStringLiteral("name");
    QString isAsc = QStringLiteral("ascending");

    static QStringList filterKeys() { return {QStringLiteral("name")}; }
    // A key this query does not have gives an empty string.
    QString filterValue(const QString &key) const { return key == QLatin1String("name") ? name : QString(); }
    // A key this query does not have is ignored, so a foreign key in a saved context does no harm.
    void setFilterValue(const QString &key, const QString &value)
    {
        if (key == QLatin1String("name")) {
            name = value;
        }
    }
    // Changes the page alone; the name filter, size and order are carried over.
    ToolQuery withPage(int page) const
    {
        ToolQuery copy = *this;
        copy.pageNum = page;
        return copy;
    }
    // A new order also goes back to page 1, because the old page number would point at different
    // rows.
    ToolQuery withOrderBy(const QString &column, const QString &direction) const
    {
        ToolQuery copy = *this;
        copy.orderByColumn = column;
        copy.isAsc = direction;
        copy.pageNum = 1;
        return copy;
    }
};

using ToolListBase = DesktopListController<ToolRow, ToolQuery, ToolRow>;

// The service and its records in one class. The fetch methods are what the base controller calls;
// the public fields let a test prepare the answers and look at what was asked.
class ToolListController final : public ToolListBase
{
public:
    QList<ToolRow> all;
    // Requests in the order they were made, including those whose answer later came too late to
    // count.
    QList<ToolQuery> queries;
    // One entry for each accepted delete, holding the ids of that call; a refused delete leaves no
    // entry.
    QList<QStringList> removals;
    // How many deletes the service refuses before it takes one.
    int refusals = 0;
    // How long the service takes to answer a page of a name filter, in milliseconds; at once without.
    QHash<QString, int> delays;

    ToolListController()
        : ToolListBase(ToolQuery{}, {{QStringLiteral("name")},
                                     QStringLiteral("name"),
                                     QStringLiteral("ascending"),
                                     QStringLiteral("不能排序")})
    {
        // Tools 1 to 12, so a page size of 10 gives pages of 10 and 2, and a size of 5 gives 5, 5
        // and 2. The tests count on these numbers.
        for (int i = 1; i <= 12; ++i) {
            all.append({QString::number(i), QStringLiteral("工具 %1").arg(i)});
        }
    }

protected:
    // The query is taken by value because the coroutine may sleep; a reference could dangle by the
    // time it goes on.
    QCoro::Task<Result> fetchPage(ToolQuery query) override
    {
        queries.append(query);
        // A name without an entry gives 0, and the answer then comes without a pause.
        if (const int delay = delays.value(query.name); delay > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        }
        // Matching happens after the pause, so a slow answer reflects the tools as they are when
        // it is sent.
        QList<ToolRow> matching;
        for (const ToolRow &row : std::as_const(all)) {
            if (row.name.contains(query.name)) {
                matching.append(row);
            }
        }
        // The second value counts the matches on all pages, not the rows returned. Page 2 of size
        // 10 starts at index 10 and returns 2 of 12; a page past the end returns no rows with the
        // same total.
        co_return Result{matching.mid((query.pageNum - 1) * query.pageSize, query.pageSize), matching.size()};
    }
    QCoro::Task<ToolRow> fetchDetail(QString id) override
    {
        for (const ToolRow &row : std::as_const(all)) {
            if (row.id == id) {
                co_return row;
            }
        }
        // Reached when no tool has the id, for example after its deletion.
        throw StateError(QStringLiteral("工具不存在"));
    }
    QCoro::Task<void> fetchRemoval(QStringList ids, bool) override
    {
        // The refusal is thrown before anything is recorded or removed, so the same delete can be
        // repeated unchanged.
        if (refusals > 0) {
            --refusals;
            throw StateError(QStringLiteral("工具已被领用，不能删除"));
        }
        removals.append(ids);
        // Really removes the tools, so the load that follows a delete sees the shorter list.
        all.removeIf([&ids](const ToolRow &row) { return ids.contains(row.id); });
        co_return;
    }
    QString idOf(const ToolRow &row) const override { return row.id; }
    QString detailIdOf(const ToolRow &row) const override { return row.id; }
    ToolQuery initialQuery() const override { return ToolQuery{}; }

public:
    // Ticks across the pages the controller keeps itself, in the order ticked, when asked to.
    bool keepsTicks = false;
    QStringList ticks;
    bool keepsCrossPageTicks() const override { return keepsTicks; }
    QStringList crossPageTicks() const override { return ticks; }
    // Ticking again removes the id, and a third tick puts it at the end, not back in its old
    // place. The notification makes the page read the ticks anew.
    void toggleCrossPageTick(const QString &id) override
    {
        if (!ticks.removeOne(id)) {
            ticks.append(id);
        }
        notifyListeners();
    }
};

// The smallest description the page works with; tests add to it. Its callbacks keep the controller
// pointer, so the controller must outlive any page made from it.
DesktopListPageDefinition toolDefinition(ToolListController *controller)
{
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("tool-list");
    definition.listTitle = QStringLiteral("工具列表");
    definition.refreshLabel = QStringLiteral("刷新工具列表");
    // The last string, "tool-name", is the key under which the context remembers the focused
    // field; the test of the reopened page stores it.
    definition.filters.texts = {{QStringLiteral("name"), QStringLiteral("工具名称"),
                                 QStringLiteral("tool-list-name"), QStringLiteral("tool-name")}};
    definition.columns = [] {
        DesktopListColumnSpec name;
        name.key = QStringLiteral("name");
        name.title = QStringLiteral("名称");
        return QList<DesktopListColumnSpec>{name};
    };
    // Asked anew for the rows the controller currently holds, so the table has no copy to keep in
    // step.
    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        for (const ToolRow &row : controller->rows()) {
            rows.append({row.id, {row.name, QString()}, row.name});
        }
        return rows;
    };
    definition.detail.title = QStringLiteral("工具详情");
    definition.detail.objectName = QStringLiteral("tool-detail-dialog");
    // Both this and shownName dereference the controller's detail, so they may be called only once
    // a detail is loaded.
    definition.detail.content = [controller](DesktopListPage &) -> QWidget * {
        return new QLabel(controller->detail()->name);
    };
    definition.detail.shownName = [controller] { return controller->detail()->name; };
    definition.detail.deleteLabel = QStringLiteral("删除工具");
    definition.detail.deleteName = QStringLiteral("tool-detail-delete");
    definition.remove.dialogName = QStringLiteral("tool-delete-dialog");
    definition.remove.singleTitle = QStringLiteral("删除工具");
    definition.remove.batchTitle = QStringLiteral("批量删除工具");
    // The text with a name is asked from the detail dialog. Ticked rows use the text with a count,
    // even for a single one: "删除 1 个工具？".
    definition.remove.singleText = [](const QString &name) { return QStringLiteral("删除“%1”？").arg(name); };
    definition.remove.batchText = [](int count) { return QStringLiteral("删除 %1 个工具？").arg(count); };
    return definition;
}

class ToolListPage final : public DesktopListPage
{
public:
    // The definition is changed before it reaches the base constructor, as the page is built from
    // it there.
    ToolListPage(ToolListController *controller, DesktopWorkspaceContextController *context,
                 DesktopListPageActions actions,
                 const std::function<void(DesktopListPageDefinition &)> &shape = {})
        : DesktopListPage(shaped(toolDefinition(controller), shape), controller, context, std::move(actions))
    {}
    // Static because it runs while the base is still being initialised, when no member of this
    // class may be used yet.
    static DesktopListPageDefinition shaped(DesktopListPageDefinition definition,
                                            const std::function<void(DesktopListPageDefinition &)> &shape)
    {
        // An empty function leaves the definition as it is.
        if (shape) {
            shape(definition);
        }
        return definition;
    }
    using DesktopListPage::setActions;
};

// Controller, context and page for one test. The page is declared after the first two and so is
// destroyed before them, which it needs because it holds pointers to both.
struct ToolWorld
{
    ToolListController controller;
    DesktopWorkspaceContextController context;
    // Empty until open() is called. A test may reset it to close the page while the context lives
    // on.
    std::unique_ptr<ToolListPage> page;
    QStringList edited;
    // What a test changes in the list's definition.
    std::function<void(DesktopListPageDefinition &)> shape;

    // Editing just notes the id, and no create handler is given. The flag sets the right to
    // delete.
    DesktopListPageActions actions(bool mayDelete = true)
    {
        DesktopListPageActions result;
        result.mayDelete = mayDelete;
        result.edit = [this](const QString &id, DesktopListEditSource) { edited.append(id); };
        return result;
    }

    // Set shape, the context and the controller's fields before calling this: the page reads them
    // while it is built and loaded.
    bool open(DesktopListPageActions pageActions)
    {
        page = std::make_unique<ToolListPage>(&controller, &context, std::move(pageActions), shape);
        page->resize(1200, 800);
        page->show();
        // Both conditions are needed: before the page is restored the controller is not loading
        // yet, and that alone would look finished.
        return waitUntil([this] { return page->isRestored() && !controller.isLoading(); });
    }
    bool open() { return open(actions()); }

    // Searches from the window down, so dialogs opened over the page are found as well as its own
    // controls.
    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->findChild<T *>(name);
    }

    // Does what a click on the row's check box does, so a second call takes the tick away. An id
    // that is not on the shown page changes nothing.
    void tick(const QString &id)
    {
        // A toggle rebuilds the table's rows: walk a copy.
        const QList<DesktopTableRowData> rows = page->table()->rows();
        for (const DesktopTableRowData &row : rows) {
            if (row.id == id) {
                page->table()->selection().onToggle(row);
            }
        }
    }
};

// Cards 360 high above the filters, both in the upper area capped at 55 % of the page.
void capCardsAbove(DesktopListPageDefinition &definition)
{
    // Made anew when the page asks for it. The fixed height keeps the arithmetic simple, and the
    // object name lets tests find the cards.
    definition.summary = [](DesktopListPage &) -> QWidget * {
        auto *cards = new QLabel(QStringLiteral("汇总卡片"));
        cards->setObjectName(QStringLiteral("tool-summary"));
        cards->setAlignment(Qt::AlignCenter);
        cards->setStyleSheet(QStringLiteral("background: #eef3ff; border: 1px solid #c9d6f5;"));
        cards->setFixedHeight(360);
        return cards;
    };
    definition.summaryBeforeFilters = true;
    // Of a page 800 high this leaves 440 for cards and filters together, of which the cards take
    // 360.
    definition.upperAreaCap = 0.55;
}

// The same list as a feature writes it: the shell's inputs, from which the page makes its actions.
struct ToolInputs : DesktopListPageInputs<ToolListController, ToolRow>
{
    // An input of the feature's own, there to show that a change of inputs reaches the page.
    QString domain;
};

// A page whose actions come from its inputs instead of being passed in, as a real feature would
// have it.
class ToolInputsPage final : public DesktopListPageOf<ToolInputs, ToolListController>
{
public:
    ToolInputsPage(ToolInputs inputs, DesktopListPageDefinition definition)
        : DesktopListPageOf(std::move(definition), std::move(inputs), nullptr)
    {}
    QStringList domainsBefore;

private:
    // Receives the set of inputs being replaced, and notes its domain so that a test can tell old
    // from new.
    void adoptInputs(const ToolInputs &before) override { domainsBefore.append(before.domain); }
};

// Inputs with no handlers and no rights, for tests that bring their own actions in the definition.
ToolInputs toolInputs(ToolListController &controller, DesktopWorkspaceContextController &context)
{
    ToolInputs inputs;
    inputs.controller = &controller;
    inputs.context = &context;
    return inputs;
}

// Shows the page and waits for its first load to end.
bool shownAndLoaded(ToolInputsPage &page, const ToolListController &controller)
{
    page.resize(1200, 800);
    page.show();
    return waitUntil([&] { return page.isRestored() && !controller.isLoading(); });
}

} // namespace

// Every test builds its own controller, context and page, so no ticks, filters or deleted tools
// carry over to the next one.
class TestDesktopListPage final : public QObject
{
    Q_OBJECT

private slots:
    void searchAppliesDraftsAndSavesBoth();
    void reopenedPageComesBackFromItsContext();
    void columnKeysHaveOneWriterAndOneFormat();
    void selectionLivesInTheControllerAndFollowsRights();
    void batchDeleteOfTheLastPageStepsBack();
    void listWithoutExportShowsNoExportButton();
    void detailDialogOpensOnTheRowAndDeletes_data();
    void detailDialogOpensOnTheRowAndDeletes();
    void inputsMakeTheActions();
    void refusedDeleteShowsItsReasonAndRetries();
    void toolbarActionsFollowTheirRightAndRunOnce();
    void rowActionsAskThenCallTheController();
    void staleRepliesNeverReplaceTheShownPage();
    void pagingAfterDelete_data();
    void pagingAfterDelete();
    void failedActionsSayWhy_data();
    void failedActionsSayWhy();
    void secondCreateFollowsCreateAndTheDetailEditNamesTheRecord();
    void cappedUpperAreaScrollsOnItsOwnInALowWindow();
    void aLowWindowKeepsRowsInView_data();
    void aLowWindowKeepsRowsInView();
    void ticksAcrossPagesMayBeTheControllers();
    void rangeRefusalMovesNoButton_data();
    void rangeRefusalMovesNoButton();
};

void TestDesktopListPage::searchAppliesDraftsAndSavesBoth()
{
    ToolWorld world;
    QVERIFY(world.open());
    auto *name = world.find<DesktopTextFilter>(QStringLiteral("tool-list-name"));
    QVERIFY(name);
    // Typing alone sends no request; the text is a draft until search() applies it.
    name->setText(QStringLiteral("工具 1"));
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    QCOMPARE(world.controller.queries.back().name, QStringLiteral("工具 1"));
    QCOMPARE(world.controller.queries.back().pageNum, 1);
    // 1, 10, 11, 12.
    QCOMPARE(world.page->table()->rows().size(), 4);
    // Typed after the search and not applied, so the draft now differs from the filter in use.
    name->setText(QStringLiteral("草稿"));
    // Closing the page must save by itself. The name pointer belongs to the closed page and may
    // not be used after this.
    world.page.reset();
    const Filters filters = world.context.snapshot().filters();
    QCOMPARE(filters.value(QStringLiteral("name")), QStringLiteral("工具 1"));
    QCOMPARE(filters.value(QStringLiteral("draft.name")), QStringLiteral("草稿"));
    QCOMPARE(filters.value(QStringLiteral("pageSize")), QStringLiteral("10"));
    // This list has no date range, so no key for one may turn up in the saved filters.
    QVERIFY(!filters.contains(QStringLiteral("beginTime")));
}

void TestDesktopListPage::reopenedPageComesBackFromItsContext()
{
    ToolWorld world;
    DesktopWorkspaceContextSnapshot::Changes changes;
    // The applied name and the draft differ on purpose: the first must go into the request, the
    // second into the field.
    changes.filters = Filters{{QStringLiteral("name"), QStringLiteral("工具")},
                              {QStringLiteral("draft.name"), QStringLiteral("工具 9")},
                              {QStringLiteral("pageSize"), QStringLiteral("5")}};
    // Page 2 of size 5 holds tools 6 to 10, so the selected row 7 is on it.
    changes.page = 2;
    changes.selectedRowId = QStringLiteral("7");
    changes.focusedElementKey = QStringLiteral("tool-name");
    world.context.update(world.context.snapshot().copyWith(changes));
    QVERIFY(world.open());
    // A single request shows that the saved state was in place before the first load, with no load
    // of the default page before it.
    QCOMPARE(world.controller.queries.size(), 1);
    QCOMPARE(world.controller.queries.front().pageNum, 2);
    QCOMPARE(world.controller.queries.front().pageSize, 5);
    QCOMPARE(world.controller.queries.front().name, QStringLiteral("工具"));
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("tool-list-name"))->text(),
             QStringLiteral("工具 9"));
    QCOMPARE(world.page->highlightedRow(), std::optional<QString>(QStringLiteral("7")));
    // Index (2 - 1) * 5 = 5 is the sixth tool.
    QCOMPARE(world.page->table()->rows().front().id, QStringLiteral("6"));
}

void TestDesktopListPage::columnKeysHaveOneWriterAndOneFormat()
{
    ToolWorld world;
    DesktopWorkspaceContextSnapshot::Changes changes;
    // Written without a decimal part, so a later "150.0" proves that the key went through the
    // column state and was not just copied.
    changes.filters = Filters{{QStringLiteral("columnWidth.name"), QStringLiteral("150")}};
    world.context.update(world.context.snapshot().copyWith(changes));
    QVERIFY(world.open());
    // Used here for its side effect: a search makes the page save its context.
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    // The page's own save writes the column state's keys through the column state: one number form.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("columnWidth.name")),
             QStringLiteral("150.0"));
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("visibleColumns")),
             QStringLiteral("name"));
}

void TestDesktopListPage::selectionLivesInTheControllerAndFollowsRights()
{
    ToolWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("2"));
    world.tick(QStringLiteral("3"));
    QCOMPARE(world.controller.selectedIds(), (QSet<QString>{QStringLiteral("2"), QStringLiteral("3")}));
    // The page and the controller must name the same ids, as there is one set of ticks and not two
    // to keep in step.
    QCOMPARE(world.page->selectedIds(), world.controller.selectedIds());
    auto *batch = world.find<DesktopButton>(QStringLiteral("tool-list-batch-delete"));
    QVERIFY(batch->isVisible());
    QCOMPARE(batch->text(), QStringLiteral("批量删除（2）"));
    // Without edit and delete rights nothing can be ticked, and the ticks go.
    world.page->setActions({});
    QVERIFY(world.controller.selectedIds().isEmpty());
    QVERIFY(!world.page->table()->selection().enabled);
    // Giving the rights back does not bring the old ticks back. The edit below names tool 4 alone,
    // where leftovers of 2 and 3 would have shown.
    world.page->setActions(world.actions());
    world.tick(QStringLiteral("4"));
    world.find<DesktopButton>(QStringLiteral("tool-list-edit"))->click();
    QCOMPARE(world.edited, QStringList{QStringLiteral("4")});
    // A reload keeps no ticks.
    world.find<DesktopListToolButton>(QStringLiteral("tool-list-refresh"))->click();
    // Tool 4 was still ticked when the refresh began; once the load has ended it no longer is.
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    QVERIFY(world.controller.selectedIds().isEmpty());
}

void TestDesktopListPage::batchDeleteOfTheLastPageStepsBack()
{
    ToolWorld world;
    DesktopWorkspaceContextSnapshot::Changes changes;
    // Page 2 of size 10 holds just tools 11 and 12, and the test deletes both.
    changes.page = 2;
    world.context.update(world.context.snapshot().copyWith(changes));
    QVERIFY(world.open());
    QCOMPARE(world.page->table()->rows().size(), 2);
    world.tick(QStringLiteral("11"));
    world.tick(QStringLiteral("12"));
    // This opens the question and deletes nothing yet; the removal starts with the confirm button.
    world.page->deleteSelected();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("tool-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"))->text(),
             QStringLiteral("删除 2 个工具？"));
    // A closed dialog may be destroyed. The QPointer then turns null, where a plain pointer could
    // not be tested.
    QPointer<DesktopModalDialog> shown(dialog);
    dialog->confirmButton()->click();
    // Every reply here is immediate, so the question closes inside the click.
    QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
    // The delete is followed by a new load, so both must have ended before rows and page number
    // are compared.
    QVERIFY(waitUntil([&] { return !world.controller.isDeleting() && !world.controller.isLoading(); }));
    // One entry with two ids: the ticked rows go to the service in a single call.
    QCOMPARE(world.controller.removals, (QList<QStringList>{{QStringLiteral("11"), QStringLiteral("12")}}));
    // Ten tools are left and fill page 1, so page 2 no longer exists and the page steps back.
    QCOMPARE(world.controller.pageNum(), 1);
    QCOMPARE(world.context.snapshot().page(), 1);
    QCOMPARE(world.page->table()->rows().size(), 10);
}

void TestDesktopListPage::listWithoutExportShowsNoExportButton()
{
    ToolWorld world;
    DesktopListPageActions actions = world.actions();
    // The right alone is not enough. This definition describes no export, so the button must stay
    // hidden.
    actions.mayExport = true;
    QVERIFY(world.open(actions));
    // The button is found and asked, so a page without export still has one, merely hidden.
    QVERIFY(!world.find<DesktopListToolButton>(QStringLiteral("tool-list-export"))->isVisible());
    QVERIFY(world.find<DesktopListToolButton>(QStringLiteral("tool-list-refresh"))->isVisible());
}

void TestDesktopListPage::detailDialogOpensOnTheRowAndDeletes_data()
{
    QTest::addColumn<QString>("removedToast");
    QTest::addColumn<QStringList>("toasts");
    // A list tells a delete only with a toast of its own.
    QTest::newRow("no toast named") << QString() << QStringList();
    // The same text stands in both columns: what the definition names is what must be shown.
    QTest::newRow("its own toast") << QStringLiteral("工具已删除")
                                   << QStringList{QStringLiteral("工具已删除")};
}

void TestDesktopListPage::detailDialogOpensOnTheRowAndDeletes()
{
    QFETCH(QString, removedToast);
    QFETCH(QStringList, toasts);
    ToolWorld world;
    // Has to be set before open(), which passes it on to the page's constructor.
    world.shape = [removedToast](DesktopListPageDefinition &definition) {
        definition.remove.removedToast = removedToast;
    };
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("5"));
    // The dialog opens before its record has arrived, so the end of the detail load is waited for
    // as well.
    QVERIFY(waitUntil([&] { return world.page->detailDialog() && !world.controller.isDetailLoading(); }));
    QCOMPARE(world.context.snapshot().selectedRowId(), std::optional<QString>(QStringLiteral("5")));
    DesktopButton *remove = nullptr;
    // The delete button may appear later than the dialog, so the lookup is repeated until it finds
    // one.
    QVERIFY(waitUntil([&] {
        remove = world.find<DesktopButton>(QStringLiteral("tool-detail-delete"));
        return remove != nullptr;
    }));
    remove->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("tool-delete-dialog"));
    QVERIFY(dialog);
    // The name comes from shownName, so it is that of the loaded detail and not a count of ticks.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"))->text(),
             QStringLiteral("删除“工具 5”？"));
    dialog->confirmButton()->click();
    // The shown record is gone, so its detail dialog closes with the question.
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.controller.removals, QList<QStringList>{QStringList{QStringLiteral("5")}});
    QStringList shown;
    // Drops the part up to the first "：", a prefix such as 错误, and compares what follows. A toast
    // without that mark would leave an empty string and fail the comparison.
    for (const QString &toast : shownToasts(world.page->window())) {
        shown.append(toast.section(QStringLiteral("："), 1));
    }
    QCOMPARE(shown, toasts);
}

void TestDesktopListPage::inputsMakeTheActions()
{
    ToolListController controller;
    DesktopWorkspaceContextController context;
    QStringList edited;
    ToolInputs inputs;
    inputs.controller = &controller;
    inputs.context = &context;
    inputs.mayDelete = true;
    inputs.domain = QStringLiteral("factory");
    // Gets the whole row and not just its id, so the noted text shows that the page looked up the
    // right one.
    inputs.edit = [&edited](const ToolRow &row) { edited.append(row.id + QLatin1Char('=') + row.name); };
    DesktopListPageDefinition definition = toolDefinition(&controller);
    // toolDefinition leaves these two unset; with them the detail dialog offers editing too.
    definition.detail.editLabel = QStringLiteral("编辑工具");
    definition.detail.editName = QStringLiteral("tool-detail-edit");
    ToolInputsPage page(inputs, definition);
    QVERIFY(shownAndLoaded(page, controller));

    // The tool bar's edit edits the ticked row of the page.
    const QList<DesktopTableRowData> rows = page.table()->rows();
    // Index 3 is the fourth row, tool 4. The rows were copied beforehand because a toggle rebuilds
    // the table's own.
    page.table()->selection().onToggle(rows.at(3));
    page.findChild<DesktopButton *>(QStringLiteral("tool-list-edit"))->click();
    QCOMPARE(edited, QStringList{QStringLiteral("4=工具 4")});

    // The detail's edit edits the row the shown detail stands for.
    page.openDetail(QStringLiteral("6"));
    DesktopButton *edit = nullptr;
    // Waits for the button and for the record, since the edit needs a loaded detail to find its
    // row.
    QVERIFY(waitUntil([&] {
        edit = page.window()->findChild<DesktopButton *>(QStringLiteral("tool-detail-edit"));
        return edit != nullptr && !controller.isDetailLoading();
    }));
    edit->click();
    QCOMPARE(edited.last(), QStringLiteral("6=工具 6"));

    // A new set of inputs passes the one it replaces to the page, and its rights make the actions.
    ToolInputs next = inputs;
    // Changed together with the handler and the right, so that one call shows both effects: the
    // old inputs are passed on and the actions are made again.
    next.domain = QStringLiteral("av");
    next.edit = {};
    next.mayDelete = false;
    page.setInputs(next);
    QCOMPARE(page.domainsBefore, QStringList{QStringLiteral("factory")});
    QCOMPARE(page.inputs().domain, QStringLiteral("av"));
    // With no edit handler the button goes, though it worked a moment ago.
    QVERIFY(!page.findChild<DesktopButton *>(QStringLiteral("tool-list-edit"))->isVisible());
}

void TestDesktopListPage::refusedDeleteShowsItsReasonAndRetries()
{
    ToolWorld world;
    // The first delete is refused and the second goes through, which is what a retry needs.
    world.controller.refusals = 1;
    QVERIFY(world.open());
    world.tick(QStringLiteral("3"));
    world.page->deleteSelected();
    QPointer<DesktopModalDialog> dialog =
        world.find<DesktopModalDialog>(QStringLiteral("tool-delete-dialog"));
    QVERIFY(dialog);
    // Looks the label up on every call, because its text changes from the question to the reason.
    // The dialog must still exist, so callers check that first.
    const auto message = [&dialog] {
        return dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"))->text();
    };
    QCOMPARE(message(), QStringLiteral("删除 1 个工具？"));
    dialog->confirmButton()->click();
    // The reason stands in place of the question, the dialog stays and nothing was removed.
    QVERIFY(waitUntil(
        [&] { return dialog && !dialog->isBusy() && message() != QStringLiteral("删除 1 个工具？"); }));
    QVERIFY(message().contains(QStringLiteral("工具已被领用，不能删除")));
    // The refusal came before the service recorded anything.
    QVERIFY(world.controller.removals.isEmpty());
    // Confirming again retries, and the question closes once the delete is done.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    QVERIFY(waitUntil([&] { return !world.controller.isDeleting() && !world.controller.isLoading(); }));
    // Two confirmations, one entry: the refused try left no trace, and the retry sent the same id.
    QCOMPARE(world.controller.removals, QList<QStringList>{QStringList{QStringLiteral("3")}});
}

void TestDesktopListPage::toolbarActionsFollowTheirRightAndRunOnce()
{
    ToolListController controller;
    DesktopWorkspaceContextController context;
    // The action asks for its right through a callback that reads this variable, so the test can
    // grant it later.
    bool allowed = false;
    int runs = 0;
    bool fails = false;
    DesktopListPageDefinition definition = toolDefinition(&controller);
    definition.toolbarActions = {{QStringLiteral("全部启用"), QStringLiteral("tool-list-enable-all"),
                                  QStringLiteral("check"), [&allowed] { return allowed; },
                                  [&runs, &fails]() -> QCoro::Task<void> {
                                      ++runs;
                                      // Long enough for the test to see the button disabled and
                                      // press it again. The captured references are read again
                                      // after the pause, so the closure has to live until the
                                      // coroutine ends.
                                      co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                                      if (fails) {
                                          throw StateError(QStringLiteral("启用失败"));
                                      }
                                  }}};
    ToolInputs inputs = toolInputs(controller, context);
    ToolInputsPage page(inputs, definition);
    QVERIFY(shownAndLoaded(page, controller));
    auto *button = page.findChild<DesktopButton *>(QStringLiteral("tool-list-enable-all"));
    QVERIFY(button);
    // Without its right the action is not shown.
    QVERIFY(!button->isVisible());
    allowed = true;
    // The flag alone changes nothing on the screen; setting the same inputs again makes the page
    // ask for the right anew.
    page.setInputs(inputs);
    QVERIFY(button->isVisible());
    button->click();
    // While it runs it is disabled, and a second press starts nothing.
    QVERIFY(!button->isActive());
    button->click();
    // The button becoming active again is the sign that the action has ended.
    QVERIFY(waitUntil([&] { return button->isActive(); }));
    QCOMPARE(runs, 1);
    fails = true;
    button->click();
    // An action that throws must release the button too, or it would stay disabled for good.
    QVERIFY(waitUntil([&] { return button->isActive(); }));
    QCOMPARE(runs, 2);
}

void TestDesktopListPage::rowActionsAskThenCallTheController()
{
    ToolListController controller;
    DesktopWorkspaceContextController context;
    QStringList reset;
    QStringList toggled;
    // Counts the runs that fail before one succeeds.
    int refusals = 1;
    DesktopListPageDefinition definition = toolDefinition(&controller);
    DesktopListPageDefinition::RowAction resetAction;
    resetAction.icon = QStringLiteral("lock_reset");
    resetAction.label = QStringLiteral("重置");
    // The first tool has nothing to reset.
    resetAction.shownFor = [](const QString &id) { return id != QStringLiteral("1"); };
    resetAction.question = [](const QString &id) { return QStringLiteral("重置工具 %1 吗？").arg(id); };
    resetAction.run = [&reset, &refusals](const QString &id) -> QCoro::Task<void> {
        // Tests before it counts down: the first run sees 1 and throws, the second sees 0 and goes
        // on.
        if (refusals-- > 0) {
            throw StateError(QStringLiteral("工具正在使用"));
        }
        reset.append(id);
        co_return;
    };
    // Has neither a question nor a condition, so it is offered on every row and runs as soon as it
    // is pressed.
    DesktopListPageDefinition::RowAction toggleAction;
    toggleAction.icon = QStringLiteral("block");
    toggleAction.label = QStringLiteral("停用");
    toggleAction.run = [&toggled](const QString &id) -> QCoro::Task<void> {
        toggled.append(id);
        co_return;
    };
    definition.rowActions = {resetAction, toggleAction};
    ToolInputs inputs = toolInputs(controller, context);
    ToolInputsPage page(inputs, definition);
    QVERIFY(shownAndLoaded(page, controller));

    // The row actions sit in the table's last column. Its cell builder is called as the table
    // would call it, and the actions are taken from the finished cell.
    const auto actionsOf = [&page](int row) {
        const DesktopTableColumn &column = page.table()->columns().last();
        return column.cellBuilder(page.table()->rows().at(row), row)->actions;
    };
    const auto tooltipsOf = [&actionsOf](int row) {
        QStringList tooltips;
        for (const DesktopTableCellAction &action : actionsOf(row)) {
            tooltips.append(action.tooltip);
        }
        return tooltips;
    };
    // The first row lacks 重置, so the index of an action depends on the row: at index 1 it has 停用,
    // while the second row has 重置 there.
    QCOMPARE(tooltipsOf(0), (QStringList{QStringLiteral("查看详情"), QStringLiteral("停用")}));
    QCOMPARE(tooltipsOf(1),
             (QStringList{QStringLiteral("查看详情"), QStringLiteral("重置"), QStringLiteral("停用")}));

    // Without a question it runs at once.
    actionsOf(0).at(1).onPressed();
    QVERIFY(waitUntil([&] { return toggled == QStringList{QStringLiteral("1")}; }));

    // With one it asks first; a refusal shows in place of the question and a retry runs it again.
    actionsOf(1).at(1).onPressed();
    QPointer<DesktopModalDialog> dialog =
        page.window()->findChild<DesktopModalDialog *>(QStringLiteral("tool-list-row-action-dialog"));
    QVERIFY(dialog);
    const auto message = [&dialog] {
        return dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"))->text();
    };
    QCOMPARE(message(), QStringLiteral("重置工具 2 吗？"));
    // The action names no confirm label, so this is the default one.
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    // Opening the question must not run the action.
    QVERIFY(reset.isEmpty());
    dialog->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return dialog && !dialog->isBusy() && message() != QStringLiteral("重置工具 2 吗？"); }));
    QVERIFY(message().contains(QStringLiteral("工具正在使用")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // The id is noted once, by the second run; the first threw before it got that far.
    QCOMPARE(reset, QStringList{QStringLiteral("2")});
}

void TestDesktopListPage::staleRepliesNeverReplaceTheShownPage()
{
    ToolWorld world;
    // Set for this name alone. The first load has an empty name filter and is answered at once.
    world.controller.delays.insert(QStringLiteral("工具 1"), 150);
    QVERIFY(world.open());
    auto *name = world.find<DesktopTextFilter>(QStringLiteral("tool-list-name"));
    // A slow search, overtaken by a quick one: the slow reply arrives last and is dropped.
    name->setText(QStringLiteral("工具 1"));
    world.page->search();
    // Confirms that the slow request is still running when the next one starts; otherwise nothing
    // would be overtaken.
    QVERIFY(world.controller.isLoading());
    name->setText(QStringLiteral("工具 2"));
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    const auto shownIds = [&world] {
        QStringList ids;
        for (const DesktopTableRowData &row : world.page->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    };
    // "工具 2" matches tool 2 alone, since in "工具 12" a 1 follows the space.
    QCOMPARE(shownIds(), QStringList{QStringLiteral("2")});
    // Longer than the delay of 150, so the slow answer has arrived by the time the rows are
    // compared again.
    QTest::qWait(250);
    QCOMPARE(shownIds(), QStringList{QStringLiteral("2")});
    // The total is checked as well as the rows: the late answer would have brought 4.
    QCOMPARE(world.controller.total(), qint64(1));
    QVERIFY(!world.controller.isLoading());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("name")), QStringLiteral("工具 2"));

    // A page asked while a slow reload runs: the reload's answer no longer counts either.
    name->setText(QStringLiteral("工具 1"));
    world.page->search();
    // An empty name matches all twelve tools and has no delay, so this request overtakes the one
    // for "工具 1".
    name->setText(QString());
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    QTest::qWait(250);
    // Ten rows and a total of twelve belong to the unfiltered list; the late answer would have
    // left four of each.
    QCOMPARE(world.page->table()->rows().size(), 10);
    QCOMPARE(world.controller.total(), qint64(12));
}

void TestDesktopListPage::pagingAfterDelete_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<QStringList>("shownAfter");
    // Eleven tools remain, so page 2 still has one row and is kept.
    QTest::newRow("last page partly emptied stays") << 10 << 2 << QStringList{"11"} << 2 << QStringList{"12"};
    // Ten tools remain after 1 and 2 are gone. Page 1 has to be loaded again to show 11 and 12 in
    // the places set free.
    QTest::newRow("first page refills from the next")
        << 10 << 1 << QStringList{"1", "2"} << 1
        << QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    // Page 3 held 11 and 12. Ten tools at 5 a page make two pages, so it goes to page 2 with 6 to
    // 10.
    QTest::newRow("last page emptied steps back to a full one")
        << 5 << 3 << QStringList{"11", "12"} << 2 << QStringList{"6", "7", "8", "9", "10"};
    // Without tool 6 the second five are 7 to 11, so tool 11 moves up from page 3.
    QTest::newRow("middle page keeps its place")
        << 5 << 2 << QStringList{"6"} << 2 << QStringList{"7", "8", "9", "10", "11"};
}

void TestDesktopListPage::pagingAfterDelete()
{
    QFETCH(int, pageSize);
    QFETCH(int, page);
    QFETCH(QStringList, removed);
    QFETCH(int, pageAfter);
    QFETCH(QStringList, shownAfter);
    ToolWorld world;
    DesktopWorkspaceContextSnapshot::Changes changes;
    // Page size and page number reach the first load through the saved context, as for a reopened
    // page.
    changes.filters = Filters{{QStringLiteral("pageSize"), QString::number(pageSize)}};
    changes.page = page;
    world.context.update(world.context.snapshot().copyWith(changes));
    QVERIFY(world.open());
    for (const QString &id : removed) {
        world.tick(id);
    }
    world.page->deleteSelected();
    QPointer<DesktopModalDialog> dialog =
        world.find<DesktopModalDialog>(QStringLiteral("tool-delete-dialog"));
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    QVERIFY(waitUntil([&] { return !world.controller.isDeleting() && !world.controller.isLoading(); }));
    // The ids are expected in the order in which they were ticked.
    QCOMPARE(world.controller.removals, QList<QStringList>{removed});
    QCOMPARE(world.controller.pageNum(), pageAfter);
    // The new page number must also be saved, or reopening would ask for a page that is gone.
    QCOMPARE(world.context.snapshot().page(), pageAfter);
    QStringList shown;
    for (const DesktopTableRowData &row : world.page->table()->rows()) {
        shown.append(row.id);
    }
    QCOMPARE(shown, shownAfter);
    // Ticks on deleted rows must not live on in the controller.
    QVERIFY(world.controller.selectedIds().isEmpty());
}

void TestDesktopListPage::failedActionsSayWhy_data()
{
    QTest::addColumn<bool>("onRow");
    QTest::newRow("tool-bar action") << false;
    QTest::newRow("row action without a question") << true;
}

void TestDesktopListPage::failedActionsSayWhy()
{
    QFETCH(bool, onRow);
    ToolListController controller;
    DesktopWorkspaceContextController context;
    DesktopListPageDefinition definition = toolDefinition(&controller);
    // Sleeps before it throws, so the failure comes after the click has returned and has to be
    // caught by whoever awaits the task.
    const auto failing = []() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw StateError(QStringLiteral("工具库房已关闭"));
    };
    if (onRow) {
        DesktopListPageDefinition::RowAction action;
        action.icon = QStringLiteral("block");
        action.label = QStringLiteral("停用");
        // A row action is given the row's id; the wrapper drops it so that both cases share one
        // failing task.
        action.run = [failing](const QString &) { return failing(); };
        definition.rowActions = {action};
    } else {
        definition.toolbarActions = {
            {QStringLiteral("全部启用"), QStringLiteral("tool-list-enable-all"), QString(), {}, failing}};
    }
    ToolInputs inputs = toolInputs(controller, context);
    ToolInputsPage page(inputs, definition);
    QVERIFY(shownAndLoaded(page, controller));
    if (onRow) {
        const DesktopTableColumn &column = page.table()->columns().last();
        // Index 1 is the test's own action, because 查看详情 comes first.
        column.cellBuilder(page.table()->rows().at(0), 0)->actions.at(1).onPressed();
    } else {
        page.findChild<DesktopButton *>(QStringLiteral("tool-list-enable-all"))->click();
    }
    // With no dialog open to hold the reason, it has to appear as a toast. Waiting is needed
    // because of the pause before the failure.
    QVERIFY(waitUntil([&] { return toastHolding(page.window(), QStringLiteral("工具库房已关闭")); }));
    QVERIFY(toastHolding(page.window(), QStringLiteral("错误：")));
}

void TestDesktopListPage::secondCreateFollowsCreateAndTheDetailEditNamesTheRecord()
{
    ToolListController controller;
    DesktopWorkspaceContextController context;
    int runs = 0;
    DesktopListPageDefinition definition = toolDefinition(&controller);
    DesktopListPageDefinition::ToolbarAction second;
    second.label = QStringLiteral("新增入库");
    second.objectName = QStringLiteral("tool-list-create-second");
    // Places the action with create instead of among the other tool-bar actions.
    second.followsCreate = true;
    second.run = [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    definition.toolbarActions = {second};
    definition.detail.editLabel = QStringLiteral("编辑");
    definition.detail.editName = QStringLiteral("tool-detail-edit");
    // Set next to the fixed label 编辑, so the text found at the end shows which of the two wins.
    definition.detail.editLabelOf = [](const QString &id) { return QStringLiteral("编辑工具 ") + id; };
    ToolInputs inputs;
    inputs.controller = &controller;
    inputs.context = &context;
    // Does nothing when pressed; it is here because the order test needs the create button, as it
    // needs the edit button below.
    inputs.create = [] {};
    inputs.edit = [](const ToolRow &) {};
    ToolInputsPage page(inputs, definition);
    page.resize(1200, 800);
    page.show();
    QVERIFY(waitUntil([&] { return page.isRestored() && !controller.isLoading(); }));
    auto *create = page.findChild<DesktopButton *>(QStringLiteral("tool-list-create"));
    auto *following = page.findChild<DesktopButton *>(QStringLiteral("tool-list-create-second"));
    auto *edit = page.findChild<DesktopButton *>(QStringLiteral("tool-list-edit"));
    QVERIFY(create && following && edit);
    // Filled like create, right after it and before edit.
    QCOMPARE(following->variant(), DesktopButton::Variant::Filled);
    // Compares positions from left to right: create, then the second create, then edit.
    QVERIFY(create->x() < following->x());
    QVERIFY(following->x() < edit->x());
    following->click();
    QVERIFY(waitUntil([&] { return runs == 1; }));

    page.openDetail(QStringLiteral("5"));
    DesktopButton *detailEdit = nullptr;
    QVERIFY(waitUntil([&] {
        detailEdit = page.window()->findChild<DesktopButton *>(QStringLiteral("tool-detail-edit"));
        return detailEdit != nullptr;
    }));
    // The label made from the id takes the place of the fixed one.
    QCOMPARE(detailEdit->text(), QStringLiteral("编辑工具 5"));
}

void TestDesktopListPage::cappedUpperAreaScrollsOnItsOwnInALowWindow()
{
    ToolWorld world;
    world.shape = [](DesktopListPageDefinition &definition) {
        capCardsAbove(definition);
        // Chooses how the column choice is saved; the end of the test looks at the keys this
        // leaves in the context.
        definition.columnStorage = DesktopColumnStorage::HiddenColumns;
    };
    QVERIFY(world.open());
    // 55 % of 1000 is 550, enough for the 360 of cards with the filters below them.
    world.page->resize(1200, 1000);
    auto *upper = world.find<QScrollArea>(QStringLiteral("tool-list-upper-area"));
    QVERIFY(upper);
    auto *summary = world.find<QWidget>(QStringLiteral("tool-summary"));
    auto *name = world.find<DesktopTextFilter>(QStringLiteral("tool-list-name"));
    QVERIFY(summary && name);
    QVERIFY(upper->isAncestorOf(summary) && upper->isAncestorOf(name));
    // A tall window shows cards and filters whole: nothing to scroll.
    QTRY_COMPARE(upper->verticalScrollBar()->maximum(), 0);
    QVERIFY(upper->height() >= summary->height() + name->height());
    QVERIFY(upper->height() <= int(world.page->height() * 0.55));

    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("list_page_upper_area_tall.png")));
    // 55 % of 600 is 330, less than the cards alone, so the area has to scroll.
    world.page->resize(1200, 600);
    DesktopDataTable *table = world.page->table();
    QTRY_VERIFY(upper->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(upper->height() <= int(world.page->height() * 0.55));
    // The area's height follows the page's, so the page may always be made lower.
    QCOMPARE(world.page->height(), 600);
    // The table keeps its rows and stays in view below the capped area.
    QCOMPARE(table->rows().size(), 10);
    QVERIFY(table->isVisible());
    QVERIFY(table->height() >= 48);
    // Every layout the resize asked for has run.
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The table's place on the page is noted before the upper area is scrolled, to compare it
    // afterwards.
    const int tableTop = table->mapTo(world.page.get(), QPoint(0, 0)).y();
    QVERIFY(tableTop + table->height() <= world.page->height());
    // Scrolling the area moves the cards and filters, not the table.
    upper->verticalScrollBar()->setValue(upper->verticalScrollBar()->maximum());
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(table->mapTo(world.page.get(), QPoint(0, 0)).y(), tableTop);
    // The filters are last in the area, so scrolling to the end must bring the name field into
    // view.
    QVERIFY(name->mapTo(upper->viewport(), QPoint(0, 0)).y() < upper->viewport()->height());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("list_page_upper_area_low.png")));

    // The column choice is kept as the hidden columns.
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    const Filters filters = world.context.snapshot().filters();
    // The default "absent" tells a missing key from an empty one: no column is hidden, yet the key
    // must be there with an empty value.
    QCOMPARE(filters.value(QStringLiteral("hiddenColumns"), QStringLiteral("absent")), QString());
    QVERIFY(!filters.contains(QStringLiteral("visibleColumns")));
}
void TestDesktopListPage::aLowWindowKeepsRowsInView_data()
{
    QTest::addColumn<bool>("capped");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("pageScrolls");
    // Without cards the page needs about 560 for four rows; with 360 of cards the capped area keeps its
    // share down to about 610 and yields to the table below it until about 560.
    QTest::newRow("filters, tall") << false << 800 << false;
    // Below what the page needs for its rows, so the page as a whole has to scroll.
    QTest::newRow("filters, low") << false << 420 << true;
    // The share is 660 here, room enough for cards and filters without any scrolling.
    QTest::newRow("cards, tall") << true << 1200 << false;
    QTest::newRow("cards, the table takes from the cards' share") << true << 640 << false;
    QTest::newRow("cards, low") << true << 480 << true;
}

void TestDesktopListPage::aLowWindowKeepsRowsInView()
{
    QFETCH(bool, capped);
    QFETCH(int, height);
    QFETCH(bool, pageScrolls);
    ToolWorld world;
    world.shape = [capped](DesktopListPageDefinition &definition) {
        // Without a cap the definition stays as it is and the page gets no upper area of its own.
        if (!capped) {
            return;
        }
        capCardsAbove(definition);
    };
    QVERIFY(world.open());
    world.page->resize(1200, height);
    auto *scroll = world.find<QScrollArea>(QStringLiteral("tool-list-page-scroll"));
    QVERIFY(scroll);
    DesktopDataTable *table = world.page->table();
    QCOMPARE(table->rows().size(), 10);
    // The least height the table's rows must keep, counted in rows and not in pixels, so it
    // follows the table's row height.
    const int rowsRoom = DesktopListPageDefinition::leastRowsShown * table->rowHeight();
    // Every layout the resize asked for has run.
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    QScrollBar *bar = scroll->verticalScrollBar();
    QCOMPARE(bar->maximum() > 0, pageScrolls);
    // Holds in every case, whether or not the page scrolls: the rows' room is not what gives way.
    // The text shows the measured height on failure.
    QVERIFY2(table->bodyView()->viewport()->height() >= rowsRoom,
             qPrintable(QString::number(table->bodyView()->viewport()->height())));
    auto *upper = world.find<QScrollArea>(QStringLiteral("tool-list-upper-area"));
    QCOMPARE(upper != nullptr, capped);
    // The height actually on view. When the page scrolls, its content is higher than this, so the
    // share is taken from here.
    const int seen = scroll->viewport()->height();
    if (upper) {
        // At most its share of what shows, never of the page grown past it; whole when there is room.
        QVERIFY2(upper->height() <= int(seen * 0.55), qPrintable(QString::number(upper->height())));
        // Of the capped heights, 1200 alone shows cards and filters whole. At 640 the share is
        // 352, less than the cards' 360.
        QCOMPARE(upper->verticalScrollBar()->maximum() == 0, height >= 1200);
    }
    const QString name = QStringLiteral("list_page_rows_kept_%1_%2.png")
                             .arg(capped ? QStringLiteral("cards") : QStringLiteral("filters"))
                             .arg(height);
    QVERIFY(saveScreenArtifact(world.page.get(), name));
    // Scrolled to the page's end the table's rows stand whole in the view.
    bar->setValue(bar->maximum());
    QTest::qWait(20);
    const QWidget *rows = table->bodyView()->viewport();
    const int top = rows->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    // The rows must start within the view and their least room must end within it.
    QVERIFY2(top >= 0 && top + rowsRoom <= seen, qPrintable(QString::number(top)));
    // A second picture is of use only where scrolling to the end has changed the view.
    if (pageScrolls) {
        QVERIFY(saveScreenArtifact(world.page.get(),
                                   QStringLiteral("list_page_rows_kept_%1_%2_scrolled.png")
                                       .arg(capped ? QStringLiteral("cards") : QStringLiteral("filters"))
                                       .arg(height)));
    }
}

void TestDesktopListPage::ticksAcrossPagesMayBeTheControllers()
{
    ToolWorld world;
    // Set before open(), so the page finds the controller in charge of the ticks from the start.
    world.controller.keepsTicks = true;
    QStringList handed;
    world.shape = [&handed](DesktopListPageDefinition &definition) {
        definition.ticksAcrossPages = true;
        DesktopListPageDefinition::ToolbarAction pay;
        pay.label = QStringLiteral("付款");
        pay.objectName = QStringLiteral("tool-list-pay");
        // Gets the ticked ids as a list, so their order can be checked; they are noted before the
        // task is made.
        pay.runOnTicked = [&handed](QStringList ticked) {
            handed = ticked;
            // A task with nothing to do. The inner function captures nothing because its closure
            // is gone as soon as the task is returned.
            return []() -> QCoro::Task<void> { co_return; }();
        };
        definition.toolbarActions = {pay};
    };
    QVERIFY(world.open());
    // Ticked against the row order on purpose: the list must keep 3 before 2.
    world.tick(QStringLiteral("3"));
    world.tick(QStringLiteral("2"));
    // Page 2 holds tools 11 and 12, so the two earlier ticks are no longer on the shown page when
    // 12 is ticked.
    auto paging = world.controller.changePage(2, 10);
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    world.tick(QStringLiteral("12"));
    // The controller's ticks are the page's: in their order, across the pages, and none kept by the page.
    QCOMPARE(world.controller.ticks,
             (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("12")}));
    QCOMPARE(world.page->table()->selection().mode, DesktopTableSelectionMode::CrossPage);
    QCOMPARE(world.page->table()->selection().selectedIds,
             (QSet<QString>{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("12")}));
    // The controller's ordinary selection covers the shown page, so of the three ticks it names
    // 12.
    QCOMPARE(world.controller.selectedIds(), QSet<QString>{QStringLiteral("12")});
    auto *pay = world.find<DesktopButton>(QStringLiteral("tool-list-pay"));
    QVERIFY(pay && pay->isVisible());
    pay->click();
    QVERIFY(waitUntil([&] { return !handed.isEmpty(); }));
    // The action receives the ticks of both pages, in the order they were made.
    QCOMPARE(handed, world.controller.ticks);
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    // The search has saved the context, but the ticks belong to the controller and must not be
    // stored a second time.
    QVERIFY(!world.context.snapshot().filters().contains(QStringLiteral("selectedIds")));
    // What the controller drops, the page no longer shows.
    world.controller.toggleCrossPageTick(QStringLiteral("3"));
    // Tool 3 was ticked already, so the toggle took it out. The page follows the notification,
    // with no click on the table.
    QCOMPARE(world.page->table()->selection().selectedIds,
             (QSet<QString>{QStringLiteral("2"), QStringLiteral("12")}));
}

void TestDesktopListPage::rangeRefusalMovesNoButton_data()
{
    QTest::addColumn<bool>("capped");
    QTest::addColumn<int>("height");
    // Cards over the filters in an area too low for both, which keeps the filters' end in view; and a
    // plain list whose refusal would push the table down.
    QTest::newRow("capped upper area") << true << 800;
    QTest::newRow("filters only") << false << 800;
}

// The refusal of an amount range appears under the filters without moving 搜索 from under the pointer.
void TestDesktopListPage::rangeRefusalMovesNoButton()
{
    QFETCH(bool, capped);
    QFETCH(int, height);
    ToolWorld world;
    world.shape = [capped](DesktopListPageDefinition &definition) {
        if (capped) {
            capCardsAbove(definition);
        }
        DesktopListFilterSpec::NumberRange range;
        range.label = QStringLiteral("金额");
        range.objectName = QStringLiteral("tool-amount");
        range.minimumKey = QStringLiteral("minAmount");
        range.maximumKey = QStringLiteral("maxAmount");
        // An empty end leaves the range open on that side, and equal ends pass; it refuses when
        // both are filled and the minimum is larger. No value means accepted.
        range.check = [](const QString &minimum, const QString &maximum) -> std::optional<QString> {
            if (!minimum.isEmpty() && !maximum.isEmpty() && minimum.toInt() > maximum.toInt()) {
                return QStringLiteral("最小金额不能大于最大金额");
            }
            return std::nullopt;
        };
        definition.filters.numberRange = range;
    };
    QVERIFY(world.open());
    world.page->resize(1200, height);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    auto *search = world.find<QAbstractButton>(QStringLiteral("tool-list-search"));
    auto *refusal = world.find<QLabel>(QStringLiteral("tool-list-range-refusal"));
    // Found by its type, as the definition describes just one number range.
    auto *range = world.page->findChild<DesktopNumberRangeFilter *>();
    QVERIFY(search && refusal && range);
    if (capped) {
        auto *upper = world.find<QScrollArea>(QStringLiteral("tool-list-upper-area"));
        QVERIFY(upper);
        // Makes sure that the capped case really is too low for its content; otherwise it would
        // test the same as the other.
        QVERIFY(upper->verticalScrollBar()->maximum() > 0);
    }
    // Taken on the screen and not within the parent, so that both scrolling and a new layout would
    // show as movement.
    const QPoint before = search->mapToGlobal(QPoint(0, 0));
    const QPoint tableBefore = world.page->table()->mapToGlobal(QPoint(0, 0));
    // 5 to 1 is the wrong way round, so the search must be refused.
    range->minimum()->setText(QStringLiteral("5"));
    range->maximum()->setText(QStringLiteral("1"));
    search->click();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(), QStringLiteral("最小金额不能大于最大金额"));
    QCOMPARE(search->mapToGlobal(QPoint(0, 0)), before);
    // The table must hold still too, so the refusal cannot take its height from the space above
    // the table.
    QCOMPARE(world.page->table()->mapToGlobal(QPoint(0, 0)), tableBefore);
    // Shown whole where it stands.
    const QRect shown = refusal->visibleRegion().boundingRect();
    // The visible region leaves out whatever a parent cuts off or a neighbour covers, so equal
    // heights mean that the whole text can be read.
    QCOMPARE(shown.height(), refusal->height());
    QVERIFY(saveScreenArtifact(world.page.get(),
                               QStringLiteral("list_page_range_refusal_%1.png")
                                   .arg(capped ? QStringLiteral("capped") : QStringLiteral("filters"))));
}

APP_TEST_MAIN(TestDesktopListPage)
#include "test_desktop_list_page.moc"

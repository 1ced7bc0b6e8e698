/*
 * Defines the wage and the performance detail page on top of one shared list page. Each page class
 * hands its base a static unit, whose define function fills a DesktopListPageDefinition from the
 * common helpers and whose loadsBeside reads the wage dictionaries or the projects. Much of a
 * definition is lambdas that ask the controller and the inputs when called, so they see the
 * present state and not that of construction. The summary cards, the payment select and the ticked
 * payable rows work on the same controller, which is why they test whether it is busy or gone.
 */
#include "features/finance_reports/pages/desktop_financial_detail_pages.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "features/expenses/desktop_financial_reimbursement_models.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_actions/pages/desktop_financial_batch_payment_dialog.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_summary_cards.h"
#include "kit/list_page/desktop_list_payable_selection.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

namespace {

namespace Labels = DesktopFinancialReimbursementLabels;
using WageController = DesktopFinancialWageController;
using WageRow = DesktopFinancialWageRow;
using WageBound = DesktopFinancialWagePageBase::Bound;
using BonusController = DesktopFinancialPerformanceController;
using BonusRow = DesktopFinancialPerformanceRow;
using BonusBound = DesktopFinancialPerformancePageBase::Bound;

const QStringList &timeModes()
{
    static const QStringList modes{QStringLiteral("all"), QStringLiteral("month"), QStringLiteral("quarter"),
                                   QStringLiteral("year"), QStringLiteral("custom")};
    return modes;
}

// The figures of a summary as the cards show them.
template <typename Summary>
QList<DesktopListSummaryCards::Card> summaryCards(std::function<std::optional<Summary>()> summary,
                                                  const QStringList &labels, bool totalSelectedOnEmpty)
{
    // Returns a closure for one member, so a card reads the summary anew on each call and not a
    // figure fixed when the page was built. No summary and a summary without this figure both
    // reach the formatter as none.
    const auto money = [summary](std::optional<QString> Summary::*member) {
        return [summary, member] {
            const std::optional<Summary> figures = summary();
            return Labels::money(figures ? (*figures).*member : std::nullopt);
        };
    };
    // A count is a plain integer and cannot be missing by itself, so "-" means there is no
    // summary, while a count of zero shows "0".
    const auto count = [summary](qint64 Summary::*member) {
        return [summary, member] {
            const std::optional<Summary> figures = summary();
            return figures ? QString::number((*figures).*member) : QStringLiteral("-");
        };
    };
    // The labels are read by position, so a caller must pass six in this order. The third value is
    // the payment status a card stands for: empty for the total, "paid" or "unpaid" for the next
    // two, and none for the three counts, which are no filter.
    return {
        {labels[0], QStringLiteral("total"), QString(), totalSelectedOnEmpty, money(&Summary::totalAmount)},
        {labels[1], QStringLiteral("paid"), QStringLiteral("paid"), false, money(&Summary::paidAmount)},
        {labels[2], QStringLiteral("unpaid"), QStringLiteral("unpaid"), false, money(&Summary::unpaidAmount)},
        {labels[3], QStringLiteral("workers"), std::nullopt, false, count(&Summary::workerCount)},
        {labels[4], QStringLiteral("items"), std::nullopt, false, count(&Summary::itemCount)},
        {labels[5], QStringLiteral("projects"), std::nullopt, false, count(&Summary::projectCount)},
    };
}

// The cards over a finance detail controller: a tap applies its payment filter alone from page 1, and
// the payment select follows it.
template <typename Controller, typename Page, typename Bound>
QWidget *cardsOf(const QString &name, const Bound &bound, DesktopListPage &page, const QStringList &labels,
                 bool totalSelectedOnEmpty)
{
    // The cards keep these closures after this function has returned. A QPointer turns null when
    // its object is destroyed, and the tests below rely on that.
    QPointer<Controller> controller = bound->inputs.controller;
    QPointer<DesktopListPage> shown(&page);
    DesktopListSummaryCards::Source source =
        DesktopListSummaryCards::Source::summaryOf(controller, &Controller::loadSummary);
    // Asks the controller and not the last tap, so a payment filter set through the select is seen
    // here too.
    source.applied = [controller] { return controller ? controller->query().paymentStatus : QString(); };
    // A tap would change the filter, which must not happen under a running load or while the rows
    // of all pages are being selected.
    source.idle = [bound] {
        return bound->inputs.mayRead && bound->controller && !bound->controller->isBusy() &&
               !bound->controller->isSelectingAll();
    };
    // With "paid" applied, the total card passes "paid" to filterPayment once more, which switches
    // it off. With no payment filter the total card applies the same query from page 1. The other
    // two cards pass their own status.
    source.apply = [controller, shown](const QString &status) {
        if (!controller) {
            return;
        }
        // "总…合计" always clears the payment filter; the others switch theirs.
        QCoro::Task<void> applied = status.isEmpty() && !controller->query().paymentStatus.isEmpty()
                                        ? controller->filterPayment(controller->query().paymentStatus)
                                    : status.isEmpty()
                                        ? controller->applyQuery(controller->query().withPage(1))
                                        : controller->filterPayment(status);
        // A tap has nobody to await the task, so it is let go with its failure ignored.
        ignoringFailure(std::move(applied));
        // The call above has already run controller code, as a QCoro task starts at once, so both
        // pointers are tested again before use.
        if (shown && controller) {
            // The select takes the controller's status and not the tapped one, because a second
            // tap on the same card may have cleared the filter.
            shown->setSelectDraft(QStringLiteral("paymentStatus"), controller->query().paymentStatus);
            // The cast holds only while the Page argument is the base of the page that was passed
            // in; each definition names its own page base.
            static_cast<Page *>(shown.data())->savePageState();
        }
    };
    using Summary = typename std::decay_t<decltype(*controller->summary())>;
    // Summary is deduced from what the controller's summary() holds, so one template serves both
    // controllers. The widget gets no parent here, which leaves placing and owning it to the
    // caller.
    return new DesktopListSummaryCards(
        name + QStringLiteral("-summary"),
        summaryCards<Summary>([controller] { return controller ? controller->summary() : std::nullopt; },
                              labels, totalSelectedOnEmpty),
        std::move(source));
}

// The payment select named `objectName` ("wage-paymentStatus", "financial-payment").
DesktopListFilterSpec::Select paymentSelect(const QString &objectName)
{
    // The option values are the same "unpaid" and "paid" the summary cards use, so a card's status
    // can be set as this select's draft without translation.
    DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
        QStringLiteral("paymentStatus"), QStringLiteral("发放状态"), objectName,
        {{QStringLiteral("unpaid"), QStringLiteral("未付")},
         {QStringLiteral("paid"), QStringLiteral("已付")}},
        180);
    select.placeholder = QStringLiteral("请选择发放状态");
    select.focusKey = QStringLiteral("paymentStatus");
    return select;
}

// The page context of a finance detail page: its range under the query's wire names, the applied
// mark, and the applied filters and their drafts under the page's own names where it has them.
DesktopListPageDefinition::ContextKept keptOf(QMap<QString, QString> names,
                                              DesktopListPageDefinition::ContextKept::Drafts drafts)
{
    DesktopListPageDefinition::ContextKept kept;
    kept.filtersShown = true;
    kept.names = std::move(names);
    // Added after the page's own names. QMap::insert replaces an existing entry, so a caller
    // cannot give the two range ends other names.
    kept.names.insert(QStringLiteral("beginTime"), QStringLiteral("beginDate"));
    kept.names.insert(QStringLiteral("endTime"), QStringLiteral("endDate"));
    kept.appliedMark = QStringLiteral("applied");
    kept.drafts = drafts;
    return kept;
}

DesktopListFilterSpec::TimeScope timeScopeOf(const QString &label, const QString &name, int labelWidth)
{
    DesktopListFilterSpec::TimeScope scope;
    scope.label = label;
    // The page name keeps the object name distinct, as in "financial-wage-date"; the focus key can
    // be the same on both pages.
    scope.objectName = name + QStringLiteral("-date");
    scope.focusKey = QStringLiteral("date");
    scope.labelWidth = labelWidth;
    scope.modes = timeModes();
    return scope;
}

// What both pages set alike: the upper area, the column storage, the tool bar's names and the export.
template <typename Controller>
void defineCommon(DesktopListPageDefinition &definition, QPointer<Controller> controller, const QString &name,
                  const QString &title)
{
    definition.name = name;
    definition.listTitle = title;
    // The labels are put together from the title: "工资明细" gives "刷新工资明细" here and "暂无工资明细" for the
    // empty list.
    definition.refreshLabel = QStringLiteral("刷新") + title;
    definition.exportLabel = QStringLiteral("下载");
    definition.exportName = title;
    definition.emptyLabel = QStringLiteral("暂无") + title;
    definition.loadingMaskLabel = QStringLiteral("加载中");
    definition.noColumnsText = QStringLiteral("请通过列设置选择显示列");
    definition.columnStorage = DesktopColumnStorage::HiddenColumns;
    definition.summaryBeforeFilters = true;
    definition.upperAreaCap = 0.55;
    // Ticks outlive a page change, so the ticked total and the ticks on the shown page can differ;
    // defineSelection counts the latter for its note.
    definition.ticksAcrossPages = true;
    definition.pageCheckbox = false;
    // The controllers are different types with a runExport of their own, so the forwarding lambda
    // is written against the template's Controller.
    definition.runExport = DesktopListPageDefinition::exportWith(
        controller, [](Controller &list, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                       DesktopSaveLocationChooser chooser) {
            return list.runExport(std::move(run), std::move(mayExport), std::move(chooser));
        });
}

// Controller and Page must be named by the caller, since no parameter mentions them; Bound is
// deduced.
template <typename Controller, typename Page, typename Bound>
DesktopListPayableSelection<Controller> selectionOf(const Bound &bound, const QString &name,
                                                    const QString &noun,
                                                    DesktopFinancialBatchPaymentType type, bool marksBusy)
{
    DesktopListPayableSelection<Controller> selection;
    selection.controller = bound->inputs.controller;
    // Looked up on each call and not captured now, so a page set after the definition was made is
    // still found.
    selection.page = [bound] { return bound->page; };
    // Paying needs the right to read as well: with either one missing no payment is offered.
    selection.mayPay = [bound] { return bound->inputs.mayPay && bound->inputs.mayRead; };
    // A shared copy, so the repository stays alive for a running payment independently of the
    // page's inputs.
    const std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository =
        bound->inputs.paymentRepository;
    // The dialog gets a test and not a fixed answer. Once the page is destroyed, or either right
    // is withdrawn while the dialog is open, mayPay turns false.
    selection.open = [bound, repository, type](QPointer<DesktopListPage> page, QStringList ids) {
        const std::function<bool()> mayPay = [page, bound] {
            return page && bound->inputs.mayRead && bound->inputs.mayPay;
        };
        return payDesktopFinancialDetails(QPointer<QWidget>(page.data()), repository, std::move(ids), mayPay,
                                          type);
    };
    // The same rule as for the cards: Page must be the base of the page this selection belongs to,
    // or the cast is invalid.
    selection.saveState = [](DesktopListPage *page) { static_cast<Page *>(page)->savePageState(); };
    selection.name = name;
    selection.noun = noun;
    // The wage page asks for this and the performance page does not, so for the latter markBusy
    // stays as the selection type sets it.
    if (marksBusy) {
        selection.markBusy = [](QWidget *page, bool busy) {
            DesktopWorkspaceEditScope::markBusy(page, busy);
        };
    }
    return selection;
}

// The payable rows ticked across pages: which may be ticked, the actions and the note of the page's
// ticks.
template <typename Row, typename Controller, typename Bound>
void defineSelection(DesktopListPageDefinition &definition, const Bound &bound,
                     const DesktopListPayableSelection<Controller> &selection, QString Row::*id)
{
    definition.ticksRows = selection.mayPay;
    // A row may be ticked when it is known to the page, can still be paid and the selection is
    // idle. An id that finds no row is refused, so a stale id cannot be ticked.
    definition.selectable = [bound, selection](const QString &rowId) {
        const std::optional<Row> row = bound->rowWithId(rowId);
        return row && row->canPay() && selection.idle();
    };
    definition.toolbarActions = selection.actions();
    // Counts the ticked rows among those the controller holds now. With 3 ticked here and 5 on
    // other pages it hands over 3. Without a controller the count is 0.
    definition.toolbarNote = [bound, selection, id](DesktopListPage &) {
        return selection.note([bound, id] {
            int ticked = 0;
            if (bound->controller) {
                for (const Row &row : bound->controller->rows()) {
                    ticked += bound->controller->isSelected(row.*id) ? 1 : 0;
                }
            }
            return ticked;
        });
    };
}

// ---- wages ----

const QString wageName = QStringLiteral("financial-wage");

DesktopListFilterSpec::Select dictionarySelect(QPointer<WageController> controller, const char *key,
                                               const char *label)
{
    // One key does four jobs: filter key, focus key, end of the object name
    // ("wage-employmentType") and name of the dictionary the options come from. Changing it
    // changes them all.
    const QString name = QLatin1String(key);
    DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
        name, QString::fromUtf8(label), QStringLiteral("wage-") + name, {}, 180);
    select.placeholder = QStringLiteral("请选择") + QString::fromUtf8(label);
    select.focusKey = name;
    // The fixed option list above is empty because the dictionaries load beside the page. Asking
    // on each call lets the options appear once the controller has them.
    select.dynamicOptions = [controller, name] {
        QList<DesktopListFilterSpec::Option> options;
        if (controller) {
            for (const DesktopWageDictionaryOption &option : controller->options(name)) {
                options.append({option.value, option.label});
            }
        }
        return options;
    };
    return select;
}

DesktopListFilterSpec wageFilters(QPointer<WageController> controller)
{
    DesktopListFilterSpec filters;
    filters.timeScope = timeScopeOf(QStringLiteral("用工日期"), wageName, 96);
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize;
    // A search applies the names trimmed; the context keeps them as typed beside.
    filters.texts = {{QStringLiteral("userName"),
                      QStringLiteral("人员名称"),
                      QStringLiteral("wage-user"),
                      QStringLiteral("userName"),
                      240,
                      68,
                      {},
                      true},
                     {QStringLiteral("projectNameSnapshot"),
                      QStringLiteral("项目名称"),
                      QStringLiteral("wage-project"),
                      QStringLiteral("projectNameSnapshot"),
                      240,
                      68,
                      {},
                      true}};
    // The first two selects take their options from the dictionaries; the payment select has its
    // own two and works without them.
    filters.selects = {dictionarySelect(controller, "employmentType", "用工类型"),
                       dictionarySelect(controller, "sceneType", "用工场景"),
                       paymentSelect(QStringLiteral("wage-paymentStatus"))};
    DesktopListFilterSpec::Note loading;
    loading.text = QStringLiteral("正在加载筛选选项");
    loading.objectName = wageName + QStringLiteral("-dictionary-loading");
    loading.shown = [controller] { return controller && controller->isDictionaryLoading(); };
    // Its text comes through errorText and it carries an action. While the errors it reports
    // stand, exportReady in wageDefinition stays false too.
    DesktopListFilterSpec::Note failed;
    failed.objectName = wageName + QStringLiteral("-dictionary-error");
    failed.shown = [controller] { return controller && !controller->dictionaryErrors().isEmpty(); };
    failed.errorText = [] { return QStringLiteral("部分工资字典加载失败，显示和导出可能不完整"); };
    // The retry is started and not awaited; the notes learn how it went from the controller's
    // loading flag and errors.
    failed.action = [controller] {
        if (controller) {
            ignoringFailure(controller->loadDictionaries());
        }
    };
    filters.notes = {loading, failed};
    return filters;
}

DesktopListPageDefinition wageDefinition(const WageBound &bound)
{
    QPointer<WageController> controller = bound->inputs.controller;
    DesktopListPageDefinition definition;
    defineCommon(definition, controller, wageName, QStringLiteral("工资明细"));
    // Drafts come back only with the applied state they were kept beside.
    definition.kept = keptOf({}, DesktopListPageDefinition::ContextKept::Drafts::markedOnly);
    // A restored context without a sort column gets the report date, newest first. The direction
    // is replaced along with it, so one left without its column has no effect. A context that
    // names a column is left alone.
    definition.restoring = [](QMap<QString, QString> &, QString &sortColumn, QString &sortDirection) {
        if (sortColumn.isEmpty()) {
            sortColumn = QStringLiteral("reportDate");
            sortDirection = QStringLiteral("descending");
        }
    };
    // The key of the person name filter in wageFilters; the two must stay equal.
    definition.findTextKey = QStringLiteral("userName");
    definition.noAccess = DesktopListPageDefinition::NoAccess{wageName + QStringLiteral("-no-access"),
                                                              QStringLiteral("当前不可读取工资明细"),
                                                              [bound] { return !bound->inputs.mayRead; }};
    // Decided once, while the definition is made, whereas noAccess asks again on each call.
    // Without the right to read, the opening load is a finished task, so opening the page requests
    // no list.
    if (!bound->inputs.mayRead) {
        definition.openingLoad = [] { return completedTask(); };
    }
    // The last argument shows the total card as selected while no payment filter is applied; the
    // performance page passes false.
    definition.summary = [bound](DesktopListPage &page) -> QWidget * {
        return cardsOf<WageController, DesktopFinancialWagePageBase>(
            wageName, bound, page,
            {QStringLiteral("总工资合计"), QStringLiteral("已付工资"), QStringLiteral("未付工资"),
             QStringLiteral("参与人员"), QStringLiteral("报工明细"), QStringLiteral("涉及项目")},
            true);
    };
    definition.filters = wageFilters(controller);
    // The table is given lookups and not data: one turns a dictionary name into its present
    // options, the other an id into its row. A controller that is gone yields an empty option
    // list, so drawing a cell does not fail.
    DesktopFinanceDetailColumns::wageTable(
        [controller](const QString &dictionary) {
            return controller ? controller->options(dictionary) : QList<DesktopWageDictionaryOption>();
        },
        [bound](const QString &id) { return bound->rowWithId(id); })
        .define(
            definition, [bound] { return bound->rows(); }, &WageRow::itemId,
            [](const WageRow &row) { return Labels::display(row.userName) + QStringLiteral(" 工资明细"); });
    // A row click opens nothing: the list has no detail.
    definition.opensDetail = false;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    // The last argument makes a running payment mark the workspace as busy.
    const DesktopListPayableSelection<WageController> selection =
        selectionOf<WageController, DesktopFinancialWagePageBase>(
            bound, wageName, QStringLiteral("工资明细"), DesktopFinancialBatchPaymentType::wage, true);
    defineSelection(definition, bound, selection, &WageRow::itemId);
    // Exported cells depend on the dictionaries, so the export waits for them. dictionariesLoaded
    // is needed besides the other tests: before the first load nothing is loading and there are no
    // errors either.
    definition.exportReady = [controller] {
        return controller && !controller->isDictionaryLoading() && controller->dictionaryErrors().isEmpty() &&
               controller->dictionariesLoaded();
    };
    return definition;
}

// Taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<void> loadWageDictionaries(WageBound bound)
{
    // Without the right to read nothing is requested, in line with the empty opening load of
    // wageDefinition.
    if (bound->controller && bound->inputs.mayRead) {
        co_await bound->controller->loadDictionaries();
    }
}

// The unit is a function static, so it outlives the pages whose base constructor receives it by
// reference.
const DesktopFinancialWagePageBase::Unit &wageUnit()
{
    static const DesktopFinancialWagePageBase::Unit unit{
        .define = &wageDefinition,
        .loadsBeside = &loadWageDictionaries,
    };
    return unit;
}

// ---- performance ----

const QString bonusName = QStringLiteral("financial-performance");

// A table without a row lookup, for keys, titles and cell texts only. It is tied to no page and
// can therefore be shared; bonusDefinition makes another one with the lookup of its own page.
const DesktopListColumnTable<BonusRow> &bonusTextColumns()
{
    static const DesktopListColumnTable<BonusRow> columns = DesktopFinanceDetailColumns::performanceTable();
    return columns;
}

DesktopListFilterSpec bonusFilters(QPointer<BonusController> controller)
{
    DesktopListFilterSpec filters;
    filters.timeScope = timeScopeOf(QStringLiteral("结算日期"), bonusName, 68);
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize;
    filters.texts = {{QStringLiteral("userName"), QStringLiteral("人员名称"),
                      QStringLiteral("financial-performance-user"), QStringLiteral("user"), 240, 68,
                      QStringLiteral("请输入人员名称")}};
    DesktopListFilterSpec::Picker project;
    project.key = QStringLiteral("projectId");
    project.label = QStringLiteral("项目");
    project.objectName = bonusName + QStringLiteral("-project");
    project.inputWidth = 220;
    project.labelWidth = 68;
    project.focusKey = QStringLiteral("project");
    project.placeholder = QStringLiteral("全部项目");
    // Shown for a chosen id whose project is not among the loaded options yet, so the filter does
    // not look empty while it is in force.
    project.pendingLabel = QStringLiteral("已选项目（待加载）");
    project.clearTooltip = QStringLiteral("清除项目");
    // A project with a blank name is offered as "未命名项目", so that it can still be seen and chosen;
    // other names are passed on untrimmed.
    project.options = [controller] {
        QList<DesktopListFilterSpec::Option> options;
        if (controller) {
            for (const DesktopFinancialPerformanceProject &option : controller->projects()) {
                options.append({option.projectId, option.projectName.trimmed().isEmpty()
                                                      ? QStringLiteral("未命名项目")
                                                      : option.projectName});
            }
        }
        return options;
    };
    project.loading = [controller] { return controller && controller->isProjectsLoading(); };
    // None means that there is no failure. A text is wrapped by retryTooltip, and retry starts the
    // load again without awaiting it.
    project.failure = [controller] { return controller ? controller->projectsError() : std::nullopt; };
    project.retryTooltip = [](const QString &failure) {
        return QStringLiteral("项目加载失败：") + failure + QStringLiteral("，点击重试");
    };
    project.retry = [controller] {
        if (controller) {
            ignoringFailure(controller->loadProjects());
        }
    };
    // A choice or a clear while a payment runs would change the filter under the payment.
    project.changeable = [controller] { return controller && !controller->isChanging(); };
    project.pickerTitle = QStringLiteral("选择项目");
    project.searchHint = QStringLiteral("搜索项目名称");
    filters.pickers = {project};
    DesktopListFilterSpec::Select payment = paymentSelect(QStringLiteral("financial-payment"));
    // paymentSelect uses the query's own name here. This page has the short names "user",
    // "project" and "payment", the same ones bonusDefinition gives to keptOf.
    payment.focusKey = QStringLiteral("payment");
    filters.selects = {payment};
    // Texts, pickers and selects sit in separate lists, so their common order has to be spelled
    // out. Each entry must equal the key of a filter above.
    filters.order = {QStringLiteral("userName"), QStringLiteral("projectId"),
                     QStringLiteral("paymentStatus")};
    return filters;
}

QWidget *bonusDetailContent(const BonusRow &row)
{
    QList<DesktopDetailField *> fields;
    const QList<DesktopListColumnSpec> specs = bonusTextColumns().specs();
    const QStringList cells = DesktopFinancialPerformancePage::cellsOf(row);
    // Titles and cells come from the same table and are paired by index. value(i) gives an empty
    // text, where an index operator would fail, if there were fewer cells than titles.
    for (qsizetype i = 0; i < specs.size(); ++i) {
        fields.append(new DesktopDetailField(specs[i].title, cells.value(i), false));
    }
    auto *content = new DesktopDetailFields(fields);
    content->setObjectName(bonusName + QStringLiteral("-detail-fields"));
    return content;
}

DesktopListPageDefinition bonusDefinition(const BonusBound &bound)
{
    QPointer<BonusController> controller = bound->inputs.controller;
    DesktopListPageDefinition definition;
    defineCommon(definition, controller, bonusName, QStringLiteral("绩效明细"));
    // Maps the query's names to those this page keeps in its context, so "userName" is stored as
    // "user". Renaming one side alone would lose what was kept.
    definition.kept = keptOf({{QStringLiteral("userName"), QStringLiteral("user")},
                              {QStringLiteral("projectId"), QStringLiteral("project")},
                              {QStringLiteral("paymentStatus"), QStringLiteral("payment")}},
                             DesktopListPageDefinition::ContextKept::Drafts::draftThenController);
    definition.findTextKey = QStringLiteral("userName");
    // The labels follow the order summaryCards expects: three amounts, then people, items and
    // projects.
    definition.summary = [bound](DesktopListPage &page) -> QWidget * {
        return cardsOf<BonusController, DesktopFinancialPerformancePageBase>(
            bonusName, bound, page,
            {QStringLiteral("总绩效合计"), QStringLiteral("已付绩效"), QStringLiteral("未付绩效"),
             QStringLiteral("参与人员"), QStringLiteral("奖金明细"), QStringLiteral("涉及项目")},
            false);
    };
    definition.filters = bonusFilters(controller);
    DesktopFinanceDetailColumns::performanceTable([bound](const QString &id) { return bound->rowWithId(id); })
        .define(
            definition, [bound] { return bound->rows(); }, &BonusRow::bonusItemId,
            [](const BonusRow &row) { return Labels::display(row.userName) + QStringLiteral(" 绩效明细"); });
    // The detail opens from a click on the row.
    definition.detailEye = false;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("绩效明细查看");
    detail.objectName = bonusName + QStringLiteral("-detail");
    detail.width = 1000;
    detail.height = 720;
    detail.deletes = false;
    detail.holdsWhileChanging = true;
    // The row is read when the content is made, not when the page is defined. If none is shown or
    // the controller is gone, an empty row fills the fields, so the titles still appear.
    detail.content = [controller](DesktopListPage &) -> QWidget * {
        return bonusDetailContent(controller ? controller->shownRow().value_or(BonusRow{}) : BonusRow{});
    };
    // No row can be changed from the detail, whatever its id; with deletes off as well, the detail
    // only shows.
    detail.changeable = [](const QString &) { return false; };
    const DesktopListPayableSelection<BonusController> selection =
        selectionOf<BonusController, DesktopFinancialPerformancePageBase>(
            bound, bonusName, QStringLiteral("绩效明细"), DesktopFinancialBatchPaymentType::performance,
            false);
    defineSelection(definition, bound, selection, &BonusRow::bonusItemId);
    return definition;
}

QCoro::Task<void> loadBonusProjects(BonusBound bound)
{
    // Without a controller the task ends at once. Otherwise the project picker follows this load
    // through its loading, failure and options lambdas.
    if (bound->controller) {
        co_await bound->controller->loadProjects();
    }
}

const DesktopFinancialPerformancePageBase::Unit &bonusUnit()
{
    static const DesktopFinancialPerformancePageBase::Unit unit{
        .define = &bonusDefinition,
        .loadsBeside = &loadBonusProjects,
    };
    return unit;
}

} // namespace

DesktopFinancialWagePage::DesktopFinancialWagePage(DesktopFinancialWagePageInputs inputs, QWidget *parent)
    : DesktopFinancialWagePageBase(wageUnit(), std::move(inputs), parent)
{}

DesktopFinancialWagePage::~DesktopFinancialWagePage() = default;

QStringList DesktopFinancialWagePage::columnKeys()
{
    // No lookups are passed, because listing the keys draws no cells.
    return DesktopFinanceDetailColumns::wageTable().keys();
}

DesktopFinancialPerformancePage::DesktopFinancialPerformancePage(DesktopFinancialPerformancePageInputs inputs,
                                                                 QWidget *parent)
    : DesktopFinancialPerformancePageBase(bonusUnit(), std::move(inputs), parent)
{}

DesktopFinancialPerformancePage::~DesktopFinancialPerformancePage() = default;

QStringList DesktopFinancialPerformancePage::columnKeys()
{
    return bonusTextColumns().keys();
}

QStringList DesktopFinancialPerformancePage::cellsOf(const DesktopFinancialPerformanceRow &row)
{
    // Static and based on the shared text columns, so bonusDetailContent gets its cells without a
    // page at hand.
    return bonusTextColumns().cellsOf(row);
}

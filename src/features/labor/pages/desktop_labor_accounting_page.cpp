/*
 * Builds the labour accounting form as a dialog or a tab and carries it from loading through
 * editing to saving. The entered values live in m_project, m_scene, m_workDate, m_remark and
 * m_rows; widgets write to them through callbacks and show them through m_binding, which reads
 * them again on update. The controller supplies options, calculations, validation and the draft to
 * save. Loading and searching are coroutines that hold the page by QPointer, so a page closed
 * meanwhile is noticed instead of used.
 */
#include "features/labor/pages/desktop_labor_accounting_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtWidgets/QLabel>

namespace {

const QString stem = QStringLiteral("labor-accounting");

// Gives object names a common start: "scene" becomes "labor-accounting-scene".
QString stemmed(const QString &part)
{
    return stem + QLatin1Char('-') + part;
}

// A text of blanks alone counts as empty too, while other text is returned untrimmed.
QString dashWhenEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// "2026-03-01 08:00:00" is shown as its day.
QString upToFirstBlank(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString());
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    // Without a blank the index is -1 and the whole value is returned, so "2026-03-01" stays as it
    // is and a missing date stays empty.
    return blank < 0 ? value : value.left(blank);
}

// Reduces a choice to its value, with an empty text for no choice; m_scene is built with it, as
// m_project is with the project id.
QString optionValue(const std::optional<DesktopLaborOption> &option)
{
    return option ? option->value : QString();
}

QString laborOptionLabel(const DesktopLaborOption &option)
{
    return option.label;
}

// The options offered with the chosen one appended when they do not hold it (a stored code the
// dictionary no longer knows), so the select names it.
QList<DesktopLaborOption> offeredWith(QList<DesktopLaborOption> options,
                                      const std::optional<DesktopLaborOption> &chosen)
{
    // contains compares whole options with operator==, not just their values.
    if (chosen && !options.contains(*chosen)) {
        options.append(*chosen);
    }
    return options;
}

// One read-only field filled from the chosen project: the part of its object name, its caption and
// the function reading its text. As `of` is a plain function pointer, the lambdas in the table
// cannot capture anything.
struct ProjectSnapshot
{
    QString name;
    QString label;
    QString (*of)(const DesktopLaborProject &);
};

// The order here is the order of the fields in the form. Only the establish date is cut to its
// day; the entry and exit dates are shown as held.
const QList<ProjectSnapshot> projectSnapshots = {
    {QStringLiteral("client"), QStringLiteral("客户名称"),
     [](const DesktopLaborProject &p) { return p.clientName; }},
    {QStringLiteral("client-principal"), QStringLiteral("客户负责人"),
     [](const DesktopLaborProject &p) { return p.clientPrincipal; }},
    {QStringLiteral("manager"), QStringLiteral("项目经理"),
     [](const DesktopLaborProject &p) { return p.projectManagerName; }},
    {QStringLiteral("establish-date"), QStringLiteral("立项时间"),
     [](const DesktopLaborProject &p) { return upToFirstBlank(p.establishDate); }},
    {QStringLiteral("entry-date"), QStringLiteral("进场时间"),
     [](const DesktopLaborProject &p) { return p.entryDate.value_or(QString()); }},
    {QStringLiteral("exit-date"), QStringLiteral("撤场时间"),
     [](const DesktopLaborProject &p) { return p.exitDate.value_or(QString()); }}};

// A load that no longer counts, given up between its steps.
struct LoadDropped
{
};

// The options' failure, shown as the controller words it.
struct OptionsFailure
{
    QString text;
};

// Rethrowing is the way to get at the type inside an exception_ptr. The controller's wording in an
// OptionsFailure passes through unchanged, and anything else is worded by failureListText.
QString loadFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OptionsFailure &options) {
        return options.text;
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

} // namespace

// The binding gets a condition that both the frame and the controller exist, because its callbacks
// use them without checks of their own. The order in the body matters too: the controller comes
// first, the widgets are built next, and the load starts last because it updates the binding.
DesktopLaborAccountingPage::DesktopLaborAccountingPage(DesktopLaborAccountingPageOptions options,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_binding(this, [this] { return m_frame && m_controller; })
    , m_remark(m_binding)
    , m_rows(m_binding)
    , m_project(m_binding,
                [](const std::optional<DesktopLaborProject> &project) {
                    return project ? project->projectId : QString();
                })
    , m_scene(m_binding, &optionValue)
    , m_workDate(m_binding)
    , m_load(&loadFailureText)
    , m_layout(m_options.asDialog)
{
    setObjectName(stemmed(QStringLiteral("page")));
    // m_ownsController is settled along with the controller here and handed to
    // releaseDesktopFormPage in the destructor, which needs it to tell a controller made for this
    // page from the caller's.
    m_controller = desktopFormPageController(m_options, m_ownsController);
    build();
    watchDesktopFormPage(this, m_options, m_controller.data(), [this] { m_binding.update(); });
    // The load shows the loading view first.
    ignoringFailure(load(this, false));
}

DesktopLaborAccountingPage::~DesktopLaborAccountingPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

QString DesktopLaborAccountingPage::totalText() const
{
    // Worked out from the current rows at each call, so no running total has to be kept in step
    // with edits.
    return QStringLiteral("合计：") +
           (m_controller ? m_controller->totals(lines()).amountText : QStringLiteral("0.00"));
}

void DesktopLaborAccountingPage::build()
{
    const Mode current = mode();
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(stem);
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = desktopFormCancel(m_options);
    spec.loadingText = QStringLiteral("加载用工核算选项");
    spec.dialogStateHeight = 320;
    spec.tabStateHeight = 320;
    spec.noticeGap = 12;
    // The form has to be built before bindFrame runs, as that binds the total to m_items, which
    // buildForm creates.
    spec.form = buildForm();
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增用工核算");
        spec.dialogWidth = 1380;
        spec.confirmLabel = QStringLiteral("确定");
    } else {
        DesktopFormTabTexts texts;
        texts.subject = subject;
        texts.createSubtitle = QStringLiteral("按项目和用工明细核算工时与金额后提交。");
        texts.editSubtitle = QStringLiteral("修改用工核算信息并保存。");
        texts.resubmitSubtitle = QStringLiteral("修改原用工核算后重新提交审批。");
        applyDesktopFormTabTexts(spec, current, texts);
        spec.maxEditorWidth = 1380;
        // Uses spec.onCancel, so the cancel action must be set before this point. Closing from the
        // header and cancelling from the form then do the same thing.
        m_headerButtons = DesktopFormHeaderButtons::make(
            stem, QStringLiteral("关闭用工核算"), [this] { requestReload(); }, spec.onCancel);
        spec.headerActions = {m_headerButtons.refresh, m_headerButtons.close};
    }
    // The spec is moved from here and must not be read afterwards.
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    bindFrame();
}

void DesktopLaborAccountingPage::bindFrame()
{
    m_binding.show([this] { return isBusy(); }, [this](bool busy) { m_headerButtons.setActive(!busy); });
    m_binding.show([this] { return totalText(); }, [this](const QString &text) { m_items->setTotal(text); });
    bindDesktopFormFrame(
        m_binding, m_frame,
        [this] {
            const bool busy = isBusy();
            // A dialog needs the right to save and no options error, even when projects are there
            // to choose from. A tab looks only at its loading and failure views; a missing right
            // is reported by the refusal in requestSubmit instead. In both cases a busy page
            // cannot submit.
            const bool usable = m_options.asDialog ? !m_controller->isLoading() &&
                                                         !m_controller->optionsError() && permitted()
                                                   : !isLoadingView() && !failureView();
            return DesktopFormFrameState{isLoadingView(), failureView(), busy, usable && !busy};
        },
        [this] { requestReload(); });
}

QWidget *DesktopLaborAccountingPage::buildForm()
{
    const DesktopFormLayout &form = m_layout;
    auto *projectSelect = new DesktopSearchSelect<DesktopLaborProject>(
        [](const DesktopLaborProject &project) { return project.projectName; });
    projectSelect->setObjectName(stemmed(QStringLiteral("project")));
    projectSelect->setHint(QStringLiteral("请选择项目名称"));
    projectSelect->setOnSearch([this](const QString &keyword) { searchProjects(keyword); });
    projectSelect->setOnSelected([this](const DesktopLaborProject &project) { chooseProject(project); });
    // Results and choice are bound as one value, so the select gets a list and the selection that
    // belongs with it together.
    m_binding.value(projectSelect, [this] { return std::pair(projectResults(), *m_project); });
    m_binding.show([this] { return std::tuple(isSearchingProjects(), projectSearchFailed(), !isBusy()); },
                   [projectSelect](const std::tuple<bool, bool, bool> &state) {
                       projectSelect->setLoading(std::get<0>(state));
                       projectSelect->setFailed(std::get<1>(state));
                       projectSelect->setSelectEnabled(std::get<2>(state));
                   });
    auto *projectField = form.field(QStringLiteral("项目名称"), projectSelect, true);
    projectField->setObjectName(stemmed(QStringLiteral("project-field")));

    // The chosen project's snapshots, a dash for what it has not.
    QList<QWidget *> basicFields{projectField};
    // `snapshot` is copied into the callback as a function pointer, so the binding can go on using
    // it after the loop.
    for (const auto &[name, label, snapshot] : projectSnapshots) {
        const auto made = form.readonly(stemmed(name), label, false, QStringLiteral("-"));
        m_binding.value(made.control, [this, snapshot] {
            // The first dereference gives the optional choice and the second the project in it, so
            // the check has to come before the read. A project with a blank field shows the same
            // dash as no project.
            return *m_project ? dashWhenEmpty(snapshot(**m_project)) : QStringLiteral("-");
        });
        basicFields.append(made.field);
    }
    // Gives no picker options while the page is busy. Otherwise they are made at the moment of the
    // call, so the last allowed day follows the current date.
    const auto date = form.datePicker(
        stemmed(QStringLiteral("work-date")), QStringLiteral("用工日期"), true,
        [this] { return isBusy() ? std::nullopt : std::optional(datePickerOptions()); },
        [this](const QDate &day) { chooseWorkDate(day); });
    // Kept because datePickerOptions names this control as the picker's anchor.
    m_dateInput = date.control;
    m_binding.value(date.control, [this] {
        return *m_workDate ? m_workDate->value().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    });
    const auto scene = form.optionSelect<DesktopLaborOption>(
        stemmed(QStringLiteral("scene")), QStringLiteral("用工场景"), true, &laborOptionLabel,
        QStringLiteral("请选择"), [this](const DesktopLaborOption &option) { chooseScene(option); });
    m_binding.value(scene.control,
                    [this] { return std::pair(offeredWith(m_controller->scenes(), *m_scene), *m_scene); });
    const auto remark = form.text(
        stemmed(QStringLiteral("remark")), QStringLiteral("备注"), QStringLiteral("请输入备注"), false,
        [this](const QString &text) { m_remark.type(text); }, 2);
    m_binding.value(remark.control, [this] { return *m_remark; });
    basicFields.append({date.field, scene.field, remark.field});
    auto *basics = form.section(QStringLiteral("项目基础信息"), basicFields);
    basics->setObjectName(stemmed(QStringLiteral("section-basics")));

    DesktopFormLineItemsOptions options;
    options.tableName = stemmed(QStringLiteral("items"));
    options.addName = stemmed(QStringLiteral("add-row"));
    options.addLabel = QStringLiteral("新增明细");
    options.removeName = stemmed(QStringLiteral("row-remove-"));
    options.removeLabel = QStringLiteral("删除明细");
    // Goes with removeRow, which refuses to take away the last row.
    options.keepsOneRow = true;
    options.addBelow = true;
    // "合计：" at the right of "新增明细".
    options.total = DesktopFormLineItemsTotal{stemmed(QStringLiteral("total")), true, QFont::DemiBold};
    // Least widths: the eleven columns fit the dialog's 1380 and a full tab without a sideways scroll,
    // and share what is left over.
    options.columns = {
        {QStringLiteral("人员名称"), 160}, {QStringLiteral("工种"), 115}, {QStringLiteral("用工类型"), 115},
        {QStringLiteral("技能等级"), 115}, {QStringLiteral("班数"), 105}, {QStringLiteral("加班时长"), 105},
        {QStringLiteral("加班班数"), 105}, {QStringLiteral("单价"), 110}, {QStringLiteral("小计"), 120},
        {QStringLiteral("备注"), 130},     {QStringLiteral("操作"), 90}};
    m_items = std::make_unique<DesktopFormLineItems<QList<QWidget *>>>(
        std::move(options), [this](int key) { return makeCells(key); },
        [](const QList<QWidget *> &cells) { return cells; }, [this] { addRow(); },
        [this](int key) {
            // The table speaks of rows by key and removeRow by position. A key that is no longer
            // there gives -1 and is ignored.
            if (const int index = m_rows.indexOf(key); index >= 0) {
                removeRow(index);
            }
        });
    // The rows by key; each row's cells bind themselves as they are made.
    m_binding.show([this] { return std::pair(m_rows.keys(), !isBusy()); },
                   [this](const std::pair<QList<int>, bool> &shown) {
                       m_items->show(shown.first, shown.second, {}, [](int, QList<QWidget *> &) {});
                   });
    auto *items = form.section(QStringLiteral("用工明细"), {m_items->widget()});
    items->setObjectName(stemmed(QStringLiteral("section-items")));
    return DesktopFormLayout::column(stemmed(QStringLiteral("fields")), {basics, items}, 20);
}

// Makes the cells of one row and binds them by the row's key. With key 3 the unit price cell is
// named "labor-accounting-row-unit-price-3". The helpers that capture by reference serve only
// during this call; callbacks that stay behind copy the key, the member pointer and whatever else
// they need.
QList<QWidget *> DesktopLaborAccountingPage::makeCells(int key)
{
    const QString suffix = QString::number(key);
    const auto name = [&suffix](const QString &part) {
        return stemmed(QStringLiteral("row-")) + part + QLatin1Char('-') + suffix;
    };
    // Each cell edits and shows the row of its key, wherever that row stands now.
    const auto row = [this, key] { return m_rows.valuesOf(key); };
    const auto shows = [this, &row](auto *cell, auto read) {
        // Copies `row` and `read`, since the binding calls this after makeCells has returned and
        // its locals are gone.
        m_binding.value(cell, [row, read] { return read(row()); });
        return cell;
    };
    // A typed cell, a number cell when it has no hint.
    const auto typed = [this, key, &name, &shows](const QString &part, QString DesktopLaborFormRow::*member,
                                                  const QString &hint = QString()) {
        // An empty hint decides twice: it picks the number cell below and sends the entry through
        // typeNumber. The answer is stored as `number`, because `hint` itself is not available
        // when the user types.
        const auto edited = [this, key, member, number = hint.isEmpty()](const QString &entry) {
            // The position is looked up at each edit because removing a row shifts those after it.
            // If keys 1, 2 and 3 stand at 0, 1 and 2, removing key 1 puts key 3 at position 1.
            number ? typeNumber(m_rows.indexOf(key), member, entry)
                   : m_rows.edit(m_rows.indexOf(key), member, entry, true);
        };
        return shows(hint.isEmpty()
                         ? desktopLineItemNumberCell(name(part), &desktopLaborEntryAccepted, edited)
                         : desktopFormTextInput(name(part), hint, edited),
                     [member](const DesktopLaborFormRow &values) { return values.*member; });
    };
    using Offered = const QList<DesktopLaborOption> &(DesktopLaborAccountingController::*)() const;
    // Taking the controller's getter and the row's field as member pointers lets one helper build
    // all three selects.
    const auto select = [this, key, &name,
                         &row](const QString &part, Offered offered,
                               std::optional<DesktopLaborOption> DesktopLaborFormRow::*member) {
        auto *cell = desktopOptionSelect<DesktopLaborOption>(
            name(part), &laborOptionLabel, QStringLiteral("请选择"),
            [this, key, member](const DesktopLaborOption &option) {
                m_rows.edit(m_rows.indexOf(key), member, option, false);
            });
        // The offered options are fetched from the controller at each reading, so a reload reaches
        // rows that already exist.
        m_binding.value(cell, [this, row, offered, member] {
            const DesktopLaborFormRow values = row();
            return std::pair(offeredWith(((*m_controller).*offered)(), values.*member), values.*member);
        });
        return cell;
    };
    // Overtime shifts and amount both come from this one calculation over the typed shifts,
    // overtime hours and unit price; the results are shown but not stored in the row.
    const auto calculated = [this](const DesktopLaborFormRow &values) {
        return m_controller->calculate(values.normalShiftCount, values.overtimeHours, values.unitPrice);
    };
    // The order must match the columns set in buildForm. There are ten cells for eleven columns,
    // as the last column "操作" gets none from here.
    return {typed(QStringLiteral("name"), &DesktopLaborFormRow::userName, QStringLiteral("人员名称")),
            select(QStringLiteral("work-type"), &DesktopLaborAccountingController::workTypes,
                   &DesktopLaborFormRow::workType),
            select(QStringLiteral("employment-type"), &DesktopLaborAccountingController::employmentTypes,
                   &DesktopLaborFormRow::employmentType),
            select(QStringLiteral("skill-level"), &DesktopLaborAccountingController::skillLevels,
                   &DesktopLaborFormRow::skillLevel),
            typed(QStringLiteral("normal-shifts"), &DesktopLaborFormRow::normalShiftCount),
            typed(QStringLiteral("overtime-hours"), &DesktopLaborFormRow::overtimeHours),
            shows(desktopLineItemTextCell(name(QStringLiteral("overtime-shifts"))),
                  [calculated](const DesktopLaborFormRow &values) {
                      return calculated(values).overtimeShiftCountText;
                  }),
            typed(QStringLiteral("unit-price"), &DesktopLaborFormRow::unitPrice),
            shows(desktopLineItemTextCell(name(QStringLiteral("amount"))),
                  [calculated](const DesktopLaborFormRow &values) { return calculated(values).amountText; }),
            typed(QStringLiteral("remark"), &DesktopLaborFormRow::remark, QStringLiteral("请输入备注"))};
}

bool DesktopLaborAccountingPage::isLoadingView() const
{
    // A controller that is loading hides the form only while it has no projects; once it has some,
    // the form stays visible. A missing controller also counts as loading.
    return m_load.isLoading() || !m_controller ||
           (m_controller->isLoading() && m_controller->projects().isEmpty());
}

std::optional<QString> DesktopLaborAccountingPage::failureView() const
{
    // An options error takes over the page only when there are no projects to work with. An error
    // of the page's own load always does, and is shown in preference to the options error.
    const bool optionsFailed =
        m_controller && m_controller->optionsError() && m_controller->projects().isEmpty();
    return m_load.error() ? m_load.error() : optionsFailed ? m_controller->optionsError() : std::nullopt;
}

void DesktopLaborAccountingPage::addRow()
{
    if (!isBusy()) {
        m_rows.add();
    }
}

void DesktopLaborAccountingPage::removeRow(int row)
{
    // The form keeps at least one row, so a removal with a single row left does nothing.
    if (!isBusy() && m_rows.size() > 1) {
        m_rows.remove(row);
    }
}

void DesktopLaborAccountingPage::typeNumber(int row, QString DesktopLaborFormRow::*member,
                                            const QString &text)
{
    // An entry that is not accepted never reaches the row, which keeps its previous text for the
    // total and the draft.
    if (desktopLaborEntryAccepted(text)) {
        m_rows.edit(row, member, text, true);
    }
}

// Takes the page as a QPointer instead of relying on `this`, because the page may be destroyed
// while the coroutine waits. `force` is passed on to the options load: false when the page opens,
// true for a reload.
QCoro::Task<void> DesktopLaborAccountingPage::load(QPointer<DesktopLaborAccountingPage> self, bool force)
{
    if (!self || !self->m_controller) {
        co_return;
    }
    // The stamp identifies this load, and `current` asks whether it still counts, so steps of an
    // overtaken load can be told from those of the latest one.
    const quint64 stamp = self->m_load.start();
    // Updates before the first wait so that the loading view appears at once.
    self->m_binding.update();
    std::function<bool()> current = [self, stamp] { return self && self->m_load.isCurrent(stamp); };
    std::function<QCoro::Task<std::optional<LaborReportSubmitBo>>()> fetching =
        [controller = self->m_controller, businessId = desktopFormBusinessId(self->m_options), force,
         current] { return fetch(controller, businessId, force, current); };
    // The code below uses the page without checking it again, so a load that was overtaken or lost
    // its page has to stop here.
    if (!co_await self->m_load.await(QPointer<QObject>(self.data()), stamp, std::move(fetching))) {
        co_return;
    }
    // The outer optional tells whether the load gave a value, the inner one whether that value
    // holds a stored report. A new report has none, so its fields are left alone.
    if (const std::optional<std::optional<LaborReportSubmitBo>> &stored = self->m_load.value();
        stored && *stored) {
        const DesktopLaborStoredForm form = self->m_controller->storedForm(**stored);
        // Kept whole besides the fields: requestSubmit asks for it in every mode but create, and
        // draftValues passes it to the controller.
        self->m_stored = **stored;
        self->m_project.load(form.project);
        self->m_scene.load(form.scene);
        self->m_remark.load(form.remark);
        self->m_workDate.load(form.workDate);
        self->m_rows.load(form.rows);
    }
    // Reached after a failure as well, so the loading view gives way to the form or to the failure
    // text.
    self->m_binding.update();
}

// Reads the options first and the stored report second; for a new report the empty business id
// ends it after the options. It works on the controller alone and learns through `current` whether
// the page still wants the result.
QCoro::Task<std::optional<LaborReportSubmitBo>>
DesktopLaborAccountingPage::fetch(QPointer<DesktopLaborAccountingController> controller, QString businessId,
                                  bool force, std::function<bool()> current)
{
    try {
        co_await controller->loadOptions(!businessId.isEmpty(), force);
    } catch (...) {
        // The controller keeps the options' failure as its options error.
    }
    // The wait above may have outlasted this load or the controller, so both are checked before
    // the controller is used again.
    if (!current() || !controller) {
        throw LoadDropped();
    }
    // Since the exception was swallowed above, the failure is picked up here and thrown in a type
    // that loadFailureText recognises.
    if (const std::optional<QString> failed = controller->optionsError()) {
        throw OptionsFailure{*failed};
    }
    if (businessId.isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await controller->loadForEdit(businessId);
}

void DesktopLaborAccountingPage::requestReload()
{
    // Ignored while the page is busy, so a reload cannot replace the fields in the middle of a
    // save.
    if (!isBusy()) {
        ignoringFailure(load(this, true));
    }
}

void DesktopLaborAccountingPage::searchProjects(const QString &keyword)
{
    ignoringFailure(search(this, keyword));
}

QCoro::Task<void> DesktopLaborAccountingPage::search(QPointer<DesktopLaborAccountingPage> self,
                                                     QString keyword)
{
    if (!self || !self->m_controller) {
        co_return;
    }
    // The controller is captured as its own QPointer and checked when the fetch really starts, so
    // this step does not depend on the page.
    std::function<QCoro::Task<QList<DesktopLaborProject>>()> fetching = [controller = self->m_controller,
                                                                         keyword] {
        if (!controller) {
            throw LoadDropped();
        }
        return controller->loadProjectPage(keyword, 50);
    };
    // A newer search, or a page gone, drops the reply.
    co_await loadDesktopFormValue(QPointer<QObject>(self.data()), self->m_search, self->m_binding,
                                  std::move(fetching));
}

DesktopDatePickerOptions DesktopLaborAccountingPage::datePickerOptions() const
{
    const QDate today = QDate::currentDate();
    DesktopDatePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = today;
    // The picker opens on the chosen day, or on today when none is chosen.
    options.initialDate = m_workDate->value_or(today);
    options.anchor = m_dateInput;
    options.helpText = QStringLiteral("选择用工日期");
    return options;
}

// Gathers the checks and the save as callbacks for submitDesktopFormPage. They build on each
// other: `refusal` uses the controller that `ready` has checked, and `save` reads choices that
// `refusal` has validated. The mode is taken once, so all three judge the same kind of submit.
void DesktopLaborAccountingPage::requestSubmit()
{
    const Mode current = mode();
    DesktopFormSubmit submit = desktopFormSubmitOf(this, m_frame, m_binding, m_options, subject);
    submit.ready = [this, current] {
        // Every mode except create needs the stored report, so an edit cannot be sent before its
        // load has delivered one.
        return m_controller && !isBusy() && !isLoadingView() && !failureView() &&
               (current == Mode::create || m_stored);
    };
    submit.refusal = [this, current]() -> std::optional<QString> {
        // The right comes before the fields, so someone without it is told that rather than asked
        // to complete the form first.
        if (std::optional<QString> refused = desktopFormRightRefusal(permitted(), current, subject)) {
            return refused;
        }
        return m_controller->validate(*m_project, *m_workDate, *m_scene, lines()).firstMessage();
    };
    submit.save = [this, current] {
        // The JSON is made from this same draft, and the callback returns that copy, so both
        // arguments describe one state of the form.
        const DesktopLaborAccountingDraft draft = m_controller->buildDraft(draftValues());
        const Json sent = draft.report.toJson();
        return runDesktopFormSave(
            current, m_controller, m_options.resubmit, m_options.canSubmit, [sent] { return sent; }, draft);
    };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

// Requires a chosen project, day and scene, as each is dereferenced without a check. The refusal
// step of requestSubmit passes these three to validate beforehand.
DesktopLaborDraftValues DesktopLaborAccountingPage::draftValues() const
{
    DesktopLaborDraftValues values;
    // None for a new report.
    values.stored = m_stored;
    values.project = **m_project;
    values.workDate = **m_workDate;
    values.scene = **m_scene;
    values.remark = *m_remark;
    values.lines = lines();
    return values;
}

// Converts the rows afresh in their present order. The total, the validation and the draft all
// call it, so they work from the same entries.
QList<DesktopLaborLine> DesktopLaborAccountingPage::lines() const
{
    QList<DesktopLaborLine> lines;
    for (const DesktopLaborFormRow &row : m_rows.values()) {
        lines.append(row.line());
    }
    return lines;
}

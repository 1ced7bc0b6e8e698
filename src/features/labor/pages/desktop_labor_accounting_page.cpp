#include "features/labor/pages/desktop_labor_accounting_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString stem = QStringLiteral("labor-accounting");

QString stemmed(const QString &part)
{
    return stem + QLatin1Char('-') + part;
}

QString dashWhenEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

QString dashWhenEmpty(const std::optional<QString> &text)
{
    return dashWhenEmpty(text.value_or(QString()));
}

// "2026-03-01 08:00:00" is shown as its day.
QString upToFirstBlank(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString());
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    return blank < 0 ? value : value.left(blank);
}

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
    if (chosen && !options.contains(*chosen)) {
        options.append(*chosen);
    }
    return options;
}

// A load that no longer counts, given up between its steps.
struct LoadDropped
{
};

// The options' failure, shown as the controller words it.
struct OptionsFailure
{
    QString text;
};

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

DesktopLaborAccountingPage::DesktopLaborAccountingPage(DesktopLaborAccountingPageOptions options,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_load(&loadFailureText)
    , m_layout(m_options.asDialog)
{
    setObjectName(stemmed(QStringLiteral("page")));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    m_rows.append(newRow());
    build();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopLaborAccountingPage::refresh);
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this,
                &DesktopLaborAccountingPage::refresh);
    }
    // The load shows the loading view first.
    ignoringFailure(load(this, false));
}

DesktopLaborAccountingPage::~DesktopLaborAccountingPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopLaborAccountingPage::Mode DesktopLaborAccountingPage::mode() const
{
    return desktopFormMode(m_options);
}

bool DesktopLaborAccountingPage::isBusy() const
{
    return (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

bool DesktopLaborAccountingPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

const QList<DesktopLaborFormRow> &DesktopLaborAccountingPage::rows() const
{
    m_rowValues.clear();
    for (const Row &row : m_rows) {
        m_rowValues.append(row.values);
    }
    return m_rowValues;
}

QString DesktopLaborAccountingPage::totalText() const
{
    const QString amount = m_controller ? m_controller->totals(lines()).amountText : QStringLiteral("0.00");
    return QStringLiteral("合计：") + amount;
}

DesktopLaborAccountingPage::Row DesktopLaborAccountingPage::newRow()
{
    return {m_nextRowKey++, DesktopLaborFormRow()};
}

int DesktopLaborAccountingPage::indexOfKey(int key) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).key == key) {
            return index;
        }
    }
    return -1;
}

void DesktopLaborAccountingPage::build()
{
    const Mode current = mode();
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(stem);
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            const auto cancel = m_options.onCancel;
            cancel();
        }
    };
    spec.loadingText = QStringLiteral("加载用工核算选项");
    spec.dialogStateHeight = 320;
    spec.tabStateHeight = 320;
    spec.noticeGap = 12;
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
        m_headerButtons = DesktopFormHeaderButtons::make(
            stem, QStringLiteral("关闭用工核算"), [this] { requestReload(); }, spec.onCancel);
        spec.headerActions = {m_headerButtons.refresh, m_headerButtons.close};
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

QWidget *DesktopLaborAccountingPage::buildForm()
{
    const DesktopFormLayout &form = m_layout;
    m_projectSelect = new DesktopSearchSelect<DesktopLaborProject>(
        [](const DesktopLaborProject &project) { return project.projectName; });
    m_projectSelect->setObjectName(stemmed(QStringLiteral("project")));
    m_projectSelect->setHint(QStringLiteral("请选择项目名称"));
    m_projectSelect->setOnSearch([this](const QString &keyword) { searchProjects(keyword); });
    m_projectSelect->setOnSelected([this](const DesktopLaborProject &project) { chooseProject(project); });
    auto *projectField = form.field(QStringLiteral("项目名称"), m_projectSelect, true);
    projectField->setObjectName(stemmed(QStringLiteral("project-field")));

    const auto readonly = [&form](const QString &name, const QString &label) {
        return form.readonly(stemmed(name), label, false, QStringLiteral("-"));
    };
    const auto client = readonly(QStringLiteral("client"), QStringLiteral("客户名称"));
    const auto principal = readonly(QStringLiteral("client-principal"), QStringLiteral("客户负责人"));
    const auto manager = readonly(QStringLiteral("manager"), QStringLiteral("项目经理"));
    const auto established = readonly(QStringLiteral("establish-date"), QStringLiteral("立项时间"));
    const auto entered = readonly(QStringLiteral("entry-date"), QStringLiteral("进场时间"));
    const auto exited = readonly(QStringLiteral("exit-date"), QStringLiteral("撤场时间"));
    m_clientName = client.control;
    m_clientPrincipal = principal.control;
    m_projectManager = manager.control;
    m_establishDate = established.control;
    m_entryDate = entered.control;
    m_exitDate = exited.control;

    const auto date = form.date(stemmed(QStringLiteral("work-date")), QStringLiteral("用工日期"), true,
                                [this] { openDatePicker(); });
    m_dateInput = date.control;
    const auto scene = form.optionSelect<DesktopLaborOption>(
        stemmed(QStringLiteral("scene")), QStringLiteral("用工场景"), true, &laborOptionLabel,
        QStringLiteral("请选择"), [this](const DesktopLaborOption &option) { chooseScene(option); });
    m_sceneSelect = scene.control;
    const auto remark = form.text(
        stemmed(QStringLiteral("remark")), QStringLiteral("备注"), QStringLiteral("请输入备注"), false,
        [this](const QString &text) { m_remark = text; }, 2);
    m_remarkInput = remark.control;
    auto *basics =
        form.section(QStringLiteral("项目基础信息"),
                     {projectField, client.field, principal.field, manager.field, established.field,
                      entered.field, exited.field, date.field, scene.field, remark.field});
    basics->setObjectName(stemmed(QStringLiteral("section-basics")));

    DesktopFormLineItemsOptions options;
    options.tableName = stemmed(QStringLiteral("items"));
    options.addName = stemmed(QStringLiteral("add-row"));
    options.addLabel = QStringLiteral("新增明细");
    options.removeName = stemmed(QStringLiteral("row-remove-"));
    options.removeLabel = QStringLiteral("删除明细");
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
    m_items = std::make_unique<DesktopFormLineItems<RowCells>>(
        std::move(options), [this](int key) { return makeCells(key); },
        [this](const RowCells &cells) { return cellsOf(cells); }, [this] { addRow(); },
        [this](int key) {
            if (const int index = indexOfKey(key); index >= 0) {
                removeRow(index);
            }
        });
    auto *items = form.section(QStringLiteral("用工明细"), {m_items->widget()});
    items->setObjectName(stemmed(QStringLiteral("section-items")));
    return DesktopFormLayout::column(stemmed(QStringLiteral("fields")), {basics, items}, 20);
}

DesktopLaborAccountingPage::RowCells DesktopLaborAccountingPage::makeCells(int key)
{
    const QString suffix = QString::number(key);
    const auto name = [&suffix](const QString &part) {
        return stemmed(QStringLiteral("row-")) + part + QLatin1Char('-') + suffix;
    };
    // Each cell edits the row of its key, wherever that row stands now.
    const auto indexNow = [this, key] { return indexOfKey(key); };
    RowCells cells;
    cells.name =
        desktopFormTextInput(name(QStringLiteral("name")), QStringLiteral("人员名称"),
                             [this, indexNow](const QString &text) { setRowName(indexNow(), text); });
    const auto select = [&name](const QString &part, std::function<void(const DesktopLaborOption &)> chosen) {
        return desktopOptionSelect<DesktopLaborOption>(name(part), &laborOptionLabel,
                                                       QStringLiteral("请选择"), std::move(chosen));
    };
    cells.workType = select(QStringLiteral("work-type"), [this, indexNow](const DesktopLaborOption &option) {
        chooseRowWorkType(indexNow(), option);
    });
    cells.employmentType =
        select(QStringLiteral("employment-type"), [this, indexNow](const DesktopLaborOption &option) {
            chooseRowEmploymentType(indexNow(), option);
        });
    cells.skillLevel =
        select(QStringLiteral("skill-level"), [this, indexNow](const DesktopLaborOption &option) {
            chooseRowSkillLevel(indexNow(), option);
        });
    cells.normalShifts = desktopLineItemNumberCell(
        name(QStringLiteral("normal-shifts")), &desktopLaborEntryAccepted,
        [this, indexNow](const QString &text) { setRowNormalShifts(indexNow(), text); });
    cells.overtimeHours = desktopLineItemNumberCell(
        name(QStringLiteral("overtime-hours")), &desktopLaborEntryAccepted,
        [this, indexNow](const QString &text) { setRowOvertimeHours(indexNow(), text); });
    cells.overtimeShifts = desktopLineItemTextCell(name(QStringLiteral("overtime-shifts")));
    cells.unitPrice = desktopLineItemNumberCell(
        name(QStringLiteral("unit-price")), &desktopLaborEntryAccepted,
        [this, indexNow](const QString &text) { setRowUnitPrice(indexNow(), text); });
    cells.amount = desktopLineItemTextCell(name(QStringLiteral("amount")));
    cells.remark =
        desktopFormTextInput(name(QStringLiteral("remark")), QStringLiteral("请输入备注"),
                             [this, indexNow](const QString &text) { setRowRemark(indexNow(), text); });
    return cells;
}

QList<QWidget *> DesktopLaborAccountingPage::cellsOf(const RowCells &cells) const
{
    return {cells.name,         cells.workType,      cells.employmentType, cells.skillLevel,
            cells.normalShifts, cells.overtimeHours, cells.overtimeShifts, cells.unitPrice,
            cells.amount,       cells.remark};
}

bool DesktopLaborAccountingPage::isLoadingView() const
{
    if (m_load.isLoading() || !m_controller) {
        return true;
    }
    return m_controller->isLoading() && m_controller->projects().isEmpty();
}

std::optional<QString> DesktopLaborAccountingPage::failureView() const
{
    if (m_load.error()) {
        return m_load.error();
    }
    if (m_controller && m_controller->optionsError() && m_controller->projects().isEmpty()) {
        return m_controller->optionsError();
    }
    return std::nullopt;
}

void DesktopLaborAccountingPage::refresh()
{
    if (!m_frame || !m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    m_frame->reviewErrorNotice();
    const DesktopLaborAccountingController &controller = *m_controller;
    const bool busy = isBusy();
    const bool loading = isLoadingView();
    m_frame->showState(loading, failureView(), [this] { requestReload(); });
    m_headerButtons.setActive(!busy);

    m_projectSelect->setValue(m_project);
    m_projectSelect->setResults(projectResults());
    m_projectSelect->setLoading(isSearchingProjects());
    m_projectSelect->setFailed(projectSearchFailed());
    m_projectSelect->setSelectEnabled(!busy);
    m_clientName->setValue(m_project ? dashWhenEmpty(m_project->clientName) : QStringLiteral("-"));
    m_clientPrincipal->setValue(m_project ? dashWhenEmpty(m_project->clientPrincipal) : QStringLiteral("-"));
    m_projectManager->setValue(m_project ? dashWhenEmpty(m_project->projectManagerName)
                                         : QStringLiteral("-"));
    m_establishDate->setValue(m_project ? dashWhenEmpty(upToFirstBlank(m_project->establishDate))
                                        : QStringLiteral("-"));
    m_entryDate->setValue(m_project ? dashWhenEmpty(m_project->entryDate) : QStringLiteral("-"));
    m_exitDate->setValue(m_project ? dashWhenEmpty(m_project->exitDate) : QStringLiteral("-"));
    m_dateInput->setValue(m_workDate ? m_workDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    m_sceneSelect->setOptions(offeredWith(controller.scenes(), m_scene));
    m_sceneSelect->setValue(m_scene);
    setDesktopCellText(m_remarkInput, m_remark);
    refreshRows(busy);
    m_items->setTotal(totalText());

    bool confirmEnabled = !loading && !busy && !failureView();
    if (m_options.asDialog) {
        confirmEnabled = !controller.isLoading() && !controller.optionsError() && !busy && permitted();
    }
    m_frame->setBusy(busy, confirmEnabled, busy);
    m_refreshing = false;
}

void DesktopLaborAccountingPage::refreshRows(bool busy)
{
    const DesktopLaborAccountingController &controller = *m_controller;
    QList<int> keys;
    for (const Row &row : std::as_const(m_rows)) {
        keys.append(row.key);
    }
    m_items->show(keys, !busy, {}, [this, &controller](int key, RowCells &cells) {
        const int index = indexOfKey(key);
        if (index < 0) {
            return;
        }
        const DesktopLaborFormRow &row = m_rows.at(index).values;
        setDesktopCellText(cells.name, row.userName);
        cells.workType->setOptions(offeredWith(controller.workTypes(), row.workType));
        cells.workType->setValue(row.workType);
        cells.employmentType->setOptions(offeredWith(controller.employmentTypes(), row.employmentType));
        cells.employmentType->setValue(row.employmentType);
        cells.skillLevel->setOptions(offeredWith(controller.skillLevels(), row.skillLevel));
        cells.skillLevel->setValue(row.skillLevel);
        setDesktopCellText(cells.normalShifts, row.normalShiftCount);
        setDesktopCellText(cells.overtimeHours, row.overtimeHours);
        setDesktopCellText(cells.unitPrice, row.unitPrice);
        setDesktopCellText(cells.remark, row.remark);
        const DesktopLaborCalculation calculation =
            controller.calculate(row.normalShiftCount, row.overtimeHours, row.unitPrice);
        setDesktopCellText(cells.overtimeShifts, calculation.overtimeShiftCountText);
        setDesktopCellText(cells.amount, calculation.amountText);
    });
}

void DesktopLaborAccountingPage::chooseProject(const DesktopLaborProject &project)
{
    DesktopWorkspaceEditScope::markValueChanged(this, m_project ? m_project->projectId : QString(),
                                                project.projectId);
    m_project = project;
    refresh();
}

void DesktopLaborAccountingPage::chooseScene(const DesktopLaborOption &scene)
{
    DesktopWorkspaceEditScope::markValueChanged(this, optionValue(m_scene), scene.value);
    m_scene = scene;
    refresh();
}

void DesktopLaborAccountingPage::chooseWorkDate(const QDate &date)
{
    if (m_workDate != date) {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    m_workDate = date;
    refresh();
}

void DesktopLaborAccountingPage::setRemark(const QString &text)
{
    if (m_remark != text) {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    m_remark = text;
    refresh();
}

void DesktopLaborAccountingPage::addRow()
{
    if (isBusy()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    m_rows.append(newRow());
    refresh();
}

void DesktopLaborAccountingPage::removeRow(int row)
{
    if (isBusy() || m_rows.size() <= 1 || row < 0 || row >= m_rows.size()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    m_rows.removeAt(row);
    refresh();
}

void DesktopLaborAccountingPage::editRow(int row, const std::function<void(DesktopLaborFormRow &)> &edit)
{
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    edit(m_rows[row].values);
    refresh();
}

void DesktopLaborAccountingPage::setRowName(int row, const QString &text)
{
    editRow(row, [&text](DesktopLaborFormRow &values) { values.userName = text; });
}

void DesktopLaborAccountingPage::chooseRowWorkType(int row, const DesktopLaborOption &option)
{
    editRow(row, [this, &option](DesktopLaborFormRow &values) {
        DesktopWorkspaceEditScope::markValueChanged(this, optionValue(values.workType), option.value);
        values.workType = option;
    });
}

void DesktopLaborAccountingPage::chooseRowEmploymentType(int row, const DesktopLaborOption &option)
{
    editRow(row, [this, &option](DesktopLaborFormRow &values) {
        DesktopWorkspaceEditScope::markValueChanged(this, optionValue(values.employmentType), option.value);
        values.employmentType = option;
    });
}

void DesktopLaborAccountingPage::chooseRowSkillLevel(int row, const DesktopLaborOption &option)
{
    editRow(row, [this, &option](DesktopLaborFormRow &values) {
        DesktopWorkspaceEditScope::markValueChanged(this, optionValue(values.skillLevel), option.value);
        values.skillLevel = option;
    });
}

void DesktopLaborAccountingPage::setRowNormalShifts(int row, const QString &text)
{
    // What the number cells refuse never reaches the row, from the keyboard or from a caller.
    if (desktopLaborEntryAccepted(text)) {
        editRow(row, [&text](DesktopLaborFormRow &values) { values.normalShiftCount = text; });
    }
}

void DesktopLaborAccountingPage::setRowOvertimeHours(int row, const QString &text)
{
    if (desktopLaborEntryAccepted(text)) {
        editRow(row, [&text](DesktopLaborFormRow &values) { values.overtimeHours = text; });
    }
}

void DesktopLaborAccountingPage::setRowUnitPrice(int row, const QString &text)
{
    if (desktopLaborEntryAccepted(text)) {
        editRow(row, [&text](DesktopLaborFormRow &values) { values.unitPrice = text; });
    }
}

void DesktopLaborAccountingPage::setRowRemark(int row, const QString &text)
{
    editRow(row, [&text](DesktopLaborFormRow &values) { values.remark = text; });
}

void DesktopLaborAccountingPage::fill(const LaborReportSubmitBo &stored)
{
    const DesktopLaborStoredForm form = m_controller->storedForm(stored);
    m_stored = stored;
    m_project = form.project;
    m_scene = form.scene;
    m_remark = form.remark;
    m_workDate = form.workDate;
    m_rows.clear();
    for (const DesktopLaborFormRow &values : form.rows) {
        Row row = newRow();
        row.values = values;
        m_rows.append(row);
    }
    if (m_rows.isEmpty()) {
        m_rows.append(newRow());
    }
}

QCoro::Task<void> DesktopLaborAccountingPage::load(QPointer<DesktopLaborAccountingPage> self, bool force)
{
    if (!self || !self->m_controller) {
        co_return;
    }
    const quint64 stamp = self->m_load.start();
    self->refresh();
    std::function<bool()> current = [self, stamp] { return self && self->m_load.isCurrent(stamp); };
    std::function<QCoro::Task<std::optional<LaborReportSubmitBo>>()> fetching =
        [controller = self->m_controller, businessId = desktopFormBusinessId(self->m_options), force,
         current] { return fetch(controller, businessId, force, current); };
    if (!co_await self->m_load.await(QPointer<QObject>(self.data()), stamp, std::move(fetching))) {
        co_return;
    }
    if (const std::optional<std::optional<LaborReportSubmitBo>> &stored = self->m_load.value();
        stored && *stored) {
        self->fill(**stored);
    }
    self->refresh();
}

QCoro::Task<std::optional<LaborReportSubmitBo>>
DesktopLaborAccountingPage::fetch(QPointer<DesktopLaborAccountingController> controller, QString businessId,
                                  bool force, std::function<bool()> current)
{
    try {
        co_await controller->loadOptions(!businessId.isEmpty(), force);
    } catch (...) {
        // The controller keeps the options' failure as its options error.
    }
    if (!current() || !controller) {
        throw LoadDropped();
    }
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
    if (isBusy()) {
        return;
    }
    ignoringFailure(load(this, true));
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
    const quint64 stamp = self->m_search.start();
    self->refresh();
    std::function<QCoro::Task<QList<DesktopLaborProject>>()> fetching = [controller = self->m_controller,
                                                                         keyword] {
        if (!controller) {
            throw LoadDropped();
        }
        return controller->loadProjectPage(keyword, 50);
    };
    // A newer search, or a page gone, drops the reply.
    if (co_await self->m_search.await(QPointer<QObject>(self.data()), stamp, std::move(fetching))) {
        self->refresh();
    }
}

const QList<DesktopLaborProject> &DesktopLaborAccountingPage::projectResults() const
{
    static const QList<DesktopLaborProject> none;
    return m_search.value() ? *m_search.value() : none;
}

DesktopDatePickerOptions DesktopLaborAccountingPage::datePickerOptions() const
{
    const QDate today = QDate::currentDate();
    DesktopDatePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = today;
    options.initialDate = m_workDate.value_or(today);
    options.anchor = m_dateInput;
    options.helpText = QStringLiteral("选择用工日期");
    return options;
}

void DesktopLaborAccountingPage::openDatePicker()
{
    if (m_datePickerOpen || isBusy()) {
        return;
    }
    ignoringFailure(pickDate(this));
}

QCoro::Task<void> DesktopLaborAccountingPage::pickDate(QPointer<DesktopLaborAccountingPage> self)
{
    self->m_datePickerOpen = true;
    const DesktopDatePickerOptions options = self->datePickerOptions();
    std::optional<QDate> picked;
    try {
        picked = co_await showDesktopDatePicker(self, options);
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    self->m_datePickerOpen = false;
    if (picked) {
        self->chooseWorkDate(*picked);
    }
}

void DesktopLaborAccountingPage::requestSubmit()
{
    const Mode current = mode();
    DesktopFormSubmit submit;
    submit.mode = current;
    submit.subject = subject;
    submit.frame = m_frame;
    submit.ready = [this, current] {
        return m_controller && !isBusy() && !isLoadingView() && !failureView() &&
               (current == Mode::create || m_stored);
    };
    submit.refusal = [this, current]() -> std::optional<QString> {
        if (!permitted()) {
            return current == Mode::create ? QStringLiteral("当前无新增用工核算权限")
                                           : QStringLiteral("当前无修改用工核算权限");
        }
        return m_controller->validate(m_project, m_workDate, m_scene, lines()).firstMessage();
    };
    submit.saving = [this](bool saving) {
        if (saving) {
            m_frame->setNotices(std::nullopt, std::nullopt);
        }
        DesktopWorkspaceEditScope::markBusy(this, saving);
    };
    submit.save = [this, current] {
        const DesktopLaborAccountingDraft draft =
            m_controller->buildDraft(*m_workDate, lines(), m_stored, *m_project, m_remark, *m_scene);
        const Json sent = draft.report.toJson();
        return runDesktopFormSave(
            current, m_controller, m_options.resubmit, m_options.canSubmit, [sent] { return sent; }, draft);
    };
    submit.refresh = [this] { refresh(); };
    submit.onSubmitted = m_options.onSubmitted;
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

QList<DesktopLaborLine> DesktopLaborAccountingPage::lines() const
{
    QList<DesktopLaborLine> lines;
    for (const Row &row : m_rows) {
        lines.append(row.values.line());
    }
    return lines;
}

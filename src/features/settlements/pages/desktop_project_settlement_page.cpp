/*
 * Runs the settlement form, as a tab or in a dialog, for a new, edited or resubmitted settlement.
 * The typed and chosen values sit in fields tied to one binding, while the controller supplies
 * capability, service costs, rates, projects and users. Construction wires the parts and starts
 * load(), which initializes the controller and then fetches the stored record or the project list.
 * User actions change the fields, and changes to amounts or ratios may drop bonus lines.
 * Submission passes through validate(), a confirmation and draftValues(). Coroutines hold weak
 * pointers and test them after waiting, since page or controller may be gone by then.
 */
#include "features/settlements/pages/desktop_project_settlement_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "features/settlements/pages/settlement_choosers.h"
#include "features/settlements/pages/settlement_form_names.h"
#include "kit/forms/desktop_button.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_chooser.h"
#include "shell/forms/desktop_form_confirmation.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QHash>

namespace {

using namespace settlementform;
using CostMode = DesktopSettlementCostMode;
using Kind = DesktopSettlementEvidenceKind;

const QString subject = QStringLiteral("项目结算");

// Reduces a ratio to its id, with an empty text for none. Both ratio fields take it as their key
// function, and pickRatio() uses it to mark the current option.
QString ratioKey(const std::optional<DesktopSettlementRatio> &ratio)
{
    return ratio ? ratio->id : QString();
}

// The stored settlement, then its project's detail.
QCoro::Task<SettlementResubmitData> fetchStored(QPointer<DesktopProjectSettlementController> controller,
                                                QString id)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    SettlementResubmitData data = co_await controller->loadForEdit(id);
    // The controller may have been destroyed during the wait, which the weak pointer shows as
    // null; the first check does not cover that.
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    // Awaited before the data is returned, so the stored project is selected in the controller by
    // the time fill() runs.
    co_await controller->selectProject(DesktopSettlementProject::fromStored(data.bo));
    co_return data;
}

} // namespace

// The order of the steps counts. The controller comes first, because makeEvidence() copies its
// pointer into each uploader. build() then creates m_frame, which the attachment work and the
// binding's readers need. Listening, the first update and the load come last, when everything they
// reach exists. The condition given to m_binding names the same two things, frame and controller,
// that the readers in bindFrame() dereference.
DesktopProjectSettlementPage::DesktopProjectSettlementPage(DesktopProjectSettlementPageOptions options,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_binding(this, [this] { return m_frame && m_controller; })
    , m_receivable(m_binding)
    , m_labor(m_binding)
    , m_material(m_binding)
    , m_other(m_binding)
    , m_remark(m_binding)
    , m_project(m_binding,
                [](const std::optional<DesktopSettlementProject> &project) {
                    return project ? project->projectId : QString();
                })
    , m_date(m_binding, {}, QDate::currentDate())
    , m_bonusRatio(m_binding, &ratioKey)
    , m_allocatedRatio(m_binding, &ratioKey)
    , m_bonusRows(m_binding, false)
    , m_stored(&failureListText)
    , m_evidence(evidenceSpec())
    , m_layout(m_options.asDialog)
{
    setObjectName(stemmed(QStringLiteral("page")));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    for (const Kind kind : evidenceKinds) {
        m_evidence.add(evidenceName(kind), makeEvidence(kind));
    }
    build();
    DesktopFormAttachmentWork work;
    work.showsEmptyFailure = true;
    work.failureNotice = QStringLiteral("附件上传失败，请重试");
    for (AttachmentListModel *model : m_evidence.lists()) {
        showDesktopFormAttachmentWork(this, m_frame, model, work);
    }
    connect(m_controller, &ChangeNotifier::changed, this, [this] { followController(); });
    watchDesktopFormPage(this, m_options, m_controller.data(), [this] { m_binding.update(); });
    m_binding.update();
    // A constructor cannot wait, so the load goes on by itself after it returns.
    ignoringFailure(load(false));
}

DesktopProjectSettlementPage::~DesktopProjectSettlementPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopProjectSettlementPage::Mode DesktopProjectSettlementPage::mode() const
{
    return desktopFormMode(m_options);
}

bool DesktopProjectSettlementPage::isBusy() const
{
    return desktopFormSaving(m_options, m_controller);
}

// A new settlement has nothing to wait for. In the other modes this stays false until the record
// has arrived, which keeps a form that is still blank from being submitted over a stored
// settlement.
bool DesktopProjectSettlementPage::hasStoredRecord() const
{
    return mode() == Mode::create || m_stored.value().has_value();
}

// m_picking is set by the chooser while a picker is open, so a second picker or a date change is
// turned away until the first has finished.
bool DesktopProjectSettlementPage::canChoose() const
{
    return m_controller && !isBusy() && !m_picking;
}

bool DesktopProjectSettlementPage::permitted() const
{
    return desktopFormPermitted(m_options);
}

// Without a controller this is a default capability, so callers need no null test of their own.
DesktopSettlementCapability DesktopProjectSettlementPage::capability() const
{
    return m_controller ? m_controller->capability() : DesktopSettlementCapability();
}

AttachmentListModel *DesktopProjectSettlementPage::evidence(Kind kind) const
{
    return m_evidence.list(evidenceName(kind));
}

// Files are taken for a cost only when it is entered by hand. Other costs also need
// manualSettlement: a manual otherCost alone is not enough.
bool DesktopProjectSettlementPage::takesEvidence(Kind kind) const
{
    const DesktopSettlementCapability shown = capability();
    switch (kind) {
    case Kind::labor:
        return shown.laborCost == CostMode::manual;
    case Kind::material:
        return shown.materialCost == CostMode::manual;
    case Kind::other:
        // Leaves the switch for the return below it, so the function has a result on every path;
        // typedText() treats the remark in the same way.
        break;
    }
    return shown.otherCost == CostMode::manual && shown.manualSettlement;
}

bool DesktopProjectSettlementPage::hasEvidenceSection() const
{
    return std::any_of(evidenceKinds.begin(), evidenceKinds.end(),
                       [this](Kind kind) { return takesEvidence(kind); });
}

QList<DesktopSettlementBonusLine> DesktopProjectSettlementPage::bonusLines() const
{
    return m_bonusRows.values();
}

QString DesktopProjectSettlementPage::typedText(TypedField field) const
{
    switch (field) {
    case TypedField::receivable:
        return *m_receivable;
    case TypedField::labor:
        return *m_labor;
    case TypedField::material:
        return *m_material;
    case TypedField::other:
        return *m_other;
    case TypedField::remark:
        break;
    }
    return *m_remark;
}

// Called from the constructor's initializer list, where m_options must already be set but m_frame
// does not exist yet. The notices therefore go through `this` and look up the frame when they are
// called, not now.
DesktopFormAttachmentsSpec DesktopProjectSettlementPage::evidenceSpec()
{
    DesktopFormAttachmentsSpec spec;
    spec.page = this;
    spec.picker = DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser());
    spec.refused = [this] { return isBusy(); };
    spec.errorNotice = [this](const std::optional<QString> &error) { m_frame->setErrorNotice(error); };
    spec.clearNotices = [this] { m_frame->setNotices(std::nullopt, std::nullopt); };
    return spec;
}

// Creates the attachment list of one kind as a child of the page. Its callbacks hold weak
// pointers: a list whose page is gone refuses further work, and an upload whose controller is gone
// fails with an error.
AttachmentListModel *DesktopProjectSettlementPage::makeEvidence(Kind kind)
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    QPointer<DesktopProjectSettlementPage> self(this);
    options.refused = [self] { return !self || self->isBusy(); };
    options.failureText = [](std::exception_ptr) { return QStringLiteral("附件上传失败"); };
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    // Not a coroutine itself: it returns the controller's task. The check therefore runs at the
    // call, and its exception is thrown straight to the caller rather than stored in a task.
    AttachmentUploader uploader = [controller](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        if (!controller) {
            throw StateError(QStringLiteral("页面已关闭"));
        }
        return controller->attachmentUploader()(std::move(entry));
    };
    auto *model = new AttachmentListModel(std::move(uploader), options, this);
    model->setObjectName(stemmed(QStringLiteral("evidence-")) + evidenceName(kind));
    connect(model, &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    return model;
}

// Builds the six sections once and arranges them in one of two ways. The dialog stacks all six in
// a single column; the tab puts project, settlement and bonus in the form and preview, evidence
// and remark in the aside. Header buttons are made for the tab alone. The frame is created at the
// end from the finished spec, so section code must not use m_frame while it is being built.
void DesktopProjectSettlementPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(stem);
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = desktopFormCancel(m_options);
    spec.loadingText = QStringLiteral("加载结算配置");
    spec.noticeGap = 12;
    QWidget *project = buildProjectSection();
    QWidget *settlement = buildSettlementSection();
    QWidget *bonus = buildBonusSection();
    QWidget *preview = buildPreviewSection();
    QWidget *evidenceSection = buildEvidenceSection();
    QWidget *remark = buildRemarkSection();
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增项目结算");
        spec.dialogWidth = 980;
        spec.confirmLabel = QStringLiteral("确定");
        spec.form = DesktopFormLayout::column(stemmed(QStringLiteral("fields")),
                                              {project, settlement, bonus, preview, evidenceSection, remark});
    } else {
        DesktopFormTabTexts texts;
        texts.subject = subject;
        texts.createSubtitle = QStringLiteral("按当前管理端能力与成本口径完成项目结算。");
        texts.editSubtitle = QStringLiteral("修改项目结算信息并保存。");
        texts.resubmitSubtitle = QStringLiteral("修改原项目结算后重新提交审批。");
        applyDesktopFormTabTexts(spec, mode(), texts);
        m_headerButtons = DesktopFormHeaderButtons::make(
            stem, QStringLiteral("关闭项目结算"), [this] { requestReload(); }, spec.onCancel,
            QStringLiteral("刷新结算基础数据"));
        spec.headerActions = {m_headerButtons.refresh, m_headerButtons.close};
        spec.form =
            DesktopFormLayout::column(stemmed(QStringLiteral("fields")), {project, settlement, bonus});
        spec.aside =
            DesktopFormLayout::column(stemmed(QStringLiteral("aside")), {preview, evidenceSection, remark});
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    // Has to follow the assignment above, because the binding is handed m_frame here.
    bindFrame();
}

void DesktopProjectSettlementPage::bindFrame()
{
    m_binding.show([this] { return isBusy(); }, [this](bool busy) { m_headerButtons.setActive(!busy); });
    bindDesktopFormFrame(
        m_binding, m_frame,
        [this] {
            const DesktopProjectSettlementController &controller = *m_controller;
            const bool loading = controller.isInitializing() || m_stored.isLoading();
            const std::optional<QString> failure = controller.initializationError();
            const bool busy = isBusy();
            // The dialog needs the submit right, a finished load and no configuration failure. The
            // tab instead needs its stored record and a resubmission that is not busy, and leaves
            // the other conditions to requestSubmit(). In both cases a running save turns the last
            // value of the state below to false.
            const bool usable = m_options.asDialog ? permitted() && !loading && !failure
                                                   : hasStoredRecord() && !(m_options.resubmit &&
                                                                            m_options.resubmit->isBusy());
            return DesktopFormFrameState{loading, failure, busy, usable && !busy};
        },
        [this] { requestReload(); });
    // A failed fetch of the record gets its own retry, which repeats loadStored() alone; the
    // frame's general reload goes through requestReload() and initializes the controller again.
    m_binding.show([this] { return m_stored.error(); },
                   [this](const std::optional<QString> &failure) {
                       const QString id = desktopFormBusinessId(m_options);
                       m_frame->setLoadFailure(failure, [this, id] { ignoringFailure(loadStored(id)); });
                   });
}

// Runs on every change of the controller and brings the choices into line with it. A missing ratio
// gets the first one offered, but only after its loading has ended and if the list is not empty,
// so a ratio already chosen or restored from a record is left as it is.
void DesktopProjectSettlementPage::followController()
{
    if (!m_controller) {
        return;
    }
    const DesktopSettlementCapability shown = capability();
    if (shown.performanceBonus && !*m_bonusRatio && !m_controller->isLoadingBonusRates()) {
        if (const QList<DesktopSettlementRatio> offered = m_controller->bonusRates(); !offered.isEmpty()) {
            m_bonusRatio.load(offered.first());
        }
    }
    if (shown.allocatedCost != CostMode::hidden && !*m_allocatedRatio &&
        !m_controller->isLoadingAllocatedRates()) {
        if (const QList<DesktopSettlementRatio> offered = m_controller->allocatedRates();
            !offered.isEmpty()) {
            m_allocatedRatio.load(offered.first());
        }
    }
    // Once the capability no longer offers a bonus, the ratio and the lines go too; otherwise
    // draftValues() would still send the hidden ratio.
    if (!shown.performanceBonus) {
        m_bonusRatio.load(std::nullopt);
        clearBonusLines();
    }
    m_binding.update();
}

// Called after each change that can move the bonus: a typed amount or a newly chosen ratio. If the
// figures no longer yield a bonus, there is nothing left to divide and the lines are removed.
void DesktopProjectSettlementPage::dropBonusLinesWithoutBonus()
{
    if (!figures().hasBonus()) {
        clearBonusLines();
    }
}

void DesktopProjectSettlementPage::clearBonusLines()
{
    m_bonusRows.clear();
}

void DesktopProjectSettlementPage::type(TypedField field, const QString &text)
{
    switch (field) {
    case TypedField::receivable:
        m_receivable.type(text);
        break;
    case TypedField::labor:
        m_labor.type(text);
        break;
    case TypedField::material:
        m_material.type(text);
        break;
    case TypedField::other:
        m_other.type(text);
        break;
    case TypedField::remark:
        m_remark.type(text);
        // The remark enters no figure, so it skips the bonus check that follows the amounts.
        return;
    }
    // While the binding is writing, the lines are left alone; the figures could be half updated at
    // that point, and a passing state without a bonus would wipe them.
    if (!m_binding.isWriting()) {
        dropBonusLinesWithoutBonus();
    }
}

// Initialization comes first because fill() looks up the stored ratios among the controller's
// rates. After it, a page with a business id fetches that record, and a page without one loads the
// projects to choose from. A failed initialization ends the load here, and its error reaches the
// user through the frame state.
QCoro::Task<void> DesktopProjectSettlementPage::load(bool force)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    co_await controller->initialize(force);
    if (!self || !controller || controller->initializationError()) {
        co_return;
    }
    const QString id = desktopFormBusinessId(m_options);
    if (!id.isEmpty()) {
        co_await loadStored(id);
        co_return;
    }
    co_await controller->loadProjects(force);
}

QCoro::Task<void> DesktopProjectSettlementPage::loadStored(QString id)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    // The lambda only starts fetchStored(), which takes pointer and id by value, so the coroutine
    // keeps its own copies and does not depend on the lambda staying alive.
    std::function<QCoro::Task<SettlementResubmitData>()> fetch = [controller, id] {
        return fetchStored(controller, id);
    };
    // A QCoro task starts running when it is created, so m_stored can already be loading when the
    // update below refreshes the frame. Awaiting it directly would show the loading state too
    // late.
    QCoro::Task<bool> loading = loadDesktopFormRecord(QPointer<QObject>(this), m_stored, std::move(fetch));
    m_binding.update();
    const bool kept = co_await std::move(loading);
    if (!self) {
        co_return;
    }
    // The form is filled only if the load reports true and a value is there. After a failure the
    // fields keep what they had, and the update below still runs to show the error.
    if (kept && m_stored.value()) {
        fill(*m_stored.value());
    }
    m_binding.update();
}

// Puts a stored settlement into the fields, replacing whatever was there. Amounts become text with
// two decimals, and a missing cost turns into zero. The ratios are looked up among the rates the
// controller holds now, because the record has a value for them but no option id.
void DesktopProjectSettlementPage::fill(const SettlementResubmitData &data)
{
    const auto moneyText = [](const std::optional<Decimal> &amount) {
        return amount.value_or(Decimal()).toFixed2();
    };
    const SettlementSubmitBo &stored = data.bo;
    m_project.load(DesktopSettlementProject::fromStored(stored));
    m_date.load(stored.settlementDate);
    m_receivable.load(stored.finalReceivableAmount.toFixed2());
    m_labor.load(moneyText(stored.laborCost));
    m_material.load(moneyText(stored.materialCost));
    m_other.load(moneyText(stored.otherCost));
    m_remark.load(stored.remark.value_or(QString()));
    m_bonusRatio.load(settlementRatioForValue(m_controller->bonusRates(), stored.bonusRate));
    // The record keeps the allocated cost as an amount, so its ratio is worked back from the
    // receivable: a cost of 50 on a receivable of 1000 gives 0.05. Twelve decimals keep the
    // rounding small for the lookup. A receivable of zero or less leaves the share empty, which
    // also avoids dividing by zero.
    std::optional<Decimal> allocatedShare;
    if (stored.finalReceivableAmount > Decimal()) {
        allocatedShare = stored.allocatedCost.value_or(Decimal()).divide(stored.finalReceivableAmount, 12);
    }
    m_allocatedRatio.load(settlementRatioForValue(m_controller->allocatedRates(), allocatedShare));
    evidence(Kind::labor)->setRows(desktopSettlementAttachmentsOf(data.laborAttachments));
    evidence(Kind::material)->setRows(desktopSettlementAttachmentsOf(data.materialAttachments));
    evidence(Kind::other)->setRows(desktopSettlementAttachmentsOf(data.otherAttachments));
    QList<DesktopSettlementBonusLine> lines;
    for (const SettlementBonusItemBo &item : stored.bonusItems) {
        // An empty department name becomes nullopt, the form in which DesktopSettlementUser
        // carries a missing one.
        lines.append(
            {item.bonusAmount.toFixed2(),
             DesktopSettlementUser{item.userId, item.userName, item.deptId,
                                   item.deptName.isEmpty() ? std::nullopt : std::optional(item.deptName)}});
    }
    m_bonusRows.load(lines);
}

// Sets the part that the project, ratio and user pickers have in common: the page, the test that
// the controller is alive, the error notice and the m_picking flag read by canChoose(). The caller
// still has to set `offered`, `failure`, `load`, `emptyText` and `choose`.
template <typename Option>
DesktopFormChooser<Option> DesktopProjectSettlementPage::makeChooser()
{
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    DesktopFormChooser<Option> chooser;
    chooser.page = this;
    chooser.available = [controller] { return !controller.isNull(); };
    chooser.errorNotice = [this](const QString &error) { m_frame->setErrorNotice(error); };
    chooser.picking = [this](bool picking) { m_picking = picking; };
    return chooser;
}

void DesktopProjectSettlementPage::openProjectPicker()
{
    ignoringFailure(pickProject());
}

QCoro::Task<void> DesktopProjectSettlementPage::pickProject()
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    // canChoose() comes first because it proves the controller is there; the two calls after it
    // dereference the pointer.
    if (!canChoose() || controller->isLoadingProjects() || controller->isLoadingDetail()) {
        co_return;
    }
    DesktopFormChooser<DesktopSettlementProject> chooser = makeChooser<DesktopSettlementProject>();
    chooser.offered = [controller] { return controller->projects(); };
    chooser.failure = [controller] { return controller->projectError(); };
    chooser.load = [controller](bool force) { return controller->loadProjects(force); };
    chooser.emptyText = QStringLiteral("暂无可选项目");
    const QString selected = *m_project ? m_project->value().projectId : QString();
    chooser.choose = [this, selected](QList<DesktopSettlementProject> projects) {
        return pickSettlementProject(this, std::move(projects), selected);
    };
    const std::optional<DesktopSettlementProject> chosen = co_await runDesktopFormChooser(std::move(chooser));
    // The picker may be answered after the page has been destroyed, so `self` is tested before any
    // member is touched.
    if (self && chosen) {
        chooseProject(*chosen);
    }
}

// Clears the typed costs, the evidence and the bonus lines, which belong to the previous project.
// Receivable, date, remark and both ratios stay as they are. The busy check is repeated here
// because a save may have started since the picker was opened.
void DesktopProjectSettlementPage::chooseProject(const DesktopSettlementProject &project)
{
    if (!m_controller || isBusy()) {
        return;
    }
    // Any pick, the same project too, starts the project's costs afresh.
    DesktopWorkspaceEditScope::markChanged(this);
    m_project.type(project);
    m_labor.type(QString());
    m_material.type(QString());
    m_other.type(QString());
    m_evidence.clear();
    clearBonusLines();
    m_frame->setNotices(std::nullopt, std::nullopt);
    ignoringFailure(selectChosen(project));
}

// Takes the project by value, because the coroutine outlives the call that started it and a
// reference could dangle after the first wait.
QCoro::Task<void> DesktopProjectSettlementPage::selectChosen(DesktopSettlementProject project)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    co_await controller->selectProject(std::move(project));
    if (self && controller && controller->detailError()) {
        m_frame->setErrorNotice(*controller->detailError());
    }
}

void DesktopProjectSettlementPage::chooseDate(const QDate &date)
{
    if (canChoose()) {
        m_date.edit(date);
    }
}

void DesktopProjectSettlementPage::openAllocatedRatios()
{
    ignoringFailure(pickRatio(false));
}

void DesktopProjectSettlementPage::openBonusRatios()
{
    ignoringFailure(pickRatio(true));
}

// One flow for both ratios, with `bonus` selecting rates, error, loader and texts. The result goes
// through the same choose method that a direct choice would use, so the checks there apply again
// after the wait.
QCoro::Task<void> DesktopProjectSettlementPage::pickRatio(bool bonus)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    if (!canChoose()) {
        co_return;
    }
    const DesktopSettlementCapability shown = capability();
    // Reads as two separate rules: a bonus ratio needs the bonus capability and a profit, an
    // allocated ratio needs its cost to be shown.
    if (bonus ? !shown.performanceBonus || !figures().hasProfit() : shown.allocatedCost == CostMode::hidden) {
        co_return;
    }
    DesktopFormChooser<DesktopSettlementRatio> chooser = makeChooser<DesktopSettlementRatio>();
    chooser.offered = [controller, bonus] {
        return bonus ? controller->bonusRates() : controller->allocatedRates();
    };
    chooser.failure = [controller, bonus] {
        return bonus ? controller->bonusRateError() : controller->allocatedRateError();
    };
    chooser.load = [controller, bonus](bool force) {
        if (bonus) {
            return controller->loadBonusRates(force);
        }
        return controller->loadAllocatedRates(force);
    };
    chooser.emptyText = bonus ? QStringLiteral("暂无可选奖金比例") : QStringLiteral("暂无可选待摊费用比例");
    const QString current = ratioKey(bonus ? *m_bonusRatio : *m_allocatedRatio);
    chooser.choose = [this, bonus, current](QList<DesktopSettlementRatio> ratios) {
        // One option per ratio, in the same order. The picker sees just ids and labels, and its
        // answer is turned back into a ratio from the same list, so filtering or sorting one
        // without the other would break the match.
        QList<SettlementOption> options;
        for (const DesktopSettlementRatio &ratio : ratios) {
            options.append({ratio.id, settlementRatioLabel(ratio.name, ratio.value)});
        }
        return desktopFormOptionAt(
            pickSettlementOption(
                this,
                stemmed(bonus ? QStringLiteral("bonus-ratio-picker") : QStringLiteral("allocated-picker")),
                bonus ? QStringLiteral("奖金比例") : QStringLiteral("待摊费用比例"), options, current),
            std::move(ratios));
    };
    const std::optional<DesktopSettlementRatio> chosen = co_await runDesktopFormChooser(std::move(chooser));
    if (self && chosen) {
        bonus ? chooseBonusRatio(*chosen) : chooseAllocatedRatio(*chosen);
    }
}

// The allocated ratio feeds the figures and can take away the profit on which the bonus rests,
// hence the check of the lines after the edit.
void DesktopProjectSettlementPage::chooseAllocatedRatio(const DesktopSettlementRatio &ratio)
{
    if (m_controller && !isBusy()) {
        m_allocatedRatio.edit(ratio);
        dropBonusLinesWithoutBonus();
    }
}

void DesktopProjectSettlementPage::chooseBonusRatio(const DesktopSettlementRatio &ratio)
{
    if (m_controller && !isBusy()) {
        m_bonusRatio.edit(ratio);
        dropBonusLinesWithoutBonus();
    }
}

// Lines can be added only under the condition that lets them stay; without a bonus, the next
// amount typed would remove them again.
void DesktopProjectSettlementPage::addBonusLine()
{
    if (m_controller && !isBusy() && capability().performanceBonus && figures().hasBonus()) {
        m_bonusRows.add();
    }
}

void DesktopProjectSettlementPage::removeBonusLine(int index)
{
    if (m_controller && !isBusy()) {
        m_bonusRows.remove(index);
    }
}

void DesktopProjectSettlementPage::typeBonusAmount(int index, const QString &text)
{
    m_bonusRows.edit(index, &DesktopSettlementBonusLine::amount, text, true);
}

// Turns the index into the row's key before waiting, since an index can come to mean another row
// while the picker is open. The range is tested first because at() requires a valid index.
void DesktopProjectSettlementPage::openBonusUsers(int index)
{
    if (index >= 0 && index < m_bonusRows.size()) {
        ignoringFailure(pickBonusUser(m_bonusRows.rows().at(index).key));
    }
}

QCoro::Task<void> DesktopProjectSettlementPage::pickBonusUser(int key)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    if (!canChoose() || !capability().performanceBonus) {
        co_return;
    }
    DesktopFormChooser<DesktopSettlementUser> chooser = makeChooser<DesktopSettlementUser>();
    chooser.offered = [controller] { return controller->users(); };
    chooser.failure = [controller] { return controller->userError(); };
    chooser.load = [controller](bool force) { return controller->loadUsers(force); };
    chooser.emptyText = QStringLiteral("暂无可选人员");
    const std::optional<DesktopSettlementUser> current = m_bonusRows.valuesOf(key).user;
    chooser.choose = [this, current](QList<DesktopSettlementUser> users) {
        QList<SettlementOption> options;
        for (const DesktopSettlementUser &user : users) {
            // A blank department is left out of the label: "A" with department "B" shows as "A ·
            // B", without one as "A".
            const QString department = user.deptName.value_or(QString()).trimmed();
            options.append({user.userId, department.isEmpty()
                                             ? user.displayName
                                             : user.displayName + QStringLiteral(" · ") + department});
        }
        return desktopFormOptionAt(pickSettlementOption(this, stemmed(QStringLiteral("bonus-user-picker")),
                                                        QStringLiteral("选择奖金分配人员"), options,
                                                        current ? current->userId : QString()),
                                   std::move(users));
    };
    const std::optional<DesktopSettlementUser> chosen = co_await runDesktopFormChooser(std::move(chooser));
    // The key is turned back into the row's present index only now, as rows may have been added or
    // removed during the wait.
    if (self && chosen) {
        chooseBonusUser(m_bonusRows.indexOf(key), *chosen);
    }
}

void DesktopProjectSettlementPage::chooseBonusUser(int index, const DesktopSettlementUser &user)
{
    if (m_controller && !isBusy()) {
        m_bonusRows.edit(index, &DesktopSettlementBonusLine::user, std::optional(user), false);
    }
}

// Opens nothing until a project is chosen and its detail has finished loading, since the costs
// shown belong to that detail.
void DesktopProjectSettlementPage::openCostDetail(const QString &costType)
{
    if (!m_controller || !*m_project || !m_controller->selectedProjectDetail() ||
        m_controller->isLoadingDetail()) {
        return;
    }
    static const QHash<QString, QString> labels = {
        {QStringLiteral("labor"), QStringLiteral("人工成本")},
        {QStringLiteral("material"), QStringLiteral("材料成本")},
        {QStringLiteral("payment"), QStringLiteral("付款金额")},
        {QStringLiteral("reimbursement"), QStringLiteral("报销金额")},
        {QStringLiteral("cost_entry"), QStringLiteral("成本预览")}};
    // A cost type missing from the table is shown under its own code. The load is started here and
    // handed over as a task, so the dialog does the waiting.
    showSettlementCostDetail(this, labels.value(costType, costType), m_controller->loadCostDetail(costType));
}

// This and the three methods below translate the kind into the name under which the constructor
// registered its list; m_evidence knows the lists by that name alone.
void DesktopProjectSettlementPage::browseEvidence(Kind kind)
{
    ignoringFailure(m_evidence.browse(evidenceName(kind)));
}

void DesktopProjectSettlementPage::addEvidence(Kind kind, const QList<DesktopPickedLocalFile> &files)
{
    m_evidence.addFiles(evidenceName(kind), files);
}

void DesktopProjectSettlementPage::retryEvidence(Kind kind)
{
    m_evidence.retry(evidenceName(kind));
}

void DesktopProjectSettlementPage::removeEvidence(Kind kind, const QString &id)
{
    m_evidence.remove(evidenceName(kind), id);
}

// Shows the figures computed when the question is asked. The bonus total appears only if the
// capability includes a bonus, so the user is not asked to confirm an amount the form does not
// show.
QCoro::Task<bool> DesktopProjectSettlementPage::confirmSubmission()
{
    const SettlementFigures figured = figures();
    QList<DesktopFormConfirmationRow> rows{
        {QStringLiteral("项目名称"), *m_project ? m_project->value().projectName : QString(),
         QStringLiteral("project")},
        {QStringLiteral("最终应收"), formatSettlementAmount(figured.receivable, true),
         QStringLiteral("receivable")},
        {QStringLiteral("总成本"), formatSettlementAmount(figured.totalCost, true),
         QStringLiteral("total-cost")},
        {QStringLiteral("利润"), formatSettlementAmount(figured.profit, true), QStringLiteral("profit")}};
    if (capability().performanceBonus) {
        rows.append({QStringLiteral("奖金总额"), formatSettlementAmount(figured.bonusTotal, true),
                     QStringLiteral("bonus-total")});
    }
    co_return co_await askDesktopFormConfirmation(this, stem, QStringLiteral("确认提交"), std::move(rows));
}

// Collects the values to be sent. It must run after validate() has passed: the project is
// unwrapped with value(), which throws when none is chosen. Amounts come from figures() rather
// than from the fields, so what is sent agrees with the preview and the confirmation.
SettlementDraftValues DesktopProjectSettlementPage::draftValues() const
{
    const SettlementFigures figured = figures();
    SettlementDraftValues values;
    values.projectId = m_project->value().projectId;
    values.settlementDate = *m_date;
    values.finalReceivableAmount = figured.receivable;
    values.laborCost = figured.displayLaborCost;
    values.materialCost = figured.displayMaterialCost;
    values.otherCost = figured.manualOtherCost;
    values.allocatedCost = figured.allocatedCost;
    if (*m_bonusRatio) {
        values.bonusRate = m_bonusRatio->value().value;
    }
    values.bonusTotal = figured.bonusTotal;
    if (figured.hasBonus()) {
        for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
            const Decimal amount = settlementAmount(line.amount);
            // Lines without a user or with an amount of zero or less are left out. With lines of
            // 100 and 0, just the first is sent.
            if (line.user && amount > Decimal()) {
                values.bonusItems.append({std::nullopt, line.user->deptId,
                                          line.user->deptName.value_or(QString()), line.user->userId,
                                          line.user->displayName, amount});
            }
        }
    }
    // A remark of blanks is treated as none and leaves the value unset.
    const QString remark = m_remark->trimmed();
    if (!remark.isEmpty()) {
        values.remark = remark;
    }
    return values;
}

// Supplies the shared submit flow with its four steps: whether the form is ready, why it is
// refused, the confirmation and the save. They are lambdas so that each reads the page when it is
// called, not when the button is pressed.
void DesktopProjectSettlementPage::requestSubmit()
{
    DesktopFormSubmit submit = desktopFormSubmitOf(this, m_frame, m_binding, m_options, subject);
    submit.ready = [this] {
        return m_controller && !isBusy() && !m_controller->isInitializing() &&
               !m_controller->initializationError() && hasStoredRecord();
    };
    // The submit right is tested before the fields, so a user without it is told so instead of
    // being led through corrections first.
    submit.refusal = [this]() -> std::optional<QString> {
        if (std::optional<QString> refused = desktopFormRightRefusal(permitted(), mode(), subject)) {
            return refused;
        }
        return validate();
    };
    submit.confirm = [this] { return confirmSubmission(); };
    // The mode is captured when submission starts, so the save uses the one under which the
    // request was made.
    submit.save = [this, current = submit.mode] {
        const DesktopSettlementSubmitDraft draft = m_controller->buildSubmitDraft(draftValues());
        // What a resubmission records as sent: the payload with its files, and each kind's ids.
        const auto joined = [this](Kind kind) {
            // Joins the uploaded ids with commas, as in "a,b"; a kind without files gives nullopt
            // instead of an empty text.
            const QStringList kept = m_evidence.ossIds(evidenceName(kind));
            return kept.isEmpty() ? std::nullopt : std::optional(kept.join(QLatin1Char(',')));
        };
        // The ids go into the snapshot's body. The save itself receives `draft` and the three
        // lists of rows as separate arguments, so this body does not replace the draft.
        Json body =
            draft.bo.copyWith(joined(Kind::labor), joined(Kind::material), joined(Kind::other)).toJson();
        return runDesktopFormSave(
            current, m_controller, m_options.resubmit, m_options.canSubmit,
            desktopFormResubmitSnapshot(std::move(body), m_evidence.groups(QStringLiteral("Attachments"))),
            draft, evidence(Kind::labor)->rows(), evidence(Kind::material)->rows(),
            evidence(Kind::other)->rows());
    };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

// Forces a fresh load of everything the form rests on. On a page with a business id this fetches
// the record again, and fill() then replaces what has been typed; a new settlement keeps its
// fields and reloads the projects. It does nothing during a save, whose values must not change
// underneath it.
void DesktopProjectSettlementPage::requestReload()
{
    if (!m_controller || isBusy()) {
        return;
    }
    m_frame->setNotices(std::nullopt, std::nullopt);
    ignoringFailure(load(true));
}

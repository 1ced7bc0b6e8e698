#include "features/settlements/pages/desktop_project_settlement_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "core/number_rule.h"
#include "features/settlements/pages/settlement_choosers.h"
#include "features/settlements/settlement_amount_capitals.h"
#include "kit/dialogs/desktop_confirmation.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_chooser.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QHash>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

using CostMode = DesktopSettlementCostMode;
using Kind = DesktopSettlementEvidenceKind;

const QString stem = QStringLiteral("project-settlement");
const QString subject = QStringLiteral("项目结算");
const QString evidenceTip = QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB");
constexpr std::array<Kind, 3> evidenceKinds = {Kind::labor, Kind::material, Kind::other};

QString stemmed(const QString &part)
{
    return stem + QLatin1Char('-') + part;
}

QString userLabel(const DesktopSettlementUser &user)
{
    const QString department = user.deptName.value_or(QString()).trimmed();
    return user.displayName + QStringLiteral(" · ") +
           (department.isEmpty() ? QStringLiteral("部门待补充") : department);
}

QString ratioKey(const std::optional<DesktopSettlementRatio> &ratio)
{
    return ratio ? ratio->id : QString();
}

QString evidenceName(Kind kind)
{
    switch (kind) {
    case Kind::labor:
        return QStringLiteral("labor");
    case Kind::material:
        return QStringLiteral("material");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QString evidenceLabel(Kind kind)
{
    switch (kind) {
    case Kind::labor:
        return QStringLiteral("人工成本依据");
    case Kind::material:
        return QStringLiteral("材料成本依据");
    case Kind::other:
        break;
    }
    return QStringLiteral("其他成本依据");
}

// A confirmation row: the label left, the value right-aligned.
QWidget *confirmationRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(stemmed(QStringLiteral("confirm-")) + name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const auto text = [](const QString &shown, const QColor &color) {
        auto *made = new QLabel(shown);
        made->setTextFormat(Qt::PlainText);
        made->setFont(DesktopThemeFonts::font(14));
        QPalette palette = made->palette();
        palette.setColor(QPalette::WindowText, color);
        made->setPalette(palette);
        return made;
    };
    layout->addWidget(text(label, DesktopPalette::regularText));
    layout->addStretch();
    QLabel *shown = text(value, DesktopPalette::primaryText);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(shown);
    return row;
}

// The stored settlement, then its project's detail.
QCoro::Task<DesktopSettlementEditData> fetchStored(QPointer<DesktopProjectSettlementController> controller,
                                                   QString id)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    DesktopSettlementEditData data = co_await controller->loadForEdit(id);
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    co_await controller->selectProject(data.project);
    co_return data;
}

} // namespace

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

bool DesktopProjectSettlementPage::hasStoredRecord() const
{
    return mode() == Mode::create || m_stored.value().has_value();
}

bool DesktopProjectSettlementPage::canChoose() const
{
    return m_controller && !isBusy() && !m_picking;
}

bool DesktopProjectSettlementPage::permitted() const
{
    return desktopFormPermitted(m_options);
}

DesktopSettlementCapability DesktopProjectSettlementPage::capability() const
{
    return m_controller ? m_controller->capability() : DesktopSettlementCapability();
}

AttachmentListModel *DesktopProjectSettlementPage::evidence(Kind kind) const
{
    return m_evidence.list(evidenceName(kind));
}

bool DesktopProjectSettlementPage::takesEvidence(Kind kind) const
{
    const DesktopSettlementCapability shown = capability();
    switch (kind) {
    case Kind::labor:
        return shown.laborCost == CostMode::manual;
    case Kind::material:
        return shown.materialCost == CostMode::manual;
    case Kind::other:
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

SettlementFigures DesktopProjectSettlementPage::figures() const
{
    SettlementFigureInputs inputs;
    inputs.capability = capability();
    inputs.receivable = settlementAmount(*m_receivable);
    inputs.laborTyped = settlementAmount(*m_labor);
    inputs.materialTyped = settlementAmount(*m_material);
    inputs.otherTyped = settlementAmount(*m_other);
    if (m_controller) {
        inputs.laborService = m_controller->laborCost();
        inputs.materialService = m_controller->materialCost();
        inputs.payment = m_controller->paymentAmount();
        inputs.reimbursement = m_controller->reimbursementAmount();
        inputs.costEntry = m_controller->costEntryAmount();
    }
    if (*m_allocatedRatio) {
        inputs.allocatedRatio = m_allocatedRatio->value().value;
    }
    if (*m_bonusRatio) {
        inputs.bonusRatio = m_bonusRatio->value().value;
    }
    for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
        inputs.bonusLines.append(settlementAmount(line.amount));
    }
    return SettlementFigures::of(inputs);
}

std::optional<QString> DesktopProjectSettlementPage::validate() const
{
    if (!m_controller) {
        return QStringLiteral("页面已关闭");
    }
    if (!*m_project) {
        return QStringLiteral("请选择项目名称");
    }
    if (!m_controller->selectedProjectDetail()) {
        return m_controller->detailError().value_or(QStringLiteral("项目详情尚未加载成功"));
    }
    // A stored settlement without a readable date asks for one rather than taking today's.
    if (!*m_date) {
        return QStringLiteral("请选择结算日期");
    }
    if (std::optional<QString> refused =
            DesktopProjectSettlementController::receivableRefusal(*m_receivable)) {
        return refused;
    }
    for (const QString &cost : {*m_labor, *m_material, *m_other}) {
        if (std::optional<QString> refused = DesktopProjectSettlementController::costRefusal(cost)) {
            return refused;
        }
    }
    const DesktopSettlementCapability shown = capability();
    if (shown.allocatedCost != CostMode::hidden && !*m_allocatedRatio) {
        return m_controller->allocatedRateError().value_or(QStringLiteral("请选择待摊费用比例"));
    }
    const SettlementFigures figured = figures();
    if (shown.performanceBonus && figured.hasProfit() && !*m_bonusRatio) {
        return m_controller->bonusRateError().value_or(QStringLiteral("请选择奖金比例"));
    }
    if (shown.performanceBonus && figured.hasBonus()) {
        const NumberRule::Rule amountRule = DesktopProjectSettlementController::bonusAmountRule();
        for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
            if (!line.user) {
                return QStringLiteral("请选择奖金分配人员");
            }
            if (line.user->deptName.value_or(QString()).trimmed().isEmpty()) {
                return QStringLiteral("奖金分配人员缺少部门信息");
            }
            if (line.user->displayName.trimmed().isEmpty()) {
                return QStringLiteral("奖金分配人员缺少姓名");
            }
            if (const NumberRule::Reading reading = NumberRule::read(line.amount, amountRule);
                !reading.ok()) {
                return reading.message;
            }
        }
        if (std::optional<QString> difference =
                settlementBonusDifference(figured.bonusTotal, figured.allocatedBonusTotal)) {
            return difference;
        }
    }
    return m_evidence.notSavableReason(QStringLiteral("附件大小超过 20MB 限制"));
}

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

AttachmentListModel *DesktopProjectSettlementPage::makeEvidence(Kind kind)
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    QPointer<DesktopProjectSettlementPage> self(this);
    options.refused = [self] { return !self || self->isBusy(); };
    options.failureText = [](std::exception_ptr) { return QStringLiteral("附件上传失败"); };
    QPointer<DesktopProjectSettlementController> controller = m_controller;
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
            const bool usable = m_options.asDialog ? permitted() && !loading && !failure
                                                   : hasStoredRecord() && !(m_options.resubmit &&
                                                                            m_options.resubmit->isBusy());
            return DesktopFormFrameState{loading, failure, busy, usable && !busy};
        },
        [this] { requestReload(); });
    m_binding.show([this] { return m_stored.error(); },
                   [this](const std::optional<QString> &failure) {
                       const QString id = desktopFormBusinessId(m_options);
                       m_frame->setLoadFailure(failure, [this, id] { ignoringFailure(loadStored(id)); });
                   });
}

QWidget *DesktopProjectSettlementPage::buildProjectSection()
{
    const DesktopFormLayout &form = m_layout;
    const auto project = form.picker(stemmed(QStringLiteral("project")), QStringLiteral("项目名称"), true,
                                     QStringLiteral("请选择项目名称"), [this] { openProjectPicker(); });
    m_binding.show(
        [this] {
            const bool loading = m_controller->isLoadingProjects() || m_controller->isLoadingDetail();
            return std::tuple(*m_project ? m_project->value().projectName : QString(), loading);
        },
        [control = project.control](const std::tuple<QString, bool> &shown) {
            control->setValue(std::get<0>(shown));
            control->setPlaceholder(std::get<1>(shown) ? QStringLiteral("加载中")
                                                       : QStringLiteral("请选择项目名称"));
            control->setChoiceEnabled(!std::get<1>(shown));
        });
    const auto date = form.datePicker(
        stemmed(QStringLiteral("date")), QStringLiteral("结算日期"), true,
        [this]() -> std::optional<DesktopDatePickerOptions> {
            if (!canChoose()) {
                return std::nullopt;
            }
            DesktopDatePickerOptions options = desktopDatePickerUpTo(QDate::currentDate(), *m_date);
            options.anchor = findChild<DesktopDateInput *>(stemmed(QStringLiteral("date-input")));
            options.helpText = QStringLiteral("选择结算日期");
            return options;
        },
        [this](const QDate &day) { chooseDate(day); });
    m_binding.value(date.control, [this] {
        return *m_date ? m_date->value().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    });
    const auto detail = form.readonly(stemmed(QStringLiteral("project-detail")), QStringLiteral("项目详情"),
                                      false, {}, QStringLiteral("待填写"));
    m_binding.show(
        [this] {
            const bool shown = m_project->has_value() && !m_controller->selectedProjectDetail();
            return std::tuple(shown, m_controller->isLoadingDetail(), m_controller->detailError());
        },
        [detail](const std::tuple<bool, bool, std::optional<QString>> &shown) {
            detail.field->setVisible(std::get<0>(shown));
            detail.control->setValue(std::get<1>(shown) ? QStringLiteral("加载中")
                                                        : QStringLiteral("待加载"));
            detail.field->setError(std::get<2>(shown).value_or(QString()));
            detail.field->setTip(std::get<2>(shown) ? QString() : QStringLiteral("正在加载项目详情"));
        });
    QList<QWidget *> fields{project.field, date.field, detail.field};
    using Read = QString (*)(const DesktopSettlementProjectDetail &);
    const QList<std::tuple<QString, QString, Read>> snapshots = {
        {QStringLiteral("client"), QStringLiteral("客户名称"),
         [](const DesktopSettlementProjectDetail &d) { return d.clientName; }},
        {QStringLiteral("client-principal"), QStringLiteral("客户负责人"),
         [](const DesktopSettlementProjectDetail &d) { return d.clientPrincipal; }},
        {QStringLiteral("manager"), QStringLiteral("项目负责人"),
         [](const DesktopSettlementProjectDetail &d) { return d.projectManagerName; }}};
    for (const auto &[name, label, read] : snapshots) {
        const auto made = form.readonly(stemmed(name), label, false, {}, QStringLiteral("待填写"));
        m_binding.show(
            [this, read = read] {
                const std::optional<DesktopSettlementProjectDetail> loaded =
                    m_controller->selectedProjectDetail();
                return loaded ? std::optional<QString>(read(*loaded)) : std::nullopt;
            },
            [made](const std::optional<QString> &shown) {
                made.field->setVisible(shown.has_value());
                made.control->setValue(shown.value_or(QString()));
            });
        fields.append(made.field);
    }
    auto *section = form.section(QStringLiteral("项目基础信息"), fields);
    section->setObjectName(stemmed(QStringLiteral("section-project")));
    return section;
}

QList<QWidget *> DesktopProjectSettlementPage::buildCostField(
    const QString &name, const QString &label, const QString &costType, std::optional<TypedField> typed,
    DesktopSettlementCostMode (*modeOf)(const DesktopSettlementCapability &),
    Decimal (DesktopProjectSettlementController::*service)() const)
{
    QList<QWidget *> fields;
    DesktopFormField *typedField = nullptr;
    if (typed) {
        const TypedField field = *typed;
        const auto input = m_layout.text(stemmed(name), label, QStringLiteral("请输入") + label, false,
                                         [this, field](const QString &text) { type(field, text); });
        m_binding.value(input.control, [this, field] { return typedText(field); });
        typedField = input.field;
        fields.append(typedField);
    }
    const auto automatic =
        m_layout.picker(stemmed(name) + QStringLiteral("-automatic"), label, false, QStringLiteral("0.00"),
                        [this, costType] { openCostDetail(costType); });
    m_binding.show(
        [this, service] {
            const bool chosen = m_project->has_value();
            const bool usable = chosen && m_controller->selectedProjectDetail().has_value() &&
                                !m_controller->isLoadingDetail() && !isBusy();
            return std::tuple(chosen ? formatSettlementAmount(((*m_controller).*service)()) : QString(),
                              usable, chosen);
        },
        [automatic](const std::tuple<QString, bool, bool> &shown) {
            automatic.control->setValue(std::get<0>(shown));
            automatic.control->setChoiceEnabled(std::get<1>(shown));
            automatic.field->setTip(std::get<2>(shown) ? QString()
                                                       : QStringLiteral("选择项目后可查看成本明细"));
        });
    fields.append(automatic.field);
    // A typed kind shows its input, an automatic one its figure, a hidden one neither.
    m_binding.show([this, modeOf] { return modeOf(capability()); },
                   [typedField, automatic](CostMode mode) {
                       if (typedField) {
                           typedField->setVisible(mode == CostMode::manual);
                       }
                       automatic.field->setVisible(mode == CostMode::automatic);
                   });
    return fields;
}

QWidget *DesktopProjectSettlementPage::buildSettlementSection()
{
    const DesktopFormLayout &form = m_layout;
    const auto receivable = form.text(stemmed(QStringLiteral("receivable")), QStringLiteral("最终应收"),
                                      QStringLiteral("请输入最终应收金额"), true,
                                      [this](const QString &text) { type(TypedField::receivable, text); });
    m_binding.value(receivable.control, [this] { return *m_receivable; });
    const auto capitals = form.readonly(stemmed(QStringLiteral("capitals")), QStringLiteral("结算金额大写"),
                                        false, {}, QStringLiteral("待填写"));
    m_binding.value(capitals.control,
                    [this] { return settlementAmountInCapitals(settlementAmount(*m_receivable)); });

    const auto allocated = form.picker(stemmed(QStringLiteral("allocated")), QStringLiteral("待摊费用"), true,
                                       QStringLiteral("请选择比例"), [this] { openAllocatedRatios(); });
    m_binding.show(
        [this] {
            const std::optional<DesktopSettlementRatio> &chosen = *m_allocatedRatio;
            const QString shown = chosen ? settlementRatioLabel(chosen->name, chosen->value) +
                                               QStringLiteral(" · ") +
                                               formatSettlementAmount(figures().allocatedCost)
                                         : QString();
            return std::tuple(capability().allocatedCost != CostMode::hidden, shown,
                              m_controller->isLoadingAllocatedRates(),
                              chosen ? std::nullopt : m_controller->allocatedRateError());
        },
        [allocated](const std::tuple<bool, QString, bool, std::optional<QString>> &shown) {
            allocated.field->setVisible(std::get<0>(shown));
            allocated.control->setValue(std::get<1>(shown));
            allocated.control->setPlaceholder(std::get<2>(shown) ? QStringLiteral("加载中")
                                                                 : QStringLiteral("请选择比例"));
            allocated.control->setChoiceEnabled(!std::get<2>(shown));
            allocated.field->setTip(std::get<3>(shown).value_or(QString()));
        });

    using Controller = DesktopProjectSettlementController;
    QList<QWidget *> fields{receivable.field, capitals.field, allocated.field};
    fields.append(buildCostField(
        QStringLiteral("labor"), QStringLiteral("人工成本"), QStringLiteral("labor"), TypedField::labor,
        [](const DesktopSettlementCapability &shown) { return shown.laborCost; }, &Controller::laborCost));
    fields.append(buildCostField(
        QStringLiteral("material"), QStringLiteral("材料成本"), QStringLiteral("material"),
        TypedField::material, [](const DesktopSettlementCapability &shown) { return shown.materialCost; },
        &Controller::materialCost));
    // The service's kinds are never typed.
    fields.append(buildCostField(
        QStringLiteral("payment"), QStringLiteral("付款金额"), QStringLiteral("payment"), std::nullopt,
        [](const DesktopSettlementCapability &shown) { return shown.paymentAmount; },
        &Controller::paymentAmount));
    fields.append(buildCostField(
        QStringLiteral("reimbursement"), QStringLiteral("报销金额"), QStringLiteral("reimbursement"),
        std::nullopt, [](const DesktopSettlementCapability &shown) { return shown.reimbursementAmount; },
        &Controller::reimbursementAmount));
    fields.append(buildCostField(
        QStringLiteral("cost-entry"), QStringLiteral("成本预览"), QStringLiteral("cost_entry"), std::nullopt,
        [](const DesktopSettlementCapability &shown) { return shown.costEntryAmount; },
        &Controller::costEntryAmount));
    const auto other = form.text(stemmed(QStringLiteral("other")), QStringLiteral("其他费用"),
                                 QStringLiteral("请输入其他费用"), false,
                                 [this](const QString &text) { type(TypedField::other, text); });
    m_binding.value(other.control, [this] { return *m_other; });
    m_binding.show([this] { return capability().otherCost == CostMode::manual; },
                   [field = other.field](bool shown) { field->setVisible(shown); });
    const auto total =
        form.readonly(stemmed(QStringLiteral("total-cost")), QStringLiteral("总成本预览"), false);
    m_binding.value(total.control, [this] { return formatSettlementAmount(figures().totalCost, true); });
    fields.append({other.field, total.field});
    auto *section = form.section(QStringLiteral("结算与成本信息"), fields);
    section->setObjectName(stemmed(QStringLiteral("section-settlement")));
    return section;
}

DesktopProjectSettlementPage::BonusCells DesktopProjectSettlementPage::makeBonusCells(int key)
{
    const QString suffix = QString::number(key);
    BonusCells cells;
    cells.user = new DesktopSelectInput(QStringLiteral("选择人员"));
    cells.user->setObjectName(stemmed(QStringLiteral("bonus-user-")) + suffix);
    cells.user->setOnTap([this, key] { openBonusUsers(m_bonusRows.indexOf(key)); });
    m_binding.show(
        cells.user,
        [this, key] {
            const std::optional<DesktopSettlementUser> user = m_bonusRows.valuesOf(key).user;
            return std::tuple(user ? userLabel(*user) : QString(), m_controller->isLoadingUsers());
        },
        [cell = cells.user](const std::tuple<QString, bool> &shown) {
            cell->setValue(std::get<0>(shown));
            cell->setPlaceholder(std::get<1>(shown) ? QStringLiteral("加载人员中")
                                                    : QStringLiteral("选择人员"));
            cell->setChoiceEnabled(!std::get<1>(shown));
        });
    cells.amount = desktopFormTextInput(
        stemmed(QStringLiteral("bonus-amount-")) + suffix, QStringLiteral("金额"),
        [this, key](const QString &text) { typeBonusAmount(m_bonusRows.indexOf(key), text); });
    m_binding.value(cells.amount, [this, key] { return m_bonusRows.valuesOf(key).amount; });
    return cells;
}

QWidget *DesktopProjectSettlementPage::buildBonusSection()
{
    DesktopFormLineItemsOptions options;
    options.tableName = stemmed(QStringLiteral("bonus-items"));
    options.addName = stemmed(QStringLiteral("bonus-add"));
    options.addLabel = QStringLiteral("新增奖金分配项");
    options.removeName = stemmed(QStringLiteral("bonus-remove-"));
    options.removeLabel = QStringLiteral("移除");
    options.emptyText = QStringLiteral("暂无分配项");
    options.addBelow = true;
    options.total =
        DesktopFormLineItemsTotal{stemmed(QStringLiteral("bonus-total-line")), true, QFont::DemiBold};
    options.columns = {
        {QStringLiteral("人员"), 260}, {QStringLiteral("金额"), 160}, {QStringLiteral("操作"), 90}};
    m_bonusItems = std::make_unique<DesktopFormLineItems<BonusCells>>(
        std::move(options), [this](int key) { return makeBonusCells(key); },
        [](const BonusCells &cells) {
            return QList<QWidget *>{cells.user, cells.amount};
        },
        [this] { addBonusLine(); }, [this](int key) { removeBonusLine(m_bonusRows.indexOf(key)); });
    m_binding.show([this] { return std::pair(m_bonusRows.keys(), !isBusy()); },
                   [this](const std::pair<QList<int>, bool> &shown) {
                       m_bonusItems->show(shown.first, shown.second, {}, [](int, BonusCells &) {});
                   });
    m_binding.show([this] { return std::pair(figures().hasBonus(), isBusy()); },
                   [this](const std::pair<bool, bool> &shown) {
                       m_bonusItems->setAddEnabled(shown.first && !shown.second);
                   });
    m_binding.show(
        [this] {
            return QStringLiteral("分配合计：") + formatSettlementAmount(figures().allocatedBonusTotal, true);
        },
        [this](const QString &text) { m_bonusItems->setTotal(text); });
    auto *section = m_layout.section(QStringLiteral("奖金分配"), {m_bonusItems->widget()},
                                     QStringLiteral("当前奖金为 0，无需分配。"));
    section->setObjectName(stemmed(QStringLiteral("section-bonus")));
    if (auto *description =
            section->findChild<QLabel *>(QStringLiteral("desktop-form-section-description"))) {
        m_binding.value(description, [this] {
            return figures().hasBonus() ? QStringLiteral("分配合计必须与奖金总额一致。")
                                        : QStringLiteral("当前奖金为 0，无需分配。");
        });
    }
    m_binding.show([this] { return capability().performanceBonus; },
                   [section](bool shown) { section->setVisible(shown); });
    return section;
}

QWidget *DesktopProjectSettlementPage::buildPreviewSection()
{
    const DesktopFormLayout &form = m_layout;
    const auto profit = form.readonly(stemmed(QStringLiteral("profit")), QStringLiteral("利润预测"), false,
                                      {}, QStringLiteral("待填写"));
    m_binding.show(
        [this] {
            const Decimal value = figures().profit;
            return std::pair(value.isNegative(), formatSettlementAmount(value, true));
        },
        [profit](const std::pair<bool, QString> &shown) {
            profit.field->setLabel(shown.first ? QStringLiteral("亏损预测") : QStringLiteral("利润预测"));
            profit.control->setValue(shown.second);
        });
    const auto rate = form.readonly(stemmed(QStringLiteral("profit-rate")), QStringLiteral("利润率"), false,
                                    {}, QStringLiteral("待填写"));
    m_binding.value(rate.control, [this] { return settlementProfitRateText(figures().profitPercent); });
    const auto bonusRatio =
        form.picker(stemmed(QStringLiteral("bonus-ratio")), QStringLiteral("奖金比例"), false,
                    QStringLiteral("请选择奖金比例"), [this] { openBonusRatios(); });
    m_binding.show(
        [this] {
            const bool profitable = figures().hasProfit();
            const bool loading = m_controller->isLoadingBonusRates();
            const std::optional<DesktopSettlementRatio> &chosen = *m_bonusRatio;
            const QString tip = profitable ? m_controller->bonusRateError().value_or(QString())
                                           : QStringLiteral("利润大于 0 后可选择");
            return std::tuple(capability().performanceBonus,
                              chosen ? settlementRatioLabel(chosen->name, chosen->value) : QString(), loading,
                              profitable && !loading && !isBusy(), profitable, tip);
        },
        [bonusRatio](const std::tuple<bool, QString, bool, bool, bool, QString> &shown) {
            bonusRatio.field->setVisible(std::get<0>(shown));
            bonusRatio.control->setValue(std::get<1>(shown));
            bonusRatio.control->setPlaceholder(std::get<2>(shown) ? QStringLiteral("加载中")
                                                                  : QStringLiteral("请选择奖金比例"));
            bonusRatio.control->setChoiceEnabled(std::get<3>(shown));
            bonusRatio.field->setRequired(std::get<4>(shown));
            bonusRatio.field->setTip(std::get<5>(shown));
        });
    const auto bonusTotal = form.readonly(stemmed(QStringLiteral("bonus-total")), QStringLiteral("奖金总额"),
                                          false, {}, QStringLiteral("待填写"));
    m_binding.show(
        [this] {
            return std::pair(capability().performanceBonus,
                             formatSettlementAmount(figures().bonusTotal, true));
        },
        [bonusTotal](const std::pair<bool, QString> &shown) {
            bonusTotal.field->setVisible(shown.first);
            bonusTotal.control->setValue(shown.second);
        });
    auto *section = form.section(QStringLiteral("结算预览"),
                                 {profit.field, rate.field, bonusRatio.field, bonusTotal.field});
    section->setObjectName(stemmed(QStringLiteral("section-preview")));
    return section;
}

QWidget *DesktopProjectSettlementPage::buildEvidenceSection()
{
    QList<QWidget *> fields;
    for (const Kind kind : evidenceKinds) {
        const auto made = m_layout.attachments(
            stemmed(QStringLiteral("evidence-")) + evidenceName(kind), evidenceLabel(kind), false,
            evidence(kind), [this, kind] { browseEvidence(kind); }, evidenceTip);
        m_binding.show(
            [this, kind] {
                // Files may be removed and more picked while a kind's upload runs: they queue behind it.
                return std::pair(takesEvidence(kind), !isBusy());
            },
            [made](const std::pair<bool, bool> &shown) {
                made.field->setVisible(shown.first);
                made.control->setQueueEnabled(shown.second);
            });
        fields.append(made.field);
    }
    auto *section = m_layout.section(QStringLiteral("成本依据附件"), fields);
    section->setObjectName(stemmed(QStringLiteral("section-evidence")));
    m_binding.show([this] { return hasEvidenceSection(); },
                   [section](bool shown) { section->setVisible(shown); });
    return section;
}

QWidget *DesktopProjectSettlementPage::buildRemarkSection()
{
    const auto remark = m_layout.text(
        stemmed(QStringLiteral("remark")), QStringLiteral("备注"), QStringLiteral("请输入结算相关备注说明"),
        false, [this](const QString &text) { type(TypedField::remark, text); }, 4, true);
    m_binding.value(remark.control, [this] { return *m_remark; });
    auto *section = m_layout.section(QStringLiteral("备注信息"), {remark.field});
    section->setObjectName(stemmed(QStringLiteral("section-remark")));
    return section;
}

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
    if (!shown.performanceBonus) {
        m_bonusRatio.load(std::nullopt);
        clearBonusLines();
    }
    m_binding.update();
}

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
        return;
    }
    if (!m_binding.isWriting()) {
        dropBonusLinesWithoutBonus();
    }
}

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
    std::function<QCoro::Task<DesktopSettlementEditData>()> fetch = [controller, id] {
        return fetchStored(controller, id);
    };
    QCoro::Task<bool> loading = loadDesktopFormRecord(QPointer<QObject>(this), m_stored, std::move(fetch));
    m_binding.update();
    const bool kept = co_await std::move(loading);
    if (!self) {
        co_return;
    }
    if (kept && m_stored.value()) {
        fill(*m_stored.value());
    }
    m_binding.update();
}

void DesktopProjectSettlementPage::fill(const DesktopSettlementEditData &data)
{
    const auto moneyText = [](const std::optional<Decimal> &amount) {
        return amount.value_or(Decimal()).toFixed2();
    };
    m_project.load(data.project);
    m_date.load(data.settlementDate);
    m_receivable.load(data.finalReceivableAmount.toFixed2());
    m_labor.load(moneyText(data.laborCost));
    m_material.load(moneyText(data.materialCost));
    m_other.load(moneyText(data.otherCost));
    m_remark.load(data.remark.value_or(QString()));
    m_bonusRatio.load(settlementRatioForValue(m_controller->bonusRates(), data.bonusRate));
    std::optional<Decimal> allocatedShare;
    if (data.finalReceivableAmount > Decimal()) {
        allocatedShare = data.allocatedCost.value_or(Decimal()).divide(data.finalReceivableAmount, 12);
    }
    m_allocatedRatio.load(settlementRatioForValue(m_controller->allocatedRates(), allocatedShare));
    evidence(Kind::labor)->setRows(data.laborAttachments);
    evidence(Kind::material)->setRows(data.materialAttachments);
    evidence(Kind::other)->setRows(data.otherAttachments);
    QList<DesktopSettlementBonusLine> lines;
    for (const DesktopSettlementBonusItem &item : data.bonusItems) {
        lines.append(
            {item.amount.toFixed2(),
             DesktopSettlementUser{item.userId, item.userName, item.deptId,
                                   item.deptName.isEmpty() ? std::nullopt : std::optional(item.deptName)}});
    }
    m_bonusRows.load(lines);
}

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
    if (self && chosen) {
        chooseProject(*chosen);
    }
}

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

QCoro::Task<void> DesktopProjectSettlementPage::pickRatio(bool bonus)
{
    QPointer<DesktopProjectSettlementPage> self(this);
    QPointer<DesktopProjectSettlementController> controller = m_controller;
    if (!canChoose()) {
        co_return;
    }
    const DesktopSettlementCapability shown = capability();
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
    showSettlementCostDetail(this, labels.value(costType, costType), m_controller->loadCostDetail(costType));
}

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

QCoro::Task<bool> DesktopProjectSettlementPage::confirmSubmission()
{
    const SettlementFigures figured = figures();
    const bool bonus = capability().performanceBonus;
    const QString projectName = *m_project ? m_project->value().projectName : QString();
    DesktopConfirmation question;
    question.name = stemmed(QStringLiteral("confirm"));
    question.title = QStringLiteral("确认提交");
    question.confirmLabel = QStringLiteral("确认提交");
    question.width = 480;
    question.content = [figured, bonus, projectName] {
        auto *rows = new QWidget;
        rows->setObjectName(stemmed(QStringLiteral("confirm-rows")));
        auto *layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addWidget(
            confirmationRow(QStringLiteral("项目名称"), projectName, QStringLiteral("project")));
        layout->addWidget(confirmationRow(QStringLiteral("最终应收"),
                                          formatSettlementAmount(figured.receivable, true),
                                          QStringLiteral("receivable")));
        layout->addWidget(confirmationRow(QStringLiteral("总成本"),
                                          formatSettlementAmount(figured.totalCost, true),
                                          QStringLiteral("total-cost")));
        layout->addWidget(confirmationRow(
            QStringLiteral("利润"), formatSettlementAmount(figured.profit, true), QStringLiteral("profit")));
        if (bonus) {
            layout->addWidget(confirmationRow(QStringLiteral("奖金总额"),
                                              formatSettlementAmount(figured.bonusTotal, true),
                                              QStringLiteral("bonus-total")));
        }
        return rows;
    };
    co_return co_await askDesktopConfirmation(this, std::move(question));
}

void DesktopProjectSettlementPage::requestSubmit()
{
    DesktopFormSubmit submit = desktopFormSubmitOf(this, m_frame, m_binding, m_options, subject);
    submit.ready = [this] {
        return m_controller && !isBusy() && !m_controller->isInitializing() &&
               !m_controller->initializationError() && hasStoredRecord();
    };
    submit.refusal = [this]() -> std::optional<QString> {
        if (std::optional<QString> refused = desktopFormRightRefusal(permitted(), mode(), subject)) {
            return refused;
        }
        return validate();
    };
    submit.confirm = [this] { return confirmSubmission(); };
    submit.save = [this, current = submit.mode] {
        const SettlementFigures figured = figures();
        QList<DesktopSettlementBonusItem> items;
        if (figured.hasBonus()) {
            for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
                const Decimal amount = settlementAmount(line.amount);
                if (line.user && amount > Decimal()) {
                    items.append({std::nullopt, line.user->deptId, line.user->deptName.value_or(QString()),
                                  line.user->userId, line.user->displayName, amount});
                }
            }
        }
        const QString remark = m_remark->trimmed();
        const DesktopSettlementSubmitDraft draft = m_controller->buildSubmitDraft(
            items, *m_bonusRatio ? std::optional(m_bonusRatio->value().value) : std::nullopt,
            m_project->value().projectId, remark.isEmpty() ? std::nullopt : std::optional(remark), *m_date,
            figured.allocatedCost, figured.bonusTotal, figured.receivable, figured.displayLaborCost,
            figured.displayMaterialCost, figured.manualOtherCost);
        // What a resubmission records as sent: the payload with its files, and each kind's ids.
        const auto joined = [this](Kind kind) {
            const QStringList kept = m_evidence.ossIds(evidenceName(kind));
            return kept.isEmpty() ? std::nullopt : std::optional(kept.join(QLatin1Char(',')));
        };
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

void DesktopProjectSettlementPage::requestReload()
{
    if (!m_controller || isBusy()) {
        return;
    }
    m_frame->setNotices(std::nullopt, std::nullopt);
    ignoringFailure(load(true));
}

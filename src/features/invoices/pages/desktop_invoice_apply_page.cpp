#include "features/invoices/pages/desktop_invoice_apply_page.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "features/invoices/pages/invoice_project_select.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using invoiceform::DesktopInvoiceApplyEditData;
using invoiceform::DesktopInvoiceApplyFormValues;
using invoiceform::DesktopInvoiceDraft;
using invoiceform::DesktopInvoiceProjectRelation;
using invoiceform::DesktopInvoiceSubmitResult;
using Option = DesktopInvoiceApplyPage::Option;
using Profile = DesktopInvoiceApplyPage::Profile;
using Issuer = DesktopInvoiceApplyPage::Issuer;
using Item = DesktopInvoiceApplyPage::Item;
using Project = DesktopInvoiceApplyPage::Project;

namespace {

// Puts the chosen entry in the slot; true when it names another entry than the one held.
template <typename Choice>
bool replaceChoice(std::optional<Choice> &slot, const Choice &chosen, QString Choice::*key)
{
    const bool differs = !slot || (*slot).*key != chosen.*key;
    slot = chosen;
    return differs;
}

const QString projectType = QStringLiteral("project");
const QString specialInvoice = QStringLiteral("special");
const QString emptyCell = QStringLiteral("—");
const QString noValue = QStringLiteral("暂无");

// A whole amount of at most two decimals.
const QRegularExpression &amountPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}$"));
    return pattern;
}

QString optionLabel(const Option &option)
{
    return option.label;
}

QString issuerLabel(const Issuer &issuer)
{
    return issuer.name;
}

QString itemLabel(const Item &item)
{
    return item.name;
}

QString profileLabel(const Profile &profile)
{
    return profile.displayLabel();
}

// The text, empty when there is none.
QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString cellText(const std::optional<Project> &project, std::optional<QString> Project::*field)
{
    if (!project) {
        return emptyCell;
    }
    const std::optional<QString> &value = (*project).*field;
    return value && !value->isEmpty() ? *value : emptyCell;
}

// The section's control spans the grid.
QWidget *fullWidth(QWidget *widget)
{
    widget->setProperty("desktopFormFullWidth", true);
    return widget;
}

} // namespace

DesktopInvoiceApplyPage::DesktopInvoiceApplyPage(DesktopInvoiceApplyPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-invoice-apply-page"));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    m_rows = {emptyRow()};
    build();
    connect(m_controller, &ChangeNotifier::changed, this, [this] {
        if (m_defaultsPending && m_controller && !m_controller->isLoading()) {
            m_defaultsPending = false;
            applyDefaults();
        }
        refresh();
    });
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this, &DesktopInvoiceApplyPage::refresh);
    }
    refresh();
    ignoringFailure(load());
}

DesktopInvoiceApplyPage::~DesktopInvoiceApplyPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopInvoiceApplyPage::Mode DesktopInvoiceApplyPage::mode() const
{
    return desktopFormMode(m_options);
}

bool DesktopInvoiceApplyPage::isWriting() const
{
    return (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

bool DesktopInvoiceApplyPage::isProjectType() const
{
    return m_applyType && m_applyType->value == projectType;
}

bool DesktopInvoiceApplyPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

InvoiceProjectSelect *DesktopInvoiceApplyPage::projectSelect(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return nullptr;
    }
    const RowCells *cells = m_projectItems->cellsAt(m_rows.at(row).key);
    return cells ? cells->picker : nullptr;
}

QString DesktopInvoiceApplyPage::amountSummary(const QString &amount)
{
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value ? value->stripTrailingZeros().toString() : QStringLiteral("0");
}

QString DesktopInvoiceApplyPage::receivableSummary(const QList<RelationRow> &rows)
{
    Decimal sum;
    for (const RelationRow &row : rows) {
        if (!row.project || !row.project->finalReceivableAmount) {
            continue;
        }
        if (const std::optional<Decimal> amount =
                Decimal::parse(row.project->finalReceivableAmount->trimmed())) {
            sum += *amount;
        }
    }
    return sum.stripTrailingZeros().toString();
}

QString DesktopInvoiceApplyPage::amountPrefix(const QString &text)
{
    return desktopAmountPrefix(text);
}

std::optional<Option> DesktopInvoiceApplyPage::optionOf(const QList<Option> &options, const QString &code)
{
    for (const Option &option : options) {
        if (option.value == code) {
            return option;
        }
    }
    if (code.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return Option{code, code};
}

DesktopInvoiceApplyPage::RelationRow DesktopInvoiceApplyPage::emptyRow()
{
    RelationRow row;
    row.key = ++m_nextRowKey;
    return row;
}

int DesktopInvoiceApplyPage::rowIndexOfKey(int key) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).key == key) {
            return index;
        }
    }
    return -1;
}

QWidget *DesktopInvoiceApplyPage::buildItemsTable()
{
    m_itemSelect = desktopOptionSelect<Item>(
        QStringLiteral("invoice-item-select"), &itemLabel, QStringLiteral("请选择开票项目"),
        [this](const Item &item) { chooseInvoiceItem(item); }, true);
    m_amountInput = desktopAmountInput(QStringLiteral("invoice-amount"), QStringLiteral("请输入金额"),
                                       [this](const QString &text) {
                                           m_amount = text;
                                           refresh();
                                       });
    m_categorySelect = desktopOptionSelect<Option>(
        QStringLiteral("invoice-category"), &optionLabel, QStringLiteral("请选择"),
        [this](const Option &option) { chooseInvoiceType(option); });
    m_stageSelect = desktopOptionSelect<Option>(QStringLiteral("invoice-stage"), &optionLabel,
                                                QStringLiteral("请选择开票阶段"),
                                                [this](const Option &option) { chooseInvoiceStage(option); });
    m_taxRateSelect = desktopOptionSelect<Option>(QStringLiteral("invoice-tax-rate"), &optionLabel,
                                                  QStringLiteral("请选择"),
                                                  [this](const Option &option) { chooseTaxRate(option); });
    m_taxRateSelect->setOnClear([this] { clearTaxRate(); });
    m_lineRemarkInput =
        desktopFormTextInput(QStringLiteral("invoice-item-remark"), QStringLiteral("请输入备注"),
                             [this](const QString &text) { m_lineRemark = text; });

    auto *table = new DesktopEditableTable;
    table->setObjectName(QStringLiteral("invoice-items"));
    table->setColumns({{QStringLiteral("开票项目"), 180},
                       {QStringLiteral("开票金额"), 180},
                       {QStringLiteral("开票类别"), 120},
                       // Wide enough for its whole placeholder "请选择开票阶段" in the dialog.
                       {QStringLiteral("开票阶段"), 150},
                       {QStringLiteral("税点"), 110},
                       {QStringLiteral("备注"), 160}});
    table->setRows({{QStringLiteral("invoice-item"),
                     {m_itemSelect, m_amountInput, m_categorySelect, m_stageSelect, m_taxRateSelect,
                      m_lineRemarkInput}}});
    return fullWidth(table);
}

QWidget *DesktopInvoiceApplyPage::buildProjectsSection()
{
    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("invoice-projects");
    options.addName = QStringLiteral("invoice-project-add");
    options.addLabel = QStringLiteral("新增项目");
    options.removeName = QStringLiteral("project-remove-");
    options.columns = {{QStringLiteral("项目名称"), 180},   {QStringLiteral("客户名称"), 160},
                       {QStringLiteral("客户负责人"), 130}, {QStringLiteral("项目负责人"), 130},
                       {QStringLiteral("发票类别"), 150},   {QStringLiteral("项目应收金额"), 130},
                       {QStringLiteral("操作"), 120}};
    m_projectItems = std::make_unique<DesktopFormLineItems<RowCells>>(
        std::move(options), [this](int key) { return makeRowCells(key); },
        [](const RowCells &cells) {
            return QList<QWidget *>{cells.picker,         cells.clientName, cells.clientPrincipal,
                                    cells.projectManager, cells.category,   cells.receivable};
        },
        [this] { addRow(); },
        [this](int key) {
            if (const int index = rowIndexOfKey(key); index >= 0) {
                removeRow(index);
            }
        });
    return m_projectItems->widget();
}

QWidget *DesktopInvoiceApplyPage::buildForm()
{
    const bool dialog = m_options.asDialog;
    const DesktopFormLayout &form = m_layout;
    const auto typeField = form.optionSelect<Option>(
        QStringLiteral("invoice-apply-type"), QStringLiteral("类型"), true, &optionLabel,
        QStringLiteral("请选择类型"), [this](const Option &option) { chooseApplyType(option); });
    m_typeSelect = typeField.control;
    const auto profileField = form.optionSelect<Profile>(
        QStringLiteral("invoice-profile"), QStringLiteral("开票抬头"), true, &profileLabel,
        QStringLiteral("请选择开票抬头"), [this](const Profile &profile) { chooseProfile(profile); }, true);
    m_profileSelect = profileField.control;
    const auto issuerField = form.optionSelect<Issuer>(
        QStringLiteral("invoice-issuer"), QStringLiteral("开票主体"), true, &issuerLabel,
        QStringLiteral("请选择开票主体"), [this](const Issuer &issuer) { chooseIssuer(issuer); });
    m_issuerSelect = issuerField.control;
    const auto taxNo =
        form.readonly(QStringLiteral("invoice-tax-no"), QStringLiteral("税号"), false, {}, noValue);
    const auto bankName =
        form.readonly(QStringLiteral("invoice-bank-name"), QStringLiteral("开户行"), false, {}, noValue);
    const auto bankAccount =
        form.readonly(QStringLiteral("invoice-bank-account"), QStringLiteral("银行账号"), false, {}, noValue);
    m_taxNo = taxNo.control;
    m_bankName = bankName.control;
    m_bankAccount = bankAccount.control;
    auto *basics =
        form.section(QStringLiteral("批次基础信息"), {typeField.field, profileField.field, issuerField.field,
                                                      taxNo.field, bankName.field, bankAccount.field});
    basics->setObjectName(QStringLiteral("invoice-section-basics"));
    auto *items = form.section(QStringLiteral("开票类目"), {buildItemsTable()});
    items->setObjectName(QStringLiteral("invoice-section-items"));
    auto *projects = form.section(QStringLiteral("关联项目"), {buildProjectsSection()});
    projects->setObjectName(QStringLiteral("invoice-section-projects"));

    const auto amountSummaryField =
        form.readonly(QStringLiteral("invoice-amount-summary"), QStringLiteral("开票金额"), false);
    const auto receivable =
        form.readonly(QStringLiteral("invoice-receivable-summary"), QStringLiteral("项目应收总金额"), false);
    m_amountSummary = amountSummaryField.control;
    m_receivableSummary = receivable.control;
    m_receivableField = receivable.field;
    m_remarkInput = desktopFormTextInput(
        QStringLiteral("invoice-remark"), QStringLiteral("请输入备注"),
        [this](const QString &text) { m_remark = text; }, 3);
    auto *summary = form.section(QStringLiteral("汇总与备注"),
                                 {amountSummaryField.field, m_receivableField,
                                  form.field(QStringLiteral("备注"), m_remarkInput, false, true)});
    summary->setObjectName(QStringLiteral("invoice-section-summary"));

    // The sections ignore input while a write runs; the notices above them stay readable.
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("invoice-apply-fields"));
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(0);
    const int gap = dialog ? 12 : 0;
    fieldsLayout->addWidget(basics);
    fieldsLayout->addSpacing(gap);
    if (!dialog) {
        fieldsLayout->addWidget(new DesktopFormSectionGap);
    }
    fieldsLayout->addWidget(items);
    m_projectSection = new QWidget(fields);
    m_projectSection->setObjectName(QStringLiteral("invoice-project-section"));
    auto *projectLayout = new QVBoxLayout(m_projectSection);
    projectLayout->setContentsMargins(0, gap, 0, 0);
    projectLayout->setSpacing(0);
    if (!dialog) {
        projectLayout->addWidget(new DesktopFormSectionGap);
    }
    projectLayout->addWidget(projects);
    fieldsLayout->addWidget(m_projectSection);
    fieldsLayout->addSpacing(gap);
    if (!dialog) {
        fieldsLayout->addWidget(new DesktopFormSectionGap);
    }
    fieldsLayout->addWidget(summary);
    return fields;
}

void DesktopInvoiceApplyPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("invoice-apply"));
    // The column the loading and failure view takes the place of.
    spec.names.editor = QStringLiteral("invoice-apply-form");
    spec.noticeGap = 16;
    spec.columnSpacing = 0;
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    spec.form = buildForm();
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增发票申请");
        spec.dialogWidth = 1100;
        spec.confirmFirst = true;
    } else {
        spec.headerTitle = desktopFormModeTexts(mode(), QStringLiteral("发票申请")).title;
        spec.headerSubtitle = mode() == Mode::create ? QStringLiteral("填写开票类型、抬头、类目和关联项目。")
                              : mode() == Mode::edit ? QStringLiteral("修改发票申请信息并保存。")
                                                     : QStringLiteral("修改原发票申请后重新提交审批。");
        spec.submitLabel = mode() == Mode::create ? QStringLiteral("提交申请")
                           : mode() == Mode::edit ? QStringLiteral("保存申请")
                                                  : QStringLiteral("重新提交申请");
        spec.cancelLabel = QStringLiteral("取消");
        spec.maxEditorWidth = 1200;
        m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭发票申请"));
        m_closeButton->setObjectName(QStringLiteral("invoice-apply-close"));
        m_closeButton->setOnPressed(spec.onCancel);
        spec.headerActions = {m_closeButton};
    }
    m_frame = new DesktopFormFrame(std::move(spec), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

void DesktopInvoiceApplyPage::refresh()
{
    if (!m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    const DesktopInvoiceApplyController &controller = *m_controller;
    const bool writing = isWriting();
    const bool loading = controller.isLoading() || m_editLoading;
    const std::optional<QString> optionsError = controller.optionsError();

    m_frame->showState(loading, optionsError, [this] { retryOptions(); });
    m_frame->setLoadFailure(m_editFailure, [this] {
        QMetaObject::invokeMethod(this, &DesktopInvoiceApplyPage::retryEditLoad, Qt::QueuedConnection);
    });
    refreshSelects(writing);

    m_taxNo->setValue(m_profile ? textOf(m_profile->taxNo).trimmed() : QString());
    m_bankName->setValue(m_profile ? textOf(m_profile->bankName).trimmed() : QString());
    m_bankAccount->setValue(m_profile ? textOf(m_profile->bankAccount).trimmed() : QString());
    m_amountSummary->setValue(amountSummary(m_amount));
    const bool projects = isProjectType();
    m_projectSection->setVisible(projects);
    m_receivableField->setVisible(projects);
    m_receivableSummary->setValue(receivableSummary(m_rows));
    refreshRows(writing);

    const bool optionsReady = !controller.isLoading() && !optionsError;
    m_frame->setBusy(writing, optionsReady && (m_options.asDialog || canSave()), writing);
    if (m_closeButton) {
        m_closeButton->setActive(!(m_options.resubmit && m_options.resubmit->isBusy()));
    }
    m_refreshing = false;
}

bool DesktopInvoiceApplyPage::canSave() const
{
    return m_controller && !isWriting() && !m_controller->isLoading() && !m_editLoading && !m_editFailure &&
           (mode() == Mode::create || m_loadedDraft.has_value());
}

void DesktopInvoiceApplyPage::refreshSelects(bool writing)
{
    const DesktopInvoiceApplyController &controller = *m_controller;
    m_typeSelect->setOptions(controller.applyTypes());
    m_typeSelect->setValue(m_applyType);
    m_profileSelect->setOptions(controller.profiles());
    m_profileSelect->setValue(m_profile);
    m_issuerSelect->setOptions(controller.issuers());
    m_issuerSelect->setValue(m_issuer);
    m_itemSelect->setOptions(controller.invoiceItems());
    m_itemSelect->setValue(m_item);
    m_categorySelect->setOptions(controller.invoiceTypes());
    m_categorySelect->setValue(m_invoiceType);
    m_stageSelect->setOptions(controller.invoiceStages());
    m_stageSelect->setValue(m_stage);
    m_taxRateSelect->setOptions(controller.taxRates());
    m_taxRateSelect->setValue(m_taxRate);
    for (DesktopOptionSelectView *select : {static_cast<DesktopOptionSelectView *>(m_typeSelect),
                                            static_cast<DesktopOptionSelectView *>(m_profileSelect),
                                            static_cast<DesktopOptionSelectView *>(m_issuerSelect),
                                            static_cast<DesktopOptionSelectView *>(m_itemSelect),
                                            static_cast<DesktopOptionSelectView *>(m_categorySelect),
                                            static_cast<DesktopOptionSelectView *>(m_stageSelect),
                                            static_cast<DesktopOptionSelectView *>(m_taxRateSelect)}) {
        select->setSelectEnabled(!writing);
    }
}

DesktopInvoiceApplyPage::RowCells DesktopInvoiceApplyPage::makeRowCells(int key)
{
    RowCells cells;
    cells.profileGeneration = m_profileGeneration;
    cells.picker = new InvoiceProjectSelect(
        m_controller, m_profile ? std::optional<QString>(m_profile->profileId) : std::nullopt);
    cells.picker->setObjectName(QStringLiteral("project-select-") + QString::number(key));
    cells.picker->setOnPicked([this, key](const Project &project) { chooseRowProject(key, project); });
    cells.picker->setOnProfileMissing([this] { showProfileMissing(); });
    const auto label = [key](const QString &name) {
        auto *made = new QLabel;
        made->setObjectName(name + QString::number(key));
        made->setTextFormat(Qt::PlainText);
        made->setAlignment(Qt::AlignCenter);
        made->setWordWrap(true);
        made->setFont(DesktopThemeFonts::font(14));
        return made;
    };
    cells.clientName = label(QStringLiteral("project-client-"));
    cells.clientPrincipal = label(QStringLiteral("project-client-principal-"));
    cells.projectManager = label(QStringLiteral("project-manager-"));
    cells.receivable = label(QStringLiteral("project-receivable-"));
    cells.category = new DesktopOptionSelect<Option>(&optionLabel);
    cells.category->setObjectName(QStringLiteral("project-stage-") + QString::number(key));
    cells.category->setHint(QStringLiteral("请选择发票类别"));
    cells.category->setOnChanged([this, key](const Option &option) {
        const int index = rowIndexOfKey(key);
        if (index >= 0) {
            chooseRowCategory(index, option);
        }
    });
    return cells;
}

void DesktopInvoiceApplyPage::refreshRows(bool writing)
{
    QList<int> keys;
    for (const RelationRow &row : std::as_const(m_rows)) {
        keys.append(row.key);
    }
    // A new profile gets new pickers: results never outlive the profile they were searched for.
    const auto stale = [this](const RowCells &cells) {
        return cells.profileGeneration != m_profileGeneration;
    };
    m_projectItems->show(keys, !writing, stale, [this, writing](int key, RowCells &cells) {
        const RelationRow &row = m_rows.at(rowIndexOfKey(key));
        cells.picker->setValue(row.project);
        cells.picker->setPickEnabled(!writing);
        cells.clientName->setText(cellText(row.project, &Project::clientName));
        cells.clientPrincipal->setText(cellText(row.project, &Project::clientPrincipal));
        cells.projectManager->setText(cellText(row.project, &Project::projectManagerName));
        cells.receivable->setText(cellText(row.project, &Project::finalReceivableAmount));
        cells.category->setOptions(m_controller->projectStages(row.project));
        cells.category->setValue(row.invoiceCategory);
        cells.category->setSelectEnabled(!writing);
    });
}

void DesktopInvoiceApplyPage::change(const std::function<bool()> &apply)
{
    if (!m_controller || isWriting()) {
        return;
    }
    if (apply()) {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    refresh();
}

void DesktopInvoiceApplyPage::showProfileMissing()
{
    m_frame->setErrorNotice(profileMissingText);
}

void DesktopInvoiceApplyPage::chooseApplyType(const Option &option)
{
    change([&] {
        if (m_applyType && m_applyType->value == option.value) {
            return false;
        }
        m_applyType = option;
        if (option.value != projectType) {
            m_rows = {emptyRow()};
        }
        return true;
    });
}

void DesktopInvoiceApplyPage::chooseProfile(const Profile &profile)
{
    change([&] {
        if (m_profile && m_profile->profileId == profile.profileId) {
            return false;
        }
        m_profile = profile;
        ++m_profileGeneration;
        for (RelationRow &row : m_rows) {
            row.project.reset();
            row.invoiceCategory.reset();
        }
        return true;
    });
}

void DesktopInvoiceApplyPage::chooseIssuer(const Issuer &issuer)
{
    change([&] { return replaceChoice(m_issuer, issuer, &Issuer::id); });
}

void DesktopInvoiceApplyPage::chooseInvoiceItem(const Item &item)
{
    change([&] { return replaceChoice(m_item, item, &Item::id); });
}

void DesktopInvoiceApplyPage::chooseInvoiceType(const Option &option)
{
    change([&] { return replaceChoice(m_invoiceType, option, &Option::value); });
}

void DesktopInvoiceApplyPage::chooseInvoiceStage(const Option &option)
{
    change([&] { return replaceChoice(m_stage, option, &Option::value); });
}

void DesktopInvoiceApplyPage::chooseTaxRate(const Option &option)
{
    change([&] { return replaceChoice(m_taxRate, option, &Option::value); });
}

void DesktopInvoiceApplyPage::clearTaxRate()
{
    change([&] {
        const bool had = m_taxRate.has_value();
        m_taxRate.reset();
        return had;
    });
}

void DesktopInvoiceApplyPage::chooseRowCategory(int row, const Option &option)
{
    change([&] {
        if (row < 0 || row >= m_rows.size()) {
            return false;
        }
        return replaceChoice(m_rows[row].invoiceCategory, option, &Option::value);
    });
}

void DesktopInvoiceApplyPage::chooseRowProject(int key, const Project &project)
{
    change([&] {
        const int index = rowIndexOfKey(key);
        if (index < 0) {
            return false;
        }
        // The stage, relation id and receipt status belonged to the project the row held before.
        RelationRow replaced;
        replaced.key = key;
        replaced.project = project;
        m_rows[index] = replaced;
        m_frame->setErrorNotice(std::nullopt);
        return true;
    });
}

void DesktopInvoiceApplyPage::addRow()
{
    change([&] {
        m_rows.append(emptyRow());
        return true;
    });
}

void DesktopInvoiceApplyPage::removeRow(int row)
{
    change([&] {
        if (row >= 0 && row < m_rows.size()) {
            m_rows.removeAt(row);
        }
        if (m_rows.isEmpty()) {
            m_rows.append(emptyRow());
        }
        return true;
    });
}

void DesktopInvoiceApplyPage::applyDefaults()
{
    const DesktopInvoiceApplyController &controller = *m_controller;
    if (!m_issuer) {
        const QList<Issuer> issuers = controller.issuers();
        if (issuers.size() == 1) {
            m_issuer = issuers.front();
        }
    }
    if (!m_applyType) {
        const QList<Option> types = controller.applyTypes();
        for (const Option &type : types) {
            if (type.value == projectType) {
                m_applyType = type;
                break;
            }
        }
        if (!m_applyType && !types.isEmpty()) {
            m_applyType = types.front();
        }
    }
    if (!m_invoiceType) {
        const QList<Option> types = controller.invoiceTypes();
        for (const Option &type : types) {
            if (type.value == specialInvoice) {
                m_invoiceType = type;
                break;
            }
        }
        if (!m_invoiceType && !types.isEmpty()) {
            m_invoiceType = types.front();
        }
    }
}

QCoro::Task<void> DesktopInvoiceApplyPage::load()
{
    QPointer<DesktopInvoiceApplyPage> self(this);
    QPointer<DesktopInvoiceApplyController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    try {
        co_await controller->loadOptions(controller->optionsError().has_value());
    } catch (...) {
        // The controller keeps the failure; the page shows it with a retry.
    }
    if (!self || !controller) {
        co_return;
    }
    // Another form's load of the shared controller may still run: the defaults follow its end.
    m_defaultsPending = controller->isLoading() && mode() == Mode::create;
    applyDefaults();
    refresh();
    const QString id = desktopFormBusinessId(m_options);
    if (!id.isEmpty()) {
        co_await loadEditData(id);
        if (!self) {
            co_return;
        }
    }
    m_opened = true;
    refresh();
}

void DesktopInvoiceApplyPage::retryOptions()
{
    ignoringFailure(load());
}

void DesktopInvoiceApplyPage::retryEditLoad()
{
    const QString id = desktopFormBusinessId(m_options);
    if (!id.isEmpty() && !m_editLoading) {
        ignoringFailure(loadEditData(id));
    }
}

QCoro::Task<void> DesktopInvoiceApplyPage::loadEditData(QString id)
{
    QPointer<DesktopInvoiceApplyPage> self(this);
    QPointer<DesktopInvoiceApplyController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    m_editLoading = true;
    m_editFailure.reset();
    refresh();
    std::optional<DesktopInvoiceApplyEditData> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await controller->loadForEdit(id);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (loaded && controller) {
        applyEditData(*loaded);
    } else {
        m_editFailure = failure.value_or(QStringLiteral("页面已关闭"));
    }
    m_editLoading = false;
    refresh();
}

void DesktopInvoiceApplyPage::applyEditData(const DesktopInvoiceApplyEditData &data)
{
    const DesktopInvoiceApplyController &controller = *m_controller;
    const invoiceform::InvoiceApplyRequest &request = data.draft.request;
    const invoiceform::InvoiceItemRequest *line = request.items.isEmpty() ? nullptr : &request.items.front();
    m_loadedDraft = data.draft;

    const QString issuerId = textOf(request.invoiceIssuerId);
    m_issuer = issuerId.isEmpty()
                   ? std::nullopt
                   : std::optional<Issuer>(Issuer{issuerId, textOf(request.invoiceIssuerName)});
    m_stage = optionOf(controller.invoiceStages(), line ? line->invoiceStage : request.invoiceStage);
    m_lineRemark = line ? textOf(line->remark) : QString();
    m_applyType = optionOf(controller.applyTypes(), request.applyType);

    m_profile.reset();
    for (const Profile &profile : controller.profiles()) {
        if (profile.profileId == request.profileId) {
            m_profile = profile;
            break;
        }
    }
    if (!m_profile) {
        // A profile no longer offered keeps what the application stored of it.
        m_profile = Profile{request.profileId, request.invoiceTitle, std::nullopt, request.taxNo,
                            request.bankName,  request.bankAccount,  request.phone};
    }
    ++m_profileGeneration;

    const QString itemId = line ? line->invoiceItemMasterId : QString();
    m_item.reset();
    for (const Item &item : controller.invoiceItems()) {
        if (item.id == itemId) {
            m_item = item;
            break;
        }
    }
    if (!m_item) {
        const QString name = !request.invoiceItem.isEmpty() ? request.invoiceItem
                             : line                         ? line->invoiceItem
                                                            : QString();
        m_item = Item{itemId, name};
    }
    m_amount = !request.invoiceAmount.isEmpty() ? request.invoiceAmount
               : line                           ? line->invoiceAmount
                                                : QString();
    m_invoiceType = optionOf(controller.invoiceTypes(), request.invoiceType);
    m_taxRate = optionOf(controller.taxRates(), request.taxRate);
    m_remark = textOf(request.remark);

    const QList<Option> stages = controller.invoiceStages();
    m_rows.clear();
    for (const invoiceform::ProjectRelationRequest &relation : request.projectRelations) {
        RelationRow row;
        row.key = ++m_nextRowKey;
        for (const Project &project : data.projects) {
            if (project.projectId == relation.projectId) {
                row.project = project;
                break;
            }
        }
        if (!row.project) {
            row.project = Project{relation.projectId,
                                  textOf(relation.projectNo),
                                  relation.projectNameSnapshot.value_or(relation.projectId),
                                  relation.clientNameSnapshot,
                                  relation.clientPrincipalSnapshot,
                                  relation.projectManagerNameSnapshot,
                                  relation.finalReceivableAmount};
        }
        row.invoiceCategory = optionOf(stages, relation.invoiceStatus);
        row.relationId = relation.relationId;
        row.receiptStatus = relation.receiptStatus;
        m_rows.append(row);
    }
    if (m_rows.isEmpty()) {
        m_rows.append(emptyRow());
    }

    // Set as the program: nothing is marked changed.
    m_amountInput->setText(m_amount);
    m_amount = m_amountInput->text();
    m_lineRemarkInput->setText(m_lineRemark);
    m_remarkInput->setText(m_remark);
}

std::optional<QString> DesktopInvoiceApplyPage::firstFailure() const
{
    const QString amount = m_amount.trimmed();
    if (!m_applyType) {
        return QStringLiteral("请选择类型");
    }
    if (!m_profile || m_profile->profileId.isEmpty()) {
        return QStringLiteral("请选择开票抬头");
    }
    if (!m_issuer || m_issuer->id.isEmpty()) {
        return QStringLiteral("请选择开票主体");
    }
    if (!m_item || m_item->id.isEmpty()) {
        return QStringLiteral("请选择开票项目");
    }
    if (amount.isEmpty() || !amountPattern().match(amount).hasMatch()) {
        return QStringLiteral("请填写开票金额");
    }
    const std::optional<Decimal> value = Decimal::parse(amount);
    if (!value || value->signum() <= 0) {
        return DesktopInvoiceApplyController::amountMessage;
    }
    if (!m_stage) {
        return QStringLiteral("请选择开票阶段");
    }
    if (!m_invoiceType) {
        return QStringLiteral("请选择发票类别");
    }
    if (isProjectType()) {
        const bool allProjects =
            !m_rows.isEmpty() && std::all_of(m_rows.cbegin(), m_rows.cend(),
                                             [](const RelationRow &row) { return row.project.has_value(); });
        if (!allProjects) {
            return QStringLiteral("请填写关联项目及发票类别");
        }
        for (const RelationRow &row : m_rows) {
            if (!row.invoiceCategory) {
                return QStringLiteral("请选择关联项目的发票类别");
            }
        }
    }
    return std::nullopt;
}

void DesktopInvoiceApplyPage::requestSubmit()
{
    ignoringFailure(submit());
}

QCoro::Task<void> DesktopInvoiceApplyPage::submit()
{
    QPointer<DesktopInvoiceApplyPage> self(this);
    QPointer<DesktopInvoiceApplyController> controller = m_controller;
    const std::shared_ptr<DesktopFormResubmission> resubmit = m_options.resubmit;
    const Mode current = mode();
    if (!controller || isWriting() || m_editLoading || m_editFailure ||
        (current != Mode::create && !m_loadedDraft)) {
        co_return;
    }
    if (!permitted()) {
        m_frame->setErrorNotice(noRightText);
        co_return;
    }
    if (const std::optional<QString> failure = firstFailure()) {
        m_frame->setErrorNotice(*failure);
        co_return;
    }

    DesktopInvoiceApplyFormValues values;
    values.amount = m_amount;
    values.applyType = *m_applyType;
    values.stageCode = m_stage->value;
    values.invoiceType = *m_invoiceType;
    values.issuer = m_issuer;
    values.invoiceItem = *m_item;
    values.itemRemark = m_lineRemark;
    values.editing = current == Mode::create ? std::nullopt : m_loadedDraft;
    values.profile = *m_profile;
    if (isProjectType()) {
        for (const RelationRow &row : std::as_const(m_rows)) {
            values.relations.append(DesktopInvoiceProjectRelation{*row.project, row.invoiceCategory->value,
                                                                  row.relationId, row.receiptStatus});
        }
    }
    values.remark = m_remark;
    values.taxRate = m_taxRate;
    DesktopInvoiceDraft draft;
    try {
        draft = controller->buildDraft(values);
    } catch (...) {
        m_frame->setErrorNotice(failureFormMessage(std::current_exception()));
        co_return;
    }

    bool success = false;
    std::optional<QString> message;
    if (current == Mode::resubmit) {
        const Json body = draft.request.toJson();
        DesktopFormResubmission::Snapshot snapshot = [body] { return body; };
        DesktopFormResubmission::SaveStep save = [controller, draft] {
            return saveDesktopFormResubmission<DesktopInvoiceApplyController>(controller, draft);
        };
        try {
            success = co_await resubmit->submit(std::move(snapshot), m_options.canSubmit, std::move(save));
            if (!success) {
                message = resubmit->failureMessage();
            }
        } catch (...) {
            message = AppError::messageOf(std::current_exception());
        }
        if (!success && (!message || message->trimmed().isEmpty())) {
            message = QStringLiteral("重新提交失败");
        }
    } else {
        DesktopInvoiceSubmitResult result;
        if (current == Mode::create) {
            result = co_await controller->submit(draft);
        } else {
            result = co_await controller->update(draft);
        }
        success = result.ok;
        message = result.message;
    }
    if (!self) {
        co_return;
    }
    if (success) {
        m_frame->setNotices(std::nullopt, desktopFormModeTexts(current, QStringLiteral("发票申请")).success);
    } else {
        m_frame->setNotices(message.value_or(QString()), std::nullopt);
    }
    refresh();
    if (success) {
        DesktopWorkspaceEditScope::markSaved(this);
        if (m_options.onSubmitted) {
            m_options.onSubmitted();
        }
    }
}

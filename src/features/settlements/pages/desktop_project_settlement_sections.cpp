/*
 * Builds the form's sections as widgets and ties their controls to the page's state. Shown data
 * goes one way: a binding's first function reads the form values, the controller or figures(), and
 * its second puts the result on the control. Input goes the other way, through the page's own
 * entry points such as type(), chooseDate() or openBonusUsers(), so the controls hold no state
 * that counts. The tenant's capability() decides by visibility which costs, bonus parts and
 * evidence show; hidden controls are still built. Controls get their object names through
 * stemmed(), and some code finds them again by those names.
 */
#include "features/settlements/pages/desktop_project_settlement_page.h"

#include "features/settlements/pages/settlement_form_names.h"
#include "features/settlements/settlement_amount_capitals.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_date_input.h"

#include <QtWidgets/QLabel>

// The settlement form's sections: each control shown from what the page and its controller hold.

namespace {

using namespace settlementform;
using CostMode = DesktopSettlementCostMode;
using Kind = DesktopSettlementEvidenceKind;

// Wording only: nothing in these sections checks the count or the size, so the text has to be kept
// in step with the limits the upload applies.
const QString evidenceTip = QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB");

// Joins name and department for a bonus cell. A user 张三 whose deptName is missing or just spaces
// shows as "张三 · 部门待补充", so the separator never ends the label.
QString userLabel(const DesktopSettlementUser &user)
{
    // A missing, an empty and a blank department all become the empty string, which leaves one
    // test for the three cases.
    const QString department = user.deptName.value_or(QString()).trimmed();
    return user.displayName + QStringLiteral(" · ") +
           (department.isEmpty() ? QStringLiteral("部门待补充") : department);
}

// The last kind leaves the switch and takes the final return, so there is a label on every path
// and no default case to hide a kind added later from compiler warnings.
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

} // namespace

// Once a project is chosen, the section moves from the project-detail status line to the three
// customer and manager fields. Both follow selectedProjectDetail(), so the status line goes as the
// fields appear.
QWidget *DesktopProjectSettlementPage::buildProjectSection()
{
    const DesktopFormLayout &form = m_layout;
    const auto project = form.picker(stemmed(QStringLiteral("project")), QStringLiteral("项目名称"), true,
                                     QStringLiteral("请选择项目名称"), [this] { openProjectPicker(); });
    m_binding.show(
        [this] {
            // Reading the project list and reading the chosen project's detail both count as
            // loading. Either one blocks the picker, so no other project is picked from this
            // control while a detail is still under way.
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
            // Checked when the picker asks for its options, not when the form is built, so a save
            // that starts later is taken into account.
            if (!canChoose()) {
                return std::nullopt;
            }
            // Today is read on each request for options. A page left open past midnight therefore
            // works with the new day rather than the day it was built.
            DesktopDatePickerOptions options = desktopDatePickerUpTo(QDate::currentDate(), *m_date);
            // This function is part of the call that creates the date field, so it cannot capture
            // the result and looks the input up by name instead. The name must match the one the
            // layout gives the control; findChild() returns null when there is no match.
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
            // Shown just for a chosen project without its detail. While loading, the tuple is
            // (true, true, no error): the value reads 加载中 with a tip and no error. After a failure
            // it is (true, false, error): the value reads 待加载, the error is set and the tip is
            // cleared.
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
    // Lambdas without captures convert to the plain function pointer Read, so another read-only
    // project field takes one more row with its name, label and getter.
    const QList<std::tuple<QString, QString, Read>> snapshots = {
        {QStringLiteral("client"), QStringLiteral("客户名称"),
         [](const DesktopSettlementProjectDetail &d) { return d.clientName; }},
        {QStringLiteral("client-principal"), QStringLiteral("客户负责人"),
         [](const DesktopSettlementProjectDetail &d) { return d.clientPrincipal; }},
        {QStringLiteral("manager"), QStringLiteral("项目负责人"),
         [](const DesktopSettlementProjectDetail &d) { return d.projectManagerName; }}};
    for (const auto &[name, label, read] : snapshots) {
        const auto made = form.readonly(stemmed(name), label, false, {}, QStringLiteral("待填写"));
        // The getter is copied into a capture of its own: the loop variables are gone when the
        // binding reads again, and a structured binding cannot be captured directly before C++20.
        m_binding.show(
            [this, read = read] {
                const std::optional<DesktopSettlementProjectDetail> loaded =
                    m_controller->selectedProjectDetail();
                // No detail and an empty detail field are kept apart. Without a detail the field
                // is hidden; with a detail whose client name is empty, the field stays visible
                // with an empty value.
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

// Builds both forms of one cost, a typed input if the kind has one and an automatic figure, and
// lets the mode from modeOf choose which is visible. Since both exist from the start, a change of
// the tenant's modes shows or hides fields and rebuilds nothing. The returned list has two widgets
// for a typed kind, otherwise one.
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
    // The figure is a picker rather than a read-only field because tapping it opens the cost
    // detail. The suffix keeps its object name apart from the typed input's, as both live in the
    // same section.
    const auto automatic =
        m_layout.picker(stemmed(name) + QStringLiteral("-automatic"), label, false, QStringLiteral("0.00"),
                        [this, costType] { openCostDetail(costType); });
    m_binding.show(
        [this, service] {
            const bool chosen = m_project->has_value();
            // The figure appears as soon as a project is chosen, but opening its breakdown also
            // needs the loaded detail, no running reload and no running save.
            const bool usable = chosen && m_controller->selectedProjectDetail().has_value() &&
                                !m_controller->isLoadingDetail() && !isBusy();
            // QPointer has no ->* operator, so the controller is dereferenced first and the member
            // function called on the reference. Without a project the text is empty and the
            // service figure is not asked for.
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
                       // Null for the kinds the service supplies, which have no typed input. For
                       // those the manual mode shows neither control.
                       if (typedField) {
                           typedField->setVisible(mode == CostMode::manual);
                       }
                       automatic.field->setVisible(mode == CostMode::automatic);
                   });
    return fields;
}

// Lays out the amount due, its capitals, the allocated cost, the costs from the table below, the
// other cost and the total, in that order. Capitals and total are derived again from the form's
// values at each read and are not stored.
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
            // The label joins the chosen ratio with the amount it comes to, taken from figures(),
            // so the text can change while the same ratio stays chosen.
            const QString shown = chosen ? settlementRatioLabel(chosen->name, chosen->value) +
                                               QStringLiteral(" · ") +
                                               formatSettlementAmount(figures().allocatedCost)
                                         : QString();
            // A failure to load the rates is passed on only while no ratio is chosen. Once there
            // is one, the form can do without the list and the tip is left empty.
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
    // One row of the cost table. The name goes into object names and costType goes to
    // openCostDetail(), so they may differ: the last row uses "cost-entry" for the one and
    // "cost_entry" for the other. Mixing them up would ask for a cost type that openCostDetail()
    // does not list.
    struct CostKind
    {
        QString name;
        QString label;
        QString costType;
        std::optional<TypedField> typed;
        CostMode (*modeOf)(const DesktopSettlementCapability &);
        Decimal (Controller::*service)() const;
    };
    // The service's kinds are never typed.
    const QList<CostKind> costs = {
        {QStringLiteral("labor"), QStringLiteral("人工成本"), QStringLiteral("labor"), TypedField::labor,
         [](const DesktopSettlementCapability &shown) { return shown.laborCost; }, &Controller::laborCost},
        {QStringLiteral("material"), QStringLiteral("材料成本"), QStringLiteral("material"),
         TypedField::material, [](const DesktopSettlementCapability &shown) { return shown.materialCost; },
         &Controller::materialCost},
        {QStringLiteral("payment"), QStringLiteral("付款金额"), QStringLiteral("payment"), std::nullopt,
         [](const DesktopSettlementCapability &shown) { return shown.paymentAmount; },
         &Controller::paymentAmount},
        {QStringLiteral("reimbursement"), QStringLiteral("报销金额"), QStringLiteral("reimbursement"),
         std::nullopt, [](const DesktopSettlementCapability &shown) { return shown.reimbursementAmount; },
         &Controller::reimbursementAmount},
        {QStringLiteral("cost-entry"), QStringLiteral("成本预览"), QStringLiteral("cost_entry"), std::nullopt,
         [](const DesktopSettlementCapability &shown) { return shown.costEntryAmount; },
         &Controller::costEntryAmount}};
    QList<QWidget *> fields{receivable.field, capitals.field, allocated.field};
    // The order of the table is the order on the form. Each call adds one or two widgets to the
    // same flat list, and the section then takes them together.
    for (const CostKind &cost : costs) {
        fields.append(
            buildCostField(cost.name, cost.label, cost.costType, cost.typed, cost.modeOf, cost.service));
    }
    const auto other = form.text(stemmed(QStringLiteral("other")), QStringLiteral("其他费用"),
                                 QStringLiteral("请输入其他费用"), false,
                                 [this](const QString &text) { type(TypedField::other, text); });
    m_binding.value(other.control, [this] { return *m_other; });
    // This cost has no automatic counterpart, so any mode other than manual hides it altogether.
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

// Makes the controls of one bonus line, tied to the row's key and not to its position. Removing a
// line moves the later ones up: with keys 4, 5 and 6, taking out 5 moves 6 from index 2 to index
// 1. The callbacks therefore turn the key into an index at the moment of the event; an index
// captured at creation would reach the wrong line.
DesktopProjectSettlementPage::BonusCells DesktopProjectSettlementPage::makeBonusCells(int key)
{
    // The key also ends the object names, so a control keeps its name when a line above it goes.
    const QString suffix = QString::number(key);
    BonusCells cells;
    cells.user = new DesktopSelectInput(QStringLiteral("选择人员"));
    cells.user->setObjectName(stemmed(QStringLiteral("bonus-user-")) + suffix);
    cells.user->setOnTap([this, key] { openBonusUsers(m_bonusRows.indexOf(key)); });
    // The cell itself is passed as well, unlike in the section-wide bindings: a line can be
    // removed while the page lives on, and both functions deal with that line alone.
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

// Shows the bonus split as a table whose rows follow the keys of m_bonusRows. The table adds and
// removes nothing by itself: its buttons call addBonusLine() and removeBonusLine(), and the
// changed keys come back through the binding.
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
    // Named bonus-total-line because bonus-total is the name of the preview section's field. The
    // two figures differ: this one sums the split, the other is the bonus to be split.
    options.total =
        DesktopFormLineItemsTotal{stemmed(QStringLiteral("bonus-total-line")), true, QFont::DemiBold};
    options.columns = {
        {QStringLiteral("人员"), 260}, {QStringLiteral("金额"), 160}, {QStringLiteral("操作"), 90}};
    // Has to exist before the bindings below, as their functions use m_bonusItems without a null
    // check.
    m_bonusItems = std::make_unique<DesktopFormLineItems<BonusCells>>(
        std::move(options), [this](int key) { return makeBonusCells(key); },
        [](const BonusCells &cells) {
            // The order must match the columns above, person first and then amount. The third
            // column, for actions, gets no cell from this list.
            return QList<QWidget *>{cells.user, cells.amount};
        },
        [this] { addBonusLine(); }, [this](int key) { removeBonusLine(m_bonusRows.indexOf(key)); });
    // Reads the keys and the busy state but no amounts or users, so typing in a line does not
    // change what this binding reads. The cells refresh through their own bindings, which is why
    // the last argument does nothing.
    m_binding.show([this] { return std::pair(m_bonusRows.keys(), !isBusy()); },
                   [this](const std::pair<QList<int>, bool> &shown) {
                       m_bonusItems->show(shown.first, shown.second, {}, [](int, BonusCells &) {});
                   });
    // Adding a line needs a bonus to split and no running save. The page drops existing lines by
    // itself when the bonus goes, in dropBonusLinesWithoutBonus().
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
    // The description label is found by the object name the form kit gives it. If the kit renames
    // it, this block is skipped and the section keeps the fixed text passed above, which describes
    // a bonus of zero.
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

// Shows what the typed values come to: profit or loss, its rate, the bonus ratio and the bonus.
// The ratio is the one control here that the user can change; the rest is read from figures().
QWidget *DesktopProjectSettlementPage::buildPreviewSection()
{
    const DesktopFormLayout &form = m_layout;
    const auto profit = form.readonly(stemmed(QStringLiteral("profit")), QStringLiteral("利润预测"), false,
                                      {}, QStringLiteral("待填写"));
    m_binding.show(
        [this] {
            // Sign and text come from the same value, so label and amount cannot disagree. A
            // profit of -120 gives the label 亏损预测, while zero or more gives 利润预测; the amount is
            // formatted as it is, not made positive.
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
            // Without a profit the ratio is neither required nor selectable, and the tip says why
            // in place of any loading error. With a profit it is required even while the rates
            // load, though it cannot be opened until they have arrived and no save runs. A ratio
            // chosen earlier stays on show in either case.
            const bool profitable = figures().hasProfit();
            const bool loading = m_controller->isLoadingBonusRates();
            const std::optional<DesktopSettlementRatio> &chosen = *m_bonusRatio;
            const QString tip = profitable ? m_controller->bonusRateError().value_or(QString())
                                           : QStringLiteral("利润大于 0 后可选择");
            // The function below reads these six values by position, and three neighbouring ones
            // are bool. Swapping two of those would still compile and would mix up loading,
            // enabled and required.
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
            // Follows the same tenant setting as the ratio field and the bonus section, so the
            // parts of the bonus appear and vanish together.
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

// Builds one attachment field per entry of evidenceKinds, in that order, each over the model that
// evidence(kind) returns. Kinds the tenant takes no files for are built too and then hidden.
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
    // The fields hide one by one above; this also hides the section with its heading when no kind
    // takes files, so that no empty section is left.
    m_binding.show([this] { return hasEvidenceSection(); },
                   [section](bool shown) { section->setVisible(shown); });
    return section;
}

// Has no visibility binding: the remark is offered whatever cost modes the tenant has, and it is
// an optional field.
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

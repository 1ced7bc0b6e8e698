/*
 * Configures the shared base data page for workflow expressions: two text filters, a table of six
 * columns and an edit form with a live preview. The field layout and the column table are built
 * once and shared by all pages, while the controller is bound separately in each page definition.
 * Edits travel as a map of texts: valuesOf turns a form into the map, and formOfValues turns it
 * back for the preview and for the form editor. The same keys therefore have to be used in both
 * conversions and in the layout.
 */
#include "features/workflow_admin/pages/desktop_workflow_spel_page.h"

#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "kit/base_data/desktop_base_data_column_table.h"
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// Shared by the table and the form's preview, so that a blank reads the same in both.
const QString dash = QStringLiteral("—");
const QString idKey = QStringLiteral("id");
const QString componentKey = QStringLiteral("component");
const QString methodKey = QStringLiteral("method");
const QString paramsKey = QStringLiteral("params");
const QString previewKey = QStringLiteral("preview");
const QString statusKey = QStringLiteral("status");
const QString remarkKey = QStringLiteral("remark");

// Trimming serves the test alone: a text of spaces becomes a dash, while " a " is returned with
// its spaces.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? dash : text;
}

QString nameOf(const DesktopWorkflowSpel &spel)
{
    return spel.displayName();
}

// Inverse of valuesOf. A new form field has to be added to both functions and to the layout, or
// its value is lost on the way through the map.
DesktopWorkflowSpelForm formOfValues(const DesktopBaseDataValues &values)
{
    DesktopWorkflowSpelForm form;
    form.id = values.value(idKey);
    form.componentName = values.value(componentKey);
    form.methodName = values.value(methodKey);
    form.methodParams = values.value(paramsKey);
    form.status = values.value(statusKey);
    form.remark = values.value(remarkKey);
    return form;
}

// The id is carried although the layout has no field for it, since formOfValues reads it back. The
// preview is left out because it is computed from the other values.
DesktopBaseDataValues valuesOf(const DesktopWorkflowSpelForm &form)
{
    return {{idKey, form.id},
            {componentKey, form.componentName},
            {methodKey, form.methodName},
            {paramsKey, form.methodParams},
            {statusKey, form.status},
            {remarkKey, form.remark}};
}

// Built on the first call and then kept for the life of the program, so it must not hold anything
// of a single page or controller.
const DesktopBaseDataFieldLayout &spelFieldLayout()
{
    static const DesktopBaseDataFieldLayout layout = [] {
        Field component = Field::typed(componentKey, QStringLiteral("组件名称"));
        component.toolTip = QStringLiteral("注册到Spring容器中的组件名，如：spelRuleComponent");
        Field method = Field::typed(methodKey, QStringLiteral("方法名称"));
        method.toolTip = QStringLiteral("组件中的方法名称，如：selectDeptLeaderById");
        Field params = Field::typed(paramsKey, QStringLiteral("方法参数"));
        params.toolTip =
            QStringLiteral("方法参数，如：deptId，多个使用 ',' 分隔，单参数变量仅支持单个方法参数");
        Field preview = Field::of(Field::Kind::derived, previewKey, QStringLiteral("SPEL表达式"));
        preview.blankLabel = dash;
        // Builds a temporary form from the values it is given and asks that for the expression, so
        // the rule for composing it stays in DesktopWorkflowSpelForm and is not repeated here.
        preview.derive = [](const DesktopBaseDataValues &values) { return formOfValues(values).viewSpel(); };
        Field status = Field::of(Field::Kind::radios, statusKey, QStringLiteral("状态"), true);
        // The option values are the texts "0" and "1", as the form keeps its status as text; the
        // labels come from the same function as the table's status column.
        status.options = {{QStringLiteral("0"), DesktopWorkflowSpel::statusLabel(QStringLiteral("0"))},
                          {QStringLiteral("1"), DesktopWorkflowSpel::statusLabel(QStringLiteral("1"))}};
        status.unknownTip = QStringLiteral("请选择正常或停用状态");
        Field remark = Field::of(Field::Kind::text, remarkKey, QStringLiteral("备注"));
        remark.lines = 3;
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("spel");
        fields.formName = QStringLiteral("desktop-workflow-spel-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::column;
        fields.rowSpacing = 4;
        fields.labelWidth = 96;
        fields.labelsAtTop = true;
        fields.sections = {{QString(), {component, method, params, preview, status, remark}}};
        return fields;
    }();
    return layout;
}

// Derives the state keys from one stem: "Component" gives "draftComponent" for the text being
// typed and "appliedComponent" for the one in force. Two filters must not share a stem, or they
// would share both keys. The placeholder is built from the label, as in "请输入组件名称".
DesktopBaseDataFilterSpec textFilter(const QString &label, const QString &queryKey, const QString &stem,
                                     const QString &focusKey, const QString &elementKey)
{
    DesktopBaseDataFilterSpec filter;
    filter.kind = DesktopBaseDataFilterSpec::Kind::text;
    filter.label = label;
    filter.queryKey = queryKey;
    filter.draftKey = QStringLiteral("draft") + stem;
    filter.appliedKey = QStringLiteral("applied") + stem;
    filter.focusKey = focusKey;
    filter.elementKey = elementKey;
    filter.placeholder = QStringLiteral("请输入") + label;
    return filter;
}

// The expressions' columns; none of them sorts, a blank text shows "-".
const DesktopBaseDataColumnTable<DesktopWorkflowSpel> &spelColumns()
{
    using Row = DesktopWorkflowSpel;
    using Column = DesktopBaseDataColumnOf<Row>;
    // Makes a column for one text member of the row. The member pointer is captured by value
    // because the cell function outlives this call.
    const auto text = [](const QString &key, const QString &title, int flex, QString Row::*member) {
        DesktopBaseDataColumnSpec spec = desktopBaseDataColumn(key, title, false, std::nullopt);
        spec.flex = flex;
        return Column::of(spec, [member](const Row &row) { return orDash(row.*member); });
    };
    DesktopBaseDataColumnSpec status =
        desktopBaseDataColumn(QStringLiteral("status"), QStringLiteral("状态"), false, std::nullopt);
    status.flex = 2;
    // The table is initialised on the first call only; later calls return the same object. The
    // expression has the largest flex, 5 of 19 in total, as it combines the other texts.
    static const DesktopBaseDataColumnTable<Row> table({
        text(QStringLiteral("componentName"), QStringLiteral("组件名称"), 3, &Row::componentName),
        text(QStringLiteral("methodName"), QStringLiteral("方法名称"), 3, &Row::methodName),
        text(QStringLiteral("methodParams"), QStringLiteral("参数名称"), 3, &Row::methodParams),
        text(QStringLiteral("viewSpel"), QStringLiteral("SPEL表达式"), 5, &Row::viewSpel),
        Column::of(status, [](const Row &row) { return DesktopWorkflowSpel::statusLabel(row.status); })
            .tagged([](const QString &) { return DesktopTagTone::Primary; }),
        text(QStringLiteral("remark"), QStringLiteral("备注"), 3, &Row::remark),
    });
    return table;
}

} // namespace

// The field layout is static, so the form may refer to it for as long as it lives. The controller
// is passed weakly, and the text at the end is for a form that cannot be saved.
DesktopBaseDataFieldForm *DesktopWorkflowSpelPage::newForm(QPointer<DesktopWorkflowSpelController> controller)
{
    return desktopBaseDataFieldFormOver(spelFieldLayout(), controller, &valuesOf, &formOfValues, {},
                                        QStringLiteral("当前无法保存，请重新加载表单"));
}

// Runs while the page's base class is still waiting for its arguments, so it may use the inputs
// but nothing of the page itself.
DesktopBaseDataPageDefinition
DesktopWorkflowSpelPage::definitionOf(const DesktopWorkflowSpelPageInputs &inputs)
{
    QPointer<DesktopWorkflowSpelController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.filterToggleFocusKey = QStringLiteral("toggleSearch");
    definition.texts = DesktopBaseDataPageTexts::of(QStringLiteral("流程表达式"));
    definition.texts.formLoading = QStringLiteral("加载表达式表单");
    definition.texts.filterToggleTool = QStringLiteral("显示/隐藏搜索");
    definition.texts.noSaveRight = QStringLiteral("当前没有保存权限");
    definition.filters = {
        textFilter(QStringLiteral("组件名称"), QStringLiteral("componentName"), QStringLiteral("Component"),
                   componentKey, QStringLiteral("spel-filter-component")),
        textFilter(QStringLiteral("方法名"), QStringLiteral("methodName"), QStringLiteral("Method"),
                   methodKey, QStringLiteral("spel-filter-method")),
    };
    // The rows are fetched from the controller on each call and are an empty list once it is gone.
    spelColumns().define(
        definition, [controller] { return controller ? controller->rows() : QList<DesktopWorkflowSpel>(); },
        &DesktopWorkflowSpel::id, &nameOf,
        [](const DesktopWorkflowSpel &spel) {
            // An expression without a display name is called "流程表达式" here, so this text is not
            // left blank as it can be with nameOf.
            return nameOf(spel).isEmpty() ? QStringLiteral("流程表达式") : nameOf(spel);
        });
    definition.minimumTableWidth = 1200;
    // Each call creates a new editor, so two openings of the form do not share typed values.
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * { return newForm(controller); };
    definition.formWidth = 550;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.selection = DesktopBaseDataSelection::pageMultiWithSelectAll;
    // Together with the next setting this leaves the page without a detail view, neither by a
    // click on a row nor by a row action.
    definition.rowClickOpensDetail = false;
    definition.rowDetailAction = false;
    definition.formFailuresAsText = true;
    definition.formConfirmFirst = true;
    return definition;
}

// The inputs are passed on without being moved: the order in which arguments are evaluated is not
// fixed, so a move could empty the controller before definitionOf reads it.
DesktopWorkflowSpelPage::DesktopWorkflowSpelPage(DesktopWorkflowSpelPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopWorkflowSpelPage::~DesktopWorkflowSpelPage() = default;

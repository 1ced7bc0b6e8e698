/*
 * Turns the generic base data page into the parameter settings page by filling in one definition:
 * filters, columns, form dialog, export and one extra toolbar action. The page itself adds no
 * behaviour of its own; the base page calls the closures of the definition when it needs rows, a
 * form, a workbook or a cache refresh. Those closures share a guarded pointer to the controller
 * and each has its own answer for a controller that is gone.
 */
#include "features/system_config/pages/desktop_system_config_page.h"

#include "core/errors.h"
#include "core/time/desktop_time_scope.h"
#include "features/system_config/desktop_system_config_columns.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/pages/desktop_system_config_form_fields.h"

namespace {

// The export of a page whose controller went: nothing to write.
QCoro::Task<std::optional<QByteArray>> noWorkbook()
{
    // The co_return makes this a coroutine, so the export closure, which is a plain function, has
    // a finished task to return.
    co_return std::nullopt;
}

// Derives the keys of a text filter from one stem. "Name" gives "draftName" and "appliedName", the
// focus key "name" and the element key "config-filter-name"; two filters with the same stem would
// therefore share their state.
DesktopBaseDataFilterSpec textFilter(const QString &label, const QString &query, const QString &stem)
{
    DesktopBaseDataFilterSpec filter;
    filter.kind = DesktopBaseDataFilterSpec::Kind::text;
    filter.label = label;
    filter.queryKey = query;
    filter.draftKey = QStringLiteral("draft") + stem;
    filter.appliedKey = QStringLiteral("applied") + stem;
    filter.focusKey = stem.toLower();
    filter.elementKey = QStringLiteral("config-filter-") + filter.focusKey;
    filter.placeholder = QStringLiteral("请输入") + label;
    filter.inputWidth = 200;
    return filter;
}

// The type filter sets no kind and so keeps the spec's default, unlike the text and time filters.
// Its Y and N are the values the form's radios store.
QList<DesktopBaseDataFilterSpec> configFilters()
{
    DesktopBaseDataFilterSpec type;
    type.label = QStringLiteral("系统内置");
    type.queryKey = QStringLiteral("configType");
    type.draftKey = QStringLiteral("draftType");
    type.appliedKey = QStringLiteral("appliedType");
    type.focusKey = QStringLiteral("type");
    type.options = {{QStringLiteral("Y"), QStringLiteral("是")}, {QStringLiteral("N"), QStringLiteral("否")}};
    type.inputWidth = 140;
    DesktopBaseDataFilterSpec created;
    created.kind = DesktopBaseDataFilterSpec::Kind::timeScope;
    created.label = QStringLiteral("创建时间");
    // One filter carries two bounds: the plain keys hold the beginning, the end keys the end, each
    // with its own query, draft and applied key.
    created.queryKey = QStringLiteral("beginTime");
    created.draftKey = QStringLiteral("draftBegin");
    created.appliedKey = QStringLiteral("appliedBegin");
    created.endQueryKey = QStringLiteral("endTime");
    created.endDraftKey = QStringLiteral("draftEnd");
    created.endAppliedKey = QStringLiteral("appliedEnd");
    created.focusKey = QStringLiteral("createTime");
    created.modes = {DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom};
    created.customLabel = QStringLiteral("自定义范围");
    return {textFilter(QStringLiteral("参数名称"), QStringLiteral("configName"), QStringLiteral("Name")),
            textFilter(QStringLiteral("参数键名"), QStringLiteral("configKey"), QStringLiteral("Key")), type,
            created};
}

} // namespace

// Static, because the constructor calls it for the base class's argument, before the page exists;
// it may use nothing but the controller it is given.
DesktopBaseDataPageDefinition
DesktopSystemConfigPage::definitionOf(DesktopSystemConfigController *controllerIn)
{
    // The closures below are kept in the definition and may be called late, so they capture this
    // guarded pointer, which turns null when the controller is destroyed.
    QPointer<DesktopSystemConfigController> controller = controllerIn;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.texts = DesktopBaseDataPageTexts::of(QStringLiteral("参数设置"));
    definition.texts.formLoading = QStringLiteral("加载参数表单");
    definition.filters = configFilters();
    systemConfigColumns().define(
        definition, [controller] { return controller ? controller->rows() : QList<DesktopSystemConfig>(); },
        &DesktopSystemConfig::configId, &DesktopSystemConfig::configName,
        [](const DesktopSystemConfig &config) {
            // A parameter without a name is titled with the page's name instead of an empty text.
            return config.configName.isEmpty() ? QStringLiteral("参数设置") : config.configName;
        });
    definition.minimumTableWidth = 1200;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return newSystemConfigForm(controller);
    };
    definition.formWidth = 480;
    definition.formFailuresAsText = true;
    // The controller's query is read when the export starts, not when the definition is built, so
    // the workbook follows the query of that moment.
    definition.exportBuild = [controller](DesktopListExport::CancelQuery isCancelled,
                                          DesktopListExport::Progress onProgress) {
        if (!controller) {
            return noWorkbook();
        }
        return controller->exporter().build(controller->query(), std::move(isCancelled),
                                            std::move(onProgress));
    };
    definition.busyWhileExporting = true;
    definition.exportAsksSaveRetry = true;
    definition.rowClickOpensDetail = false;
    definition.rowDetailAction = false;

    DesktopBaseDataToolbarAction refreshCache;
    refreshCache.key = QStringLiteral("refresh-cache");
    refreshCache.label = QStringLiteral("刷新缓存");
    refreshCache.icon = QStringLiteral("sync");
    refreshCache.tone = DesktopPalette::error;
    // Visibility follows the remove flag while permission to run follows canDelete(), so the two
    // answers may differ.
    refreshCache.shown = [](const DesktopBaseDataAccess &access) { return access.remove; };
    refreshCache.allowed = [](const DesktopBaseDataAccess &access) { return access.canDelete(); };
    // This closure is no coroutine: for a controller that is gone the StateError leaves the call
    // itself, before there is a task to await.
    refreshCache.run = [controller]() -> QCoro::Task<void> {
        if (!controller) {
            throw StateError(QStringLiteral("当前无法刷新缓存"));
        }
        return controller->refreshCache();
    };
    refreshCache.done = QStringLiteral("刷新缓存成功");
    definition.toolbarActions = {refreshCache};
    // Actions are placed by key, so "refresh-cache" and the plain "refresh" must stay distinct.
    // The action's key is still readable here because the list above took a copy.
    definition.headerOrder = {QStringLiteral("create"), QStringLiteral("edit"), QStringLiteral("delete"),
                              QStringLiteral("export"), refreshCache.key,       QStringLiteral("refresh")};
    return definition;
}

DesktopSystemConfigPage::DesktopSystemConfigPage(DesktopSystemConfigPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs.controller), inputs.controller, inputs.context, inputs.access,
                          inputs.busy, parent)
{}

DesktopSystemConfigPage::~DesktopSystemConfigPage() = default;

/*
 * Carries an expression entry from the service's JSON into a record, from the record into an edit
 * draft, and from the draft back into the JSON of a save. The stored expression is not copied into
 * the draft: viewSpel() builds it from the typed names, and toJson() builds it once more when
 * saving. Because viewSpel() answers unfinished input with a hint in place of an expression,
 * toJson() has to tell the two apart before it writes anything. The query turns paging and two
 * name filters into request parameters after a range check.
 */
#include "features/workflow_admin/desktop_workflow_spel_records.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"

#include <QtCore/QRegularExpression>

namespace {

// A name the expression may call: one identifier of letters, digits, "_" and "$", not led by a digit.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

} // namespace

QString DesktopWorkflowSpel::displayName() const
{
    QStringList parts;
    // Blank parts are dropped before joining, so a component "user" without a method gives "user"
    // and not "user.".
    for (const QString &part : {componentName.trimmed(), methodName.trimmed()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QLatin1Char('.'));
}

QString DesktopWorkflowSpel::statusLabel(const QString &status)
{
    if (status == QLatin1String("0")) {
        return QStringLiteral("正常");
    }
    if (status == QLatin1String("1")) {
        return QStringLiteral("停用");
    }
    return QStringLiteral("未知状态");
}

DesktopWorkflowSpel DesktopWorkflowSpel::fromJson(const Json &json)
{
    const auto text = [&json](const char *key) { return JsonText::textOrEmpty(Envelope::member(json, key)); };
    DesktopWorkflowSpel spel;
    spel.id = DesktopBaseDataApi::requiredText(json, "id", QStringLiteral("流程表达式缺少记录身份"));
    spel.componentName = text("componentName");
    spel.methodName = text("methodName");
    spel.methodParams = text("methodParams");
    spel.viewSpel = text("viewSpel");
    spel.status = text("status");
    spel.remark = text("remark");
    return spel;
}

const DesktopListFilterFields<DesktopWorkflowSpelQuery> &DesktopWorkflowSpelQuery::filterFields()
{
    using Query = DesktopWorkflowSpelQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("componentName"), &Query::componentName},
        {QStringLiteral("methodName"), &Query::methodName},
    };
    return fields;
}

QueryParameters DesktopWorkflowSpelQuery::toQueryParameters() const
{
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    return filterFields().parameters(*this);
}

DesktopWorkflowSpelForm DesktopWorkflowSpelForm::fromRecord(const DesktopWorkflowSpel &record)
{
    // Filled by position, so the values must stay in the order in which the form declares its
    // fields; a field added there in between shifts the texts after it.
    return {record.id,           record.componentName, record.methodName,
            record.methodParams, record.status,        record.remark};
}

QStringList DesktopWorkflowSpelForm::parameters() const
{
    QStringList names;
    // Order and duplicates are kept: "a, ,b," gives "a" and "b". Blank text splits into one empty
    // piece, which is dropped, so the result is an empty list.
    for (const QString &piece : methodParams.trimmed().split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

QString DesktopWorkflowSpelForm::viewSpel() const
{
    const QString component = componentName.trimmed();
    const QString method = methodName.trimmed();
    // Tests the raw parameter text, not the list: a lone "," is not blank here, yields no names,
    // and so ends at the hint instead of the empty text.
    if (component.isEmpty() && method.isEmpty() && methodParams.trimmed().isEmpty()) {
        return {};
    }
    const QStringList names = parameters();
    if (component.isEmpty() && method.isEmpty() && names.size() == 1) {
        return QStringLiteral("${") + names.first() + QLatin1Char('}');
    }
    // Parameters are optional in this form: "user", "find" and "a, b" give "#{@user.find(#a,#b)}",
    // and without parameters "#{@user.find()}".
    if (!component.isEmpty() && !method.isEmpty()) {
        QStringList arguments;
        for (const QString &name : names) {
            arguments.append(QLatin1Char('#') + name);
        }
        return QStringLiteral("#{@") + component + QLatin1Char('.') + method + QLatin1Char('(') +
               arguments.join(QLatin1Char(',')) + QStringLiteral(")}");
    }
    return incompleteHint;
}

Json DesktopWorkflowSpelForm::toJson() const
{
    if (status != QLatin1String("0") && status != QLatin1String("1")) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("请选择正常或停用状态"));
    }
    // Component and method join the parameters for one shared identifier check. Blank ones are
    // left out, so that a missing name is reported by the expression check below and not as a bad
    // character.
    QStringList names = parameters();
    for (const QString &name : {componentName.trimmed(), methodName.trimmed()}) {
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    for (const QString &name : std::as_const(names)) {
        if (!isIdentifier(name)) {
            throw ArgumentError(QStringLiteral("names"),
                                QStringLiteral("组件名称、方法名和参数只能包含字母、数字、_ 和 $"));
        }
    }
    const QString expression = viewSpel();
    // The hint comes back from viewSpel() as ordinary text, so it must be compared here or it
    // would be saved as the expression.
    if (expression.isEmpty() || expression == incompleteHint) {
        throw ArgumentError(QStringLiteral("viewSpel"), incompleteHint);
    }
    Json json = Json::object();
    if (!id.isEmpty()) {
        json["id"] = JsonText::toStd(id);
    }
    json["componentName"] = JsonText::toStd(componentName);
    json["methodName"] = JsonText::toStd(methodName);
    json["methodParams"] = JsonText::toStd(methodParams);
    json["viewSpel"] = JsonText::toStd(expression);
    json["status"] = JsonText::toStd(status);
    json["remark"] = JsonText::toStd(remark);
    return json;
}

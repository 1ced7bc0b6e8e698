/*
 * Turns the raw values of a record into the texts shown to the user and supplies the choices
 * offered for a key. Labels come from fixed lists in the code or from the dictionaries the caller
 * passes in, and a code found in neither is replaced by an "unknown" text, not shown raw. The
 * detail body renders each field through cell, which in turn takes the labels of five keys from
 * options, so a code reads the same as a choice and as a value.
 */
#include "features/system_config/tools/pages/desktop_system_tools_display.h"

#include "features/system_config/tools/system_tools_kind_table.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/style/desktop_palette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace SystemToolsDisplay {

namespace {

// The labels are UTF-8 literals beyond Latin-1, so both halves of a pair are decoded as UTF-8.
QList<Option> fixedOptions(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<Option> options;
    for (const auto &[value, label] : pairs) {
        options.append({QString::fromUtf8(value), QString::fromUtf8(label)});
    }
    return options;
}

// The first entry with the code wins, even if its label is empty; the fallback is only for a code
// that is not listed.
QString labelIn(const QList<Option> &options, const QString &value, const QString &fallback)
{
    for (const Option &option : options) {
        if (option.first == value) {
            return option.second;
        }
    }
    return fallback;
}

} // namespace

QList<Option> options(SystemToolsKind kind, const QString &key, const SystemToolsChoices &choices)
{
    if (key == QLatin1String("scene")) {
        return fixedOptions({{"app_work_notice", "App工作通知"},
                             {"workflow_wait", "审批待办"},
                             {"workflow_copy", "审批抄送"},
                             {"erp_warning", "ERP预警"},
                             {"chat_message", "聊天预留"}});
    }
    if (key == QLatin1String("sendStatus")) {
        return fixedOptions(
            {{"pending", "待发送"}, {"success", "受理成功"}, {"failed", "失败"}, {"skipped", "跳过"}});
    }
    // Close to the scene list but not interchangeable with it: the last code is chat_session here
    // and chat_message there.
    if (key == QLatin1String("targetType")) {
        return fixedOptions({{"app_work_notice", "App工作通知"},
                             {"workflow_wait", "审批待办"},
                             {"workflow_copy", "审批抄送"},
                             {"erp_warning", "ERP预警"},
                             {"chat_session", "聊天会话"}});
    }
    if (key == QLatin1String("businessType")) {
        return choices.value(QStringLiteral("sys_oper_type"));
    }
    if (key == QLatin1String("status")) {
        // The same key reads a different dictionary by kind, so the kind passed in has to be that
        // of the record or filter being shown.
        return choices.value(kind == SystemToolsKind::clients ? QStringLiteral("sys_normal_disable")
                                                              : QStringLiteral("sys_common_status"));
    }
    // The two sort keys are choices for ordering the list, not values of a record; cell does not
    // ask for them.
    if (key == SystemToolsKindTable::orderByColumn) {
        return SystemToolsKindTable::sortFields(kind);
    }
    if (key == SystemToolsKindTable::isAsc) {
        return {{SystemToolsKindTable::ascending, QStringLiteral("升序")},
                {SystemToolsKindTable::descending, QStringLiteral("降序")}};
    }
    // A key without a set of choices gives an empty list.
    return {};
}

QString cell(const SystemToolsRecord &record, const QString &key, const SystemToolsChoices &choices)
{
    QString value = record.text(key);
    // This stands before the empty test so that a record without a send time shows its creation
    // time; the placeholder appears only when both are missing.
    if (key == QLatin1String("sendTime") && value.isEmpty()) {
        value = record.text(QStringLiteral("createTime"));
    }
    // From here on the value is not empty, so a missing status shows the placeholder and not the
    // "unknown" label.
    if (value.isEmpty()) {
        return empty;
    }
    // Any secret that is present gives the same mask, which reveals neither its characters nor its
    // length. A missing one has already returned the placeholder.
    if (key == QLatin1String("clientSecret")) {
        return maskedSecret;
    }
    if (key == QLatin1String("grantTypeList")) {
        // The raw JSON is needed to label the elements one by one. If the dictionary knows only
        // the first of two grants, the cell shows its label, then "、" and "未知授权类型".
        const Json raw = record.value(key);
        if (!raw.is_array()) {
            return QStringLiteral("未知授权类型");
        }
        const QList<Option> grants = choices.value(QStringLiteral("sys_grant_type"));
        QStringList labels;
        for (const Json &element : raw) {
            labels.append(
                labelIn(grants, SystemToolsRecord::textOf(element), QStringLiteral("未知授权类型")));
        }
        return labels.join(QStringLiteral("、"));
    }
    if (key == QLatin1String("deviceType")) {
        return labelIn(choices.value(QStringLiteral("sys_device_type")), value,
                       QStringLiteral("未知设备类型"));
    }
    if (key == QLatin1String("devicePlatform")) {
        // Lowercased because the listed codes are lowercase: "Android" and "ANDROID" both find the
        // entry "android".
        return labelIn(fixedOptions({{"android", "安卓"}, {"ios", "iOS"}}), value.toLower(),
                       QStringLiteral("未知平台"));
    }
    if (key == QLatin1String("deviceBindStatus")) {
        return labelIn(fixedOptions({{"0", "有效"}, {"1", "停用"}}), value, QStringLiteral("未知状态"));
    }
    if (key == QLatin1String("notifyPermissionEnabled")) {
        return labelIn(fixedOptions({{"0", "未开启"}, {"1", "已开启"}}), value, QStringLiteral("未知状态"));
    }
    static const QStringList labelled{QStringLiteral("businessType"), QStringLiteral("status"),
                                      QStringLiteral("scene"), QStringLiteral("sendStatus"),
                                      QStringLiteral("targetType")};
    // The record's own kind is passed on, which selects the right status dictionary. Keys handled
    // by no branch, such as times and free text, are returned unchanged below.
    if (labelled.contains(key)) {
        return labelIn(options(record.kind(), key, choices), value, QStringLiteral("未知状态"));
    }
    return value;
}

// The order is the display order of the detail: the table's columns first, then the fields shown
// only there.
QList<Option> detailFields(SystemToolsKind kind)
{
    return SystemToolsKindTable::columns(kind) + SystemToolsKindTable::detailExtras(kind);
}

// The returned widget has no parent, so the caller has to take it over; the labels and fields
// become its children through the layout. A null record is allowed and gives just the centred
// placeholder.
QWidget *detailBody(const SystemToolsRecord *record, const SystemToolsChoices &choices)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("system-tools-detail-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!record) {
        auto *none = new QLabel(noDetail);
        none->setObjectName(QStringLiteral("system-tools-detail-empty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return body;
    }
    if (record->kind() == SystemToolsKind::pushRecords) {
        auto *note = new QLabel(pushNote);
        note->setObjectName(QStringLiteral("system-tools-push-note"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::warning.name()));
        column->addWidget(note);
    }
    QList<DesktopDetailField *> fields;
    for (const auto &[key, label] : detailFields(record->kind())) {
        // Chosen by key alone, so one of these four is wide in whichever kind lists it.
        const bool wide = key == QLatin1String("content") || key == QLatin1String("errorMsg") ||
                          key == QLatin1String("method") || key == QLatin1String("failReason");
        auto *field = new DesktopDetailField(label, cell(*record, key, choices), wide);
        // The key makes the name unique per field, for example system-tools-detail-status.
        field->setObjectName(QStringLiteral("system-tools-detail-") + key);
        fields.append(field);
    }
    column->addWidget(new DesktopDetailFields(fields));
    // Takes up the spare height, so the fields stay at the top when the body is taller than its
    // content.
    column->addStretch(1);
    return body;
}

} // namespace SystemToolsDisplay

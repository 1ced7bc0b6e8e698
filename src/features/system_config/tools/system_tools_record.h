#pragma once

#include "core/json.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

// One row of any system tools kind: the row's JSON object kept whole, as received. Records are shared
// immutable values compared by identity (the page and the controller hold the same pointer).
class SystemToolsRecord final
{
public:
    // FormatError "记录缺少身份" when the kind's identity key gives an empty text.
    SystemToolsRecord(SystemToolsKind kind, Json values);

    SystemToolsKind kind() const { return m_kind; }
    const Json &values() const { return m_values; }
    const QString &id() const { return m_id; }
    // The value under the key as text: empty for an absent or null value, a number's decimal text, a
    // list as "[", its elements' texts joined by ", " and "]" (so an empty list is not empty).
    QString text(const QString &key) const;
    // The raw value under the key; null when absent.
    Json value(const QString &key) const;

    // The text of any JSON value by the rule of `text`.
    static QString textOf(const Json &value);

private:
    SystemToolsKind m_kind;
    Json m_values;
    QString m_id;
};

using SystemToolsRecordPtr = std::shared_ptr<const SystemToolsRecord>;

// One API client as the editor holds it and sends it: its values by key, unknown keys of a loaded
// client kept but never sent.
class SystemClientForm final
{
public:
    explicit SystemClientForm(Json values = Json::object());

    const Json &values() const { return m_values; }
    Json &values() { return m_values; }
    // The value's text, not trimmed; empty for an absent or null value.
    QString text(const QString &key) const;
    // The grant type codes when "grantTypeList" is a list, else none.
    QStringList grants() const;

    // The request body: "id" and "clientId" when set, "clientKey" and "clientSecret" as typed,
    // "grantTypeList", "deviceType", "status" when set, the time-outs as numbers when given.
    // ArgumentError "请填写客户端 Key、密钥、授权类型和设备类型", "客户端状态无效" or "超时时间须为整数".
    Json toJson() const;

private:
    Json m_values;
};

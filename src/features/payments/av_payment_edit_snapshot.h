#pragma once

#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class AvProjectFormTransport;

// The stored payment an av edit started from: proves before a save that the record is still the one
// the user loaded and that no stored value is being cleared.
class AvPaymentEditSnapshot final
{
public:
    // Reads base path + "/" + id under the edit right. StateError "付款单标识无效" for an id that is
    // not a positive number without leading zero (before any request), "原付款单身份不一致，请重新加载"
    // for a record of another id and, when the keys hold "submitDate", "原付款日期无效，请核实原单" for
    // a stored date that is not a real calendar day.
    static QCoro::Task<AvPaymentEditSnapshot> load(std::shared_ptr<AvProjectFormTransport> transport,
                                                   QString basePath, QString paymentId, QStringList keys);

    const QString &path() const { return m_path; }
    // The keys asked for, then "paymentId", "status" and "approveStatus".
    const QStringList &keys() const { return m_keys; }
    // The stored raw values of the keys the record has.
    const Json &values() const { return m_values; }
    // The stored raw value; null when the record has none.
    const Json &value(const QString &key) const;
    // The stored value's comparison text.
    QString text(const QString &key) const;
    // The stored value's text form as stored; empty when absent.
    QString storedText(const QString &key) const;

    // StateError "请先完整加载原付款单" for another payment id, "暂不支持清空原单<label>，请保留原值后保存"
    // when the payload empties a stored value that may not be cleared.
    void validateDraft(const QString &paymentId, const Json &payload) const;
    // Writes the stored "status" and "approveStatus" that have text into the payload.
    void preserveStates(Json &payload) const;
    // Reads the record again; StateError "原付款单已变化，请重新加载后修改" when any key's text differs,
    // then the edit right is checked again.
    QCoro::Task<void> verifyCurrent(std::shared_ptr<AvProjectFormTransport> transport) const;

    // The value's text form, trimmed; null or absent gives the empty text.
    static QString comparisonText(const Json &value);

private:
    AvPaymentEditSnapshot(QString path, QStringList keys, Json values);

    static QCoro::Task<void> verify(AvPaymentEditSnapshot snapshot,
                                    std::shared_ptr<AvProjectFormTransport> transport);

    QString m_path;
    QStringList m_keys;
    Json m_values;
};

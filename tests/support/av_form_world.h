#pragma once

#include "core/api_response.h"
#include "core/errors.h"
#include "features/av/av_form_transport.h"
#include "features/project_management/av_project_form_transport.h"

#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <memory>

// Test doubles of the av form back ends, header-only because every test file builds into its own
// executable.

// Answers an av form's requests with scripted bodies per "METHOD path" and records every request.
// Each request takes the next body of its queue; the last one keeps answering. A read without a
// script fails, a write without one succeeds.
class ScriptedAvFormRequester final : public AvFormRequester
{
public:
    struct Call
    {
        QString method;
        QString path;
        QueryParameters query;
        Json body;

        QString queryValue(const QString &name) const
        {
            for (const auto &pair : query) {
                if (pair.first == name) {
                    return pair.second;
                }
            }
            return {};
        }
    };

    QHash<QString, std::deque<Json>> replies;
    QList<Call> calls;

    void answer(const QString &request, Json body) { replies[request].push_back(std::move(body)); }
    // Drops what was scripted for the request before.
    void answerOnly(const QString &request, Json body)
    {
        replies[request].clear();
        answer(request, std::move(body));
    }

    QList<Call> callsOf(const QString &method, const QString &path) const
    {
        QList<Call> found;
        for (const Call &call : calls) {
            if (call.method == method && call.path == path) {
                found.append(call);
            }
        }
        return found;
    }
    int writeCount() const
    {
        int count = 0;
        for (const Call &call : calls) {
            count += call.method != QStringLiteral("GET") ? 1 : 0;
        }
        return count;
    }
    // "GET /path" of each request in order.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const Call &call : calls) {
            lines.append(call.method + QLatin1Char(' ') + call.path);
        }
        return lines;
    }

    SessionRealm realm() const override { return SessionRealm::management; }
    ApiClient *apiClient() const override { return nullptr; }
    QCoro::Task<Json> getRawMap(QString path, QueryParameters query, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("GET"), path, std::move(query), nullptr);
    }
    QCoro::Task<Json> postRawMap(QString path, Json body, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("POST"), path, {}, std::move(body));
    }
    QCoro::Task<Json> putRawMap(QString path, Json body, ManagementDomainScope) override
    {
        co_return next(QStringLiteral("PUT"), path, {}, std::move(body));
    }
    QCoro::Task<ApiResponse> get(QString path, ManagementDomainScope) override
    {
        co_return ApiResponse::fromJson(next(QStringLiteral("GET"), path, {}, nullptr));
    }
    QCoro::Task<ApiResponse> postMultipart(QString path, QString, QString, ManagementDomainScope) override
    {
        co_return ApiResponse::fromJson(next(QStringLiteral("POST"), path, {}, nullptr));
    }

private:
    Json next(const QString &method, const QString &path, QueryParameters query, Json body)
    {
        calls.append({method, path, std::move(query), std::move(body)});
        auto found = replies.find(method + QLatin1Char(' ') + path);
        if (found == replies.end() || found->empty()) {
            if (method == QStringLiteral("GET")) {
                return Json{{"code", 500}, {"msg", JsonText::toStd(QStringLiteral("未编排的读取：") + path)}};
            }
            return Json{{"code", 200}, {"msg", "操作成功"}};
        }
        Json reply = found->front();
        if (found->size() > 1) {
            found->pop_front();
        }
        return reply;
    }
};

// A successful envelope around data, and one around rows.
inline Json avData(Json data)
{
    return Json{{"code", 200}, {"data", std::move(data)}};
}

inline Json avRows(Json rows)
{
    return Json{{"code", 200}, {"rows", std::move(rows)}};
}

// Dictionary rows whose values are their labels.
inline Json avDictRows(std::initializer_list<const char *> values)
{
    Json rows = Json::array();
    for (const char *value : values) {
        rows.push_back({{"dictValue", value}, {"dictLabel", value}});
    }
    return avRows(rows);
}

// A value as the payload checks compare it.
inline QString dumpOf(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Changes written "key=value;key=value" for a table row; the value <absent> drops the field.
struct AvFieldChanges
{
    static constexpr const char *absent = "<absent>";

    QMap<QString, QString> values;

    explicit AvFieldChanges(const QString &text)
    {
        for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype equals = part.indexOf(QLatin1Char('='));
            values.insert(part.left(equals), part.mid(equals + 1));
        }
    }
    QString value(const QString &key) const { return values.value(key); }
    std::optional<QString> optional(const QString &key) const
    {
        return value(key) == QLatin1String(absent) ? std::nullopt : std::optional<QString>(value(key));
    }

    // A tenant setting the row names under the key: "true" holds, "fail" fails its read, anything else
    // does not hold.
    std::function<bool()> setting(const QString &key) const
    {
        if (value(key) == QStringLiteral("fail")) {
            return []() -> bool { throw StateError(QStringLiteral("租户能力读取失败")); };
        }
        const bool holds = value(key) == QStringLiteral("true");
        return [holds] { return holds; };
    }

    // Writes the changes of the record's named fields.
    template <typename Record>
    void applyTo(Record &record, const QHash<QString, std::optional<QString> Record::*> &optionals,
                 const QHash<QString, QString Record::*> &texts) const
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (optionals.contains(it.key())) {
                record.*optionals.value(it.key()) = optional(it.key());
            } else if (texts.contains(it.key())) {
                record.*texts.value(it.key()) = it.value();
            }
        }
    }
    // Writes every change into a stored record as text, or drops the key.
    void applyTo(Json &record) const
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value() == QLatin1String(absent)) {
                record.erase(JsonText::toStd(it.key()));
            } else {
                record[JsonText::toStd(it.key())] = JsonText::toStd(it.value());
            }
        }
    }
};

// A signed-in av management session and the scripted requester the form transports send through.
// The rights answer what the flags say at the moment of each check.
struct AvFormWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ScriptedAvFormRequester> requester = std::make_shared<ScriptedAvFormRequester>();
    std::shared_ptr<bool> canCreate = std::make_shared<bool>(true);
    std::shared_ptr<bool> canEdit = std::make_shared<bool>(true);

    AvFormWorld() { fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av); }

    // A create-mode transport, or an edit-mode one.
    std::shared_ptr<AvProjectFormTransport> transport(bool editing) const
    {
        auto session = AvFormTransportSession::over(requester, *fixture.scope(), fixture.registry);
        const auto create = canCreate;
        const auto edit = canEdit;
        if (editing) {
            return std::make_shared<AvProjectFormTransport>(
                session, [create] { return *create; }, std::function<bool()>([edit] { return *edit; }));
        }
        return std::make_shared<AvProjectFormTransport>(session, [create] { return *create; });
    }

    // Withdraws the right of the save, the edit right or the create right, when the row says
    // "right=off".
    void applyRight(const AvFieldChanges &changes, bool editing) const
    {
        if (changes.value(QStringLiteral("right")) == QStringLiteral("off")) {
            *(editing ? canEdit : canCreate) = false;
        }
    }

    // The key's value in the first record posted to the path, dumped, or AvFieldChanges::absent.
    QString postedValue(const QString &savePath, const QString &key) const
    {
        const Json body = requester->callsOf(QStringLiteral("POST"), savePath).front().body;
        const auto found = body.find(JsonText::toStd(key));
        return found == body.end() ? QString::fromLatin1(AvFieldChanges::absent) : dumpOf(*found);
    }

    // A finished save: sent once by the method to the path when no message is expected, else failed
    // with the message and nothing written.
    void verifySave(const Outcome<void> &saved, const QString &method, const QString &savePath,
                    const QString &message) const
    {
        QVERIFY(saved.done);
        if (message.isEmpty()) {
            QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
            QCOMPARE(requester->callsOf(method, savePath).size(), 1);
            return;
        }
        QCOMPARE(failureMessage(saved.error), message);
        QCOMPARE(requester->writeCount(), 0);
    }
};

#pragma once

#include "core/async/shared_result.h"
#include "features/projects/desktop_project_list_api.h"

#include <QtCore/QList>

#include <memory>

// Test doubles, header-only because every test file builds into its own executable.

// Request functions for the project list API whose replies the test hands over, at once or later.
struct ProjectListFake
{
    struct Call
    {
        QString path;
        QueryParameters query;
        SharedResult<Json> reply;
    };
    QList<Call> gets;
    QList<Call> deletes;
    // Replies given at once, in order, to calls that find no pending reply.
    QList<Json> queuedGets;
    QList<Json> queuedDeletes;

    static std::shared_ptr<ProjectListFake> create() { return std::make_shared<ProjectListFake>(); }
};

inline QCoro::Task<Json> fakeReply(SharedResult<Json> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<ApiResponse> fakeEnvelope(SharedResult<Json> reply)
{
    co_return ApiResponse::fromJson(co_await reply);
}

inline DesktopProjectListApi fakeProjectListApi(const std::shared_ptr<ProjectListFake> &fake)
{
    ApiOperations operations;
    operations.del = [fake](QString path) {
        ProjectListFake::Call call{path, {}, {}};
        if (!fake->queuedDeletes.isEmpty()) {
            call.reply.setValue(fake->queuedDeletes.takeFirst());
        }
        fake->deletes.append(call);
        return fakeEnvelope(call.reply);
    };
    operations.rawGet = [fake](QString path, QueryParameters query) {
        ProjectListFake::Call call{path, query, {}};
        if (!fake->queuedGets.isEmpty()) {
            call.reply.setValue(fake->queuedGets.takeFirst());
        }
        fake->gets.append(call);
        return fakeReply(call.reply);
    };
    return DesktopProjectListApi(std::move(operations));
}

// {"code":200,"rows":[...],"total":total} with rows of the given ids.
inline Json projectPage(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"projectId", id.toStdString()}, {"projectName", "P" + id.toStdString()}});
    }
    return {{"code", 200}, {"msg", "ok"}, {"rows", rows}, {"total", total}};
}

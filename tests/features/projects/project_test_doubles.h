#pragma once

#include "features/projects/desktop_project_list_api.h"

#include "support/fake_list_requests.h"

#include <memory>

// Test doubles, header-only because every test file builds into its own executable.

// Request functions for the project list API whose replies the test hands over, at once or later.
using ProjectListFake = FakeListRequests;

inline DesktopProjectListApi fakeProjectListApi(const std::shared_ptr<ProjectListFake> &fake)
{
    return DesktopProjectListApi(fakeListOperations(fake));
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

#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The texts an area's adapter refuses with.
struct AvAdapterTexts
{
    // The area as users know it, e.g. "项目管理".
    QString area;
    // Construction outside an av management session; default area + " AV 适配需要 AV 管理会话".
    QString sessionRequired;
    // Put before the path of a request the area does not map; default "未适配的 AV " + area + "操作：".
    QString unmapped;
    // A delete whose right is not held; default "当前无此操作权限".
    QString rightMissing;
    // A delete path no route of the area takes; default "未适配的 AV " + area + "删除操作".
    QString deleteUnmapped;
    // A read the area does not map is refused with an ArgumentError of `unmapped` alone instead of a
    // StateError of `unmapped` followed by the path.
    bool unmappedReadIsArgument = false;
    // The StateError of a session scope that is no longer the bound one; empty:
    // "登录状态已变化，请重新进入" + area.
    QString sessionChanged = QString();

    // The defaults filled in for the area.
    static AvAdapterTexts of(QString area);
};

// What an adapter and the calls it hands out share; the calls keep it alive on their own.
struct AvRouteAdapterState
{
    QString areaKey;
    AvAdapterTexts texts;
    QHash<QString, std::function<bool()>> rights;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    ApiClient *client = nullptr;

    // StateError texts.sessionChanged once the registry's scope is another.
    void ensureCurrent() const;
    bool holds(const QString &right) const;
    // The scope, then each named right (empty names ask nothing): StateError texts.rightMissing
    // unless each is held now.
    void ensureAllowed(const QStringList &rights) const;
};

// Lets the lists of an area, written against the factory routes, serve an av management session:
// every path a list may use is mapped to its av route through the area's registration (or refused),
// and the session scope and the right the registered read or delete route names are checked before
// and after each request.
class AvRouteAdapter
{
public:
    // The live rights of the area by name, asked around every request whose route names one.
    using Rights = QHash<QString, std::function<bool()>>;
    using State = AvRouteAdapterState;

    // Throws ArgumentError texts.sessionRequired unless the scope is of the av domain and the client
    // (the management realm's by default) serves that realm.
    AvRouteAdapter(QString areaKey, AvAdapterTexts texts, Rights rights, ManagementDomainScope scope,
                   SessionRegistry &registry, ApiClient *client = nullptr);
    virtual ~AvRouteAdapter();
    AvRouteAdapter(const AvRouteAdapter &) = delete;
    AvRouteAdapter &operator=(const AvRouteAdapter &) = delete;

    const ManagementDomainScope &scope() const;
    ApiClient &client() const;
    SessionRegistry *registry() const;

    // StateError texts.sessionChanged (by default "登录状态已变化，请重新进入" + area) once the registry's
    // scope is another.
    void ensureCurrent() const;
    // Whether the named right is held now.
    bool holds(const QString &right) const;

    QCoro::Task<Json> rawGet(QString path, QueryParameters query = {}) const;
    QCoro::Task<ApiResponse> get(QString path, QueryParameters query = {}) const;
    // A delete through the area's delete routes, refused without the route's right.
    QCoro::Task<ApiResponse> del(QString path) const;

    // The operations a list API is given: get and raw get mapped, delete through the routes; the
    // writes are not mapped and refused. With a right named, every read and delete through them
    // needs that right too, asked with the scope before and after the request (an export that reads
    // the list under the export right). The raw GET is a ReadingRawGet: a list whose rows are read as
    // the answer is parsed is read so through it, the checks after the read as after the request.
    ApiOperations operations(QString right = {}) const;

protected:
    std::shared_ptr<const State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

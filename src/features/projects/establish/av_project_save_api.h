#pragma once

#include "core/session/management_domain_scope.h"
#include "features/projects/desktop_project_record.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <memory>

class AvFormRequester;
class AvProjectUpdateCommand;
class SessionRegistry;

// Reads one av project strictly for its edit form.
class AvProjectReadApi final
{
public:
    // ArgumentError "AV 项目读取需要 AV 管理会话" outside an av management session.
    AvProjectReadApi(std::shared_ptr<AvFormRequester> client, ManagementDomainScope scope,
                     SessionRegistry *registry);

    void ensureCurrent() const;
    QCoro::Task<AvProjectRecord> detail(QString projectId) const;

private:
    SessionRegistry *m_registry;
    ManagementDomainScope m_scope;
    std::shared_ptr<AvFormRequester> m_client;
};

struct AvProjectSaveReceipt
{
    QString projectId;
};

// The service may or may not have stored the project.
class AvProjectSaveUnconfirmed final : public std::exception
{
public:
    static QString text() { return QStringLiteral("未能确认 AV 立项保存结果，请核实原单后再操作"); }
    QString message() const { return text(); }
    const char *what() const noexcept override;
};

// Updates one av project and turns every answer it cannot interpret into an unconfirmed save.
class AvProjectSaveApi final
{
public:
    // ArgumentError "AV 项目保存需要 AV 管理会话" outside an av management session.
    AvProjectSaveApi(std::shared_ptr<AvFormRequester> client, ManagementDomainScope scope,
                     SessionRegistry *registry);

    void ensureCurrent() const;
    QCoro::Task<AvProjectSaveReceipt> update(AvProjectUpdateCommand command) const;

private:
    SessionRegistry *m_registry;
    ManagementDomainScope m_scope;
    std::shared_ptr<AvFormRequester> m_client;
};

// The code of a body: an integer as it is, a text read as a decimal integer, else none.
std::optional<int> avProjectBodyCode(const Json &body);

class AvProjectFormTransport;

// The project edit over the area's form transport: the stored project for the edit form, its edit
// right checked before the read and again after it.
QCoro::Task<AvProjectRecord> readAvProjectForEdit(std::shared_ptr<const AvProjectFormTransport> transport,
                                                  QString projectId);
// The update of the edit form, its edit right checked before and the scope after it.
QCoro::Task<void> updateAvProject(std::shared_ptr<const AvProjectFormTransport> transport,
                                  AvProjectUpdateCommand command);

/*
 * Sets up a local HTTP service with settlement and file routes, seeds one domain of it and signs
 * in to that domain, so that repositories can be tested over real requests. A test builds a
 * SettlementWorld for factory or av, asks it for a repository, and then checks the result or what
 * the service received. The flag given to the constructor picks the seeded side, the service's
 * view of a request and the signed-in domain, which have to agree. The free functions below supply
 * seed data, evidence files and upload entries that fit together by id and size.
 */
#pragma once

#include "core/net/api_client.h"
#include "features/av/av_form_transport.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/project_settlement_repository.h"

#include "service/fault.h"
#include "service/file_routes.h"
#include "service/service_reply.h"
#include "service/settlement_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

// The settlement form's service as the tests see it: two projects with figures and cost lines, the
// ratios, users with and without a department, a stored settlement with files, in either domain.

inline SettlementRoutesSeed settlementTestSeed()
{
    SettlementRoutesSeed seed;
    seed.projects = {
        settlementProjectRecord(1001, "滨江改造", "华东建设", "李工", 352.4, "200.50", 120, "34.78", 21.02),
        settlementProjectRecord(1002, "城西管网", "远景置业", "王工", 100, 200, 0, 0, 0)};
    seed.costDetails["1001"]["labor"] = {settlementCostLine("labor", 501, "十二月用工", "352.40")};
    seed.costDetails["1001"]["material"] = {settlementCostLine("material", 601, "辅材领用", "150.50"),
                                            settlementCostLine("material", 602, "", "50.00", "", "")};
    // The two bonus ratios share a name but differ in status, and one value is a number while the
    // other is text.
    seed.ratios = {{{"ratioId", 11},
                    {"ratioCode", "BONUS_A"},
                    {"ratioName", "项目奖金比例"},
                    {"ratioValue", 0.05},
                    {"status", "enabled"}},
                   {{"ratioId", 12},
                    {"ratioCode", "BONUS_B"},
                    {"ratioName", "项目奖金比例"},
                    {"ratioValue", "0.08"},
                    {"status", "disabled"}},
                   {{"ratioId", 21},
                    {"ratioCode", "ALLOCATED_EXPENSE_RATE"},
                    {"ratioName", "待摊费用"},
                    {"ratioValue", 0.03},
                    {"status", "enabled"}}};
    // User 8 has neither a display name nor a department, the case where a label has little to
    // work with.
    seed.users = {settlementUserRecord(7, "zhangsan", "张三", "103", "工程部"),
                  settlementUserRecord(8, "lisi", "", "", "")};
    // The stored settlement sits on project 1002, leaving 1001 without one. Its labour files are a
    // comma-separated id list, and the empty material list is the case without files.
    seed.settlements = {{{"settlementId", "7201"},
                         {"projectId", 1002},
                         {"projectNo", "XM1002"},
                         {"projectNameSnapshot", "城西管网"},
                         {"clientNameSnapshot", "远景置业"},
                         {"clientPrincipalSnapshot", "负责人 远景置业"},
                         {"projectManagerId", "3"},
                         {"projectManagerNameSnapshot", "王工"},
                         {"settlementDate", "2026-11-20 00:00:00"},
                         {"finalReceivableAmount", "12000.00"},
                         {"laborCost", 1201.0},
                         {"materialCost", "350.50"},
                         {"otherCost", "0.00"},
                         {"laborAttachmentUrl", "901,902"},
                         {"materialAttachmentUrl", ""},
                         {"bonusRate", "0.05"},
                         {"bonusItems", Json::array()},
                         {"allocatedCost", "0.00"},
                         {"status", "submitted"},
                         {"approveStatus", "rejected"},
                         {"remark", "首次结算"}}};
    return seed;
}

// The ids are those named in the stored settlement's laborAttachmentUrl, "901,902"; a change to
// one needs the same change in the other.
inline FileSeed settlementFileSeed()
{
    FileSeed seed;
    seed.files = {{"901", "用工签认单.pdf"}, {"902", "考勤表.xlsx"}};
    return seed;
}

struct SettlementWorld
{
    // Declared first, so it exists before the routes are installed on its service and is destroyed
    // after the other members.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<SettlementRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;
    // Held by pointer because the transports' checks share it: setting *canCreate or *canEdit
    // changes the answer of a transport already handed out.
    std::shared_ptr<bool> canCreate = std::make_shared<bool>(true);
    std::shared_ptr<bool> canEdit = std::make_shared<bool>(true);
    bool av;

    explicit SettlementWorld(bool inAv, SettlementRoutesSeed seed = settlementTestSeed())
        : av(inAv)
    {
        SettlementRoutesOptions options;
        // The answer ignores the request and depends on the constructor's flag alone.
        options.isAvRequest = [inAv](const ServiceRequest &) { return inAv; };
        // The factory seed goes first and the av seed second; the domain not under test gets an
        // empty one.
        routes = inAv ? installSettlementRoutes(fixture.service, {}, std::move(seed), options)
                      : installSettlementRoutes(fixture.service, std::move(seed), {}, options);
        files = installFileRoutes(fixture.service, settlementFileSeed());
        fixture.signIn(QStringLiteral("access-1"),
                       inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    }

    // Goes by the signed-in client alone and does not look at av, so the caller has to ask for it
    // in a factory world.
    std::shared_ptr<ProjectSettlementRepository> factory() const
    {
        return std::make_shared<ProjectSettlementRepository>(*fixture.client);
    }

    std::shared_ptr<AvProjectFormTransport> transport(bool editing = false) const
    {
        auto session = AvFormTransportSession::over(
            std::make_shared<ApiClientAvFormRequester>(*fixture.client), *fixture.scope(), fixture.registry);
        // Copies of the pointers are captured, not this, so the checks stay valid on their own.
        const auto create = canCreate;
        const auto edit = canEdit;
        // An editing transport refuses creation outright and follows canEdit; the other one is
        // given only the creation check, which follows canCreate.
        if (editing) {
            return std::make_shared<AvProjectFormTransport>(
                session, [] { return false; }, std::function<bool()>([edit] { return *edit; }));
        }
        return std::make_shared<AvProjectFormTransport>(session, [create] { return *create; });
    }

    std::shared_ptr<AvProjectSettlementRepository> avRepository(const QStringList &codes,
                                                                bool editing = false) const
    {
        // Worked out once from the codes and captured by value, so unlike canCreate it stays fixed
        // for the repository's life.
        const SettlementCapability capability = SettlementCapability::from(ErpCapabilitySet(codes), true);
        return std::make_shared<AvProjectSettlementRepository>(transport(editing),
                                                               [capability] { return capability; });
    }

    // A running total for the service: compare it before and after a step to see whether that step
    // sent anything.
    std::size_t requests() const { return fixture.service.requestCount(); }
    std::size_t writes() const
    {
        std::size_t count = 0;
        for (const ServiceRequest &request : fixture.service.requests()) {
            // Whatever is not a GET counts as a write, so a query sent by POST would be counted
            // too.
            count += request.method != "GET" ? 1 : 0;
        }
        return count;
    }
    // Needs at least one request to have arrived, since back() has no meaning on an empty list.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
    // Answers the path with the body until the faults are cleared.
    void answer(const std::string &path, const std::string &body)
    {
        // Only GET is answered this way; other methods on the same path are not touched by this
        // fault.
        fixture.service.fault("GET", path, Fault::reply(ServiceReply::raw(body)).persistent());
    }
};

// A local file to pick, with some bytes.
inline QString settlementEvidenceFile(const QTemporaryDir &dir, const QString &name)
{
    // The file is closed when it goes out of scope, so the bytes are on disk by the time the
    // caller uses the returned path.
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4 settlement evidence");
    return file.fileName();
}

// Describes a file picked but not uploaded: it has a path and no ossId. The size is not measured;
// 28 is the length of the text settlementEvidenceFile writes, so the two must change together.
inline UploadResult pendingFile(const QString &path)
{
    UploadResult entry;
    entry.localPath = path;
    entry.name = QFileInfo(path).fileName();
    entry.size = 28;
    entry.status = UploadStatus::pending;
    return entry;
}

// The counterpart of pendingFile, with an ossId and no local path; "901" gives the name "901.pdf".
inline UploadResult storedFile(const QString &ossId)
{
    UploadResult entry;
    entry.name = ossId + QStringLiteral(".pdf");
    entry.ossId = ossId;
    entry.status = UploadStatus::success;
    return entry;
}

// Amounts are given as text, so the expected value does not pass through a double on its way to
// Decimal.
inline Decimal money(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

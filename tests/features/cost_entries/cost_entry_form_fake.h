/*
 * Replaces the server behind the cost entry form: one object answers both gateway interfaces from
 * canned data, and a second one answers the tenant's capabilities. Gateway calls first add a line
 * to `log` and then await a reply that the test can prepare, so tests can check the order of calls
 * as well as their outcome. CostEntryFormFakes hands both objects to the controllers it makes by
 * shared pointer, so a test can still change the answers while a form is in use. The free
 * functions at the end build stored entries and attachments as input.
 */
#pragma once

#include "core/tenant/erp_capability_set.h"
#include "features/cost_entries/cost_entry_peer_gateway.h"
#include "features/cost_entries/project_cost_entry_controller.h"
#include "features/cost_entries/project_cost_entry_gateway.h"

#include "support/held_replies.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <memory>

// Test doubles of the cost entry form, header-only because every test file builds into its own
// executable.

// Both gateways of the form over canned data; `log` names every call in order.
class FakeCostEntryGateway final : public ProjectCostEntryGateway, public CostEntryPeerGateway
{
public:
    // Fills in enough data for the loads to answer without setup. The name of "t9" and the bank
    // and account of "s1" carry surrounding blanks, so code that compares or shows them receives
    // untrimmed text.
    FakeCostEntryGateway()
    {
        costTypes.value = {
            {QStringLiteral("t1"), QStringLiteral("材料费"), QStringLiteral("project_payment")},
            {QStringLiteral("t2"), QStringLiteral("办公费"), QStringLiteral("admin_payment")},
            {QStringLiteral("t9"), QStringLiteral(" 备用金借款 "), QStringLiteral("project_payment")}};
        projects.value = {{QStringLiteral("p1"), QStringLiteral("滨江改造"), QStringLiteral("XM-001"),
                           QStringLiteral("华东建设"), QStringLiteral("王经理"), QStringLiteral("李工")},
                          {QStringLiteral("p2"), QStringLiteral("城西仓库"), QStringLiteral("XM-002"),
                           QStringLiteral("远航科技"), QStringLiteral("赵总"), QStringLiteral("周工")}};
        // Copies the options once, so loadProject agrees with the project list at first. A test
        // that later replaces projects.value has to update projectDetails as well.
        for (const CostEntryProjectOption &option : std::as_const(projects.value)) {
            projectDetails.insert(option.id, option);
        }
        suppliers.value = {{QStringLiteral("s1"), QStringLiteral("集采供应商甲"), std::nullopt, std::nullopt,
                            QStringLiteral(" 招商银行 "), QStringLiteral(" 6222 ")}};
        peers.value = {{QStringLiteral("g1"), QStringLiteral("同行甲"), QStringLiteral("建设银行"),
                        QStringLiteral("6217")}};
    }

    // The entry type reaches the log only; the same list is answered for each type.
    QCoro::Task<QList<CostEntryTypeOption>> loadCostTypes(CostEntryType entryType) override
    {
        log.append(QStringLiteral("loadCostTypes:") + costEntryTypeCode(entryType));
        return awaitHeldReply(costTypes.next());
    }
    QCoro::Task<QList<CostEntryProjectOption>> loadProjects() override
    {
        log.append(QStringLiteral("loadProjects"));
        return awaitHeldReply(projects.next());
    }
    // Overwrites project.value on each call, so a test changes the answer through projectDetails.
    // An unknown id gives a default-constructed option, not an error.
    QCoro::Task<CostEntryProjectOption> loadProject(QString projectId) override
    {
        log.append(QStringLiteral("loadProject:") + projectId);
        project.value = projectDetails.value(projectId);
        return awaitHeldReply(project.next());
    }
    // The keyword is logged but not applied, so the canned suppliers come back unfiltered.
    QCoro::Task<QList<CostEntrySupplierOption>> loadSuppliers(QString keyword) override
    {
        log.append(QStringLiteral("loadSuppliers:") + keyword);
        return awaitHeldReply(suppliers.next());
    }
    QCoro::Task<QList<CostEntryPeerOption>> loadPeers() override
    {
        log.append(QStringLiteral("loadPeers"));
        return awaitHeldReply(peers.next());
    }
    // Answers `stored` whatever id is asked for; the id can be checked in the log.
    QCoro::Task<ProjectCostEntrySubmitBo> loadForEdit(QString costEntryId) override
    {
        log.append(QStringLiteral("loadForEdit:") + costEntryId);
        return awaitHeldReply(stored.next());
    }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        log.append(QStringLiteral("loadAttachments:") + ids);
        return awaitHeldReply(storedAttachments.next());
    }
    // The stored id derives from the file name, "a.pdf" giving "oss-a.pdf", so two files of the
    // same name share one id.
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override
    {
        log.append(QStringLiteral("upload:") + localPath);
        upload.value = OssUploadResult{QStringLiteral("oss-") + fileName, QString(), fileName};
        // Matches the exact local path. The refusal is a result of its own that bypasses `upload`,
        // so the replies prepared there are not used up by it.
        if (failingUploads.contains(localPath)) {
            SharedResult<OssUploadResult> refused;
            refused.setException(std::make_exception_ptr(ApiException(QStringLiteral("附件上传失败"))));
            return awaitHeldReply(refused);
        }
        return awaitHeldReply(upload.next());
    }
    // The entry is recorded before the write settles, so `created` also contains entries whose
    // write is held or fails.
    QCoro::Task<void> create(ProjectCostEntrySubmitBo entry) override
    {
        log.append(QStringLiteral("create"));
        created.append(entry);
        return awaitHeldWrite(write());
    }
    QCoro::Task<void> update(ProjectCostEntrySubmitBo entry) override
    {
        log.append(QStringLiteral("update"));
        updated.append(entry);
        return awaitHeldWrite(write());
    }

    // Create and update share one hold flag, one queue and one failure, so held writes of both
    // kinds stand in the same list.
    SharedResult<void> write() { return nextHeldWrite(holdWrites, heldWrites, writeFailure); }

    // Mind the prefix: "loadProject" also finds "loadProjects", while "loadProject:" finds the
    // detail reads alone.
    QStringList callsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &call : log) {
            if (call.startsWith(prefix)) {
                found.append(call);
            }
        }
        return found;
    }

    // Entries are a call name, followed by a colon and the argument where one is logged, as in
    // "loadProject:p1".
    QStringList log;
    HeldReplies<QList<CostEntryTypeOption>> costTypes;
    HeldReplies<QList<CostEntryProjectOption>> projects;
    // The details loadProject answers, by id.
    QMap<QString, CostEntryProjectOption> projectDetails;
    HeldReplies<CostEntryProjectOption> project;
    HeldReplies<QList<CostEntrySupplierOption>> suppliers;
    HeldReplies<QList<CostEntryPeerOption>> peers;
    HeldReplies<ProjectCostEntrySubmitBo> stored;
    HeldReplies<QList<UploadResult>> storedAttachments;
    HeldReplies<OssUploadResult> upload;
    QStringList failingUploads;
    QList<ProjectCostEntrySubmitBo> created;
    QList<ProjectCostEntrySubmitBo> updated;
    bool holdWrites = false;
    QList<SharedResult<void>> heldWrites;
    std::exception_ptr writeFailure;
};

// The tenant's capabilities as the form's loader sees them, with a count of plain and forced loads.
struct CostEntryCapabilityFake
{
    ErpCapabilitySet set{QStringList{QStringLiteral("project_cost_entry")}};
    // The set a forced load answers from then on, when given.
    std::optional<ErpCapabilitySet> afterForcedLoad;
    // Includes the forced loads: one plain and one forced load give 2 here and 1 in forcedLoads.
    int loads = 0;
    int forcedLoads = 0;
};

// Takes the pointer by value, so the coroutine keeps the fake alive until it has answered.
inline QCoro::Task<ErpCapabilitySet> costEntryFakeCapabilities(std::shared_ptr<CostEntryCapabilityFake> fake,
                                                               bool force)
{
    ++fake->loads;
    if (force) {
        ++fake->forcedLoads;
        if (fake->afterForcedLoad) {
            // Replaces the stored set, so later plain loads see the new capabilities too.
            fake->set = *fake->afterForcedLoad;
        }
    }
    co_return fake->set;
}

inline CostEntryCapabilityLoader
costEntryCapabilityLoader(const std::shared_ptr<CostEntryCapabilityFake> &fake)
{
    return [fake](bool force) { return costEntryFakeCapabilities(fake, force); };
}

// The fake gateway and capabilities a form test world starts from.
struct CostEntryFormFakes
{
    // Shared by all forms made from this object, so the calls of two forms end up in one log.
    std::shared_ptr<FakeCostEntryGateway> gateway = std::make_shared<FakeCostEntryGateway>();
    std::shared_ptr<CostEntryCapabilityFake> capabilities = std::make_shared<CostEntryCapabilityFake>();

    // A form of the domain over the fakes; the caller owns it.
    ProjectCostEntryController *newForm(bool av) const
    {
        return new ProjectCostEntryController(av, gateway, costEntryCapabilityLoader(capabilities));
    }
};

// A stored project payment by bank transfer, of type "t1" on project "p1", as the edit read answers it.
inline ProjectCostEntrySubmitBo costEntryStoredPayment(const QString &id, const QString &amount,
                                                       const QString &date, const QString &payee)
{
    // "t1" and "p1" exist in the gateway's canned data, so the form can find both; changing them
    // there breaks the match.
    ProjectCostEntrySubmitBo entry;
    entry.costEntryId = id;
    entry.entryType = CostEntryType::projectPayment;
    entry.costType = QStringLiteral("t1");
    entry.costAmount = amount;
    entry.costDate = date;
    entry.paymentMethod = CostPaymentMethod::bankTransfer;
    entry.payeeName = payee;
    entry.projectId = QStringLiteral("p1");
    return entry;
}

// The name is the part after the last slash, "/tmp/a.pdf" giving "a.pdf". No stored id is set,
// which is what tells it from costEntryStoredFile.
inline UploadResult costEntryLocalFile(const QString &path)
{
    UploadResult entry;
    entry.localPath = path;
    entry.name = path.section(QLatin1Char('/'), -1);
    entry.size = 10;
    return entry;
}

// An upload that already succeeded: it has an id and no local path, and id "9" is named "9.pdf".
inline UploadResult costEntryStoredFile(const QString &ossId)
{
    UploadResult entry;
    entry.name = ossId + QStringLiteral(".pdf");
    entry.status = UploadStatus::success;
    entry.ossId = ossId;
    return entry;
}

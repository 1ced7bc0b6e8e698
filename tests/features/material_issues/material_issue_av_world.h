/*
 * Lets a test run the av material issue form against scripted replies instead of served routes.
 * Signing in gives the fixture the scope and registry that form() passes on, while requests go to
 * the shared requester, where scriptSeed() and the test put replies under keys made of verb and
 * path. The form's callbacks and the test share one Checks object, so a test can change rights or
 * the confirmation answer after the form exists and read back what was asked. Replies have to be
 * scripted before the form asks for them.
 */
#pragma once

#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repository.h"

#include "features/material_issues/material_issue_seed.h"
#include "support/av_form_world.h"

#include <QtCore/QStringList>

#include <memory>

// An av management session, the scripted requester the material issue form sends through and the
// shell's checks: each right holds for as many checks as it is given (-1: always), and the safety-stock
// confirmation records what it was asked and answers as told.
struct MaterialIssueAvWorld
{
    static inline const QString materialPath = QStringLiteral("/av/selector/material/options");
    static inline const QString projectPath = QStringLiteral("/av/selector/project/options");
    static inline const QString returnablePath =
        QStringLiteral("/av/production/material-issue/project/12/returnable-items");

    struct Checks
    {
        int createChecks = -1;
        int editChecks = -1;
        bool confirm = true;
        // One entry per confirmation asked, in order, each holding the rows that were put to the
        // user. An empty list means the form did not ask.
        QList<QList<MaterialStockPreviewItemVo>> confirmations;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ScriptedAvFormRequester> requester = std::make_shared<ScriptedAvFormRequester>();
    std::shared_ptr<Checks> checks = std::make_shared<Checks>();

    MaterialIssueAvWorld() { fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av); }

    // The answer is a by-value parameter, so the coroutine keeps its own copy and does not depend
    // on the caller's variable.
    static QCoro::Task<bool> answered(bool answer) { co_return answer; }

    // Takes one check off the count and tells whether it was granted. With 2 left, two calls
    // return true and the third returns false; 0 refuses at once, and a negative count grants
    // without being changed.
    static bool consumeCheck(int &left)
    {
        if (left == 0) {
            return false;
        }
        if (left > 0) {
            --left;
        }
        return true;
    }

    std::shared_ptr<AvMaterialIssueForm> form(std::optional<QString> editId = std::nullopt) const
    {
        // The callbacks capture this shared pointer and not the world, so they stay valid for as
        // long as the form keeps them. Counts and answer are read at the time of the call, not
        // when the form is made.
        const std::shared_ptr<Checks> shared = checks;
        AvSafetyStockConfirmation confirm = [shared](QList<MaterialStockPreviewItemVo> rows) {
            shared->confirmations.append(rows);
            return answered(shared->confirm);
        };
        return AvMaterialIssueForm::create([shared] { return consumeCheck(shared->createChecks); },
                                           [shared] { return consumeCheck(shared->editChecks); }, requester,
                                           std::move(confirm), std::move(editId), *fixture.scope(),
                                           *fixture.registry);
    }

    // The seed's av materials, projects and returnable rows as the form reads them, and the stored
    // applications 5 and 6 as their detail replies.
    void scriptSeed() const
    {
        const MaterialIssueDomainSeed seed = materialIssueDomainSeed();
        Json materials = Json::array();
        for (const Json &material : seed.materials) {
            // A material without a status counts as not enabled and is left out. The stock is
            // erased from a copy of the row, so the options reply carries no currentStock and the
            // seed keeps its own.
            if (material.value("status", "") == "enabled") {
                Json row = material;
                row.erase("currentStock");
                materials.push_back(row);
            }
        }
        requester->answerOnly(get(materialPath), avData(materials));
        requester->answerOnly(get(projectPath), avData(Json(seed.projects)));
        // The key has to match the project number inside returnablePath; at() throws if the seed
        // has no rows for project 12.
        requester->answerOnly(get(returnablePath), avData(Json(seed.returnable.at("12"))));
        for (const Json &application : seed.applications) {
            requester->answerOnly(get(QStringLiteral("/av/production/material-issue/") +
                                      QString::fromStdString(application.at("issueId").get<std::string>())),
                                  avData(application));
        }
    }

    // The preview reply of material 7 as the service gives it for the quantity: stock 10, safety 2.
    static Json previewReply(const char *quantity, bool enough = true, bool below = false, int afterStock = 7)
    {
        // The quantity is parsed as JSON text, so "3" becomes a number. The stock left is not
        // computed from it: the default of 7 fits a quantity of 3 (10 - 3), while a quantity of 9
        // needs afterStock 1 and below set to true, as 1 is under the safety stock of 2.
        return avData(Json::array({{{"rowIndex", 0},
                                    {"materialId", "7"},
                                    {"materialName", "钢管"},
                                    {"unitName", "根"},
                                    {"quantity", Json::parse(quantity)},
                                    {"currentStock", 10},
                                    {"afterStock", afterStock},
                                    {"safeStock", 2},
                                    {"stockEnough", enough},
                                    {"belowSafeStock", below},
                                    {"message", enough ? "" : "库存不足"}}}));
    }

    static QString get(const QString &path) { return QStringLiteral("GET ") + path; }
    static QString post(const QString &path) { return QStringLiteral("POST ") + path; }
    static QString put(const QString &path) { return QStringLiteral("PUT ") + path; }
};

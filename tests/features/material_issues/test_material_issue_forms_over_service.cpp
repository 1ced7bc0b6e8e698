/*
 * Drives the desktop warehouse forms end to end against a local HTTP service, once for the factory
 * domain and once for av. Controllers load their choices, buildDraft turns picked lines into a
 * draft, and submit or update sends it. An outbound submit has the stock checked first and saves
 * only if that check lets it through. The tests then read the route state to see what was really
 * sent and stored. Desktop controllers hold pointers to the controller and user loader beneath
 * them, so those must outlive them.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repository.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_issue_repository.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/projects/project_selector.h"

#include "features/material_issues/material_issue_seed.h"
#include "service/material_issue_routes.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Goes through text so that a quantity such as 2.5 is an exact decimal and never a rounded double.
Decimal quantityOf(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The seed with 250 enabled materials in the av domain besides its own: two pages of 200 and more.
MaterialIssueRoutesSeed seedWithManyMaterials()
{
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // Ids from 1000 up stay clear of the small ids that the seed uses.
    for (int index = 1000; index < 1250; ++index) {
        // Appended after the seed's own materials, so position 0 in the loaded list is still the
        // pipe that the av test issues.
        seed.av.materials.push_back({{"materialId", index},
                                     {"materialName", "辅料" + std::to_string(index)},
                                     {"unitName", "个"},
                                     {"materialType", "consumable"},
                                     {"standardPrice", 1},
                                     {"safeStock", 0},
                                     {"status", "enabled"},
                                     {"currentStock", 5}});
    }
    return seed;
}

// A ready answer in the shape of an asynchronous question, so no dialog is needed.
QCoro::Task<bool> confirmed(bool answer)
{
    co_return answer;
}

} // namespace

// One test for each business domain, because the two differ in routes, in number format (text for
// factory, JSON numbers for av) and in the safety stock question.
class TestMaterialIssueFormsOverService final : public QObject
{
    Q_OBJECT

private slots:
    void factoryFormsSaveAfterTheirChecks();
    void avFormsSaveThroughTheAvRoutes();
};

// Follows one outbound draft that is refused and one that is saved, then an inbound edit that must
// keep the identity of the stored application.
void TestMaterialIssueFormsOverService::factoryFormsSaveAfterTheirChecks()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    const auto routes = installMaterialIssueRoutes(fixture.service, materialIssueSeed());
    fixture.signIn();
    const ApiOperations operations = ApiOperations::of(*fixture.client);
    WarehouseInController controller(std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
                                     std::make_shared<ProjectOptionSource>(operations));
    UserWarehouseProfileLoader user(nullptr, fixture.client.get());
    // Takes plain pointers to two locals declared earlier, which are therefore destroyed after it.
    DesktopWarehouseOutController outbound(&controller, &user);
    // Projects, materials and the user's names are filled by this call, so it has to finish before
    // any of them is read.
    QVERIFY(awaitOutcome(outbound.initialize()).done);
    QCOMPARE(outbound.projects().size(), 1);
    QCOMPARE(outbound.materials().size(), 2);
    QCOMPARE(outbound.applicantName(), QStringLiteral("管理员"));
    QCOMPARE(outbound.departmentName(), QStringLiteral("研发部"));

    const DesktopWarehouseProject project = outbound.projects().first();
    const DesktopOutboundMaterial pipe = outbound.materials().at(0);
    const DesktopOutboundMaterial rods = outbound.materials().at(1);
    // The pipes are covered, but 4 rods are more than the stock holds; one short line is enough to
    // refuse the whole draft.
    const DesktopWarehouseDraft shortDraft =
        outbound.buildDraft({{pipe, quantityOf("3"), std::nullopt}, {rods, quantityOf("4"), std::nullopt}},
                            std::nullopt, project, QString());
    // A refusal for lack of stock is a normal result with false and a text, not an error. The text
    // joins the material name and the preview's message.
    const auto refused = awaitOutcome(outbound.submit(shortDraft));
    QCOMPARE(refused.value,
             std::optional<DesktopWarehouseSubmitResult>({false, QStringLiteral("焊条：库存不足")}));
    // Nothing was posted as an application: the check comes before the save.
    QCOMPARE(routes->created(false).size(), std::size_t(0));

    const DesktopWarehouseDraft enough = outbound.buildDraft(
        {{pipe, quantityOf("3"), QStringLiteral(" 急用 ")}, {rods, quantityOf("2.5"), std::nullopt}},
        std::nullopt, project, QStringLiteral("首批"));
    const auto saved = awaitOutcome(outbound.submit(enough));
    QCOMPARE(saved.value, std::optional<DesktopWarehouseSubmitResult>({true, QString()}));
    const Json created = routes->created(false).back();
    QCOMPARE(created.at("createByName"), Json("管理员"));
    // 2.5 rods at a unit price of 12 make 30, sent as text.
    QCOMPARE(created.at("items").at(1).at("totalAmount"), Json("30"));
    // The blanks around the entered remark are trimmed before sending.
    QCOMPARE(created.at("items").at(0).at("remark"), Json("急用"));

    // An edit of the stored inbound application keeps its identity and saves with a PUT.
    WarehouseInController inboundController(
        std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
        std::make_shared<ProjectOptionSource>(operations));
    DesktopWarehouseInController inbound(&inboundController, &user);
    const auto stored = awaitOutcome(inbound.loadForEdit(QStringLiteral("6")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    // Application 5 is outbound, so the inbound form rejects it with a state error instead of
    // opening it.
    QCOMPARE(failureOf(awaitOutcome(inbound.loadForEdit(QStringLiteral("5"))).error),
             QStringLiteral("state: 当前申请不是入库类型"));
    // The lines of an inbound draft are picked from these items, so they must be loaded before
    // buildDraft.
    QVERIFY(awaitOutcome(inbound.loadReturnableItems(QStringLiteral("12"))).done);
    QCOMPARE(inbound.returnableItems().size(), 2);
    // Passing the stored application, where a new draft passes nullopt, is what makes this an
    // edit.
    const DesktopWarehouseDraft edit = inbound.buildDraft(
        {{inbound.returnableItems().at(1), quantityOf("1"), std::nullopt}}, stored.value, project, QString());
    const auto updated = awaitOutcome(inbound.update(edit));
    QCOMPARE(updated.value, std::optional<DesktopWarehouseSubmitResult>({true, QString()}));
    const Json put = routes->updated(false).back();
    QCOMPARE(put.at("issueId"), Json("6"));
    // The line was built from a returnable item, yet it goes out with the id 61 of the stored
    // line, so the service can update that line and not add another.
    QCOMPARE(put.at("items").at(0).at("issueItemId"), Json("61"));
    // The stored approval state is carried through the edit unchanged.
    QCOMPARE(put.at("approveStatus"), Json("rejected"));
    inbound.dispose();
}

void TestMaterialIssueFormsOverService::avFormsSaveThroughTheAvRoutes()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    const auto routes = installMaterialIssueRoutes(fixture.service, seedWithManyMaterials());
    fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    // Shared so that the count stays readable here after the callback has been moved into the
    // form.
    auto asked = std::make_shared<int>(0);
    // The lambda is no coroutine itself: it counts at once and returns the task of confirmed, so
    // no suspended code depends on its captures.
    AvSafetyStockConfirmation confirm = [asked](QList<MaterialStockPreviewItemVo>) {
        ++*asked;
        return confirmed(true);
    };
    const auto form = AvMaterialIssueForm::create(
        [] { return true; }, [] { return true; }, std::make_shared<ApiClientAvFormRequester>(*fixture.client),
        std::move(confirm), std::nullopt, *fixture.scope(), *fixture.registry);
    // The controller and user belong to the form, so this object must be finished with before the
    // form is disposed.
    DesktopWarehouseOutController outbound(&form->controller(), &form->user(), true);
    QVERIFY(awaitOutcome(outbound.initialize()).done);
    // The 250 added materials and the seed's own 2, which proves that loading goes past the first
    // page of 200.
    QCOMPARE(outbound.materials().size(), 252);
    QCOMPARE(outbound.applicantName(), QStringLiteral("管理员"));
    QCOMPARE(outbound.projectError(), std::nullopt);

    // 9 of the 10 pipes leave 1, below the safety stock of 2: asked once, then saved.
    const DesktopWarehouseDraft draft =
        outbound.buildDraft({{outbound.materials().at(0), quantityOf("9"), std::nullopt}}, std::nullopt,
                            outbound.projects().first(), QString());
    const auto saved = awaitOutcome(outbound.submit(draft));
    QCOMPARE(saved.value, std::optional<DesktopWarehouseSubmitResult>({true, QString()}));
    QCOMPARE(*asked, 1);
    const Json created = routes->created(true).back();
    QCOMPARE(created.at("status"), Json("draft"));
    QCOMPARE(created.at("approveStatus"), Json("not_submitted"));
    // The av routes get JSON numbers where the factory routes get text: 9 pipes at 2.5 make 22.5.
    QCOMPARE(created.at("items").at(0).at("quantity"), Json(9.0));
    QCOMPARE(created.at("items").at(0).at("totalAmount"), Json(22.5));
    // The preview and the save must carry the same body, or the stock check would have judged
    // something other than what is stored.
    QCOMPARE(QString::fromStdString(created.dump()),
             QString::fromStdString(routes->previewed(true).back().dump()));
    // Reading 252 materials in pages of 200 takes two requests, so four requests cover two full
    // reads.
    QCOMPARE(fixture.service.requestCount("GET", "/av/selector/material/options"), std::size_t(4));
    // The desktop controller goes first because it points into the form.
    outbound.dispose();
    form->dispose();

    // The edit of the stored inbound application 6 reads it again before its PUT.
    const auto editing = AvMaterialIssueForm::create(
        [] { return true; }, [] { return true; }, std::make_shared<ApiClientAvFormRequester>(*fixture.client),
        {}, QStringLiteral("6"), *fixture.scope(), *fixture.registry);
    // The form beneath was created with the id "6" in place of nullopt, and with an empty
    // confirmation.
    DesktopWarehouseInController inbound(&editing->controller(), &editing->user(), true);
    const auto stored = awaitOutcome(inbound.loadForEdit(QStringLiteral("6")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QVERIFY(awaitOutcome(inbound.loadReturnableItems(QStringLiteral("12"))).done);
    // The project is spelled out by hand because initialize is not called on this controller, so
    // no project list has been loaded.
    const DesktopWarehouseDraft edit = inbound.buildDraft(
        {{inbound.returnableItems().at(1), quantityOf("1.5"), std::nullopt}}, stored.value,
        DesktopWarehouseProject{QStringLiteral("12"), QStringLiteral("XM-012"), QStringLiteral("华东展厅"),
                                std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        QString());
    const auto updated = awaitOutcome(inbound.update(edit));
    QCOMPARE(updated.value, std::optional<DesktopWarehouseSubmitResult>({true, QString()}));
    // One read comes from loadForEdit and the other from update.
    QCOMPARE(fixture.service.requestCount("GET", "/av/production/material-issue/6"), std::size_t(2));
    const Json put = routes->updated(true).back();
    QCOMPARE(put.at("items").at(0).at("issueItemId"), Json("61"));
    QCOMPARE(put.at("items").at(0).at("quantity"), Json(1.5));
    // The edit keeps the applicant of the stored application; the signed-in user has another name.
    QCOMPARE(put.at("createByName"), Json("张三"));

    // Looks at the application held by the service, not at the recorded request, to show that the
    // PUT took effect.
    QCOMPARE(routes->application(true, "6")->at("items").at(0).at("quantity"), Json(1.5));
    inbound.dispose();
    editing->dispose();
}

APP_TEST_MAIN(TestMaterialIssueFormsOverService)
#include "test_material_issue_forms_over_service.moc"

/*
 * Drives the desktop settlement controller against a local settlement service and compares what
 * the user would be told with what was really sent. The static amount checks run without a
 * service. The other tests start a controller, pass drafts and attachment rows to its save
 * methods, then look at the returned result, the request count and the settlements the service
 * created. A refused or failed submit or update comes back as a result with a message, while
 * updateForResubmit and prepareAttachments report through the outcome's error. The controller has
 * to be initialized before a draft is built or saved, which DesktopWorld does in its constructor.
 */
#include "core/errors.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "settlement_world.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The capability codes the tests' tenant holds. With these two, editDataAndCostDetail finds labour
// cost in manual mode and material cost backed by detail lines, so changing the list changes what
// that test must expect.
const QStringList typedTenant{QStringLiteral("manual_settlement"), QStringLiteral("material_issue")};

// Gives the same codes whatever the flag says, and awaits nothing on the way. Loading capabilities
// through it sends no request of its own that could disturb the request counts.
QCoro::Task<ErpCapabilitySet> typedCodes(bool)
{
    co_return ErpCapabilitySet(typedTenant);
}

// A controller wired to its own local service. Members are destroyed in reverse order, so the
// owner goes before the service its delegate and upload callback work with; keep the service
// declared first.
struct DesktopWorld
{
    SettlementWorld service{false};
    // Borrowed from owner for shorter calls in the tests. It is valid exactly as long as owner
    // holds the controller, so nothing may delete through it.
    DesktopProjectSettlementController *controller = nullptr;
    std::unique_ptr<DesktopProjectSettlementController> owner;

    DesktopWorld()
    {
        // The inner controller does the work against the service; the false matches the flag the
        // service was built with, and the two must agree for requests to reach the expected
        // routes.
        auto *delegate = new ProjectSettlementController(false, service.factory(), typedCodes);
        auto gateway = service.factory();
        // The upload step the desktop controller calls for a file that is still pending. It
        // captures the gateway by value because the constructor's local is gone by the time an
        // upload runs. The path is trimmed before use, the file name is passed on as it is.
        owner = std::make_unique<DesktopProjectSettlementController>(delegate, [gateway](UploadResult entry) {
            return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
        });
        controller = owner.get();
        // Waits until initialization has finished, so a test begins with the capabilities in place
        // and can count requests from a settled starting point.
        awaitOutcome(controller->initialize());
    }

    // Builds a draft that passes the checks unless an argument spoils it, so a test can break one
    // rule at a time. Leaving out the date gives 10 December 2026; passing std::nullopt is how a
    // test asks for no date at all.
    DesktopSettlementSubmitDraft draft(const char *receivable = "888.88", const char *projectId = "1001",
                                       std::optional<QDate> date = QDate(2026, 12, 10),
                                       const char *labor = "100") const
    {
        // Amounts are made from text by money(), so an amount like 1.005 arrives in the draft with
        // its third decimal and is left for the save check to refuse.
        return controller->buildSubmitDraft({.projectId = QString::fromLatin1(projectId),
                                             .settlementDate = date,
                                             .finalReceivableAmount = money(receivable),
                                             .laborCost = money(labor),
                                             .materialCost = money("200"),
                                             .otherCost = money("10")});
    }
};

// An attachment row for a file the service already knows under the given id. Such a row counts as
// finished: saves accept it, and prepareAttachments does not upload it again.
DesktopSettlementAttachment uploaded(const char *ossId)
{
    return AttachmentRow::fromUpload(storedFile(QString::fromLatin1(ossId)));
}

} // namespace

// Qt Test runs a slot with a matching _data function once for each row. The slots that talk to a
// service build their own, so faults, counters and created settlements do not leak from one into
// the next.
class TestDesktopProjectSettlementController final : public QObject
{
    Q_OBJECT

private slots:
    void typedAmountRefusals_data();
    void typedAmountRefusals();
    void badInputIsNeverSent_data();
    void badInputIsNeverSent();
    void savesGiveResults();
    void aSecondSubmitWhileOneRunsFails();
    void failedSaveLosesNothing();
    void prepareAttachmentsUploadsAtOnce();
    void editDataAndCostDetail();
    void disposeReleasesTheGivenDelegate();
};

// Rows for the checks made on text as the user types it. An empty expected text means the input is
// accepted.
void TestDesktopProjectSettlementController::typedAmountRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("receivable blank") << "receivable"
                                      << "  "
                                      << "请输入最终应收金额";
    // Text that is no number gets the same refusal as zero. The request to enter an amount is kept
    // for a blank field, such as the two spaces in the row above.
    QTest::newRow("receivable abc") << "receivable"
                                    << "abc"
                                    << "最终应收金额必须大于 0";
    QTest::newRow("receivable zero") << "receivable"
                                     << "0"
                                     << "最终应收金额必须大于 0";
    QTest::newRow("receivable negative") << "receivable"
                                         << "-5"
                                         << "最终应收金额必须大于 0";
    // The form counts in cents: half a cent goes up, less than that to nothing.
    QTest::newRow("receivable three decimals") << "receivable"
                                               << "1.005"
                                               << "";
    QTest::newRow("receivable below half a cent") << "receivable"
                                                  << "0.004"
                                                  << "最终应收金额必须大于 0";
    // A thousands separator is accepted, so an amount pasted in its displayed form need not be
    // cleaned by the user.
    QTest::newRow("receivable grouped") << "receivable"
                                        << "1,280.50"
                                        << "";
    // Costs are more lenient than the receivable: blank and zero both pass, and a refusal starts
    // below zero.
    QTest::newRow("cost blank is 0") << "cost"
                                     << ""
                                     << "";
    QTest::newRow("cost zero") << "cost"
                               << "0"
                               << "";
    QTest::newRow("cost negative") << "cost"
                                   << "-1"
                                   << "成本金额不能小于 0";
    // This text has 16 digits, one more than the 15 the message allows.
    QTest::newRow("cost too long") << "cost"
                                   << "1234567890123456"
                                   << "成本金额最多 15 位有效数字";
}

void TestDesktopProjectSettlementController::typedAmountRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Any field name other than "receivable" goes to the cost check, so a misspelt name in a row
    // would be tested against the wrong rule.
    const std::optional<QString> refusal = field == QLatin1String("receivable")
                                               ? DesktopProjectSettlementController::receivableRefusal(text)
                                               : DesktopProjectSettlementController::costRefusal(text);
    // A check that has no objection returns no value, which is turned into the empty text the rows
    // use for accepted input.
    QCOMPARE(refusal.value_or(QString()), expected);
}

// The change column is a key that the test body turns into one broken input. A new row needs its
// own branch there; with an unknown key the input stays valid and the submit succeeds where a
// refusal is expected.
void TestDesktopProjectSettlementController::badInputIsNeverSent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file uploading") << "uploading"
                                    << "请等待附件上传完成";
    QTest::newRow("file failed") << "failed"
                                 << "请等待附件上传完成";
    // The id in this case is a single space, so a blank id must count as missing even though the
    // row's status is untouched.
    QTest::newRow("file without id") << "no id"
                                     << "请等待附件上传完成";
    QTest::newRow("no project") << "no project"
                                << "请选择项目名称";
    QTest::newRow("no date") << "no date"
                             << "请选择结算日期";
    QTest::newRow("receivable zero") << "zero"
                                     << "最终应收金额必须大于 0";
    // Saving is stricter than typing: typedAmountRefusals accepts the text 1.005, but a draft that
    // still holds three decimals is refused here instead of being rounded on the way out.
    QTest::newRow("receivable with three decimals") << "three decimals"
                                                    << "最终应收金额最多保留 2 位小数";
    QTest::newRow("negative cost") << "negative cost"
                                   << "成本金额不能小于 0";
}

// Starts from a valid draft with one finished labour file, breaks one thing, and expects the three
// save methods to refuse it with the same words before anything reaches the service.
void TestDesktopProjectSettlementController::badInputIsNeverSent()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    DesktopWorld world;
    DesktopSettlementSubmitDraft draft = world.draft();
    QList<DesktopSettlementAttachment> labor{uploaded("901")};
    if (change == QLatin1String("uploading")) {
        labor.back().status = UploadStatus::uploading;
    } else if (change == QLatin1String("failed")) {
        labor.back().status = UploadStatus::failed;
    } else if (change == QLatin1String("no id")) {
        labor.back().ossId = QStringLiteral(" ");
    } else if (change == QLatin1String("no project")) {
        draft = world.draft("888.88", " ");
    } else if (change == QLatin1String("no date")) {
        draft = world.draft("888.88", "1001", std::nullopt);
    } else if (change == QLatin1String("zero")) {
        draft = world.draft("0");
    } else if (change == QLatin1String("three decimals")) {
        draft = world.draft("1.005");
    } else if (change == QLatin1String("negative cost")) {
        draft = world.draft("888.88", "1001", QDate(2026, 12, 10), "-1");
    }
    // Counted after the world is built, so requests made while the controller was starting are not
    // held against the saves.
    const std::size_t before = world.service.requests();
    const auto submitted = awaitOutcome(world.controller->submit(draft, labor, {}, {}));
    QCOMPARE(submitted.value->success, false);
    QCOMPARE(submitted.value->message, expected);
    // No settlement id is set on this draft, yet the answer is about the broken input. The input
    // check therefore has to come before any complaint about the id.
    const auto updated = awaitOutcome(world.controller->update(draft, labor, {}, {}));
    QCOMPARE(updated.value->message, expected);
    // This method fails through the outcome's error and not through a result, so the message is
    // read with its "state: " prefix. A caller has to handle both forms.
    const auto resubmitted = awaitOutcome(world.controller->updateForResubmit(draft, labor, {}, {}));
    QCOMPARE(failureOf(resubmitted.error), QStringLiteral("state: ") + expected);
    QCOMPARE(world.service.requests(), before);
    // A refusal must also leave the busy flag down, otherwise the corrected form could not be
    // sent.
    QVERIFY(!world.controller->isSubmitting());
}

void TestDesktopProjectSettlementController::savesGiveResults()
{
    DesktopWorld world;
    const auto submitted = awaitOutcome(world.controller->submit(world.draft(), {uploaded("901")}, {}, {}));
    QCOMPARE(submitted.value->success, true);
    QCOMPARE(submitted.value->message, QString());
    QCOMPARE(world.service.routes->created(false).size(), std::size_t(1));

    // The service answers with a failure code and an empty message, so the controller has to
    // supply its own general text. Each fault is used up by one request, which is why the third
    // update below succeeds with no clean-up.
    world.service.fixture.service.fault("PUT", "/erp/project/settlement", Fault::envelopeCode(500, ""));
    DesktopSettlementSubmitDraft edit = world.draft();
    // Points the edit at a stored settlement, which update needs to have something to change.
    edit.bo.settlementId = QStringLiteral("7201");
    const auto updated = awaitOutcome(world.controller->update(edit, {}, {}, {}));
    QCOMPARE(updated.value->success, false);
    QCOMPARE(updated.value->message, QStringLiteral("保存项目结算失败"));
    // When the service does give a reason, that reason reaches the user in place of the general
    // text.
    world.service.fixture.service.fault("PUT", "/erp/project/settlement",
                                        Fault::envelopeCode(500, "单据已锁定"));
    const auto locked = awaitOutcome(world.controller->update(edit, {}, {}, {}));
    QCOMPARE(locked.value->message, QStringLiteral("单据已锁定"));
    const auto saved = awaitOutcome(world.controller->update(edit, {}, {}, {}));
    QCOMPARE(saved.value->success, true);
}

void TestDesktopProjectSettlementController::aSecondSubmitWhileOneRunsFails()
{
    DesktopWorld world;
    // Holds the service's reply back so the first submit is still running while the next two calls
    // are made. Without the delay the overlap would depend on timing.
    world.service.fixture.service.fault("POST", "/erp/project/settlement", Fault::delay(300));
    // Started but not awaited yet. The task runs up to its first wait at once, so the busy flag
    // can be checked on the next line.
    auto first = world.controller->submit(world.draft(), {}, {}, {});
    QVERIFY(world.controller->isSubmitting());
    const auto second = awaitOutcome(world.controller->submit(world.draft(), {}, {}, {}));
    QCOMPARE(second.value->success, false);
    QCOMPARE(second.value->message, QStringLiteral("提交项目结算失败"));
    // An update is turned away during the running submit as well, with the general text for saving
    // and not the one for submitting.
    const auto during = awaitOutcome(world.controller->update(world.draft(), {}, {}, {}));
    QCOMPARE(during.value->message, QStringLiteral("保存项目结算失败"));
    // The task can be moved but not copied, so it is handed over here. The refused calls in
    // between must not have harmed the first submit, and a single settlement exists in the end.
    const auto done = awaitOutcome(std::move(first));
    QCOMPARE(done.value->success, true);
    QCOMPARE(world.service.routes->created(false).size(), std::size_t(1));
}

void TestDesktopProjectSettlementController::failedSaveLosesNothing()
{
    DesktopWorld world;
    const DesktopSettlementSubmitDraft draft = world.draft();
    const QList<DesktopSettlementAttachment> labor{uploaded("901"), uploaded("902")};
    // Fails the first POST and is then spent, so the second submit reaches the normal route.
    world.service.fixture.service.fault("POST", "/erp/project/settlement",
                                        Fault::envelopeCode(500, "项目已结算"));
    const auto failed = awaitOutcome(world.controller->submit(draft, labor, {}, {}));
    QCOMPARE(failed.value->message, QStringLiteral("项目已结算"));
    // The same draft and files go again, whole.
    const auto again = awaitOutcome(world.controller->submit(draft, labor, {}, {}));
    QCOMPARE(again.value->success, true);
    // Collects the submit bodies in the order they were sent, the refused one included. Comparing
    // them shows whether the failure altered the draft or the files.
    std::vector<Json> bodies;
    for (const ServiceRequest &request : world.service.fixture.service.requests()) {
        if (request.method == "POST" && request.path == "/erp/project/settlement") {
            bodies.push_back(request.json());
        }
    }
    QCOMPARE(bodies.size(), std::size_t(2));
    // Front is the refused body and back the accepted one. Their serialized text must be
    // identical, so a dropped file or a changed amount would show up.
    QCOMPARE(QString::fromStdString(bodies.back().dump()), QString::fromStdString(bodies.front().dump()));
    // File ids travel as one text, joined by commas in list order: 901 and 902 become "901,902".
    QCOMPARE(QString::fromStdString(bodies.back()["laborAttachmentUrl"].get<std::string>()),
             QStringLiteral("901,902"));
    QCOMPARE(world.service.routes->created(false).size(), std::size_t(1));
}

void TestDesktopProjectSettlementController::prepareAttachmentsUploadsAtOnce()
{
    DesktopWorld world;
    QTemporaryDir dir;
    // One row is finished and one still points at a local file. The temporary directory has to
    // live until both upload runs below are over.
    const QList<DesktopSettlementAttachment> files{
        uploaded("901"),
        AttachmentRow::fromUpload(pendingFile(settlementEvidenceFile(dir, QStringLiteral("a.pdf"))))};
    const auto prepared = awaitOutcome(world.controller->prepareAttachments(files));
    QVERIFY2(!prepared.error, qPrintable(failureMessage(prepared.error)));
    QCOMPARE(prepared.value->size(), 2);
    QVERIFY(DesktopProjectSettlementController::isUploaded(prepared.value->back()));
    // Two rows went in but one upload happened, which proves that the finished row 901 was passed
    // through as it was.
    QCOMPARE(world.service.files->uploads().size(), std::size_t(1));

    // The same list is used again. It is const and prepareAttachments returned a new one, so the
    // second row is still pending and gets uploaded anew, this time to a reply without an id.
    world.service.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::MissingId; });
    const auto missing = awaitOutcome(world.controller->prepareAttachments(files));
    QCOMPARE(failureOf(missing.error), QStringLiteral("api: 附件上传返回缺少文件 ID"));
}

void TestDesktopProjectSettlementController::editDataAndCostDetail()
{
    DesktopWorld world;
    const std::size_t before = world.service.requests();
    // With no project selected there is nothing to look up, so the answer is an empty list and no
    // request is sent.
    const auto none = awaitOutcome(world.controller->loadCostDetail(QStringLiteral("material")));
    QVERIFY(none.value->isEmpty());
    QCOMPARE(world.service.requests(), before);

    const auto edit = awaitOutcome(world.controller->loadForEdit(QStringLiteral("7201")));
    QVERIFY2(!edit.error, qPrintable(failureMessage(edit.error)));
    // The project shown in the edit form is rebuilt from the stored settlement itself, before any
    // project list has been loaded.
    const DesktopSettlementProject project = DesktopSettlementProject::fromStored(edit.value->bo);
    QCOMPARE(project.projectId, QStringLiteral("1002"));
    QCOMPARE(project.projectName, QStringLiteral("城西管网"));
    QCOMPARE(edit.value->bo.settlementDate, std::optional<QDate>(QDate(2026, 11, 20)));
    QCOMPARE(edit.value->laborAttachments.size(), 2);
    QCOMPARE(edit.value->bo.remark, std::optional<QString>(QStringLiteral("首次结算")));

    // Loads first and reads afterwards inside one expression, so the copied list can be const and
    // is sure to be the loaded one.
    const QList<DesktopSettlementProject> projects = [&] {
        awaitOutcome(world.controller->loadProjects());
        return world.controller->projects();
    }();
    QCOMPARE(projects.size(), 1);
    // Selecting the project comes before asking for cost lines: the same request that gave nothing
    // at the top of this test now returns two.
    awaitOutcome(world.controller->selectProject(projects.front()));
    QCOMPARE(world.controller->selectedProjectDetail()->clientName, QStringLiteral("华东建设"));
    const auto lines = awaitOutcome(world.controller->loadCostDetail(QStringLiteral("material")));
    QCOMPARE(lines.value->size(), 2);
    QCOMPARE(lines.value->front().sourceTitle, QStringLiteral("辅材领用"));
    // The cost mode follows from the tenant's codes, while the material amount is the controller's
    // own figure and not the 200 that draft() fills in.
    QCOMPARE(world.controller->capability().laborCost, DesktopSettlementCostMode::manual);
    QCOMPARE(world.controller->materialCost().toString(), QStringLiteral("200.50"));
}

// Builds the pair by hand instead of using DesktopWorld because it must keep the delegate's
// pointer. Disposing the outer controller has to dispose the delegate too, yet leave the object
// alive so its state can still be read.
void TestDesktopProjectSettlementController::disposeReleasesTheGivenDelegate()
{
    SettlementWorld service(false);
    auto *delegate = new ProjectSettlementController(false, service.factory(), typedCodes);
    DesktopProjectSettlementController controller(delegate);
    int told = 0;
    connect(&controller, &ChangeNotifier::changed, this, [&] { ++told; });
    awaitOutcome(controller.initialize());
    QVERIFY(told > 0);
    // Taken before dispose, so a notification sent by the disposal itself would also fail the last
    // check. The load after it must still finish, quietly, or the wait would never end.
    const int before = told;
    controller.dispose();
    QVERIFY(delegate->isDisposed());
    awaitOutcome(controller.loadProjects(true));
    QCOMPARE(told, before);
}

// The moc output is included right after this because the Q_OBJECT class is defined in a source
// file and not in a header.
APP_TEST_MAIN(TestDesktopProjectSettlementController)
#include "test_desktop_project_settlement_controller.moc"

/*
 * Drives the desktop cost entry controller through Qt Test with in-memory fakes for the gateway,
 * the capabilities and the uploader. The controller wraps a ProjectCostEntryController, reached
 * here through delegate(), so the tests compare what the wrapper reports with what the fakes hold
 * or received. Forms are normally built by DesktopWorld and must be initialized before options are
 * read from them. Attachments enter either through the list model, which uploads and publishes its
 * rows to the form, or straight through the delegate when a test needs a file that stays pending.
 * Asynchronous work is finished with awaitOutcome or waitUntil before the result is checked.
 */
#include "features/cost_entries/desktop_project_cost_entry_controller.h"

#include "core/files/desktop_file_choosers.h"
#include "cost_entry_form_fake.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using namespace cost_entry_form;

namespace {

// The page's uploader: records each entry and answers at once, or refuses the named paths.
struct UploaderFake
{
    // Local paths in the order the uploads began. A refused path is recorded too, so a failure
    // followed by a retry shows the same path twice.
    QStringList calls;
    // Full local paths to refuse, such as "/tmp/b.png", not bare file names. Clearing the list
    // lets a later retry succeed.
    QStringList failing;
};

// Takes the shared pointer and the entry by value, so both live as long as the coroutine does. The
// id comes back padded with spaces: a.pdf yields " up-a.pdf ", and tests that expect "up-a.pdf"
// therefore also prove that the id is trimmed on the way in.
QCoro::Task<OssUploadResult> fakeUpload(std::shared_ptr<UploaderFake> fake, UploadResult entry)
{
    fake->calls.append(entry.localPath);
    if (fake->failing.contains(entry.localPath)) {
        throw ApiException(QStringLiteral("附件上传失败"), 200, 500);
    }
    co_return OssUploadResult{QStringLiteral(" up-") + entry.name + QStringLiteral(" "),
                              QStringLiteral("https://oss/") + entry.name, QString()};
}

// Builds a file as a chooser would hand it over, with the path always "/tmp/" plus the name. The
// limit is not worked out from the size here: the flag sets size, status and message together, so
// the three stay consistent.
DesktopPickedLocalFile picked(const QString &name, bool overLimit = false)
{
    DesktopPickedLocalFile file;
    file.path = QStringLiteral("/tmp/") + name;
    file.name = name;
    file.size = overLimit ? 30 * 1024 * 1024 : 100;
    if (overLimit) {
        file.status = DesktopPickedFileStatus::overLimit;
        file.message = QStringLiteral("文件大小超过 20MB 限制");
    }
    return file;
}

// A row that already has a stored id and no upload left to do. Its name is derived from the id, so
// "f0" shows up as "f0.pdf" in the expected texts.
DesktopCostEntryAttachment uploadedMirror(const QString &ossId)
{
    return AttachmentRow::fromUpload(costEntryStoredFile(ossId));
}

// Flattens the rows into one comparable line, such as "a.pdf:上传中,b.png:上传成功", keeping list order.
// One string comparison then covers names, order and status texts together.
QString statusesOf(const QList<DesktopCostEntryAttachment> &attachments)
{
    QStringList parts;
    for (const DesktopCostEntryAttachment &attachment : attachments) {
        parts.append(attachment.name + QLatin1Char(':') + AttachmentListModel::statusText(attachment));
    }
    return parts.join(QLatin1Char(','));
}

// Holds the fakes and the controller under test for one case. Members are destroyed in reverse
// order, so the controller goes before the uploader record and before the fakes in the base.
struct DesktopWorld : CostEntryFormFakes
{
    std::shared_ptr<UploaderFake> uploads = std::make_shared<UploaderFake>();
    std::unique_ptr<DesktopProjectCostEntryController> controller;

    // Replaces any controller made earlier, so a reference from a previous call is dead after the
    // next one. No data is loaded yet; the caller still has to await initialize().
    DesktopProjectCostEntryController &make(bool av = false)
    {
        // The local copy lets the lambda capture the shared uploader itself rather than this
        // world, while tests keep changing the same object through uploads.
        const std::shared_ptr<UploaderFake> fake = uploads;
        controller = std::make_unique<DesktopProjectCostEntryController>(
            newForm(av), [fake](UploadResult entry) { return fakeUpload(fake, std::move(entry)); });
        return *controller;
    }

    // A new factory entry that passes every rule.
    DesktopProjectCostEntryController &ready()
    {
        DesktopProjectCostEntryController &form = make();
        awaitOutcome(form.initialize());
        // After a failed load the form is returned unfilled, because first() on the option lists
        // below needs them to be non-empty. The load error row of submitResults takes this path.
        if (form.errorMessage()) {
            return form;
        }
        form.selectCostType(form.costTypes().first());
        awaitOutcome(form.selectProject(form.projects().first()));
        form.amountController().setText(QStringLiteral("88.8"));
        awaitOutcome(form.selectPaymentMethod(DesktopCostPaymentMethod::cash));
        form.payeeController().setText(QStringLiteral("张三"));
        return form;
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need a form build their own DesktopWorld, so no form state
// passes from one to the next.
class TestDesktopProjectCostEntryController final : public QObject
{
    Q_OBJECT

private slots:
    void enumsMapByPosition();
    void attachmentMirror_data();
    void attachmentMirror();
    void policySnapshot_data();
    void policySnapshot();
    void optionsRoundTrip();
    void prepareUploadsInOrder();
    void failedUploadMarksTheRestFailed();
    void attachmentLimit();
    void preparationQueuesAttachmentWork();
    void submitResults_data();
    void submitResults();
    void updateAnswersTrueOrFalse();
    void resubmitStepsWaitForAttachments();
    void disposeReleasesTheWrappedForm();
};

// The desktop enums must list their values in the same order as the root enums. Comparing the
// integers catches a reordered or inserted value, and the round trip checks the reverse mapping
// for each payment method.
void TestDesktopProjectCostEntryController::enumsMapByPosition()
{
    QCOMPARE(fromRoot(CostEntryType::adminPayment), cost_entry_form::DesktopCostEntryType::adminPayment);
    QCOMPARE(toRoot(cost_entry_form::DesktopCostEntryType::projectPayment), CostEntryType::projectPayment);
    for (const CostPaymentMethod method : costPaymentMethods()) {
        QCOMPARE(int(fromRoot(method)), int(method));
        QCOMPARE(toRoot(fromRoot(method)), method);
    }
    // Attachment status is one shared type rather than a mapped copy, so status values pass
    // between the two sides without conversion. Splitting the types stops the build here.
    static_assert(std::is_same_v<DesktopCostEntryAttachmentStatus, UploadStatus>);
}

void TestDesktopProjectCostEntryController::attachmentMirror_data()
{
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("ossId");
    QTest::addColumn<QString>("id");
    // The row id is the local path when there is one, otherwise the stored id, otherwise empty. A
    // picked file keeps its path as id after uploading, so list calls such as remove and retry can
    // go on addressing it by that path.
    QTest::newRow("picked file") << "/tmp/a.pdf"
                                 << ""
                                 << "/tmp/a.pdf";
    QTest::newRow("uploaded picked file") << "/tmp/a.pdf"
                                          << "9"
                                          << "/tmp/a.pdf";
    QTest::newRow("stored file") << ""
                                 << "9"
                                 << "9";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestDesktopProjectCostEntryController::attachmentMirror()
{
    QFETCH(QString, localPath);
    QFETCH(QString, ossId);
    QFETCH(QString, id);
    UploadResult entry;
    entry.localPath = localPath;
    entry.name = QStringLiteral("a.pdf");
    entry.size = 12;
    entry.status = UploadStatus::success;
    // Without a stored id the field keeps its default instead of being given an empty string.
    if (!ossId.isEmpty()) {
        entry.ossId = ossId;
    }
    entry.url = QStringLiteral("https://oss/a.pdf");
    entry.errorText = QStringLiteral("旧错误");
    entry.progress = 1.0;
    const DesktopCostEntryAttachment mirror = AttachmentRow::fromUpload(entry);
    QCOMPARE(mirror.id, id);
    // The status is success in every row, yet only rows with a stored id count as ready, so status
    // alone does not decide it.
    QCOMPARE(mirror.isReady(), !ossId.isEmpty());
    // Converting back must reproduce the whole record, including the old error text and the
    // progress that a successful entry would not normally need.
    QCOMPARE(mirror.upload(), entry);
}

void TestDesktopProjectCostEntryController::policySnapshot_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("typeId");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expected");
    // reserve loan, credit, payee editable, bank visible, bank editable, label, hint
    QTest::newRow("factory reserve loan over transfer") << false << "t9"
                                                        << "bank_transfer"
                                                        << "1,0,1,0,0,报销人,请输入报销人";
    // Read against the column order above, "0,1,0,1,0" means a credit entry whose payee is locked
    // and whose bank fields are shown but cannot be edited.
    QTest::newRow("factory credit") << false << "t1"
                                    << "credit"
                                    << "0,1,0,1,0,收款人,请输入收款人";
    QTest::newRow("av reserve loan") << true << "t9"
                                     << "cash"
                                     << "1,0,1,1,0,报销人,请输入报销人";
    // Together with the row before it, this shows that visible and editable are separate: both
    // show the bank fields, but only the peer company row lets them be edited.
    QTest::newRow("av peer company") << true << "t1"
                                     << "peer_company"
                                     << "0,0,1,1,1,收款人,请输入收款人";
}

void TestDesktopProjectCostEntryController::policySnapshot()
{
    QFETCH(bool, av);
    QFETCH(QString, typeId);
    QFETCH(QString, method);
    QFETCH(QString, expected);
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.make(av);
    awaitOutcome(form.initialize());
    awaitOutcome(form.selectPaymentMethod(fromRoot(costPaymentMethodFromCode(method))));
    // The type is looked up by id among the loaded options, so the row ids t1 and t9 must exist in
    // the fake gateway's data.
    for (const DesktopCostEntryTypeOption &type : form.costTypes()) {
        if (type.id == typeId) {
            form.selectCostType(type);
        }
    }
    const DesktopCostEntryFormPolicy policy = form.formPolicy();
    // QString::number turns each bool into "1" or "0", so the flags and both texts can be compared
    // as one line in the column order of the data function.
    const QStringList parts{QString::number(policy.isReserveLoan),
                            QString::number(policy.isCredit),
                            QString::number(policy.payeeEditable),
                            QString::number(policy.bankFieldsVisible),
                            QString::number(policy.bankFieldsEditable),
                            policy.payeeLabel,
                            policy.payeeHint};
    QCOMPARE(parts.join(','), expected);
}

// Walks one form through its choices in sequence, each step building on the state left by the
// last. The toRoot() comparisons check that options shown on the desktop convert back to the
// gateway's records without loss.
void TestDesktopProjectCostEntryController::optionsRoundTrip()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.make(true);
    awaitOutcome(form.initialize());
    QCOMPARE(form.entryType(), cost_entry_form::DesktopCostEntryType::projectPayment);
    QCOMPARE(form.paymentMethod(), std::optional(DesktopCostPaymentMethod::bankTransfer));
    QCOMPARE(form.paymentMethods().size(), 4);
    QCOMPARE(form.costTypes().size(), world.gateway->costTypes.value.size());
    QVERIFY(form.costTypes().at(2).isReserveLoan());
    QCOMPARE(form.projects().at(1).toRoot(), world.gateway->projects.value.at(1));

    awaitOutcome(form.selectProject(form.projects().at(1)));
    QCOMPARE(form.selectedProject()->toRoot(), world.gateway->projects.value.at(1));
    awaitOutcome(form.selectPaymentMethod(DesktopCostPaymentMethod::credit));
    QCOMPARE(form.suppliers().first().toRoot(), world.gateway->suppliers.value.first());
    form.selectSupplier(form.suppliers().first());
    // The selected option keeps the bank name exactly as stored, spaces included, while the text
    // field filled from it receives the trimmed form.
    QCOMPARE(form.selectedSupplier()->bankName, std::optional<QString>(QStringLiteral(" 招商银行 ")));
    QCOMPARE(form.bankNameController().text(), QStringLiteral("招商银行"));
    awaitOutcome(form.selectPaymentMethod(DesktopCostPaymentMethod::peerCompany));
    QCOMPARE(form.peers().size(), 1);
    form.selectPeer(form.peers().first());
    QCOMPARE(form.selectedPeer(), std::optional(world.gateway->peers.value.first()));
    QCOMPARE(form.payeeController().text(), QStringLiteral("同行甲"));
    awaitOutcome(form.changeEntryType(cost_entry_form::DesktopCostEntryType::adminPayment));
    QCOMPARE(form.entryType(), cost_entry_form::DesktopCostEntryType::adminPayment);
    // Switching to an admin payment drops the project chosen earlier.
    QVERIFY(!form.selectedProject());
    form.setCostDate(QDate(2026, 1, 2));
    // Only a date is passed in, and it is held as midnight at the start of that day.
    QCOMPARE(*form.costDate(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
}

void TestDesktopProjectCostEntryController::prepareUploadsInOrder()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.make();
    awaitOutcome(form.initialize());
    QObject owner;
    AttachmentListModel *list = form.makeAttachmentList(&owner);
    // The stored row goes in before the signal is connected, so the published states recorded
    // below begin with the add.
    list->setRows({uploadedMirror(QStringLiteral("f0"))});
    QStringList published;
    QObject::connect(&form, &ChangeNotifier::changed,
                     [&published, &form] { published.append(statusesOf(form.attachments())); });
    list->add({picked(QStringLiteral("a.pdf")), picked(QStringLiteral("big.mov"), true),
               picked(QStringLiteral("b.png"))});
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(world.uploads->calls, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.png")}));
    // The form may notify more than once with the same rows. Removing repeats keeps the first of
    // each in order and leaves just the distinct steps.
    published.removeDuplicates();
    // Both uploadable files show as uploading from the first step, although b.png has to wait for
    // a.pdf. They then turn to success one at a time, while the stored row and the oversized one
    // never change.
    QCOMPARE(
        published,
        (QStringList{
            QStringLiteral("f0.pdf:上传成功,a.pdf:上传中,big.mov:文件大小超过 20MB 限制,b.png:上传中"),
            QStringLiteral("f0.pdf:上传成功,a.pdf:上传成功,big.mov:文件大小超过 20MB 限制,b.png:上传中"),
            QStringLiteral("f0.pdf:上传成功,a.pdf:上传成功,big.mov:文件大小超过 20MB 限制,b.png:上传成功")}));
    const QList<DesktopCostEntryAttachment> &result = list->rows();
    QCOMPARE(result, form.attachments());
    // The fake answered " up-a.pdf ", so the padding has been removed by the time the row is
    // stored.
    QCOMPARE(result.at(1).ossId, std::optional<QString>(QStringLiteral("up-a.pdf")));
    QCOMPARE(result.at(1).url, std::optional<QString>(QStringLiteral("https://oss/a.pdf")));
    QCOMPARE(result.at(1).name, QStringLiteral("a.pdf"));
    QCOMPARE(result.at(1).id, QStringLiteral("/tmp/a.pdf"));
    // The file over the limit stays in the list, never uploaded, and keeps the save waiting.
    QVERIFY(!list->isRunning());
    QVERIFY(!form.canSubmit());
    // Rows are removed by id, which for a picked file is its local path. Four rows become three,
    // and with the oversized one gone the form can be submitted.
    list->remove(QStringLiteral("/tmp/big.mov"));
    QCOMPARE(form.attachments().size(), 3);
    QVERIFY(form.canSubmit());
}

void TestDesktopProjectCostEntryController::failedUploadMarksTheRestFailed()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.ready();
    world.uploads->failing = {QStringLiteral("/tmp/b.png")};
    QObject owner;
    AttachmentListModel *list = form.makeAttachmentList(&owner);
    QSignalSpy failures(list, &AttachmentListModel::failed);
    list->add(
        {picked(QStringLiteral("a.pdf")), picked(QStringLiteral("b.png")), picked(QStringLiteral("c.doc"))});
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    // Two rows end up failed but only one failure is signalled: b.png is refused, and c.doc is
    // marked failed without its upload ever starting.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toString(), QStringLiteral("附件上传失败"));
    QCOMPARE(statusesOf(form.attachments()), QStringLiteral("a.pdf:上传成功,b.png:上传失败,c.doc:上传失败"));
    QCOMPARE(form.attachments().at(1).errorText, std::optional<QString>(QStringLiteral("附件上传失败")));

    // A retry takes the held list again and uploads only what is still missing.
    world.uploads->failing.clear();
    // Retrying one row also picks up c.doc, and a.pdf is not sent again. The calls become a, b, b,
    // c, with b.png there twice because the fake records a path before refusing it.
    list->retry(QStringLiteral("/tmp/b.png"));
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(failures.count(), 1);
    QCOMPARE(world.uploads->calls, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.png"),
                                                QStringLiteral("/tmp/b.png"), QStringLiteral("/tmp/c.doc")}));
    QCOMPARE(statusesOf(form.attachments()), QStringLiteral("a.pdf:上传成功,b.png:上传成功,c.doc:上传成功"));
    const auto saved = awaitOutcome(form.submit());
    QCOMPARE(*saved.value, (DesktopCostEntrySubmitResult{true, QString()}));
    // The saved value joins the stored ids with commas in list order, again without the spaces the
    // uploader added.
    QCOMPARE(world.gateway->created.first().attachmentUrl,
             std::optional<QString>(QStringLiteral("up-a.pdf,up-b.png,up-c.doc")));
    // The list's uploads leave nothing for the form's own save to send.
    QVERIFY(world.gateway->callsStartingWith(QStringLiteral("upload:")).isEmpty());
}

void TestDesktopProjectCostEntryController::attachmentLimit()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.make();
    awaitOutcome(form.initialize());
    QObject owner;
    AttachmentListModel *list = form.makeAttachmentList(&owner);
    QCOMPARE(list->limit(), std::optional<int>(5));
    QList<DesktopCostEntryAttachment> held;
    // Four held rows against a limit of five leave exactly one free place for the cases below.
    for (int i = 1; i <= 4; ++i) {
        held.append(uploadedMirror(QStringLiteral("f%1").arg(i)));
    }
    list->setRows(held);
    QVERIFY(!list->isFull());
    // Picked files that fit leave no notice (a list of the same limit kept apart from the form).
    AttachmentListModel spare(AttachmentUploader{});
    spare.setRows(held);
    QVERIFY(!spare.add({picked(QStringLiteral("a.pdf"))}));

    // Three files are offered with 5 - 4 = 1 place left, so only a.pdf is kept, and the notice
    // names the number kept rather than the number dropped.
    QCOMPARE(list->add({picked(QStringLiteral("a.pdf")), picked(QStringLiteral("b.pdf")),
                        picked(QStringLiteral("c.pdf"))}),
             std::optional<QString>(QStringLiteral("最多上传 5 个附件，已保留前 1 个文件")));
    QCOMPARE(list->rows().size(), 5);
    QCOMPARE(list->rows().last().id, QStringLiteral("/tmp/a.pdf"));
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(form.attachments().size(), 5);
    QVERIFY(list->isFull());
    QCOMPARE(list->fullMessage(), QStringLiteral("最多上传 5 个附件"));
    // On a full list the same notice is returned with a count of 0, and neither the rows nor the
    // recorded uploads change.
    QCOMPARE(list->add({picked(QStringLiteral("d.pdf"))}),
             std::optional<QString>(QStringLiteral("最多上传 5 个附件，已保留前 0 个文件")));
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(form.attachments().size(), 5);
    QCOMPARE(world.uploads->calls, QStringList{QStringLiteral("/tmp/a.pdf")});
}

void TestDesktopProjectCostEntryController::preparationQueuesAttachmentWork()
{
    DesktopWorld world;
    // Uploads through the form's gateway, which holds each reply for the test.
    world.gateway->upload.hold = true;
    const std::shared_ptr<FakeCostEntryGateway> gateway = world.gateway;
    // Built by hand because the world's own uploader answers at once, while this test needs
    // uploads it can keep open. Being declared after world, the form is destroyed before it.
    DesktopProjectCostEntryController form(
        new ProjectCostEntryController(false, gateway, costEntryCapabilityLoader(world.capabilities)),
        [gateway](UploadResult entry) { return gateway->uploadAttachment(entry.localPath, entry.name); });
    QVERIFY(!awaitOutcome(form.initialize()).error);
    QObject owner;
    AttachmentListModel *list = form.makeAttachmentList(&owner);
    list->setRows({uploadedMirror(QStringLiteral("f1"))});
    list->add({picked(QStringLiteral("a.pdf"))});
    QVERIFY(list->isRunning());
    QVERIFY(!form.canSubmit());
    // While a goes up, b queues behind it and a stored file may go.
    QVERIFY(!list->add({picked(QStringLiteral("b.pdf"))}));
    // Retrying a file that is still uploading does not send it again; the call list at the end
    // holds each path once.
    list->retry(QStringLiteral("/tmp/a.pdf"));
    list->remove(QStringLiteral("f1"));
    QCOMPARE(form.attachments().size(), 2);
    // With f1 removed, a.pdf is row 0 and b.pdf row 1. The latter stays pending until the upload
    // in front of it is answered.
    QCOMPARE(form.attachments().at(1).status, UploadStatus::pending);
    // Submitting during an upload returns a refused result rather than an error, and the wrapped
    // form's submit state stays idle.
    const auto early = awaitOutcome(form.submit());
    QCOMPARE(*early.value, (DesktopCostEntrySubmitResult{false, QStringLiteral("请等待附件上传完成")}));
    QVERIFY(std::holds_alternative<FormSubmitIdle>(form.delegate()->formSubmitState()));

    world.gateway->upload.held.first().setValue(
        OssUploadResult{QStringLiteral("up-a"), QString(), QString()});
    // A second held reply appears only once a.pdf has been answered, which shows that uploads run
    // one at a time. Answered replies stay in the list, so b.pdf is at index 1.
    QVERIFY(waitUntil([&] { return world.gateway->upload.held.size() == 2; }));
    QVERIFY(list->isRunning());
    world.gateway->upload.held[1].setValue(OssUploadResult{QStringLiteral("up-b"), QString(), QString()});
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(form.attachments().size(), 2);
    QCOMPARE(form.attachments().first().ossId, std::optional<QString>(QStringLiteral("up-a")));
    QCOMPARE(form.attachments().at(1).ossId, std::optional<QString>(QStringLiteral("up-b")));
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("upload:")),
             (QStringList{QStringLiteral("upload:/tmp/a.pdf"), QStringLiteral("upload:/tmp/b.pdf")}));
    QVERIFY(form.canSubmit());
}

// The sent column counts create requests that reached the gateway, including refused ones. The
// message column is what the caller of submit() gets, and formError is what the form itself keeps;
// the two can differ.
void TestDesktopProjectCostEntryController::submitResults_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("formError");
    QTest::newRow("saved") << "" << 1 << true << ""
                           << "";
    QTest::newRow("service message") << "refused" << 1 << false << "成本类型已停用"
                                     << "成本类型已停用";
    // A service message of only spaces is replaced by a general text in the result, while the form
    // keeps the two spaces as received.
    QTest::newRow("blank service message") << "blank" << 1 << false << "提交失败"
                                           << "  ";
    QTest::newRow("validation") << "invalid" << 0 << false << "请填写报销人"
                                << "请填写报销人";
    // The wait for attachments is reported only in the result. No request is sent and no form
    // error is set, unlike the validation row, where the message appears in both places.
    QTest::newRow("attachment not uploaded") << "pending" << 0 << false << "请等待附件上传完成"
                                             << "";
    QTest::newRow("load error") << "noCapability" << 0 << false << "当前租户未启用成本录入"
                                << "";
}

void TestDesktopProjectCostEntryController::submitResults()
{
    QFETCH(QString, setup);
    QFETCH(int, sent);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, formError);
    DesktopWorld world;
    // The capabilities have to be emptied before ready() runs, because initialize() is where the
    // load fails for lack of them.
    if (setup == QStringLiteral("noCapability")) {
        world.capabilities->set = ErpCapabilitySet();
    }
    DesktopProjectCostEntryController &form = world.ready();
    if (setup == QStringLiteral("refused")) {
        world.gateway->writeFailure = std::make_exception_ptr(ApiException(message, 200, 500));
    } else if (setup == QStringLiteral("blank")) {
        world.gateway->writeFailure = std::make_exception_ptr(ApiException(QStringLiteral("  "), 200, 500));
    } else if (setup == QStringLiteral("invalid")) {
        form.payeeController().clear();
    } else if (setup == QStringLiteral("pending")) {
        // Set through the delegate to bypass the list model, so no upload starts and the file is
        // still pending when submit() is called.
        form.delegate()->setAttachments({costEntryLocalFile(QStringLiteral("/tmp/a.pdf"))});
    }
    const auto result = awaitOutcome(form.submit());
    QCOMPARE(*result.value, (DesktopCostEntrySubmitResult{success, message}));
    QCOMPARE(world.gateway->created.size(), sent);
    QCOMPARE(form.formErrorMessage().value_or(QString()), formError);
    // A failed load is reported through errorMessage(), which stays separate from the form error
    // checked above.
    QCOMPARE(form.errorMessage().has_value(), setup == QStringLiteral("noCapability"));
    if (setup == QStringLiteral("pending") || setup == QStringLiteral("noCapability")) {
        QVERIFY(std::holds_alternative<FormSubmitIdle>(form.delegate()->formSubmitState()));
    }
    QCOMPARE(form.isSubmitting(), false);
}

void TestDesktopProjectCostEntryController::updateAnswersTrueOrFalse()
{
    DesktopWorld world;
    // The stored record gets the same id that is passed to initialize() below, which opens the
    // form on an existing entry.
    world.gateway->stored.value.costEntryId = QStringLiteral("41");
    DesktopProjectCostEntryController &form = world.make();
    QVERIFY(!awaitOutcome(form.initialize(QStringLiteral("41"))).error);
    form.selectCostType(form.costTypes().first());
    awaitOutcome(form.selectProject(form.projects().first()));
    form.amountController().setText(QStringLiteral("5"));
    form.payeeController().setText(QStringLiteral("张三"));
    // The stored entry has no readable date.
    QVERIFY(!form.costDate());
    form.setCostDate(QDate(2026, 3, 1));

    form.delegate()->setAttachments({costEntryLocalFile(QStringLiteral("/tmp/a.pdf"))});
    // update() answers only true or false. A file that has not been uploaded gives false before
    // anything reaches the gateway.
    QCOMPARE(*awaitOutcome(form.update()).value, false);
    QVERIFY(world.gateway->updated.isEmpty());

    form.delegate()->setAttachments({costEntryStoredFile(QStringLiteral("f1"))});
    world.gateway->writeFailure =
        std::make_exception_ptr(ApiException(QStringLiteral("保存成本录入失败"), 200, 500));
    QCOMPARE(*awaitOutcome(form.update()).value, false);
    QCOMPARE(form.formErrorMessage(), std::optional<QString>(QStringLiteral("保存成本录入失败")));
    // The failure stays in force for every write until it is cleared, so the next update could not
    // succeed without this.
    world.gateway->writeFailure = nullptr;
    QCOMPARE(*awaitOutcome(form.update()).value, true);
    // The refused update and the successful one both reached the gateway, giving 2; the attempt
    // stopped by the pending file added nothing.
    QCOMPARE(world.gateway->updated.size(), 2);
    QCOMPARE(world.gateway->updated.last().costEntryId, std::optional<QString>(QStringLiteral("41")));
}

// Both resubmit steps refuse while a file is pending, but in different ways: the snapshot throws a
// StateError directly, and the save reports the same text through its awaited error.
void TestDesktopProjectCostEntryController::resubmitStepsWaitForAttachments()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.ready();
    form.delegate()->setAttachments({costEntryLocalFile(QStringLiteral("/tmp/a.pdf"))});
    bool refused = false;
    try {
        (void)form.resubmitSnapshot();
    } catch (const StateError &error) {
        refused = error.message() == QStringLiteral("请等待附件上传完成");
    }
    QVERIFY(refused);
    const auto save = awaitOutcome(form.updateForResubmit());
    QCOMPARE(failureMessage(save.error), QStringLiteral("请等待附件上传完成"));
    QVERIFY(world.gateway->updated.isEmpty());

    form.delegate()->setAttachments({costEntryStoredFile(QStringLiteral("f1"))});
    const Json snapshot = form.resubmitSnapshot();
    // Once the attachments are stored, the wrapper passes on the wrapped form's snapshot
    // unchanged.
    QVERIFY(snapshot == form.delegate()->resubmitSnapshot());
    QVERIFY(!awaitOutcome(form.updateForResubmit()).error);
    QCOMPARE(world.gateway->updated.size(), 1);
}

void TestDesktopProjectCostEntryController::disposeReleasesTheWrappedForm()
{
    DesktopWorld world;
    DesktopProjectCostEntryController &form = world.make();
    // A QPointer turns null when its object is deleted, so the test can tell a disposed form from
    // a deleted one.
    QPointer<ProjectCostEntryController> delegate = form.delegate();
    int notified = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&notified] { ++notified; });
    awaitOutcome(form.initialize());
    QVERIFY(notified > 0);
    // Disposing the wrapper also disposes the wrapped form but deletes neither, which is why both
    // can still be queried below.
    form.dispose();
    QVERIFY(delegate->isDisposed());
    QVERIFY(form.isDisposed());
    const int before = notified;
    // A change made on the wrapped form after disposal must no longer reach listeners of the
    // wrapper, so the count stays where it was.
    delegate->setCostDate(QDate(2026, 1, 1));
    QCOMPARE(notified, before);
    // Deleting the wrapper deletes the wrapped form with it. The form reference must not be used
    // after this line.
    world.controller.reset();
    QVERIFY(!delegate);
}

// The test class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be
// included here, after the class definition, for the slots to be found and linked.
APP_TEST_GUILESS_MAIN(TestDesktopProjectCostEntryController)
#include "test_desktop_project_cost_entry_controller.moc"

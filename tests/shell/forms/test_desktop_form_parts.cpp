/*
 * Checks the parts that desktop forms share: attachment lists kept under names, a chooser that may
 * load its options before it opens, and the refusal text for a missing right. Dialogs and loads
 * are played by small coroutines whose answers and counters sit in shared state, so a test queues
 * what should happen, awaits the form code and then reads what was called. Notices reach the test
 * through callbacks that write to a local variable. Steps within the two browsing tests build on
 * each other, as rows and opening counts carry over.
 */
#include "core/forms/attachment_list_model.h"
#include "shell/forms/desktop_form_attachments.h"
#include "shell/forms/desktop_form_chooser.h"
#include "shell/forms/desktop_form_page_base.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

namespace {

// The system's file dialog as a test answers it, counting its openings.
struct Picks
{
    // Taken from the front, one for each opening that does not fail; once none are left, an
    // opening counts as cancelled.
    QList<std::optional<QList<DesktopSystemFile>>> answers;
    int openings = 0;
    // The next opening finds a file without a local path.
    bool noLocalPath = false;
};

// Takes the shared state by value, so the coroutine keeps it alive for as long as the task runs.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> answerPick(std::shared_ptr<Picks> picks)
{
    // Counted before the throw below, so an opening that fails counts too.
    ++picks->openings;
    // The exchange lowers the flag as it reads it, so one opening fails and the next answers from
    // the queue again.
    if (std::exchange(picks->noLocalPath, false)) {
        throw DesktopFilePickerException();
    }
    co_return picks->answers.isEmpty() ? std::nullopt : picks->answers.takeFirst();
}

// Only describes a file, nothing is written to disk: "b.pdf" becomes the path /tmp/b.pdf with 1024
// bytes.
DesktopSystemFile file(const QString &name, qint64 size = 1024)
{
    return {QStringLiteral("/tmp/") + name, name, size};
}

// Leaves the status and its message at their defaults; the oversized file further down sets both
// by hand.
DesktopPickedLocalFile picked(const QString &name)
{
    DesktopPickedLocalFile made;
    made.path = QStringLiteral("/tmp/") + name;
    made.name = name;
    made.size = 1;
    return made;
}

// The options a chooser offers and their loads.
struct Offer
{
    // What is offered now; a load replaces it with `loaded`.
    QList<QString> options;
    std::optional<QString> failure;
    QList<QString> loaded;
    std::optional<QString> loadFailure;
    // The force flag of each load in order, so an empty list means that none ran.
    QList<bool> loads;
};

// A failing load does not throw; it leaves its text in `failure`, which the chooser reads through
// a callback of its own.
QCoro::Task<void> loadOffer(std::shared_ptr<Offer> offer, bool force)
{
    offer->loads.append(force);
    offer->options = offer->loaded;
    // Without a load failure this wipes an earlier one, so a forced retry leaves no old error
    // behind.
    offer->failure = offer->loadFailure;
    co_return;
}

// Plays the user: records the options it was opened with and picks by zero-based place, 1 of {甲,
// 乙} being 乙. A null place is a cancelled choice; any other must lie within the options, as at()
// does not allow an index out of range.
QCoro::Task<std::optional<QString>> choose(QList<QString> options, std::shared_ptr<QList<QString>> shown,
                                           std::optional<int> place)
{
    *shown = options;
    co_return place ? std::optional(options.at(*place)) : std::nullopt;
}

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data supplies the rows for the
// one without it. The class is declared in a .cpp, so its moc output has to be included after it.
class TestDesktopFormParts final : public QObject
{
    Q_OBJECT

private slots:
    void attachmentsWorkOnTheNamedList()
    {
        QWidget page;
        auto picks = std::make_shared<Picks>();
        // Set beforehand so that finding no notice after the first browse shows that it was
        // cleared.
        std::optional<QString> notice = QStringLiteral("旧的提示");
        bool refused = false;
        DesktopFormAttachmentsSpec spec;
        spec.page = &page;
        spec.picker = DesktopFilePicker([picks](DesktopFileChooserRequest) { return answerPick(picks); });
        // Captured by reference, so the test can turn the refusal on and off after the spec was
        // handed over.
        spec.refused = [&refused] { return refused; };
        spec.errorNotice = [&notice](const std::optional<QString> &error) { notice = error; };
        spec.clearNotices = [&notice] { notice.reset(); };
        DesktopFormAttachments attachments(spec);
        AttachmentListOptions limited;
        // One row fills this list, so the second browse already meets the limit.
        limited.limit = 1;
        AttachmentListModel labor(AttachmentUploader{}, limited);
        AttachmentListModel other(AttachmentUploader{});
        attachments.add(QStringLiteral("labor"), &labor);
        attachments.add(QStringLiteral("other"), &other);

        // Picked files go to the list browsed, and the page's notices clear.
        picks->answers = {QList<DesktopSystemFile>{file(QStringLiteral("签认单.pdf"))}};
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("labor"))).error);
        QCOMPARE(labor.rows().size(), 1);
        QVERIFY(other.rows().isEmpty());
        QCOMPARE(notice, std::optional<QString>());

        // A full list says so before the picker opens.
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("labor"))).error);
        // Still the one opening of the first browse.
        QCOMPARE(picks->openings, 1);
        QCOMPARE(notice, std::optional<QString>(labor.fullMessage()));

        // A file without a local path is told so.
        picks->noLocalPath = true;
        // The picker's exception ends inside browse: the outcome has no error and the text arrives
        // as a notice.
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("other"))).error);
        QCOMPARE(notice, std::optional<QString>(DesktopFilePickerException::noLocalPathText));
        QVERIFY(other.rows().isEmpty());

        // While the page refuses nothing is picked, added or removed.
        refused = true;
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("other"))).error);
        attachments.addFiles(QStringLiteral("other"), {picked(QStringLiteral("b.pdf"))});
        attachments.remove(QStringLiteral("labor"), labor.rows().at(0).id);
        // Two openings: the first pick and the file without a local path. Neither the full list
        // nor the refusing page reached the picker.
        QCOMPARE(picks->openings, 2);
        QVERIFY(other.rows().isEmpty());
        QCOMPARE(labor.rows().size(), 1);
        refused = false;

        // The first list's reason comes first: an oversized file with its own text.
        attachments.addFiles(
            QStringLiteral("other"),
            {DesktopPickedLocalFile{"/tmp/big.pdf", "big.pdf", 1, DesktopPickedFileStatus::overLimit,
                                    QStringLiteral("文件超过 20MB 限制")}});
        QVERIFY(attachments.notSavableReason(QStringLiteral("附件过大")).has_value());
        attachments.remove(QStringLiteral("labor"), labor.rows().at(0).id);
        // With the row of `labor` gone the reason comes from `other`, and the file's own text wins
        // over the one passed in.
        QCOMPARE(attachments.notSavableReason(QStringLiteral("附件过大")),
                 std::optional<QString>(QStringLiteral("文件超过 20MB 限制")));
        // Empties the lists, so nothing is left that could stand against saving.
        attachments.clear();
        QCOMPARE(attachments.notSavableReason(QStringLiteral("附件过大")), std::optional<QString>());
    }

    // Unlike the full-list step above, the picker opens first and the limit is applied to what it
    // brings back.
    void listThatPicksTellsAFullListAfterThePicker()
    {
        QWidget page;
        auto picks = std::make_shared<Picks>();
        std::optional<QString> notice;
        DesktopFormAttachmentsSpec spec;
        spec.page = &page;
        spec.picker = DesktopFilePicker([picks](DesktopFileChooserRequest) { return answerPick(picks); });
        spec.errorNotice = [&notice](const std::optional<QString> &error) { notice = error; };
        spec.clearNotices = [&notice] { notice.reset(); };
        spec.picksThroughList = true;
        DesktopFormAttachments attachments(spec);
        AttachmentListOptions limited;
        limited.limit = 1;
        AttachmentListModel list(AttachmentUploader{}, limited);
        // The list's own failure signal writes to the same notice as the form's callback, so the
        // checks below hold whichever of the two brings the text.
        QObject::connect(&list, &AttachmentListModel::failed, &page,
                         [&notice](const QString &text) { notice = text; });
        attachments.add(QStringLiteral("files"), &list);
        attachments.addFiles(QStringLiteral("files"), {picked(QStringLiteral("a.pdf"))});
        QCOMPARE(list.rows().size(), 1);

        // The picker opens although the list is full; cancelled, nothing is said.
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("files"))).error);
        QCOMPARE(picks->openings, 1);
        QCOMPARE(notice, std::optional<QString>());
        // Files picked into a full list are told so after the picker, and left out.
        picks->answers = {QList<DesktopSystemFile>{file(QStringLiteral("b.pdf"))}};
        QVERIFY(!awaitOutcome(attachments.browse(QStringLiteral("files"))).error);
        QCOMPARE(picks->openings, 2);
        QCOMPARE(notice, std::optional<QString>(list.fullMessage()));
        // Emptied so that the text found after the next step must be a new one.
        notice.reset();
        // So are files added to it.
        QCOMPARE(attachments.addFiles(QStringLiteral("files"), {picked(QStringLiteral("c.pdf"))}),
                 std::optional<QString>(list.fullMessage()));
        QCOMPARE(notice, std::optional<QString>(list.fullMessage()));
        QCOMPARE(list.rows().size(), 1);
    }

    // A group's key is the list's name followed by the given suffix, so labor and Attachments make
    // laborAttachments; its value holds the ids of the stored files.
    void attachmentGroupsAreRecordedByName()
    {
        QWidget page;
        DesktopFormAttachmentsSpec spec;
        spec.page = &page;
        spec.errorNotice = [](const std::optional<QString> &) {};
        DesktopFormAttachments attachments(spec);
        AttachmentListModel labor(AttachmentUploader{});
        AttachmentListModel other(AttachmentUploader{});
        attachments.add(QStringLiteral("labor"), &labor);
        attachments.add(QStringLiteral("other"), &other);
        UploadResult stored;
        stored.name = QStringLiteral("签认单.pdf");
        // The blanks around the id are trimmed in the snapshot, which holds 901.
        stored.ossId = QStringLiteral(" 901 ");
        stored.status = UploadStatus::success;
        // Has a local path but no stored id, so the snapshot leaves it out.
        UploadResult waiting;
        waiting.name = QStringLiteral("待传.pdf");
        waiting.localPath = QStringLiteral("/tmp/待传.pdf");
        labor.setRows({AttachmentRow::fromUpload(stored), AttachmentRow::fromUpload(waiting)});

        // The call returns a function; the trailing parentheses run it at once to get the Json.
        const Json snapshot = desktopFormResubmitSnapshot(
            Json{{"settlementId", "7201"}}, attachments.groups(QStringLiteral("Attachments")))();
        // A list without stored files still gets its key, with an empty array.
        const Json expected = {{"body", {{"settlementId", "7201"}}},
                               {"laborAttachments", Json::array({"901"})},
                               {"otherAttachments", Json::array()}};
        QCOMPARE(snapshot, expected);
        QCOMPARE(snapshot.begin().key(), std::string("body"));
    }

    // The first four columns set up the offer; the last three say what must come of it: the force
    // flags of the loads, the choice and the notice.
    void chooserLoadsThenPicks_data()
    {
        QTest::addColumn<QList<QString>>("offered");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<QList<QString>>("loaded");
        QTest::addColumn<std::optional<QString>>("loadFailure");
        QTest::addColumn<QList<bool>>("loads");
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<std::optional<QString>>("notice");

        const QList<QString> two = {QStringLiteral("甲"), QStringLiteral("乙")};
        QTest::newRow("offered: picked without a load")
            << two << std::optional<QString>() << QList<QString>() << std::optional<QString>()
            << QList<bool>() << std::optional<QString>("乙") << std::optional<QString>();
        QTest::newRow("none yet: loaded, then picked")
            << QList<QString>() << std::optional<QString>() << two << std::optional<QString>()
            << QList<bool>{false} << std::optional<QString>("乙") << std::optional<QString>();
        // Two options are on offer, yet the earlier failure outweighs them: the load runs with
        // force before the chooser opens.
        QTest::newRow("failed before: loaded afresh")
            << two << std::optional<QString>("读取失败") << two << std::optional<QString>()
            << QList<bool>{true} << std::optional<QString>("乙") << std::optional<QString>();
        QTest::newRow("nothing to offer: the empty text")
            << QList<QString>() << std::optional<QString>() << QList<QString>() << std::optional<QString>()
            << QList<bool>{false} << std::optional<QString>() << std::optional<QString>("暂无可选项目");
        // The offer is empty here too, but the failure's text wins over the empty text.
        QTest::newRow("the load fails: its text")
            << QList<QString>() << std::optional<QString>() << QList<QString>()
            << std::optional<QString>("项目读取失败") << QList<bool>{false} << std::optional<QString>()
            << std::optional<QString>("项目读取失败");
    }
    void chooserLoadsThenPicks()
    {
        QFETCH(QList<QString>, offered);
        QFETCH(std::optional<QString>, failure);
        QFETCH(QList<QString>, loaded);
        QFETCH(std::optional<QString>, loadFailure);
        QFETCH(QList<bool>, loads);
        QFETCH(std::optional<QString>, chosen);
        QFETCH(std::optional<QString>, notice);

        QWidget page;
        auto offer = std::make_shared<Offer>(Offer{offered, failure, loaded, loadFailure, {}});
        auto shown = std::make_shared<QList<QString>>();
        std::optional<QString> error;
        QList<bool> picking;
        DesktopFormChooser<QString> chooser;
        chooser.page = &page;
        chooser.available = [] { return true; };
        // Reads the shared offer on each call, so options put there by a load are seen afterwards.
        chooser.offered = [offer] { return offer->options; };
        chooser.failure = [offer] { return offer->failure; };
        chooser.load = [offer](bool force) { return loadOffer(offer, force); };
        chooser.emptyText = QStringLiteral("暂无可选项目");
        chooser.errorNotice = [&error](const QString &text) { error = text; };
        chooser.picking = [&picking](bool now) { picking.append(now); };
        chooser.choose = [shown](QList<QString> options) { return choose(std::move(options), shown, 1); };

        const Outcome<std::optional<QString>> outcome =
            awaitOutcome(runDesktopFormChooser(std::move(chooser)));
        // Neither an empty offer nor a failed load is an error of the task; both end in a null
        // choice.
        QVERIFY(outcome.done && !outcome.error);
        // The outer optional is the task's result, the inner one the choice.
        QCOMPARE(*outcome.value, chosen);
        QCOMPARE(offer->loads, loads);
        QCOMPARE(error, notice);
        // Raised once and lowered once in every row, also where the chooser never opened. The
        // parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(picking, (QList<bool>{true, false}));
        // An empty record means that `choose` was not called.
        QCOMPARE(*shown, chosen ? two() : QList<QString>());
    }

    // The callbacks for offering, loading, failure, notices and picking stay unset, so the chooser
    // has to work without them.
    void chooserThatReadsItsOwnOptionsOpensAtOnce()
    {
        QWidget page;
        bool available = true;
        int openings = 0;
        DesktopFormChooser<QString> chooser;
        chooser.page = &page;
        chooser.available = [&available] { return available; };
        // Answers a name only when handed no options, so getting that name back shows that it
        // opened over an empty list.
        chooser.choose = [&openings](QList<QString> options) -> QCoro::Task<std::optional<QString>> {
            ++openings;
            co_return options.isEmpty() ? std::optional(QStringLiteral("张伟")) : std::nullopt;
        };
        // Nothing to load and no empty notice: the chooser opens over nothing and answers its choice.
        Outcome<std::optional<QString>> outcome = awaitOutcome(runDesktopFormChooser(chooser));
        QVERIFY(outcome.done && !outcome.error);
        QCOMPARE(*outcome.value, std::optional<QString>(QStringLiteral("张伟")));
        // Once what offers them is gone, it does not open.
        available = false;
        // `available` is captured by reference, so the same chooser sees the change.
        outcome = awaitOutcome(runDesktopFormChooser(chooser));
        QVERIFY(outcome.done && !outcome.error);
        QCOMPARE(*outcome.value, std::optional<QString>());
        QCOMPARE(openings, 1);
    }

    // A task for a place among labels becomes one for the option there: place 1 of {5%, 10%} is
    // 10%, and no place gives no option.
    void chooserOfLabelsAnswersTheOption()
    {
        const QList<QString> options = {QStringLiteral("5%"), QStringLiteral("10%")};
        QCOMPARE(*awaitOutcome(desktopFormOptionAt(answerPlace(1), options)).value,
                 std::optional<QString>(QStringLiteral("10%")));
        QCOMPARE(*awaitOutcome(desktopFormOptionAt(answerPlace(std::nullopt), options)).value,
                 std::optional<QString>());
    }

    void rightRefusalFollowsTheMode_data()
    {
        QTest::addColumn<bool>("permitted");
        // Passed as an int and cast back to the mode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::optional<QString>>("refusal");

        QTest::newRow("permitted") << true << int(DesktopFormMode::create) << std::optional<QString>();
        // Create speaks of adding (新增), while edit and resubmit share the wording for changing
        // (修改).
        QTest::newRow("new") << false << int(DesktopFormMode::create)
                             << std::optional<QString>("当前无新增项目结算权限");
        QTest::newRow("stored") << false << int(DesktopFormMode::edit)
                                << std::optional<QString>("当前无修改项目结算权限");
        QTest::newRow("returned") << false << int(DesktopFormMode::resubmit)
                                  << std::optional<QString>("当前无修改项目结算权限");
    }
    void rightRefusalFollowsTheMode()
    {
        QFETCH(bool, permitted);
        QFETCH(int, mode);
        QFETCH(std::optional<QString>, refusal);
        // The given name lands inside the text: 当前无 + 新增 + 项目结算 + 权限.
        QCOMPARE(desktopFormRightRefusal(permitted, DesktopFormMode(mode), QStringLiteral("项目结算")),
                 refusal);
    }

private:
    // Must hold the same options as the local `two` in the chooser's data rows, since the test
    // compares it with what was shown.
    static QList<QString> two() { return {QStringLiteral("甲"), QStringLiteral("乙")}; }
    // A task that answers without waiting, null standing for a cancelled choice.
    static QCoro::Task<std::optional<int>> answerPlace(std::optional<int> place) { co_return place; }
};

APP_TEST_MAIN(TestDesktopFormParts)
#include "test_desktop_form_parts.moc"

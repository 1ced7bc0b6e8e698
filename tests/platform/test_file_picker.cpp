/*
 * Checks the file picker's own rules with a fake chooser in place of the system dialog. A test
 * sets the files to be answered, passes the chooser's function to a DesktopFilePicker and awaits
 * pickFiles. It then looks at the picked files, or at the recorded requests to see what the picker
 * asked for. No file is touched on disk: paths and sizes are made up.
 */
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A separate coroutine that takes the list by value, so the list lives in the coroutine's own
// frame and does not depend on the lambda that called it.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> answer(std::optional<QList<DesktopSystemFile>> files)
{
    co_return files;
}

// A chooser that answers the given files (none: the user cancels) and remembers what it was asked.
struct FakeChooser
{
    std::optional<QList<DesktopSystemFile>> files;
    // Shared because function() hands out a closure with copies. Both sides point to the same
    // list, so the test sees requests made through the closure.
    std::shared_ptr<QList<DesktopFileChooserRequest>> requests =
        std::make_shared<QList<DesktopFileChooserRequest>>();

    // Copies files as they are at this moment. Set them before calling this, since a later change
    // does not reach the closure.
    DesktopFileChooser function() const
    {
        return [files = files, requests = requests](DesktopFileChooserRequest request) {
            requests->append(request);
            return answer(files);
        };
    }
};

DesktopSystemFile file(qint64 size, const QString &name = QStringLiteral("a.pdf"))
{
    return {QStringLiteral("/tmp/") + name, name, size};
}

} // namespace

class TestFilePicker final : public QObject
{
    Q_OBJECT

private slots:
    void extensionsAreNormalised_data();
    void extensionsAreNormalised();
    void sizeLimit_data();
    void sizeLimit();
    void noLimitAcceptsAnySize();
    void limitMustBePositive_data();
    void limitMustBePositive();
    void cancelledOrEmptyPickIsEmpty();
    void keepsTheDialogsOrder();
    void sizeLabels_data();
    void sizeLabels();
};

void TestFilePicker::extensionsAreNormalised_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("anyFile");
    // All four come down to one entry: " .PNG " is trimmed, loses its dot and is lowercased to
    // "png", the next two are then duplicates, and the empty one is dropped.
    QTest::newRow("one extension four ways")
        << QStringList{" .PNG ", "png", ".Png", ""} << QStringList{"png"} << false;
    // The first occurrence decides the position, so the second "xls" does not move it.
    QTest::newRow("order kept") << QStringList{"xls", ".XLSX", "xls"} << QStringList{"xls", "xlsx"} << false;
    // When nothing is left, the request carries no extension list at all, which asks for any file,
    // instead of an empty list.
    QTest::newRow("all blank") << QStringList{"", "  ", "."} << QStringList{} << true;
    // Only the first dot is removed, so the second remains part of the extension.
    QTest::newRow("one dot only") << QStringList{"..jpg"} << QStringList{".jpg"} << false;
}

void TestFilePicker::extensionsAreNormalised()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, asked);
    QFETCH(bool, anyFile);
    FakeChooser chooser;
    const DesktopFilePicker picker(chooser.function());
    QVERIFY(!awaitOutcome(picker.pickFiles(given)).error);
    QCOMPARE(chooser.requests->size(), 1);
    // The negation is true when the optional list is absent, which is what anyFile expects.
    QCOMPARE(!chooser.requests->front().allowedExtensions, anyFile);
    if (!anyFile) {
        QCOMPARE(*chooser.requests->front().allowedExtensions, asked);
    }
    // The static function returns a plain list, so for blank input it gives an empty one where the
    // request has none.
    QCOMPARE(DesktopFilePicker::normalizeExtensions(given), asked);
}

// The limit itself is still allowed: 20 * 1024 * 1024 = 20971520 passes and 20971521 does not. A
// limit of 0 in a row means that no limit argument is passed.
void TestFilePicker::sizeLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("message");
    QTest::newRow("default, exactly 20 MiB") << qint64(0) << qint64(20971520) << true << "";
    QTest::newRow("default, one byte more")
        << qint64(0) << qint64(20971521) << false << "文件大小超过 20MB 限制";
    QTest::newRow("1.5 MiB, above") << qint64(1572864) << qint64(1572865) << false
                                    << "文件大小超过 1.5MB 限制";
    QTest::newRow("1 MiB, at it") << qint64(1048576) << qint64(1048576) << true << "";
}

void TestFilePicker::sizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(bool, ready);
    FakeChooser chooser;
    chooser.files = QList<DesktopSystemFile>{file(size)};
    const DesktopFilePicker picker(chooser.function());
    // 0 must not be passed on as a limit, because the picker rejects it. Leaving the argument out
    // selects the default of 20 MiB.
    const auto outcome =
        limit == 0 ? awaitOutcome(picker.pickFiles()) : awaitOutcome(picker.pickFiles(std::nullopt, limit));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->size(), 1);
    const DesktopPickedLocalFile picked = outcome.value->front();
    // A file over the limit is not left out or raised as an error. It comes back with its path,
    // name and size, marked overLimit.
    QCOMPARE(picked.status, ready ? DesktopPickedFileStatus::ready : DesktopPickedFileStatus::overLimit);
    QCOMPARE(picked.size, size);
    QCOMPARE(picked.path, QStringLiteral("/tmp/a.pdf"));
    QCOMPARE(picked.name, QStringLiteral("a.pdf"));
    QFETCH(QString, message);
    QCOMPARE(picked.message.value_or(QString()), message);
    // Checked apart from the text, since value_or above would make a missing message and an empty
    // one look the same.
    QCOMPARE(picked.message.has_value(), !ready);
}

// An explicit nullopt switches the limit off, unlike an omitted argument, which means 20 MiB.
void TestFilePicker::noLimitAcceptsAnySize()
{
    FakeChooser chooser;
    // The cast comes first so that the product is computed in 64 bits: 50 GiB is 53687091200 and
    // would overflow an int.
    chooser.files = QList<DesktopSystemFile>{file(qint64(50) * 1024 * 1024 * 1024)};
    const auto outcome =
        awaitOutcome(DesktopFilePicker(chooser.function()).pickFiles(std::nullopt, std::nullopt));
    QCOMPARE(outcome.value->front().status, DesktopPickedFileStatus::ready);
    QVERIFY(!outcome.value->front().message);
}

void TestFilePicker::limitMustBePositive_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-1);
}

void TestFilePicker::limitMustBePositive()
{
    QFETCH(qint64, limit);
    FakeChooser chooser;
    const auto outcome = awaitOutcome(DesktopFilePicker(chooser.function()).pickFiles(std::nullopt, limit));
    // The failure arrives as a stored exception, so it is thrown again here to catch it by type
    // and read its fields.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &e) {
        QCOMPARE(e.name(), QStringLiteral("maxSizeInBytes"));
        QCOMPARE(e.message(), QStringLiteral("must be greater than zero"));
    } catch (...) {
        QFAIL("expected an ArgumentError");
    }
    // The limit is checked before the chooser is called, so no dialog opens for a bad argument.
    QVERIFY(chooser.requests->isEmpty());
}

// Cancelling (no list) and confirming with an empty list give the caller the same thing: a
// successful result with no files.
void TestFilePicker::cancelledOrEmptyPickIsEmpty()
{
    FakeChooser cancelled;
    const auto none = awaitOutcome(DesktopFilePicker(cancelled.function()).pickFiles());
    QVERIFY(none.value && none.value->isEmpty());
    FakeChooser empty;
    empty.files = QList<DesktopSystemFile>();
    const auto nothing = awaitOutcome(DesktopFilePicker(empty.function()).pickFiles());
    QVERIFY(nothing.value && nothing.value->isEmpty());
    QCOMPARE(DesktopFilePickerException().message(), QStringLiteral("所选文件没有可用于上传的本地路径"));
    QCOMPARE(DesktopFilePickerException().toString(), QStringLiteral("所选文件没有可用于上传的本地路径"));
}

void TestFilePicker::keepsTheDialogsOrder()
{
    FakeChooser chooser;
    // "b.zip" comes before "a.txt", so sorting by name would be noticed. It is also over the 20
    // MiB default, which must not affect the file after it.
    chooser.files =
        QList<DesktopSystemFile>{file(30000000, QStringLiteral("b.zip")), file(1, QStringLiteral("a.txt"))};
    const auto outcome = awaitOutcome(DesktopFilePicker(chooser.function()).pickFiles());
    QCOMPARE(outcome.value->size(), 2);
    QCOMPARE(outcome.value->at(0).name, QStringLiteral("b.zip"));
    QCOMPARE(outcome.value->at(0).status, DesktopPickedFileStatus::overLimit);
    QCOMPARE(outcome.value->at(1).name, QStringLiteral("a.txt"));
    QCOMPARE(outcome.value->at(1).status, DesktopPickedFileStatus::ready);
}

// Sizes are divided by 1048576. Whole results have no decimals (20971520 gives 20MB, not 20.0MB),
// while 524288 gives 0.5MB.
void TestFilePicker::sizeLabels_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("label");
    QTest::newRow("20 MiB") << qint64(20971520) << "20MB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1MB";
    QTest::newRow("1.5 MiB") << qint64(1572864) << "1.5MB";
    QTest::newRow("half MiB") << qint64(524288) << "0.5MB";
}

void TestFilePicker::sizeLabels()
{
    QFETCH(qint64, bytes);
    QTEST(DesktopFilePicker::sizeLabel(bytes), "label");
}

APP_TEST_MAIN(TestFilePicker)
#include "test_file_picker.moc"

/*
 * Runs a PDF preview widget against small files written to a temporary directory, among them
 * generated documents with a known page count. Opening is asynchronous, so a check on the finished
 * view comes after a wait for loaded or failed, while a check on the opening state must come
 * before the event loop runs. Child widgets are looked up by object name, which makes those names
 * part of what the tests fix.
 */
#include "kit/forms/desktop_button.h"
#include "kit/preview/desktop_pdf_preview.h"

#include "service/pdf_routes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

class TestPdfPreview final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePageShowsNoControl();
    void pageControlMovesAndClamps();
    void newPathWhileOpeningClosesOldOnce();
    void notAPdfShowsErrorWithReload_data();
    void notAPdfShowsErrorWithReload();

private:
    QString write(const QString &name, const QByteArray &content);
    QTemporaryDir m_dir;
};

void TestPdfPreview::initTestCase()
{
    // The directory is created with the test object. When this check fails, Qt Test skips the test
    // functions, so none of them runs against a path that can't be written.
    QVERIFY(m_dir.isValid());
}

// Returns the path even if the file could not be opened, so a failed write shows up later as a
// view that never loads. Writing the same name again replaces the content, and the file is closed
// on return, before a view reads it.
QString TestPdfPreview::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}

void TestPdfPreview::onePageShowsNoControl()
{
    DesktopPdfPreview view(write(QStringLiteral("one.pdf"), QByteArray::fromStdString(makePdfDocument(1))));
    view.resize(600, 800);
    view.show();
    // No events have been processed since `show()`, so the view must still be opening. A wait
    // placed above these two checks would miss the loading widget.
    QVERIFY(!view.isLoaded());
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("desktop-pdf-preview-loading"))->isVisible());
    QVERIFY(waitUntil([&] { return view.isLoaded(); }));
    QCOMPARE(view.pageCount(), 1);
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("desktop-pdf-preview-pages"))->isVisible());
    // The page control exists for a single page too, but hidden: the lookup must find it before
    // its visibility can be read.
    QVERIFY(!view.findChild<QWidget *>(QStringLiteral("desktop-pdf-page-control"))->isVisible());
}

void TestPdfPreview::pageControlMovesAndClamps()
{
    DesktopPdfPreview view(write(QStringLiteral("three.pdf"), QByteArray::fromStdString(makePdfDocument(3))));
    view.resize(600, 800);
    view.show();
    QVERIFY(waitUntil([&] { return view.isLoaded(); }));
    auto *control = view.findChild<QWidget *>(QStringLiteral("desktop-pdf-page-control"));
    auto *previous = view.findChild<DesktopButton *>(QStringLiteral("desktop-pdf-previous-page"));
    auto *next = view.findChild<DesktopButton *>(QStringLiteral("desktop-pdf-next-page"));
    auto *label = view.findChild<QLabel *>(QStringLiteral("desktop-pdf-page-label"));
    QVERIFY(control->isVisible());
    QCOMPARE(label->text(), QStringLiteral("1 / 3"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());

    // Each click is followed by a wait for its page, so the second click starts from page 2 and
    // ends on 3, the last page, where `next` must be disabled.
    next->click();
    QVERIFY(waitUntil([&] { return view.currentPage() == 2; }));
    next->click();
    QVERIFY(waitUntil([&] { return view.currentPage() == 3; }));
    QCOMPARE(label->text(), QStringLiteral("3 / 3"));
    QVERIFY(!next->isEnabled());
    QVERIFY(previous->isEnabled());

    // Another document starts again at its first page.
    view.setPath(write(QStringLiteral("two.pdf"), QByteArray::fromStdString(makePdfDocument(2))));
    // Checked before any wait: `setPath` itself has to drop the old page 3 and the old count of 3,
    // not leave them until the new document is open.
    QCOMPARE(view.currentPage(), 1);
    QCOMPARE(view.pageCount(), 0);
    QVERIFY(waitUntil([&] { return view.isLoaded(); }));
    QCOMPARE(view.pageCount(), 2);
    QCOMPARE(view.currentPage(), 1);
    QCOMPARE(label->text(), QStringLiteral("1 / 2"));
    // Only the three-page document has been closed; the two-page one is still open, hence 1.
    QCOMPARE(view.closedDocumentCount(), 1);
}

void TestPdfPreview::newPathWhileOpeningClosesOldOnce()
{
    const QString three = write(QStringLiteral("a3.pdf"), QByteArray::fromStdString(makePdfDocument(3)));
    const QString two = write(QStringLiteral("a2.pdf"), QByteArray::fromStdString(makePdfDocument(2)));
    int closed = 0;
    {
        DesktopPdfPreview view(three);
        view.resize(600, 800);
        view.show();
        // The first document is still opening when the path changes.
        view.setPath(two);
        QVERIFY(waitUntil([&] { return view.isLoaded(); }));
        // One more round of events lets late work from the first document arrive, so that a second
        // close would be counted before the compare below.
        QCoreApplication::processEvents();
        QCOMPARE(view.pageCount(), 2);
        QCOMPARE(view.closedDocumentCount(), 1);
        // Copied out because the view is destroyed at the end of this block, while its second
        // document is loaded.
        closed = view.closedDocumentCount();
    }
    QCOMPARE(closed, 1);
}

void TestPdfPreview::notAPdfShowsErrorWithReload_data()
{
    QTest::addColumn<bool>("withReload");
    QTest::newRow("with reload") << true;
    QTest::newRow("without reload") << false;
}

void TestPdfPreview::notAPdfShowsErrorWithReload()
{
    QFETCH(bool, withReload);
    int reloads = 0;
    // Stays empty in the row without reload. Calling an empty `std::function` throws, so the
    // button has to be disabled there.
    std::function<void()> reload;
    if (withReload) {
        reload = [&reloads] { ++reloads; };
    }
    DesktopPdfPreview view(write(QStringLiteral("page.pdf"), "<html>not a pdf</html>"), reload);
    view.resize(600, 800);
    view.show();
    QVERIFY(waitUntil([&] { return view.isFailed(); }));
    auto *error = view.findChild<QWidget *>(QStringLiteral("desktop-pdf-preview-error"));
    QVERIFY(error->isVisible());
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("desktop-pdf-preview-error-text"))->text(),
             QStringLiteral("PDF 文件解析失败，请确认文件完整后重试"));
    auto *button = view.findChild<DesktopButton *>(QStringLiteral("desktop-pdf-preview-reload"));
    QCOMPARE(button->isEnabled(), withReload);
    // Clicked in both rows: the disabled button must leave the count at 0.
    button->click();
    QCOMPARE(reloads, withReload ? 1 : 0);
}

APP_TEST_MAIN(TestPdfPreview)
#include "test_pdf_preview.moc"

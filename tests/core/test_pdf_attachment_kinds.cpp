/*
 * Checks the two steps that decide whether and how an attachment can be previewed. The first
 * derives a file extension from an upload's name, url or local path and maps it to a preview kind.
 * The second takes a comment attachment and yields either an intent with name, address and kind,
 * or a message for the user. Both are driven by tables.
 */
#include "core/preview/attachment_preview_resolver.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

// Makes the enum known to Qt's meta-type system, through which QtTest carries it in a data column.
Q_DECLARE_METATYPE(AttachmentPreviewKind)

class TestPdfAttachmentKinds final : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void prepare_data();
    void prepare();
};

void TestPdfAttachmentKinds::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<AttachmentPreviewKind>("kind");
    QTest::newRow("pdf in capitals") << "合同.PDF"
                                     << ""
                                     << ""
                                     << "pdf" << AttachmentPreviewKind::pdf;
    QTest::newRow("image") << "photo.HEIC"
                           << ""
                           << ""
                           << "heic" << AttachmentPreviewKind::image;
    // A name without an extension falls back to the url, and the query is left out:
    // report.xlsx?sig=1 gives xlsx.
    QTest::newRow("office from the url") << "报表"
                                         << "https://oss.example.com/a/b/report.xlsx?sig=1"
                                         << ""
                                         << "xlsx" << AttachmentPreviewKind::officeDocument;
    // The dot in the folder name does not count and the trailing blank is dropped, so the
    // extension is jpeg.
    QTest::newRow("name with folder") << "dir.v2/scan.jpeg "
                                      << ""
                                      << ""
                                      << "jpeg" << AttachmentPreviewKind::image;
    QTest::newRow("trailing dot") << "draft."
                                  << ""
                                  << ""
                                  << "" << AttachmentPreviewKind::unsupported;
    // The url has dots in its host name but none in its path, so nothing after a host dot may come
    // out as an extension.
    QTest::newRow("no extension anywhere") << "README"
                                           << "https://oss.example.com/files/123"
                                           << ""
                                           << "" << AttachmentPreviewKind::unsupported;
    QTest::newRow("local path without url") << ""
                                            << ""
                                            << "/home/u/slides.pptx"
                                            << "pptx" << AttachmentPreviewKind::officeDocument;
    QTest::newRow("other type") << "data.zip"
                                << ""
                                << ""
                                << "zip" << AttachmentPreviewKind::unsupported;
}

void TestPdfAttachmentKinds::kinds()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, localPath);
    UploadResult entry;
    entry.name = name;
    entry.localPath = localPath;
    // An empty cell leaves the url at its default, so those rows cover an upload that was given no
    // url.
    if (!url.isEmpty()) {
        entry.url = url;
    }
    QTEST(AttachmentPreviewResolver::extensionOf(entry), "extension");
    QTEST(AttachmentPreviewResolver::kindOf(entry), "kind");
}

void TestPdfAttachmentKinds::prepare_data()
{
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // An int rather than the enum, so that -1 can stand for no kind in the rows that fail.
    QTest::addColumn<int>("kind");
    QTest::newRow("pdf") << true << "a.pdf"
                         << " https://oss.example.com/a.pdf "
                         << "" << int(DesktopAttachmentPreviewKind::pdf);
    QTest::newRow("scheme in capitals") << true << "a.png"
                                        << "HTTP://oss.example.com/a.png"
                                        << "" << int(DesktopAttachmentPreviewKind::image);
    // The kind comes from the name here, since the url has no extension.
    QTest::newRow("office") << true << "a.docx"
                            << "https://oss.example.com/a"
                            << "" << int(DesktopAttachmentPreviewKind::officeDocument);
    // The address would do, yet an unresolved attachment is refused, with a message of its own.
    QTest::newRow("unresolved with url") << false << "a.pdf"
                                         << "https://oss.example.com/a.pdf"
                                         << "附件信息尚未加载完成" << -1;
    QTest::newRow("other scheme") << true << "a.pdf"
                                  << "ftp://oss.example.com/a.pdf"
                                  << "附件地址不可用，暂时无法预览" << -1;
    QTest::newRow("relative") << true << "a.pdf"
                              << "/files/a.pdf"
                              << "附件地址不可用，暂时无法预览" << -1;
    QTest::newRow("empty") << true << "a.pdf"
                           << ""
                           << "附件地址不可用，暂时无法预览" << -1;
}

void TestPdfAttachmentKinds::prepare()
{
    QFETCH(bool, resolved);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, message);
    QFETCH(int, kind);
    const DesktopAttachmentPreviewResult result =
        DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(
            {QStringLiteral("9"), name, url, resolved});
    // An empty message in the table means success, so that column also gives the expected ready
    // flag.
    QCOMPARE(result.ready, message.isEmpty());
    QCOMPARE(result.message.value_or(QString()), message);
    // The intent is read only after a success; the rows with kind -1 do not get here.
    if (result.ready) {
        QCOMPARE(int(result.intent->kind), kind);
        QCOMPARE(result.intent->name, name);
        QCOMPARE(result.intent->source, QUrl(url.trimmed()));
    }
}

APP_TEST_MAIN(TestPdfAttachmentKinds)
#include "test_pdf_attachment_kinds.moc"

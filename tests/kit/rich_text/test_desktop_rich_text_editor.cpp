/*
 * Feeds HTML into a rich text editor and compares it with the HTML the editor reports through its
 * callback. A policy decides whether a text can be edited as rich text or opens as source; an
 * importer fills a `QTextDocument` and a writer turns it back into HTML, which has to pass the
 * policy again. Most tests read the newest report from the harness, where an empty list means the
 * editor has reported nothing. Image tests cover insertion through a replaced chooser, rendering
 * in a bare text area and loading from a local HTTP service.
 */
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/rich_text/desktop_rich_text_area.h"
#include "kit/rich_text/desktop_rich_text_document.h"
#include "kit/rich_text/desktop_rich_text_editor.h"
#include "kit/rich_text/desktop_rich_text_policy.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include "service/local_service.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Owns an editor and records what it reports. The callback holds `this`, so a harness must stay
// where it was built and not be copied. `values` is declared before `editor` so that it exists
// when the editor's constructor receives the callback, and the destructor deletes the editor while
// `values` is still alive.
struct Harness
{
    QStringList values;
    DesktopRichTextEditor *editor;

    explicit Harness(const QString &html, bool enabled = true)
        : editor(new DesktopRichTextEditor(
              html, [this](const QString &value) { values.append(value); }, enabled))
    {
        editor->resize(800, 500);
        editor->show();
        // Delivers the pending show and layout events, so that the tests can send clicks and keys
        // to widgets already laid out.
        QApplication::processEvents();
    }
    ~Harness() { delete editor; }
};

// One trip through importer and writer without any widget. A fresh document is used each time, so
// nothing but the HTML itself carries over from one trip to the next.
QString reopen(const QString &html)
{
    QTextDocument document;
    DesktopRichTextImporter::fill(&document, html);
    return DesktopRichTextWriter::write(&document);
}

// Takes the path by value because a coroutine keeps its own copy of a value parameter, while a
// reference could outlive the string it names. It awaits nothing, so the answer is there as soon
// as it is called.
QCoro::Task<std::optional<QString>> choosePath(QString path)
{
    co_return path;
}

// The height of 20 pixels is deliberately different from the 160 that the rendering tests expect,
// so a picture handed back at its own size would fail them.
QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString pngDataUri()
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
}

} // namespace

class TestDesktopRichTextEditor final : public QObject
{
    Q_OBJECT

private slots:
    void unsupportedHtmlOpensAsSource_data();
    void unsupportedHtmlOpensAsSource();
    void writtenHtmlPassesAndReopensTheSame_data();
    void writtenHtmlPassesAndReopensTheSame();
    void undoingBackGivesTheOriginalText();
    void toolbarFormattingIsWrittenAsAllowedHtml();
    void indentWritesNestedListsAndPadding();
    void readOnlyEditorNeverReports();
    void htmlButtonSwitchesToSourceForGood();
    void imageInsertion_data();
    void imageInsertion();
    void imageRendering_data();
    void imageRendering();
    void pastedHtmlOutsideTheSubsetBecomesText();
    void webImagesLoadWithoutCredentialsAndWithinTheLimit();
};

void TestDesktopRichTextEditor::unsupportedHtmlOpensAsSource_data()
{
    // Each row holds one construct that forces source mode. In the script row an ordinary
    // paragraph comes first, which shows that a single unsupported part decides for the whole
    // text.
    QTest::addColumn<QString>("html");
    QTest::newRow("table") << "<table><tr><td>x</td></tr></table>";
    QTest::newRow("id attribute") << "<p id=\"a\">x</p>";
    QTest::newRow("non-empty class") << "<p class=\"lead\">x</p>";
    QTest::newRow("margin style") << "<p style=\"margin: 4px\">x</p>";
    QTest::newRow("script") << "<p>x</p><script>alert(1)</script>";
}

void TestDesktopRichTextEditor::unsupportedHtmlOpensAsSource()
{
    QFETCH(QString, html);
    Harness harness(html);
    QVERIFY(harness.editor->isSourceMode());
    QVERIFY(!harness.editor->toolbar()->isVisible());
    QVERIFY(!harness.editor->imageButton()->isVisible());
    QCOMPARE(harness.editor->htmlButton()->text(), QStringLiteral("HTML 内容（保留原格式）"));
    QVERIFY(!harness.editor->htmlButton()->isEnabled());
    // The source field and the value must equal the input character for character, and opening
    // alone must not report anything.
    QCOMPARE(harness.editor->sourceField()->text(), html);
    QCOMPARE(harness.editor->value(), html);
    QVERIFY(harness.values.isEmpty());
    auto *field = qobject_cast<QPlainTextEdit *>(harness.editor->sourceField()->editor());
    field->setFocus();
    // The cursor goes to the end first so that the typed character lands after the HTML. One key
    // press must give exactly one report.
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("!"));
    QCOMPARE(harness.values, QStringList({html + QLatin1Char('!')}));
}

void TestDesktopRichTextEditor::writtenHtmlPassesAndReopensTheSame_data()
{
    // The rows are inputs, not expected output: the writer may spell them differently, for example
    // `<b>` comes back as `<strong>`.
    QTest::addColumn<QString>("html");
    QTest::newRow("inline marks")
        << "<p>a <b>b</b> <i>c</i> <u>d</u> <strike>e</strike> <code>f</code> x<sub>2</sub> "
           "y<sup>3</sup></p>";
    QTest::newRow("styles")
        << "<p style=\"text-align:center\"><span style=\"color:red;background-color:#ff0;"
           "font-size:18px;font-weight:bold;font-style:italic;text-decoration:underline\">s</span>"
           "</p>";
    QTest::newRow("blocks") << "<h2>T</h2><blockquote>q</blockquote><pre>line 1\n  line 2</pre><div>d</div>";
    QTest::newRow("lists") << "<ol><li>one<ul><li>inner</li></ul></li><li>two</li></ol>";
    QTest::newRow("links, images and breaks")
        << "<p><a href=\"https://example.com/?a=1&amp;b=2\">link</a><br>"
           "<img src=\"data:image/png;base64,AAAA\"></p>";
    QTest::newRow("entities and spaces") << "<p>&lt;tag&gt; &amp; a&nbsp;&nbsp;b</p><p></p>";
    QTest::newRow("indent") << "<p style=\"padding-left: 64px\">moved</p>";
    QTest::newRow("empty") << "";
    // Bold inside a heading writes no tag of its own: the bold and plain runs are written as one.
    QTest::newRow("bold beside plain in a heading")
        << "<h2><s>a<strong>b</strong></s>c<strong>d</strong></h2>";
    // The NUL is joined on as a `QChar` because a plain C string converted to `QString` would end
    // at it and lose the text that follows.
    QTest::newRow("bold after a NUL in a heading (fuzz input)")
        << QString(QStringLiteral("<h2><s>") + QChar(0) + QStringLiteral("<strong>H"));
    // The line break right after <pre> is not part of the text: one the text starts with is kept.
    QTest::newRow("code block starting with a blank line") << "<pre>\n\nafter a blank line</pre>";
    // The unfinished tag is intended. Input cut off like this must still be accepted by the policy
    // and lead to HTML that is stable when reopened.
    QTest::newRow("code block of a line break (fuzz input)") << "<pre><br";
    // An item whose first content is a nested list is an empty item of its own.
    QTest::newRow("nested list as an item's first content")
        << "<ul><li><ol><li>inner</li></ol>after</li></ul>";
    QTest::newRow("empty item before a nested list (fuzz input)") << "<li><p><ol><li";
    // A code block's text keeps its form feed; outside one, a reader would drop it as a space.
    QTest::newRow("list item inside a code block (fuzz input)") << "<pre><li>\f";
    QTest::newRow("space before a tab (fuzz input)") << "<pre><li>l \t";
}

void TestDesktopRichTextEditor::writtenHtmlPassesAndReopensTheSame()
{
    QFETCH(QString, html);
    QVERIFY(DesktopRichTextPolicy::isSupported(html));
    const QString written = reopen(html);
    // The written HTML is passed as the message, since a bare failed check would not show which
    // output the policy refused.
    QVERIFY2(DesktopRichTextPolicy::isSupported(written), qPrintable(written));
    // The first trip may change the spelling, the second may not: the writer's own output has to
    // come back unchanged. Otherwise a text would drift a little each time it is opened and saved.
    QCOMPARE(reopen(written), written);
    Harness harness(written);
    QVERIFY(!harness.editor->isSourceMode());
}

void TestDesktopRichTextEditor::undoingBackGivesTheOriginalText()
{
    // Written by another editor: the editor's own writer would spell it differently.
    const QString original = QStringLiteral("<p>Hello <b>World</b></p>\n<P>Second</P>");
    Harness harness(original);
    QVERIFY(!harness.editor->isSourceMode());
    DesktopRichTextArea *area = harness.editor->area();
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, QStringLiteral(" more"));
    QVERIFY(!harness.values.isEmpty());
    // The writer turns `<b>` into `<strong>`, lowers `<P>` and drops the line break between the
    // paragraphs. These differences are what make the undo check below meaningful.
    QCOMPARE(harness.values.last(), QStringLiteral("<p>Hello <strong>World</strong></p><p>Second more</p>"));
    QCOMPARE(harness.editor->sourceField()->text(), harness.values.last());
    // Loops because the typed keys may be stored as one undo step or as several. Once none is
    // left, the last report must be the original string and not the writer's spelling of the same
    // content.
    while (area->document()->isUndoAvailable()) {
        area->undo();
    }
    QCOMPARE(harness.values.last(), original);
    QCOMPARE(harness.editor->value(), original);
}

void TestDesktopRichTextEditor::toolbarFormattingIsWrittenAsAllowedHtml()
{
    Harness harness(QStringLiteral("<p>plain words</p>"));
    DesktopRichTextArea *area = harness.editor->area();
    QTextCursor cursor(area->document());
    cursor.setPosition(0);
    // Positions 0 to 5 select "plain". The selection stays in place for the button clicks that
    // follow.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-bold")),
                      Qt::LeftButton);
    QCOMPARE(harness.values.last(), QStringLiteral("<p><strong>plain</strong> words</p>"));
    // Alignment and quote act on the whole paragraph although only its first word is selected: the
    // result wraps both words in one `<blockquote>`, and the bold run inside is kept.
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-align-center")),
                      Qt::LeftButton);
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-quote")),
                      Qt::LeftButton);
    QCOMPARE(
        harness.values.last(),
        QStringLiteral("<blockquote style=\"text-align: center\"><strong>plain</strong> words</blockquote>"));
    QVERIFY(DesktopRichTextPolicy::isSupported(harness.values.last()));
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-clear")),
                      Qt::LeftButton);
    // Checks only that the bold mark is gone; what happens to the quote and the alignment is left
    // open here.
    QVERIFY(!harness.values.last().contains(QLatin1String("strong")));
}

void TestDesktopRichTextEditor::indentWritesNestedListsAndPadding()
{
    Harness harness(QStringLiteral("<ul><li>one</li><li>two</li></ul><p>para</p>"));
    DesktopRichTextArea *area = harness.editor->area();
    // Blocks count from 0 and each list item is a block: 0 is "one", 1 is "two" and 2 is "para".
    QTextCursor cursor(area->document()->findBlockByNumber(1));
    area->setTextCursor(cursor);
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-indent")),
                      Qt::LeftButton);
    // The indented item must move into a list inside the item before it, not next to it, so that
    // "one" closes only after the inner list.
    QCOMPARE(harness.values.last(), QStringLiteral("<ul><li>one<ul><li>two</li></ul></li></ul><p>para</p>"));
    // Indenting "two" adds no block, so "para" is still number 2. Outside a list the same button
    // writes padding, 32px for one step.
    area->setTextCursor(QTextCursor(area->document()->findBlockByNumber(2)));
    QTest::mouseClick(harness.editor->findChild<QWidget *>(QStringLiteral("desktop-rich-text-indent")),
                      Qt::LeftButton);
    QCOMPARE(
        harness.values.last(),
        QStringLiteral("<ul><li>one<ul><li>two</li></ul></li></ul><p style=\"padding-left: 32px\">para</p>"));
    QVERIFY(DesktopRichTextPolicy::isSupported(harness.values.last()));
    QCOMPARE(reopen(harness.values.last()), harness.values.last());
}

void TestDesktopRichTextEditor::readOnlyEditorNeverReports()
{
    Harness harness(QStringLiteral("<p>fixed</p>"), false);
    DesktopRichTextArea *area = harness.editor->area();
    QVERIFY(area->isReadOnly());
    QVERIFY(!harness.editor->htmlButton()->isEnabled());
    QVERIFY(!harness.editor->imageButton()->isEnabled());
    area->setFocus();
    QTest::keyClicks(area, QStringLiteral("typed"));
    // A `QTextCursor` edits the document directly and ignores the widget's read-only flag. The
    // content does change here, so the empty list shows that a disabled editor stays silent even
    // then.
    QTextCursor(area->document()).insertText(QStringLiteral("by program"));
    QVERIFY(harness.values.isEmpty());
    harness.editor->setEditorEnabled(true);
    QVERIFY(!area->isReadOnly());
}

void TestDesktopRichTextEditor::htmlButtonSwitchesToSourceForGood()
{
    Harness harness(QStringLiteral("<p>text</p>"));
    DesktopRichTextArea *area = harness.editor->area();
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    // Typed before the switch so that the source field must show the edited text, `<p>text!</p>`,
    // and not the HTML the editor was opened with.
    QTest::keyClicks(area, QStringLiteral("!"));
    QCOMPARE(harness.editor->htmlButton()->text(), QStringLiteral("编辑 HTML"));
    QTest::mouseClick(harness.editor->htmlButton(), Qt::LeftButton);
    QVERIFY(harness.editor->isSourceMode());
    QCOMPARE(harness.editor->sourceField()->text(), QStringLiteral("<p>text!</p>"));
    QVERIFY(!harness.editor->htmlButton()->isEnabled());
    QVERIFY(!harness.editor->area()->isVisible());
}

void TestDesktopRichTextEditor::imageInsertion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("prefix");
    // The limit itself is refused: 5 * 1024 * 1024 is 5242880 bytes, and the next row passes with
    // 5242879. In all rows an empty prefix means that no image is inserted.
    QTest::newRow("exactly 5 MiB") << "big.png" << qint64(5 * 1024 * 1024) << "图片插入失败：图片须小于 5 MB"
                                   << "";
    QTest::newRow("one byte less") << "fits.png" << qint64(5 * 1024 * 1024 - 1) << ""
                                   << "data:image/png;base64,";
    QTest::newRow("gif is refused") << "moving.gif" << qint64(10)
                                    << "图片插入失败：请选择 JPG、PNG 或 SVG 图片"
                                    << "";
    // The upper-case extension must be accepted and give `image/jpeg`. The test files are only
    // given a size and never hold picture data, so the type has to come from the name.
    QTest::newRow("jpg by extension") << "photo.JPG" << qint64(10) << ""
                                      << "data:image/jpeg;base64,";
    QTest::newRow("svg") << "drawing.svg" << qint64(10) << ""
                         << "data:image/svg+xml;base64,";
    // An empty name stands for a file that is never created. It ends in the same message as a file
    // that is too large.
    QTest::newRow("missing file") << "" << qint64(0) << "图片插入失败：图片须小于 5 MB"
                                  << "";
}

void TestDesktopRichTextEditor::imageInsertion()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    QString path = dir.filePath(name.isEmpty() ? QStringLiteral("absent.png") : name);
    if (!name.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    Harness harness(QStringLiteral("<p>ab</p>"));
    QCOMPARE(harness.editor->imageButton()->toolTipText(), QStringLiteral("插入图片（小于 5 MB）"));
    QVERIFY(!DesktopRichTextEditor::imageExtensions().contains(QStringLiteral("gif")));
    // Replaces the file dialog, which would otherwise wait for a user. The path is captured by
    // value and handed out when the button is clicked.
    harness.editor->setImageChooser([path](QWidget *, QStringList) { return choosePath(path); });
    QTextCursor cursor(harness.editor->area()->document());
    // Position 1 lies between "a" and "b", so the written image must have one letter on each side.
    cursor.setPosition(1);
    harness.editor->area()->setTextCursor(cursor);
    QTest::mouseClick(harness.editor->imageButton(), Qt::LeftButton);
    // Gives any part of the insertion that waits for the event loop a chance to finish before the
    // result is read.
    QApplication::processEvents();
    QCOMPARE(harness.editor->imageError(), error);
    if (prefix.isEmpty()) {
        QVERIFY(harness.values.isEmpty());
        return;
    }
    QVERIFY(!harness.values.isEmpty());
    const QString html = harness.values.last();
    QVERIFY(html.startsWith(QStringLiteral("<p>a<img src=\"") + prefix));
    QVERIFY(html.endsWith(QStringLiteral("\">b</p>")));
    // An image takes up one character in a `QTextDocument`, so the cursor moves from 1 to 2 and
    // further typing continues after the picture.
    QCOMPARE(harness.editor->area()->textCursor().position(), 2);
}

void TestDesktopRichTextEditor::imageRendering_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("shown");
    QTest::newRow("png data") << pngDataUri() << true;
    // An SVG file can be inserted, as the insertion rows show, yet this SVG source is expected to
    // draw the placeholder.
    QTest::newRow("svg data") << "data:image/svg+xml;base64,PHN2Zy8+" << false;
    QTest::newRow("broken data") << "data:image/png;base64,%%%" << false;
    QTest::newRow("local file") << "file:///etc/hosts" << false;
    QTest::newRow("relative path") << "picture.png" << false;
}

void TestDesktopRichTextEditor::imageRendering()
{
    QFETCH(QString, source);
    QFETCH(bool, shown);
    DesktopRichTextArea area;
    const QVariant resource = area.loadResource(QTextDocument::ImageResource, QUrl(source));
    const QImage image = resource.value<QImage>();
    // A source that can't be shown still gives an image, the placeholder, and never a null one.
    QVERIFY(!image.isNull());
    QCOMPARE(DesktopRichTextArea::isPlaceholder(image), !shown);
    if (shown) {
        // The source is 20 pixels high, so 160 shows that the area hands out a resized picture.
        QCOMPARE(image.height(), 160);
    }
}

void TestDesktopRichTextEditor::pastedHtmlOutsideTheSubsetBecomesText()
{
    Harness harness(QStringLiteral("<p></p>"));
    DesktopRichTextArea *area = harness.editor->area();
    QMimeData foreign;
    foreign.setHtml(QStringLiteral("<table><tr><td>cell</td></tr></table>"));
    foreign.setText(QStringLiteral("cell"));
    area->setFocus();
    // Calls the paste handler directly, which leaves the system clipboard alone. The data offers
    // both HTML and plain text; a table is outside the policy, so the plain text is what must
    // arrive.
    area->insertFromMimeData(&foreign);
    QCOMPARE(harness.values.last(), QStringLiteral("<p>cell</p>"));
    QMimeData own;
    own.setHtml(QStringLiteral("<strong>bold</strong>"));
    own.setText(QStringLiteral("bold"));
    // Lands at the cursor, right after "cell", in the same paragraph. Here the HTML is supported,
    // so its bold mark is kept.
    area->insertFromMimeData(&own);
    QCOMPARE(harness.values.last(), QStringLiteral("<p>cell<strong>bold</strong></p>"));
}

void TestDesktopRichTextEditor::webImagesLoadWithoutCredentialsAndWithinTheLimit()
{
    LocalService service;
    const QByteArray png = pngBytes();
    // The bytes are captured by value because the handler runs later, when the request comes in.
    service.on("GET", "/img.png", [png](const ServiceRequest &) {
        return ServiceReply::raw(std::string(png.constData(), size_t(png.size())), 200, "image/png");
    });
    service.on("GET", "/big.png", [](const ServiceRequest &) {
        // The body is one byte longer than the loader's limit, the smallest size above it.
        return ServiceReply::raw(std::string(size_t(DesktopRichTextImageLoader::maxBytes + 1), 'x'), 200,
                                 "image/png");
    });
    service.start();
    DesktopRichTextArea area;
    const QUrl small = service.url("/img.png");
    const QUrl big = service.url("/big.png");
    // The first request shows the placeholder and starts the load.
    QVERIFY(DesktopRichTextArea::isPlaceholder(
        area.loadResource(QTextDocument::ImageResource, small).value<QImage>()));
    // The returned image is not needed; the call is made to start the load of the big file.
    area.loadResource(QTextDocument::ImageResource, big);
    DesktopRichTextImageLoader *loader = area.imageLoader();
    // Waits for both loads to end, each in its own state. Reading the picture or the recorded
    // requests earlier would depend on timing.
    QVERIFY(waitUntil([&] {
        return loader->state(small) == DesktopRichTextImageLoader::State::Loaded &&
               loader->state(big) == DesktopRichTextImageLoader::State::Failed;
    }));
    // Read from the document and not through `loadResource`, so it shows that the finished load
    // has replaced the placeholder stored there.
    const QImage shown = area.document()->resource(QTextDocument::ImageResource, small).value<QImage>();
    QCOMPARE(shown.height(), 160);
    QVERIFY(!DesktopRichTextArea::isPlaceholder(shown));
    // Goes through every request the service recorded, for the refused file as well as the shown
    // one.
    for (const ServiceRequest &request : service.requests()) {
        QVERIFY(!request.header("Authorization"));
        QVERIFY(!request.header("clientid"));
        QVERIFY(!request.header("Cookie"));
    }
    service.stop();
}

// The `.moc` include below has to stay: the class declares `Q_OBJECT` in a `.cpp` file, and
// without the generated code the test would not link.
APP_TEST_MAIN(TestDesktopRichTextEditor)
#include "test_desktop_rich_text_editor.moc"

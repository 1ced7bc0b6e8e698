// Feeds arbitrary bytes, as UTF-8, to the rich-text editor's HTML reader: the fragment parser, the
// check of what the editor can represent and, for HTML that passes it, the import into a document.
// Nothing fails on any input; what the editor then writes passes the check itself and reads back to
// a document it writes the same way again.
#include "kit/rich_text/desktop_html_fragment.h"
#include "kit/rich_text/desktop_rich_text_document.h"
#include "kit/rich_text/desktop_rich_text_policy.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Documents take their default font from the application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rich_text";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<DesktopHtmlNode> root = DesktopHtmlFragment::parse(html)) {
        for (const DesktopHtmlNode *element : DesktopHtmlFragment::elements(*root)) {
            (void)element->attribute(QStringLiteral("style"));
        }
    }
    (void)DesktopHtmlFragment::decodeEntities(html);
    if (!DesktopRichTextPolicy::isSupported(html)) {
        return 0;
    }
    QTextDocument document;
    if (!DesktopRichTextImporter::fill(&document, html)) {
        __builtin_trap();
    }
    const QString written = DesktopRichTextWriter::write(&document);
    if (!DesktopRichTextPolicy::isSupported(written)) {
        __builtin_trap();
    }
    QTextDocument again;
    if (!DesktopRichTextImporter::fill(&again, written) || DesktopRichTextWriter::write(&again) != written) {
        __builtin_trap();
    }
    return 0;
}

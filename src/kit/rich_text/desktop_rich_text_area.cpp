/*
 * Edits rich text whose pictures come from data URLs or the web, with a drawn placeholder for
 * whatever cannot be shown. When the document needs an image, loadResource hands its source to
 * imageFor, which decodes data sources on the spot and asks the loader for web ones. The loader
 * keeps one state per address and signals finished when a reply ends; the area then stores the
 * result in the document and has it laid out again. Pasting and copying both pass through a
 * scratch document, so that HTML enters and leaves through the importer and the writer.
 */
#include "kit/rich_text/desktop_rich_text_area.h"

#include "core/net/credential_free_fetch.h"
#include "kit/rich_text/desktop_rich_text_document.h"
#include "kit/rich_text/desktop_rich_text_policy.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

// Compared with the size the reader reports before the pixels are decoded; 8000 by 5000 is exactly
// the limit and still passes.
constexpr qint64 maxPixels = 40'000'000;
const QString keptImageText = QStringLiteral("图片内容已保留");
const QString placeholderKey = QStringLiteral("desktop-placeholder");

using CredentialFreeFetch::isWebScheme;

} // namespace

DesktopRichTextImageLoader::DesktopRichTextImageLoader(QObject *parent)
    : QObject(parent)
    , m_manager(CredentialFreeFetch::makeManager(this))
{}

void DesktopRichTextImageLoader::load(const QUrl &url)
{
    // A failed address counts as known too. Each repaint may ask for the image again, and without
    // this check a broken address would be fetched over and over.
    if (m_states.contains(url)) {
        return;
    }
    if (!url.isValid() || !isWebScheme(url)) {
        m_states.insert(url, State::Failed);
        return;
    }
    m_states.insert(url, State::Loading);
    QNetworkReply *reply = CredentialFreeFetch::get(*m_manager, url, timeoutMs, maxBytes);
    // The address is captured by value because the caller's reference may be gone when the reply
    // ends; with this as the context object, the connection ends with the loader.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { complete(reply, url); });
}

void DesktopRichTextImageLoader::complete(QNetworkReply *reply, const QUrl &url)
{
    // The reply is still emitting its signal here, so it may only be deleted once control is back
    // in the event loop.
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        // One byte more than the limit is asked for, so that a body of exactly maxBytes can be
        // told from a longer one, which is dropped instead of being decoded cut short.
        const QByteArray bytes = reply->read(maxBytes + 1);
        if (bytes.size() <= maxBytes) {
            image = DesktopRichTextArea::decodeForDisplay(bytes);
        }
    }
    if (image.isNull()) {
        m_states.insert(url, State::Failed);
    } else {
        // State and image are stored before finished is emitted, because the connected slot reads
        // both at once.
        m_states.insert(url, State::Loaded);
        m_images.insert(url, image);
    }
    emit finished(url);
}

DesktopRichTextArea::DesktopRichTextArea(QWidget *parent)
    : QTextEdit(parent)
    , m_loader(new DesktopRichTextImageLoader(this))
{
    setObjectName(QStringLiteral("desktop-rich-text-area"));
    setAcceptRichText(true);
    setFont(DesktopThemeFonts::font(14));
    setTabChangesFocus(true);
    connect(m_loader, &DesktopRichTextImageLoader::finished, this, [this](const QUrl &url) {
        const QImage image = m_loader->state(url) == DesktopRichTextImageLoader::State::Loaded
                                 ? m_loader->image(url)
                                 : placeholderImage();
        // The document may still hold the placeholder it was given at first; the resource added
        // here takes its place. The whole text is marked dirty because the new picture can differ
        // in width and height, which moves the lines around it.
        document()->addResource(QTextDocument::ImageResource, url, image);
        document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
    });
}

QImage DesktopRichTextArea::placeholderImage()
{
    const QFont font = DesktopThemeFonts::font(12);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(keptImageText) + 24, 28);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DesktopPalette::border, 1));
    painter.setBrush(DesktopPalette::disabledFill);
    // The half-pixel offset centres the one-pixel pen on whole pixels, which keeps the border
    // sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    painter.setPen(DesktopPalette::secondaryText);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, keptImageText);
    painter.end();
    // This text entry is what isPlaceholder looks for, so it has to be set on each placeholder.
    image.setText(placeholderKey, keptImageText);
    return image;
}

bool DesktopRichTextArea::isPlaceholder(const QImage &image)
{
    return image.text(placeholderKey) == keptImageText;
}

QImage DesktopRichTextArea::decodeForDisplay(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    // The format is found from the bytes themselves, so an SVG is refused even when its source
    // claims another type.
    if (format.isEmpty() || format.startsWith("svg")) {
        return {};
    }
    const QSize size = reader.size();
    // The product is computed in 64 bits: 65536 by 65536 would overflow an int and could slip
    // under the limit. An image whose size the reader cannot tell is refused as well.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels) {
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // The width follows in proportion, and smaller pictures are enlarged: 800 by 400 becomes 320
    // by 160, and 40 by 80 becomes 80 by 160.
    return image.scaledToHeight(imageHeight, Qt::SmoothTransformation);
}

QImage DesktopRichTextArea::imageFor(const QString &source)
{
    // Only data sources are cached here, placeholders for undecodable ones included, so each is
    // decoded once. Web sources are left out because their answer changes when the load ends.
    if (const auto cached = m_decoded.constFind(source); cached != m_decoded.constEnd()) {
        return cached.value();
    }
    QImage image;
    if (source.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive) &&
        !source.startsWith(QLatin1String("data:image/svg"), Qt::CaseInsensitive)) {
        const qsizetype marker = source.indexOf(QLatin1String(";base64,"), 0, Qt::CaseInsensitive);
        if (marker > 0) {
            // Eight is the length of the ";base64," marker. Four characters of payload carry three
            // bytes, which gives the estimate below without decoding.
            const QStringView payload = QStringView(source).mid(marker + 8);
            // Decoding stops before it starts when the result could only be too large.
            if (payload.size() / 4 * 3 <= maxDecodedBytes) {
                const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(),
                                                                    QByteArray::AbortOnBase64DecodingErrors);
                if (decoded && decoded.decoded.size() <= maxDecodedBytes) {
                    image = decodeForDisplay(decoded.decoded);
                }
            }
        }
        if (image.isNull()) {
            image = placeholderImage();
        }
        m_decoded.insert(source, image);
        return image;
    }
    const QUrl url(source);
    if (url.isValid() && isWebScheme(url)) {
        // The first request starts the load and falls through to the placeholder, as do requests
        // while it is loading or after it failed.
        switch (m_loader->state(url)) {
        case DesktopRichTextImageLoader::State::Loaded:
            return m_loader->image(url);
        case DesktopRichTextImageLoader::State::None:
            m_loader->load(url);
            break;
        default:
            break;
        }
    }
    return placeholderImage();
}

QVariant DesktopRichTextArea::loadResource(int type, const QUrl &name)
{
    // Always answer: an empty answer would let the document read files or data itself.
    if (type != QTextDocument::ImageResource) {
        return QVariant(QByteArray());
    }
    return imageFor(name.toString(QUrl::FullyEncoded));
}

bool DesktopRichTextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void DesktopRichTextArea::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly()) {
        return;
    }
    QTextCursor cursor = textCursor();
    if (source->hasHtml() && DesktopRichTextPolicy::isSupported(source->html())) {
        // The import goes into a scratch document, so a refused one leaves the edited text
        // untouched and falls back to plain text below.
        QTextDocument pasted;
        if (DesktopRichTextImporter::fill(&pasted, source->html())) {
            cursor.insertFragment(QTextDocumentFragment(&pasted));
            setTextCursor(cursor);
            return;
        }
    }
    if (source->hasText()) {
        cursor.insertText(source->text());
        setTextCursor(cursor);
    }
}

QMimeData *DesktopRichTextArea::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const QTextDocumentFragment fragment = textCursor().selection();
    // The writer takes a whole document, so the selection is first copied into one.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(fragment);
    data->setHtml(DesktopRichTextWriter::write(&copy));
    data->setText(fragment.toPlainText());
    return data;
}

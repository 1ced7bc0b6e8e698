#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtWidgets/QTextEdit>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches images of http(s) sources for the editor: no token, client id or cookies go with the
// request, redirects must stay on http(s) without going from https to http, and a reply that is too
// large or too slow is given up.
class DesktopRichTextImageLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRichTextImageLoader)

public:
    enum class State
    {
        None,
        Loading,
        Loaded,
        Failed
    };

    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    static constexpr int timeoutMs = 15000;

    explicit DesktopRichTextImageLoader(QObject *parent = nullptr);

    // Starts one load per address; later calls for the same address do nothing.
    void load(const QUrl &url);
    State state(const QUrl &url) const { return m_states.value(url, State::None); }
    QImage image(const QUrl &url) const { return m_images.value(url); }

signals:
    void finished(const QUrl &url);

private:
    void complete(QNetworkReply *reply, const QUrl &url);

    QNetworkAccessManager *m_manager;
    QHash<QUrl, State> m_states;
    QHash<QUrl, QImage> m_images;
};

// The editing area of the rich text editor. Images render only from "data:image/" sources that are not
// SVG (decoded within a size limit) and from http(s) addresses; anything else, and every image that
// fails, shows "图片内容已保留" while the image stays in the document. Nothing is ever read from local
// files. Pasted HTML is taken only when the editor can represent it, else as plain text.
class DesktopRichTextArea final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRichTextArea)

public:
    static constexpr int imageHeight = 160;
    static constexpr qint64 maxDecodedBytes = 5 * 1024 * 1024;

    explicit DesktopRichTextArea(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

    // The picture shown in place of an image that cannot be shown; it carries the text as metadata.
    static QImage placeholderImage();
    static bool isPlaceholder(const QImage &image);
    // Decodes image bytes (never SVG) and scales them to the display height; a null image on failure.
    static QImage decodeForDisplay(const QByteArray &bytes);

    DesktopRichTextImageLoader *imageLoader() const { return m_loader; }

    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QImage imageFor(const QString &source);

    DesktopRichTextImageLoader *m_loader;
    QHash<QString, QImage> m_decoded;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopIconButton;
class DesktopRichTextArea;
class DesktopTextInput;
class QLabel;
class QTextBlock;
class QTextCharFormat;

// Edits a text stored as HTML. HTML that uses only what the editor can represent opens in formatting
// mode; anything else opens as source text, so content written elsewhere is never simplified. Saved
// HTML comes from the editor's own writer; while the document equals the one it opened with, the value
// is the initial HTML exactly as given. Images are embedded as data URIs.
class DesktopRichTextEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRichTextEditor)

public:
    // Lets the user pick one image file; completes with its path, or none when cancelled.
    using ImageChooser =
        std::function<QCoro::Task<std::optional<QString>>(QWidget *parent, QStringList extensions)>;

    static constexpr qint64 maxImageBytes = 5 * 1024 * 1024;
    static constexpr int areaHeight = 240;

    DesktopRichTextEditor(const QString &value, std::function<void(const QString &)> onChanged,
                          bool enabled = true, QWidget *parent = nullptr);
    ~DesktopRichTextEditor() override;

    static QStringList imageExtensions();

    void setEditorEnabled(bool enabled);
    bool isEditorEnabled() const { return m_enabled; }
    bool isSourceMode() const { return m_sourceMode; }
    // The value last reported (the initial HTML until the first change).
    const QString &value() const { return m_value; }
    void setImageChooser(ImageChooser chooser);

    // Switches to editing the HTML source, for good.
    void enterSourceMode();
    // Asks for an image and inserts it at the selection; errors show under the editor.
    QCoro::Task<void> insertImage();

    DesktopRichTextArea *area() const { return m_area; }
    DesktopTextInput *sourceField() const { return m_source; }
    QWidget *toolbar() const { return m_toolbar; }
    DesktopButton *htmlButton() const { return m_htmlButton; }
    DesktopIconButton *imageButton() const { return m_imageButton; }
    QLabel *imageErrorLabel() const { return m_imageError; }
    QString imageError() const;

private:
    using CharEdit = std::function<void(QTextCharFormat &)>;

    void buildToolbar();
    DesktopIconButton *addButton(QLayout *group, const QString &key, const QString &icon,
                                 const QString &tooltip, std::function<void()> action);
    void addMenu(QLayout *group, const QString &key, const QString &icon, const QString &tooltip,
                 const QList<QPair<QString, std::function<void()>>> &entries);
    void refreshEnabled();
    void documentChanged();
    void report(const QString &value);
    void showImageError(const QString &message);
    void insertPickedImage(const QString &path);

    void editChars(const CharEdit &edit);
    void toggleChar(int property);
    void setCharProperty(int property, const QVariant &value);
    void clearFormatting();
    void editBlocks(const std::function<void(QTextBlock &)> &edit);
    void setBlockProperty(int property, const QVariant &value);
    void toggleList(bool numbered);
    void indent(int step);
    void toggleBlockFlag(int property);
    void showLinkRow();
    void applyLink();

    QString m_original;
    QString m_baseline;
    QString m_value;
    std::function<void(const QString &)> m_onChanged;
    bool m_enabled;
    bool m_sourceMode = false;
    bool m_building = true;
    ImageChooser m_chooser;

    DesktopButton *m_htmlButton = nullptr;
    DesktopIconButton *m_imageButton = nullptr;
    QWidget *m_toolbar = nullptr;
    QList<QWidget *> m_toolbarControls;
    QWidget *m_linkRow = nullptr;
    DesktopTextInput *m_linkInput = nullptr;
    QLabel *m_linkError = nullptr;
    DesktopRichTextArea *m_area = nullptr;
    DesktopTextInput *m_source = nullptr;
    QLabel *m_imageError = nullptr;
};

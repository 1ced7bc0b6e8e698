#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;
class DesktopIconView;

// The kit's text box: one line (a line edit) or several (a plain text edit) in a rounded frame whose
// border shows disabled, invalid, focused and hovered states. Edits by the user mark the workspace tab
// changed when marksChanged is set and are then reported through textEdited; text set by the program
// reports and marks nothing.
class DesktopTextInput final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTextInput)

public:
    explicit DesktopTextInput(int maxLines = 1, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as the program: no mark, no textEdited.
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setMarksChanged(bool marks);
    bool marksChanged() const { return m_marksChanged; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setObscure(bool obscure);
    void setTextAlignment(Qt::Alignment alignment);
    void setMinimumBoxHeight(int height);
    int minimumBoxHeight() const { return m_minHeight; }
    void setMaxLength(int length);
    // An edit past the maximum length keeps its first part up to the limit (a paste is cut) instead of
    // being refused; for text areas whose limit the service counts.
    void setCutsAtMaxLength(bool cuts);
    // Refuses any edit whose resulting text the filter rejects; the text stays as it was. With a
    // refusal, what it says for the refused text is told beside the field (a tip under it and
    // inputRefused) while the user edits, so a dropped sign or digit never goes without a word.
    void setInputFilter(std::function<bool(const QString &)> accepts,
                        std::function<QString(const QString &)> refusal = {});
    // Tells the user why an edit was not taken, while the field has the focus: a tip under the field
    // and inputRefused. Nothing for an empty text.
    void tellRefused(const QString &text);
    void setPrefixIcon(const QString &name);
    void setTrailing(QWidget *trailing);
    // The object name of the inner editor (the field's identity key).
    void setFieldKey(const QString &key);
    int maxLines() const { return m_maxLines; }
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }

    QColor currentBorderColor() const;
    QColor currentFillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textEdited(const QString &text);
    void submitted(const QString &text);
    // An edit was not taken, and why.
    void inputRefused(const QString &why);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void userEdited(const QString &text);
    void refreshColors();
    bool editorHasFocus() const;

    int m_maxLines;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QHBoxLayout *m_layout;
    DesktopIconView *m_prefix = nullptr;
    QWidget *m_trailing = nullptr;
    bool m_marksChanged = false;
    bool m_readOnly = false;
    bool m_hovered = false;
    bool m_programmatic = false;
    int m_minHeight;
    int m_maxLength = -1;
    bool m_cutsAtMaxLength = false;
    QString m_plainLastText;
    std::function<bool(const QString &)> m_filter;
    std::function<QString(const QString &)> m_refusal;
};

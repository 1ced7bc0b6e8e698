#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopElidedLabel;
class QLabel;

enum class DesktopFormLabelPosition
{
    Automatic,
    Side,
    Top
};

struct DesktopFormFieldOptions
{
    bool required = false;
    bool fullWidth = false;
    bool block = false;
    DesktopFormLabelPosition labelPosition = DesktopFormLabelPosition::Automatic;
    int minHeight = 56;
    std::optional<QMargins> insets;
    int labelWidth = 104;
    int labelGap = 12;
    Qt::AlignmentFlag labelAlign = Qt::AlignRight;
    bool alignLabelTop = false;
};

// The labelled frame of one form control: the label beside or above it, a red "* " for required
// fields, and under the control the error or, without one, the tip. While an error is shown the
// control sees the field as invalid (DesktopFieldFeedback) and draws its error border.
// The control keeps its identity when the placement switches, so focus, selection and typed text stay.
class DesktopFormField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormField)

public:
    using Options = DesktopFormFieldOptions;

    DesktopFormField(const QString &label, QWidget *control, const Options &options = {},
                     QWidget *parent = nullptr);
    DesktopFormField(const QString &label, QWidget *control, QWidget *parent);

    QWidget *control() const { return m_control; }
    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setRequired(bool required);
    // The width of the label column in side placement.
    void setLabelWidth(int width);
    // An empty error clears it; the tip shows again.
    void setError(const QString &error);
    const QString &error() const { return m_error; }
    void setTip(const QString &tip);
    bool isInvalid() const { return !m_error.isEmpty(); }
    // A block control (a multi-line input, an attachment queue, or block set) takes the full width.
    bool isBlock() const;
    bool spansFullWidth() const;
    // True when the label would be placed above the control at this width.
    bool labelOnTop(int width) const;
    const Options &options() const { return m_options; }
    // The message shown under the control (error or tip), empty when none.
    QString message() const;
    // The colour the message is drawn in: the error colour for an error, the secondary text's for a tip.
    QColor messageColor() const;

private:
    class Layout;
    void refreshMessage();

    QString m_label;
    QWidget *m_control;
    Options m_options;
    QString m_error;
    QString m_tip;
    DesktopElidedLabel *m_labelView;
    QLabel *m_message;
};

// What a control learns of the field around it.
class DesktopFieldFeedback final
{
public:
    DesktopFieldFeedback() = delete;
    // Whether the place stands in a control marked invalid by itself (`setInvalid`), else the invalid
    // flag of the nearest form field above it, false when there is none.
    static bool invalidOf(const QWidget *place);
    // Marks a control that stands in no form field (a table's cell) invalid, so it draws its error
    // border, or clears the mark.
    static void setInvalid(QWidget *control, bool invalid);
    static bool isMarkedInvalid(const QWidget *control);
};

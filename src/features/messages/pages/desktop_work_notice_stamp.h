#pragma once

#include "features/approvals/shared/approval_status_vocabulary.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

// The round status stamp of a work notice card: an installed image for the five common labels, any
// other label drawn on the tinted frame, turned like a hand-set seal.
class DesktopWorkNoticeStamp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkNoticeStamp)

public:
    static constexpr int stampSize = 62;
    // About 19.2 degrees anticlockwise.
    static constexpr qreal labelRotationRadians = -0.33545228223331014;

    DesktopWorkNoticeStamp(const QString &label, ApprovalStatusTone tone, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    ApprovalStatusTone tone() const { return m_tone; }
    // The resource path of the label's image; none for a drawn stamp.
    const std::optional<QString> &imagePath() const { return m_imagePath; }

    // "approved", "completed", "active", "rejected" or "urge"; none for other labels.
    static std::optional<QString> imageNameOf(const QString &label);
    static QString imageFolder();
    static QColor inkColor(ApprovalStatusTone tone);
    static QColor lightColor(ApprovalStatusTone tone);
    static qreal labelRotationDegrees();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintDrawn(QPainter &painter) const;

    QString m_label;
    ApprovalStatusTone m_tone;
    std::optional<QString> m_imagePath;
};

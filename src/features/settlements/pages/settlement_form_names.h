#pragma once

#include "features/settlements/pages/desktop_project_settlement_page.h"

#include <QtCore/QString>

#include <array>

// The names the settlement form's files share: its controls are "project-settlement-<part>".
namespace settlementform {

inline const QString stem = QStringLiteral("project-settlement");
inline constexpr std::array<DesktopSettlementEvidenceKind, 3> evidenceKinds = {
    DesktopSettlementEvidenceKind::labor, DesktopSettlementEvidenceKind::material,
    DesktopSettlementEvidenceKind::other};

inline QString stemmed(const QString &part)
{
    return stem + QLatin1Char('-') + part;
}

// The kind's list name in the attachment part and in the resubmission snapshot.
inline QString evidenceName(DesktopSettlementEvidenceKind kind)
{
    switch (kind) {
    case DesktopSettlementEvidenceKind::labor:
        return QStringLiteral("labor");
    case DesktopSettlementEvidenceKind::material:
        return QStringLiteral("material");
    case DesktopSettlementEvidenceKind::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace settlementform

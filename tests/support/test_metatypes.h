#pragma once

// The value types that test classes of several files put into their data tables, declared once:
// one file's declaration would otherwise meet another's in a unity batch.

#include "core/files/upload_result.h"
#include "core/json.h"
#include "features/approvals/business/app_business_type.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "shell/navigation/desktop_destination.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(UploadStatus)
Q_DECLARE_METATYPE(AppBusinessType)
Q_DECLARE_METATYPE(BusinessDetailTone)
Q_DECLARE_METATYPE(ApprovalStatusTone)
Q_DECLARE_METATYPE(DesktopDestination)

#include "features/approvals/approval.h"
#include "features/desktop_feature_ranks.h"
#include "features/desktop_features.h"
#include "features/projects/project_record.h"

// Its own header beside it, a peer's public header in either spelling, a shared table, a layer.
#include "payment.h"
#include "../../kit/desktop_button.h"
#include "features/approvals/approval.h"
#include "features/desktop_feature_ranks.h"
#include <features/approvals/approval.h>
#include <optional>

#include <features/approvals/pages/approval_page.h>

// A public header of a declared peer, but reached from inside payments.
#include "features/payments/../approvals/approval.h"

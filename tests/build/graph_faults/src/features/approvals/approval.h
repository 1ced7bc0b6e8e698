#pragma once
#include "features/payments/payment.h"

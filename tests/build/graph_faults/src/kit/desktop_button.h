#pragma once
#include "core/reads_the_kit.h"

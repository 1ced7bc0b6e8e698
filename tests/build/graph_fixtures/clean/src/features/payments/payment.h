#pragma once
#include "kit/desktop_button.h"

#pragma once

// The clock-in site destination of both domains: the site page over the shell's clock-in site
// controller and its page context.
void registerDesktopWorkerClockSitePage();

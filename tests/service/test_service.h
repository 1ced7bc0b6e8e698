#pragma once
// Placeholder until the local service lands.

#pragma once
// Marks what the Vaultra library exports; everything else stays hidden.
#define VAULTRA_API __attribute__((visibility("default")))

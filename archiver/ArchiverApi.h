#pragma once
// Marks what the Archiver library exports; everything else stays hidden.
#define ARCHIVER_API __attribute__((visibility("default")))

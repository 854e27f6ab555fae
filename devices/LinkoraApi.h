#pragma once
// Marks what the Linkora library exports; everything else stays hidden.
#define LINKORA_API __attribute__((visibility("default")))

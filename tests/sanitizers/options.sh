# Sourced by scripts/test.sh for the sanitizer pass: every report ends the
# process with an error, so ctest counts it as a failed test; leaks are
# checked at every exit, with the suppressions of third-party code beside
# this file.
sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="suppressions=$sanitizers/asan.supp:detect_leaks=1:check_initialization_order=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"

# Sourced by scripts/test.sh for the sanitizer pass: every report ends the
# process with an error, so ctest counts it as a failed test; leaks are
# checked at every exit, with the suppressions of third-party code beside
# this file.
sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="suppressions=$sanitizers/asan.supp:detect_leaks=1:check_initialization_order=1:halt_on_error=1"
# Thread-local storage is left out of the leak search (use_tls=0): this
# compiler's leak checker walks the dynamic thread-local blocks of libraries
# loaded with dlopen, and in some processes, after the Firebird engine has
# loaded and unloaded its helper libraries (libib_util, the character-set
# modules), it meets a block with a garbage range and crashes at exit
# ("Tracer caught signal 11"), which depends on the memory layout alone.
# Without those roots the search can only see more, never less: what
# libraries reach only through thread-local storage is suppressed in lsan.supp.
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="suppressions=$sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"

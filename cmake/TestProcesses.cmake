# How a GoogleTest program's tests are handed to CTest: each test in a process
# of its own. In the sanitizer build a process's start and the leak check at
# its end cost some 0.4 s of CPU, over a thousand times; there a program whose
# tests leave nothing behind for the next one may instead run in SHARDS
# processes, each running its share of the tests one after the other (a leak
# is then told for the share, not for its test).
function(discover_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SHARDS" "PROPERTIES")
  if(NOT NORVATH_SANITIZERS OR NOT ARG_SHARDS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES ${ARG_PROPERTIES})
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR shown "${index} + 1")
    set(name ${target}_${shown}_of_${ARG_SHARDS})
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    # A share runs as long as its tests together: the time-out only guards a hang.
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}" TIMEOUT 1200 ${ARG_PROPERTIES})
  endforeach()
endfunction()

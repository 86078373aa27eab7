# Read by ctest after the fault tests are discovered: the soak tests carry both labels.
foreach(soak IN LISTS orvane_fault_soak_tests)
  set_tests_properties("${soak}" PROPERTIES LABELS "faults;soak")
endforeach()

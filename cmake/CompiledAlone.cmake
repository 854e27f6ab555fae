# Sources left out of the unity build: each has a file-local name (anonymous
# namespace, static) that another source of its target also defines.

# The folder whose CMakeLists.txt lists the sources, then the sources in it.
function(compile_alone folder)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

compile_alone(database local/LocalInstanceRegistry.cpp remote/corba/CORBAInstanceRegistry.cpp remote/soap/SOAPInstanceRegistry.cpp
  remote/common/CallsInFlight.cpp remote/corba/CorbaCancel.cpp remote/soap/SoapCancel.cpp)
compile_alone(devices logger/DeviceFuelLevelImpl.cpp logger/DeviceJournalImpl.cpp modbus/MBDeviceImpl.cpp modbus/MBDeviceTachometerImpl.cpp)
compile_alone(tests/app/reports XmlFileTest.cpp)
compile_alone(tests/database local/CollisionFilterTest.cpp local/DevicesAndGroupsTest.cpp local/RecordReadersTest.cpp local/RecordWritersTest.cpp
  local/TableUtilitiesTest.cpp)
compile_alone(tests/devices logger/ClockTest.cpp logger/DataFlashTest.cpp logger/DeviceInitializationTest.cpp
  logger/DeviceTest.cpp logger/FuelFlowTest.cpp logger/JournalTest.cpp logger/ModBusScannerTest.cpp)

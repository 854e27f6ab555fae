# The file-editing core, shared by the native library of the tests and the
# 32-bit plug-in, which compiles the same sources with the Windows compiler.
set(PLINSTO_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MapFileEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlFile.cpp
)

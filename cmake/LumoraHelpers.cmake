# One helper adds a Qt Test executable and registers it with CTest. CTest gives
# it no environment but QT_QPA_PLATFORM, as when it runs alone: the paths it
# needs are compiled into lumora_testsupport (tests/CMakeLists.txt).
#   lumora_add_test(NAME tst_x SOURCES a.cpp LIBS lumora_core [LABELS net])
function(lumora_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lumora_testsupport lumora_testfonts Qt6::Test Qt6::Widgets)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# The code moc collects into <target>_autogen/mocs_compilation.cpp is
# generated, not ours: it compiles without warnings. Walks every folder.
function(lumora_quiet_generated dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      get_target_property(bin ${t} BINARY_DIR)
      set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${t} PROPERTIES COMPILE_OPTIONS -w)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    lumora_quiet_generated(${d})
  endforeach()
endfunction()

# glimmora_test(NAME SOURCES... LIBS ...)
# One GoogleTest executable per unit; tests link the libraries, never the programs.
include(GoogleTest)

function(glimmora_test_main)
  if(TARGET glimmora_test_main)
    return()
  endif()
  # The shared main() is compiled once for every test executable.
  add_library(glimmora_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(glimmora_test_main PUBLIC GTest::gtest Qt6::Core Qt6::Gui Qt6::Widgets)
  # The test main() exports these when the environment does not set them.
  target_compile_definitions(glimmora_test_main PRIVATE
    GLIMMORA_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}"
    GLIMMORA_BIN_DIR_DEFAULT="${CMAKE_BINARY_DIR}/bin")
endfunction()

function(glimmora_test_support)
  if(TARGET glimmora_test_support)
    return()
  endif()
  # The helpers every test program shares (files, environment, a private
  # home), compiled once.
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_SOURCE_DIR}/tests/support/*.h)
  add_library(glimmora_test_support STATIC ${sources})
  target_include_directories(glimmora_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(glimmora_test_support PUBLIC GTest::gtest Qt6::Core)
endfunction()

function(glimmora_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  glimmora_test_main()
  glimmora_test_support()
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:glimmora_test_main>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} glimmora_test_support GTest::gtest Qt6::Core Qt6::Gui Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Tests that draw on the shared Xvfb display (they read GLIMMORA_TEST_DISPLAY)
  # must not run at the same time: each one checks the screen's pixels.
  # Tests that show their own widgets there (GLIMMORA_TEST_ON_DISPLAY) run on
  # the xcb platform; the shared main() falls back to offscreen without one.
  set(lock "")
  set(platform offscreen)
  foreach(src ${T_SOURCES})
    file(READ ${src} content)
    if(content MATCHES "GLIMMORA_TEST_DISPLAY")
      set(lock RESOURCE_LOCK x11_test_display)
    endif()
    if(content MATCHES "GLIMMORA_TEST_ON_DISPLAY")
      set(platform xcb)
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}" ${lock})
endfunction()

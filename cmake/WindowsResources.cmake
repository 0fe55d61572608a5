# quendrix_windows_resources(TARGET DESCRIPTION): gives a Windows program the
# Quendrix icon and a version resource (product name, version, description),
# so that Explorer shows them, and an application manifest
# (WindowsManifest.xml.in). Does nothing for other systems.
#
# The icon is the one the artwork generator draws, made into an .ico at build
# time by make_icon_ico; a cross build builds that tool for the build machine.

if(WIN32)
  set(quendrix_ico ${CMAKE_BINARY_DIR}/icon/quendrix.ico)
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(quendrix_icon_tool_dir ${CMAKE_BINARY_DIR}/icon/host-tool)
    # A fresh configure without the toolchain file: the build machine's compiler.
    ExternalProject_Add(quendrix_icon_tool
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/assets/host
      BINARY_DIR ${quendrix_icon_tool_dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${quendrix_icon_tool_dir}/make_icon_ico
      # Its make finds out whether the tool is up to date with its sources.
      BUILD_ALWAYS ON
    )
    set(quendrix_icon_tool ${quendrix_icon_tool_dir}/make_icon_ico)
    set(quendrix_icon_tool_target quendrix_icon_tool)
  else()
    add_executable(quendrix_make_icon_ico ${PROJECT_SOURCE_DIR}/assets/MakeIconIco.cpp ${PROJECT_SOURCE_DIR}/assets/IconArt.cpp)
    target_include_directories(quendrix_make_icon_ico PRIVATE ${PROJECT_SOURCE_DIR}/assets)
    find_package(PNG REQUIRED)
    target_link_libraries(quendrix_make_icon_ico PRIVATE PNG::PNG)
    set(quendrix_icon_tool quendrix_make_icon_ico)
    set(quendrix_icon_tool_target quendrix_make_icon_ico)
  endif()
  add_custom_command(
    OUTPUT ${quendrix_ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
    COMMAND ${quendrix_icon_tool} ${quendrix_ico}
    DEPENDS ${quendrix_icon_tool_target} ${quendrix_icon_tool}
    COMMENT "Drawing the Windows icon"
  )
  add_custom_target(quendrix_windows_icon DEPENDS ${quendrix_ico})
endif()

function(quendrix_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  # Windows wants four numbers; the project's version may give fewer.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," QUENDRIX_RC_NUMBERS)
  get_target_property(QUENDRIX_RC_NAME ${target} OUTPUT_NAME)
  if(NOT QUENDRIX_RC_NAME)
    set(QUENDRIX_RC_NAME ${target})
  endif()
  set(QUENDRIX_RC_DESCRIPTION "${description}")
  set(QUENDRIX_RC_ICON "${quendrix_ico}")
  list(JOIN numbers "." QUENDRIX_MANIFEST_VERSION)
  # The window scales itself with its monitor's DPI: per-monitor version 2
  # from Windows 10 1703, the first version on 8.1 and older 10 (dpiAware
  # true/pm), the system's DPI before. The console programs make no window.
  get_target_property(windowed ${target} WIN32_EXECUTABLE)
  if(windowed)
    set(QUENDRIX_MANIFEST_DPI
        "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>
      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>")
  else()
    set(QUENDRIX_MANIFEST_DPI "")
  endif()
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsManifest.xml.in ${manifest} @ONLY)
  set(QUENDRIX_RC_MANIFEST "${manifest}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${quendrix_ico};${manifest}")
  add_dependencies(${target} quendrix_windows_icon)
endfunction()

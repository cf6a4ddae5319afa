# The Windows side of the build (included by CMakeLists.txt when the target
# system is Windows): the system libraries, the definitions the Win32
# sources are written for, and the manifest. The zip (CPack) comes from the
# install rules of CMakeLists.txt.

# Windows 10 and later; UTF-16 calls throughout (the "W" functions); no
# min/max macros from windows.h.
foreach(layer platform storage template widgets page convert app)
  target_compile_definitions(varno_${layer} PRIVATE
    _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
endforeach()
target_link_libraries(varno_platform PUBLIC user32 gdi32 comctl32 ole32 shell32 uuid)

# The window (platform/Win32Platform_win32.cpp, in the platform library) is
# the program's on a visible desktop.
target_compile_definitions(varno_w PRIVATE VARNO_HAVE_WIN32_WINDOW=1)

# A GUI-subsystem program: started from Explorer, a shortcut or Task
# Scheduler it opens no console of its own; started from a console it
# writes there (AttachParentConsole in platform/Platform_win32.cpp).
set_target_properties(varno_w PROPERTIES WIN32_EXECUTABLE ON)

# The manifest: common controls 6, DPI awareness (the window scales itself to
# the screen's DPI), long paths.
target_sources(varno_w PRIVATE ${CMAKE_SOURCE_DIR}/app/windows/varno_w.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/app/windows/varno_w.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/app/windows/varno_w.manifest)

# The C library of Windows has no iconv: platform/win32/iconv.h stands in
# for the directions the reports are converted in.
target_include_directories(varno_storage PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32)

cmake_minimum_required(VERSION 3.25)
# Installs the build into STAGING through DESTDIR with the prefix /opt/kg-test, then checks
# each installed file, the entry's keys against the id the program uses, and runs
# desktop-file-validate when it is there.
set(prefix /opt/kg-test)
set(root ${STAGING}${prefix})
file(REMOVE_RECURSE ${STAGING})

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# The id the program announces, read from its sources: every place must name the same one.
file(READ ${SOURCE_DIR}/app/Startup.cpp startup)
file(READ ${SOURCE_DIR}/platform/system/DockItem.h dock)
string(REGEX MATCH "setDesktopFileName\\(QStringLiteral\\(\"([^\"]+)\"\\)\\)" _ "${startup}")
set(id "${CMAKE_MATCH_1}")
string(REGEX MATCH "ClaimSingleInstance\\(QStringLiteral\\(\"([^\"]+)\"\\)\\)" _ "${startup}")
set(instanceId "${CMAKE_MATCH_1}")
string(REGEX MATCH "kLauncherAppUri = \"application://([^\"]+)\\.desktop\"" _ "${dock}")
set(launcherId "${CMAKE_MATCH_1}")
if(id STREQUAL "" OR NOT id STREQUAL instanceId OR NOT id STREQUAL launcherId)
  message(FATAL_ERROR "the program names itself '${id}', '${instanceId}' and '${launcherId}'")
endif()

# The program.
if(NOT EXISTS ${root}/bin/kestrelgate OR IS_DIRECTORY ${root}/bin/kestrelgate)
  fail("no program in bin/")
else()
  file(READ ${root}/bin/kestrelgate elf LIMIT 4 HEX)
  if(NOT elf STREQUAL "7f454c46")
    fail("bin/kestrelgate is not a program")
  endif()
  # find_program takes only a file its user may run.
  find_program(runnable kestrelgate PATHS ${root}/bin NO_DEFAULT_PATH NO_CACHE)
  if(NOT runnable)
    fail("bin/kestrelgate is not executable")
  endif()
endif()

# The desktop entry, named by the id, starting the installed program, showing its icon.
set(entry ${root}/share/applications/${id}.desktop)
if(NOT EXISTS ${entry})
  fail("no desktop entry share/applications/${id}.desktop")
else()
  file(STRINGS ${entry} lines)
  foreach(expected "Type=Application" "Name=Kestrelgate" "Exec=${prefix}/bin/kestrelgate" "Icon=${id}"
                   "Terminal=false")
    if(NOT expected IN_LIST lines)
      fail("the entry has no line '${expected}'")
    endif()
  endforeach()
  foreach(line IN LISTS lines)
    if(line MATCHES "@")
      fail("the entry keeps an unfilled value: ${line}")
    endif()
  endforeach()
endif()

# The icons, in the hicolor theme under the entry's icon name, each a PNG of its size.
foreach(pair "128x128:128" "512x512@2:1024")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 folder)
  list(GET pair 1 size)
  set(icon ${root}/share/icons/hicolor/${folder}/apps/${id}.png)
  if(NOT EXISTS ${icon})
    fail("no icon ${folder}/apps/${id}.png")
    continue()
  endif()
  # PNG signature, then the IHDR chunk whose first field is the width.
  file(READ ${icon} head LIMIT 20 HEX)
  string(SUBSTRING "${head}" 32 8 widthHex)
  math(EXPR found "0x${widthHex}")
  if(NOT head MATCHES "^89504e470d0a1a0a" OR NOT found EQUAL size)
    fail("${folder}/apps/${id}.png is not a ${size} pixel PNG")
  endif()
endforeach()

# Nothing lands outside the program's own places.
file(GLOB_RECURSE installed RELATIVE ${root} ${root}/*)
foreach(f IN LISTS installed)
  if(NOT f MATCHES "^(bin/kestrelgate|share/applications/${id}\\.desktop|share/icons/hicolor/[^/]+/apps/${id}\\.png)$")
    fail("unexpected file installed: ${f}")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE AND EXISTS ${entry})
  execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate: ${out}${err}")
  endif()
elseif(NOT VALIDATE)
  message(STATUS "desktop-file-validate not found: the entry's syntax is not checked")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "install into ${STAGING}:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGING})

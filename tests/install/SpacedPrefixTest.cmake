cmake_minimum_required(VERSION 3.25)
# Installs the build under a prefix whose folder names hold a blank and characters that a
# command line gives a meaning to, then checks that the entry names the installed program
# as one word: GLib starts it ("gio launch", with a stand-in for the program that leaves
# a mark), Python's shell-word parser reads its Exec and TryExec back, and
# desktop-file-validate accepts it.
set(root "${STAGING}/kg space/it's \$HOME \"q\" `b` (x) & y")
set(id org.kestrelgate.Kestrelgate)
file(REMOVE_RECURSE ${STAGING})

execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
set(entry "${root}/share/applications/${id}.desktop")
set(program "${root}/bin/kestrelgate")
if(NOT EXISTS "${entry}" OR NOT EXISTS "${program}")
  message(FATAL_ERROR "nothing installed under ${root}")
endif()

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# Exec and TryExec read as the freedesktop.org desktop entry standard says: the file's
# string escapes first, then Exec's words, blanks outside double quotes separating them
# and, inside them, a backslash taking the '"', '`', '$' or '\' after it as it stands;
# "%%" is "%".
find_program(PYTHON python3 REQUIRED)
execute_process(
  COMMAND ${PYTHON} -c [=[
import re, sys
values = {}
for line in open(sys.argv[1], encoding="utf-8"):
    key, _, value = line.rstrip("\n").partition("=")
    values[key] = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)), value)
words, word, quoted, i, text = [], None, False, 0, values["Exec"]
while i < len(text):
    c = text[i]
    if quoted and c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
        word, i = (word or "") + text[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ""
    elif c == " " and not quoted:
        if word is not None:
            words.append(word)
        word = None
    elif c == "%" and text[i + 1:i + 2] == "%":
        word, i = (word or "") + "%", i + 1
    else:
        word = (word or "") + c
    i += 1
if word is not None:
    words.append(word)
print(len(words), words[0] if words else "")
print(values["TryExec"])
]=] "${entry}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE parsed ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the entry cannot be read: ${err}")
elseif(NOT parsed STREQUAL "1 ${program}\n${program}\n")
  fail("Exec and TryExec read back as:\n${parsed}instead of the one word ${program}")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate: ${out}${err}")
  endif()
endif()

# GLib loads the entry only when its Exec names a program that exists; launched, the
# stand-in writes the path it was started by.
find_program(GIO gio)
if(GIO)
  set(mark ${STAGING}/launched)
  file(WRITE "${program}" "#!/bin/sh\nprintf '%s' \"$0\" > '${mark}'\n")
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DBUS_SESSION_BUS_ADDRESS=unix:path=${STAGING}/no-session-bus
            ${GIO} launch "${entry}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("gio launch: ${out}${err}")
  else()
    # gio returns once the program is started, not once it has run.
    foreach(i RANGE 100)
      if(EXISTS ${mark})
        break()
      endif()
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    endforeach()
    if(NOT EXISTS ${mark})
      fail("gio launch started nothing")
    else()
      file(READ ${mark} started)
      if(NOT started STREQUAL program)
        fail("gio launch started '${started}'")
      endif()
    endif()
  endif()
else()
  message(STATUS "gio not found: the entry is not started")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "install into ${root}:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGING})
